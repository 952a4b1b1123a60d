// Clip playback: time, wrap modes, cross-fade weights, blended pose and event crossings.
#include "platform/animation.hpp"

#include <algorithm>
#include <cmath>

#include "platform/animation_binding.hpp"
#include "platform/log.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"

// Plays named clips on an object and blends those that overlap. Play and CrossFade only set a
// state's time, weight and fade; Step then advances them, collects the events crossed, writes the
// blended pose through ApplyPose, ends finished clips and fires the events last. Poses and events
// can run code that calls back into the player, so StartState, StopState and SetTime raise a
// state's generation, and Step drops work recorded under an older one. Update does the stepping
// except in manual mode, where the caller has to.
void Animation::AddClip(std::shared_ptr<AnimationClip> added) {
  if (!added) return;
  if (added->length <= 0) added->length = added->ContentEnd();
  if (clip.empty()) clip = added->name;
  if (State* existing = Find(added->name)) {
    // Stopping first raises the generation, so events already collected from the old clip are not
    // looked up by index in the new clip's list.
    StopState(*existing);
    existing->clip = std::move(added);
  } else {
    State s;
    s.clip = std::move(added);
    states_.push_back(std::move(s));
  }
  PlayPendingDefault();
}

const AnimationClip* Animation::GetClip(const std::string& name) const {
  const State* s = Find(name);
  return s ? s->clip.get() : nullptr;
}

Animation::State* Animation::Find(const std::string& name) {
  for (State& s : states_)
    if (s.clip->name == name) return &s;
  return nullptr;
}

const Animation::State* Animation::Find(const std::string& name) const {
  for (const State& s : states_)
    if (s.clip->name == name) return &s;
  return nullptr;
}

Animation::State* Animation::FindOrWarn(const std::string& name, const char* operation) {
  State* s = Find(name);
  if (s == nullptr) {
    const std::string owner = sceneObject() ? sceneObject()->name() : std::string("?");
    Log::Warning("Animation on \"" + owner + "\": no clip \"" + name + "\" to " + operation);
  }
  return s;
}

// Restarts from zero even when the state is already playing. includeStart lets the first step
// report an event at time 0, which lies on the otherwise excluded lower bound.
void Animation::StartState(State& s) {
  s.enabled = true;
  s.time = 0;
  s.includeStart = true;
  s.generation++;
}

void Animation::StopState(State& s) {
  s.enabled = false;
  s.time = 0;
  s.weight = 0;
  s.targetWeight = 0;
  s.fadeSpeed = 0;
  s.includeStart = false;
  s.generation++;
}

bool Animation::Play() {
  if (clip.empty()) return false;
  return Play(clip);
}

bool Animation::Play(const std::string& name) {
  State* target = FindOrWarn(name, "play");
  if (target == nullptr) return false;
  // An explicit choice cancels the pending automatic start, which would otherwise replace it at
  // the next Update.
  autoPlayPending_ = false;
  for (State& s : states_)
    if (&s != target && s.enabled) StopState(s);
  StartState(*target);
  target->weight = target->targetWeight = 1;
  target->fadeSpeed = 0;
  return true;
}

void Animation::CrossFade(const std::string& name, float fadeLength) {
  if (fadeLength <= 0) {
    Play(name);
    return;
  }
  State* target = FindOrWarn(name, "cross-fade to");
  if (target == nullptr) return;
  autoPlayPending_ = false;
  // A target that is already playing keeps its time and weight, so the fade covers only what is
  // left.
  if (!target->enabled) {
    StartState(*target);
    target->weight = 0;
  }
  target->targetWeight = 1;
  // Weight per second. With fadeLength 0.5, a target at 0.25 rises at 1.5 while another clip at
  // 0.75 falls at 1.5, so the two add up to 1 throughout and arrive together.
  target->fadeSpeed = (1 - target->weight) / fadeLength;
  for (State& s : states_) {
    if (&s == target || !s.enabled) continue;
    s.targetWeight = 0;
    s.fadeSpeed = s.weight / fadeLength;
  }
}

void Animation::Stop() {
  autoPlayPending_ = false;
  for (State& s : states_)
    if (s.enabled) StopState(s);
}

void Animation::Stop(const std::string& name) {
  autoPlayPending_ = false;
  if (State* s = FindOrWarn(name, "stop")) StopState(*s);
}

// A clip that is fading out still counts. Step ends only WrapMode::Once clips by their time, so
// code waiting for this to turn false waits on a looping clip until it is stopped or faded out.
bool Animation::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const State& s) { return s.enabled; });
}

bool Animation::IsPlaying(const std::string& name) const {
  const State* s = Find(name);
  return s != nullptr && s->enabled;
}

float Animation::GetTime(const std::string& name) const {
  const State* s = Find(name);
  return s ? float(s->time) : 0.f;
}

