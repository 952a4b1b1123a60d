// Keyframe evaluation and the clip builders.
#include "platform/animation_clip.hpp"

#include <algorithm>

// Builds clips from keys and events, and reads curves and step tracks back at a given time. Every
// insertion keeps its list sorted by time, and the lookups rely on that: Evaluate searches by
// halves, and the end times are read from the last element. The Add methods find or create the
// track for a path and property, so repeated calls extend one track instead of adding rivals.
AnimationCurve& AnimationCurve::Key(float time, float value, KeyInterpolation interpolation) {
  // upper_bound places a key after those with the same time, so two keys at one time make a jump:
  // the earlier ends one segment, the later starts the next.
  auto at = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  keys_.insert(at, Keyframe{time, value, interpolation});
  return *this;
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (time <= keys_.front().time) return keys_.front().value;
  // With both ends handled here, the search below finds a key that is neither the first nor past
  // the end, so next - 1 and *next are valid.
  if (time >= keys_.back().time) return keys_.back().value;
  // The first key after `time`; the one before it starts the segment.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  const float span = b.time - a.time;
  if (span <= 0) return b.value;
  const float s = (time - a.time) / span;
  switch (a.interpolation) {
    case KeyInterpolation::Step:
      return a.value;
    case KeyInterpolation::Ease:
      // Smoothstep: a quarter of the way from 0 to 10, s is 0.25, the factor 0.0625 * 2.5 =
      // 0.15625 and the result 1.5625.
      return a.value + (b.value - a.value) * (s * s * (3 - 2 * s));
    case KeyInterpolation::Linear:
      break;
  }
  return a.value + (b.value - a.value) * s;
}

int AnimationTrack::StepIndexAt(float time) const {
  auto pick = [time](const auto& keys) -> int {
    if (keys.empty()) return -1;
    int index = 0;
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i].time <= time) index = int(i);
    return index;
  };
  return property == AnimatedProperty::Sprite ? pick(sprites) : pick(actives);
}

float AnimationTrack::LastKeyTime() const {
  // Starting from 0 means an empty track, or one with only negative times, reports 0.
  float end = 0;
  if (!curve.empty()) end = curve.keys().back().time;
  for (const auto& k : sprites) end = std::max(end, k.time);
  for (const auto& k : actives) end = std::max(end, k.time);
  return end;
}

AnimationCurve& AnimationClip::AddCurve(const std::string& path, AnimatedProperty property) {
  for (AnimationTrack& t : tracks_)
    if (t.path == path && t.property == property && t.floatName.empty()) return t.curve;
  // The deque matters here: emplace_back leaves references to earlier tracks valid, so curves
  // already handed out survive new tracks.
  AnimationTrack& t = tracks_.emplace_back();
  t.path = path;
  t.property = property;
  return t.curve;
}

AnimationCurve& AnimationClip::AddFloatCurve(const std::string& path, const std::string& floatName) {
  for (AnimationTrack& t : tracks_)
    if (t.path == path && t.property == AnimatedProperty::Float && t.floatName == floatName) return t.curve;
  AnimationTrack& t = tracks_.emplace_back();
  t.path = path;
  t.property = AnimatedProperty::Float;
  t.floatName = floatName;
  return t.curve;
}

AnimationTrack& AnimationClip::StepTrack(const std::string& path, AnimatedProperty property) {
  for (AnimationTrack& t : tracks_)
    if (t.path == path && t.property == property) return t;
  AnimationTrack& t = tracks_.emplace_back();
  t.path = path;
  t.property = property;
  return t;
}

template <class T>
static void InsertStep(std::vector<StepKey<T>>& keys, float time, T value) {
  // Takes the first key later than `time`, so a new key lands behind its equals, as StepIndexAt
  // expects.
  auto at = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const StepKey<T>& k) { return t < k.time; });
  keys.insert(at, StepKey<T>{time, std::move(value)});
}

AnimationClip& AnimationClip::AddSpriteKey(const std::string& path, float time, const std::string& sprite) {
  InsertStep(StepTrack(path, AnimatedProperty::Sprite).sprites, time, sprite);
  return *this;
}

AnimationClip& AnimationClip::AddActiveKey(const std::string& path, float time, bool active) {
  InsertStep(StepTrack(path, AnimatedProperty::Active).actives, time, active);
  return *this;
}

AnimationClip& AnimationClip::InsertEvent(AnimationEvent event) {
  auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                             [](float t, const AnimationEvent& e) { return t < e.time; });
  events_.insert(at, std::move(event));
  return *this;
}

AnimationClip& AnimationClip::AddEvent(float time, std::function<void(SceneObject&)> callback) {
  AnimationEvent e;
  e.time = time;
  e.callback = std::move(callback);
  return InsertEvent(std::move(e));
}

AnimationClip& AnimationClip::AddEvent(float time, const std::string& functionName, std::any argument) {
  AnimationEvent e;
  e.time = time;
  e.functionName = functionName;
  e.argument = std::move(argument);
  return InsertEvent(std::move(e));
}

float AnimationClip::ContentEnd() const {
  float end = 0;
  for (const AnimationTrack& t : tracks_) end = std::max(end, t.LastKeyTime());
  // Events are sorted, so the last one is the latest; one placed after the final key extends the
  // result.
  if (!events_.empty()) end = std::max(end, events_.back().time);
  return end;
}
