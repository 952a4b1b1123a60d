// Animation clips: keyframed tracks on an object and its descendants, and timed events.
#pragma once

#include <any>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class SceneObject;

// How a clip behaves once its time passes its length.
enum class WrapMode {
  Once,          // plays to the end, holds the last pose and stops
  Loop,          // starts over; the time keeps growing, the pose repeats
  ClampForever,  // holds the last pose and keeps playing until stopped
};

// How a key reaches the next key.
enum class KeyInterpolation {
  Linear,
  Ease,  // cubic Hermite with flat tangents: slow out of this key, slow into the next
  Step,  // holds this key's value until the next key
};

struct Keyframe {
  float time = 0;
  float value = 0;
  KeyInterpolation interpolation = KeyInterpolation::Linear;
};

// A float over time. Before the first key it holds the first value, after the last the last.
class AnimationCurve {
 public:
  // Keys may come in any order; they are kept sorted by time.
  AnimationCurve& Key(float time, float value, KeyInterpolation interpolation = KeyInterpolation::Linear);
  float Evaluate(float time) const;
  const std::vector<Keyframe>& keys() const { return keys_; }
  bool empty() const { return keys_.empty(); }

 private:
  std::vector<Keyframe> keys_;
};

// What a track drives on its target object.
enum class AnimatedProperty {
  PositionX,  // local position
  PositionY,
  Rotation,  // local z rotation, degrees
  ScaleX,    // local scale
  ScaleY,
  ColorR,  // the colour of every colour-bearing component on the target (see AnimationBinding)
  ColorG,
  ColorB,
  ColorA,
  Sprite,  // step track: the sprite file of every sprite-bearing component on the target
  Active,  // step track: SetActive of the target
  Float,   // a named float registered with AnimationBinding::RegisterFloat
};

// A step key for sprites ("chip_red.svg") and active flags.
template <class T>
struct StepKey {
  float time = 0;
  T value{};
};

struct AnimationTrack {
  std::string path;  // "" for the animated object itself, "Body/Eye" for a descendant by child names
  AnimatedProperty property = AnimatedProperty::PositionX;
  std::string floatName;  // for AnimatedProperty::Float
  AnimationCurve curve;   // numeric properties
  std::vector<StepKey<std::string>> sprites;
  std::vector<StepKey<bool>> actives;

  bool IsStep() const { return property == AnimatedProperty::Sprite || property == AnimatedProperty::Active; }
  // The step key in force at `time` (the first key before it); -1 when the track has no keys.
  int StepIndexAt(float time) const;
  float LastKeyTime() const;
};

// Called when playback crosses its time: either a callback, or a message sent to the animated
// object (no receiver is fine: clips are shared between templates that answer different names).
struct AnimationEvent {
  float time = 0;
  std::string functionName;
  std::any argument;
  std::function<void(SceneObject&)> callback;
};

class AnimationClip {
 public:
  AnimationClip() = default;
  explicit AnimationClip(std::string name_, WrapMode mode = WrapMode::Once, float length_ = 0)
      : name(std::move(name_)), length(length_), wrapMode(mode) {}

  std::string name;
  // Seconds. When it is 0 as the clip is added to a player, it becomes the latest key or event time.
  float length = 0;
  WrapMode wrapMode = WrapMode::Once;

  // Track builders. The returned curve stays valid as long as the clip does.
  AnimationCurve& AddCurve(const std::string& path, AnimatedProperty property);
  AnimationCurve& AddFloatCurve(const std::string& path, const std::string& floatName);
  AnimationClip& AddSpriteKey(const std::string& path, float time, const std::string& sprite);
  AnimationClip& AddActiveKey(const std::string& path, float time, bool active);

  AnimationClip& AddEvent(float time, std::function<void(SceneObject&)> callback);
  AnimationClip& AddEvent(float time, const std::string& functionName, std::any argument = {});
  // A text argument arrives as std::string, which is what receivers declare.
  AnimationClip& AddEvent(float time, const std::string& functionName, const char* argument) {
    return AddEvent(time, functionName, std::any(std::string(argument)));
  }

  const std::deque<AnimationTrack>& tracks() const { return tracks_; }
  // Sorted by time; events at the same time keep the order they were added in.
  const std::vector<AnimationEvent>& events() const { return events_; }

  // The latest key or event time.
  float ContentEnd() const;

 private:
  AnimationTrack& StepTrack(const std::string& path, AnimatedProperty property);
  AnimationClip& InsertEvent(AnimationEvent event);

  std::deque<AnimationTrack> tracks_;
  std::vector<AnimationEvent> events_;
};