// Moves the clock without enabling the clip. Events jumped over do not fire, but one exactly at
// the new time does on the next step that advances, and those collected earlier in the current
// step are dropped.
void Animation::SetTime(const std::string& name, float time) {
  State* s = FindOrWarn(name, "set the time of");
  if (s == nullptr) return;
  s->time = std::max(0.f, time);
  s->includeStart = true;
  s->generation++;
}

float Animation::GetNormalizedTime(const std::string& name) const {
  const State* s = Find(name);
  if (s == nullptr || s->clip->length <= 0) return 0;
  // Not wrapped: the time of a looping clip keeps growing, so length 2 at time 5 gives 2.5.
  return float(s->time / s->clip->length);
}

void Animation::SetNormalizedTime(const std::string& name, float normalized) {
  const State* s = Find(name);
  // An unknown name is passed on with time 0 so that SetTime gives the warning.
  SetTime(name, s ? normalized * s->clip->length : 0.f);
}

float Animation::GetClipLength(const std::string& name) const {
  const State* s = Find(name);
  return s ? s->clip->length : 0.f;
}

float Animation::GetWeight(const std::string& name) const {
  const State* s = Find(name);
  return s != nullptr && s->enabled ? s->weight : 0.f;
}

// Loops wrap, so length 2 at time 5 poses at 1; other modes hold at the clip's end.
float Animation::PoseTime(const AnimationClip& c, double time) {
  if (c.wrapMode == WrapMode::Loop && c.length > 0) return float(std::fmod(time, double(c.length)));
  return float(std::min(time, double(c.length)));
}

// Zero weights must stay out: in ApplyPose even a weight of 0 beats the initial stepWeight of -1
// and would set a sprite or active flag.
std::vector<Animation::Layer> Animation::PlayingLayers() const {
  std::vector<Layer> layers;
  for (const State& s : states_)
    if (s.enabled && s.weight > 0) layers.push_back(Layer{s.clip, PoseTime(*s.clip, s.time), s.weight});
  return layers;
}

void Animation::Sample() { ApplyPose(PlayingLayers()); }

// Poses the clip at full weight regardless of what is playing; clocks, weights and events are
// untouched.
void Animation::SampleClip(const std::string& name, float time) {
  State* s = FindOrWarn(name, "sample");
  if (s == nullptr) return;
  ApplyPose({Layer{s->clip, PoseTime(*s->clip, std::max(0.f, time)), 1.f}});
}

void Animation::CollectEvents(size_t index, double from, double to, bool includeFrom,
                              std::vector<Occurrence>& out) const {
  const State& s = states_[index];
  const AnimationClip& c = *s.clip;
  const auto& events = c.events();
  const bool looping = c.wrapMode == WrapMode::Loop && c.length > 0;
  const double length = c.length;
  // The span is open at from and closed at to, so an event on the boundary between two steps fires
  // once, in the earlier one.
  auto after = [&](double t) { return includeFrom ? t >= from : t > from; };
  for (size_t e = 0; e < events.size(); ++e) {
    const double at = events[e].time;
    if (!looping) {
      if (after(at) && at <= to && at <= length) out.push_back(Occurrence{at, index, e, s.generation});
      continue;
    }
    // Every pass k puts the event at at + k * length; a big step may cross many of them.
    double k = std::max(0.0, std::ceil((from - at) / length));
    while (k > 0 && after(at + (k - 1) * length)) k -= 1;  // rounding may have skipped one
    // With length 2, an event at 0.5 and a step from 3 to 7, k starts at 2 and the event is
    // reported at 4.5 and 6.5.
    for (double t = at + k * length; t <= to; k += 1, t = at + k * length)
      if (after(t)) out.push_back(Occurrence{t, index, e, s.generation});
  }
}

bool Animation::Step(float dt) {
  if (dt < 0) dt = 0;
  std::vector<Occurrence> occurrences;
  // Finished states are noted with their generation and switched off only after the pose, so the
  // clip's final frame is still drawn.
  std::vector<std::pair<size_t, uint64_t>> ended;
  for (size_t i = 0; i < states_.size(); ++i) {
    State& s = states_[i];
    if (!s.enabled) continue;
    if (s.fadeSpeed > 0) {
      s.weight = s.targetWeight > s.weight ? std::min(s.targetWeight, s.weight + s.fadeSpeed * dt)
                                           : std::max(s.targetWeight, s.weight - s.fadeSpeed * dt);
      // The min and max above land exactly on the target, so this equality is reached.
      if (s.weight == s.targetWeight) s.fadeSpeed = 0;
      if (s.weight <= 0 && s.targetWeight <= 0) {
        // Faded out: its last contribution was the previous frame's.
        s.enabled = false;
        s.time = 0;
        s.includeStart = false;
        continue;
      }
    }
    // Negative speeds count as zero. Fades above use plain dt, so they go on while speed holds the
    // clips still.
    const double advance = double(dt) * double(std::max(0.f, speed));
    // Leaving before includeStart is cleared keeps an event at time 0 for the first step that
    // really advances.
    if (advance <= 0) continue;
    const double from = s.time;
    s.time += advance;
    CollectEvents(i, from, s.time, s.includeStart, occurrences);
    s.includeStart = false;
    if (s.clip->wrapMode == WrapMode::Once && s.time >= s.clip->length) ended.emplace_back(i, s.generation);
  }

  ApplyPose(PlayingLayers());

  for (auto [i, generation] : ended) {
    State& s = states_[i];
    if (s.generation != generation) continue;  // restarted by a callback of the pose
    // The generation stays as it is, unlike in StopState, so events crossed in this last step
    // still fire below. They run with the clip already off, so a callback may play it again.
    s.enabled = false;
    s.time = 0;
    s.weight = s.targetWeight = s.fadeSpeed = 0;
  }

  // Orders events by the clocks of their own clips; equal times keep state order, then the order
  // within the clip.
  std::stable_sort(occurrences.begin(), occurrences.end(),
                   [](const Occurrence& a, const Occurrence& b) { return a.time < b.time; });
  for (const Occurrence& o : occurrences) {
    // A callback may have restarted or stopped the clip (or deactivated the object): the rest of
    // this pass belongs to playback that no longer exists.
    if (o.state >= states_.size() || states_[o.state].generation != o.generation) continue;
    SceneObject* owner = sceneObject();
    if (owner == nullptr || destroying()) break;
    // Holds the clip during the call, since a callback may replace it through AddClip and free the
    // event being run.
    std::shared_ptr<AnimationClip> keep = states_[o.state].clip;
    const AnimationEvent& e = keep->events()[o.event];
    if (e.callback) {
      e.callback(*owner);
    } else if (!e.functionName.empty()) {
      owner->SendMessage(e.functionName, e.argument, false);
    }
  }
  return isPlaying();
}

// An empty path is the player's own object; "a/b" looks up child a, then b under it. A step that
// finds nothing ends the walk with null.
SceneObject* Animation::ResolvePath(const std::string& path) const {
  SceneObject* o = sceneObject();
  size_t start = 0;
  while (o != nullptr && start < path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    o = o->FindChild(path.substr(start, slash - start));
    start = slash + 1;
  }
  return o;
}

namespace {

// One property of one target, summed over the playing clips.
struct Channel {
  // path, floatName and sprite point into the clips' tracks, so a channel must not outlive the
  // layers it was built from.
  const std::string* path = nullptr;
  AnimatedProperty property = AnimatedProperty::PositionX;
  const std::string* floatName = nullptr;
  float weightSum = 0;
  float valueSum = 0;
  // Step tracks take the value of the heaviest clip.
  float stepWeight = -1;
  const std::string* sprite = nullptr;
  bool active = false;
};

bool SameChannel(const Channel& c, const AnimationTrack& t) {
  return c.property == t.property && *c.path == t.path && *c.floatName == t.floatName;
}

// Clips that leave part of the weight unclaimed mix with the value the property has now.
float Blend(const Channel& c, float current) {
  // Overlapping weights above 1 are averaged. Below 1 the rest comes from the current value:
  // weight 0.25 of value 8 over a current 4 gives 2 + 0.75 * 4 = 5.
  if (c.weightSum >= 1) return c.valueSum / c.weightSum;
  return c.valueSum + (1 - c.weightSum) * current;
}

}  // namespace

// Works in two passes: the first merges the tracks of all layers into one channel per property,
// the second writes them target by target. With no layers nothing is written, so an object keeps
// the last pose of a clip that has ended.
void Animation::ApplyPose(const std::vector<Layer>& layers) {
  if (layers.empty() || sceneObject() == nullptr) return;
  std::vector<Channel> channels;
  for (const Layer& layer : layers) {
    for (const AnimationTrack& t : layer.clip->tracks()) {
      auto it = std::find_if(channels.begin(), channels.end(), [&](const Channel& c) { return SameChannel(c, t); });
      if (it == channels.end()) {
        Channel c;
        c.path = &t.path;
        c.property = t.property;
        c.floatName = &t.floatName;
        channels.push_back(c);
        it = channels.end() - 1;
      }
      if (t.IsStep()) {
        const int k = t.StepIndexAt(layer.time);
        // A negative index contributes nothing, and on equal weights the earlier layer wins.
        if (k < 0 || layer.weight <= it->stepWeight) continue;
        it->stepWeight = layer.weight;
        if (t.property == AnimatedProperty::Sprite) {
          it->sprite = &t.sprites[size_t(k)].value;
        } else {
          it->active = t.actives[size_t(k)].value;
        }
      } else if (!t.curve.empty()) {
        it->weightSum += layer.weight;
        it->valueSum += layer.weight * t.curve.Evaluate(layer.time);
      }
    }
  }

  // Group by target so that position, scale and colour are read and written once per object.
  std::vector<bool> done(channels.size(), false);
  for (size_t i = 0; i < channels.size(); ++i) {
    if (done[i]) continue;
    const std::string& path = *channels[i].path;
    SceneObject* target = ResolvePath(path);
    Vec2 position = target ? target->localPosition() : Vec2{};
    Vec2 scale = target ? target->localScale() : Vec2{};
    Color current;
    const bool hasColor = target && AnimationBinding::GetColor(*target, current);
    Color color = current;
    unsigned colorMask = 0;
    bool movePosition = false, moveScale = false;
    int activeChange = -1;
    for (size_t j = i; j < channels.size(); ++j) {
      const Channel& c = channels[j];
      if (done[j] || *c.path != path) continue;
      // Marked even when the target is missing, so the same path is not resolved again for its
      // other channels.
      done[j] = true;
      if (target == nullptr) continue;
      // Nothing contributed, as with an empty curve; going on would write the property back for no
      // reason.
      if (c.stepWeight < 0 && c.weightSum <= 0) continue;
      switch (c.property) {
        case AnimatedProperty::PositionX:
          position.x = Blend(c, position.x), movePosition = true;
          break;
        case AnimatedProperty::PositionY:
          position.y = Blend(c, position.y), movePosition = true;
          break;
        case AnimatedProperty::ScaleX:
          scale.x = Blend(c, scale.x), moveScale = true;
          break;
        case AnimatedProperty::ScaleY:
          scale.y = Blend(c, scale.y), moveScale = true;
          break;
        case AnimatedProperty::Rotation:
          target->set_localRotation(Blend(c, target->localRotation()));
          break;
        case AnimatedProperty::ColorR:
          // The mask records which colour channels are animated, so that only those are handed on
          // for writing.
          color.r = Blend(c, current.r), colorMask |= 1u;
          break;
        case AnimatedProperty::ColorG:
          color.g = Blend(c, current.g), colorMask |= 2u;
          break;
        case AnimatedProperty::ColorB:
          color.b = Blend(c, current.b), colorMask |= 4u;
          break;
        case AnimatedProperty::ColorA:
          color.a = Blend(c, current.a), colorMask |= 8u;
          break;
        case AnimatedProperty::Float: {
          float now = 0;
          AnimationBinding::GetFloat(*target, *c.floatName, now);
          AnimationBinding::SetFloat(*target, *c.floatName, Blend(c, now));
          break;
        }
        case AnimatedProperty::Sprite:
          if (c.sprite != nullptr) AnimationBinding::SetSprite(*target, *c.sprite);
          break;
        case AnimatedProperty::Active:
          activeChange = c.active ? 1 : 0;
          break;
      }
    }
    if (target == nullptr) continue;
    if (movePosition) target->set_localPosition(position);
    if (moveScale) target->set_localScale(scale);
    if (colorMask != 0 && hasColor) AnimationBinding::SetColorChannels(*target, color, colorMask);
    // Last: switching an object off may switch this player off, which stops its clips.
    if (activeChange >= 0 && target->activeSelf() != (activeChange == 1)) target->SetActive(activeChange == 1);
  }
}

// Tried from several places because the default clip may be added or named after the object is
// enabled. Until then it stays pending without a warning; Play clears the flag, so it starts once
// per enabling.
void Animation::PlayPendingDefault() {
  if (!autoPlayPending_ || !playAutomatically || !isActiveAndEnabled() || clip.empty() || Find(clip) == nullptr) return;
  Play(clip);
}

void Animation::OnEnable() {
  autoPlayPending_ = playAutomatically;
  PlayPendingDefault();
}

// Stopping resets the clocks, so enabling again starts afresh, and it voids the events left in a
// Step that is still running.
void Animation::OnDisable() {
  autoPlayPending_ = false;
  for (State& s : states_)
    if (s.enabled) StopState(s);
}

void Animation::Start() { PlayPendingDefault(); }

void Animation::Update() {
  PlayPendingDefault();
  switch (updateMode) {
    case AnimationUpdateMode::Scaled:
      Step(Time::deltaTime());
      break;
    case AnimationUpdateMode::Unscaled:
      // The cap keeps a long stall from carrying clips far ahead in one step.
      Step(std::min(Time::unscaledDeltaTime(), Time::maximumDeltaTime()));
      break;
    case AnimationUpdateMode::Manual:
      break;
  }
}
