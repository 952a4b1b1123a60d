// The animation player: plays, cross-fades and samples named clips on its object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation_clip.hpp"
#include "platform/behaviour.hpp"

enum class AnimationUpdateMode {
  Scaled,    // advances by the game's scaled frame time
  Unscaled,  // by the real frame time (capped by the maximum frame time): runs while time scale is 0
  Manual,    // only through Step(dt): a controller drives it
};

// Semantics worth knowing:
// - Play(name) restarts the clip from 0 and stops every other clip at once.
// - Stop() and Stop(name) leave the pose as it was last applied and rewind the clip's time to 0.
// - A Once clip applies its last pose on the frame it ends, then stops (time back to 0).
// - A clip's time is not wrapped: a looping clip's time keeps growing (take it modulo the length).
// - Events fire after the pose of the step is applied, in time order, once for every crossing of
//   their time, including each loop a big step skips over. A step covers (old time, new time]; the
//   first step after Play or SetTime also includes its starting time, so an event at 0 fires.
//   An event (or pose) that stops, restarts or switches off the player drops the rest of that pass.
// - Deactivating the object stops every clip (pose kept); enabling it plays `clip` when
//   `playAutomatically` is set.
// - Unknown clip names are ignored with a warning line.
class Animation : public Behaviour {
 public:
  // The default clip, played on enable when `playAutomatically` is set.
  std::string clip;
  bool playAutomatically = true;
  // Multiplies every clip's advance (not the cross-fade's).
  float speed = 1;
  AnimationUpdateMode updateMode = AnimationUpdateMode::Scaled;

  bool useUnscaledTime() const { return updateMode == AnimationUpdateMode::Unscaled; }
  void set_useUnscaledTime(bool unscaled) {
    updateMode = unscaled ? AnimationUpdateMode::Unscaled : AnimationUpdateMode::Scaled;
  }

  // Adds (or replaces, by name) a clip; the first one added becomes `clip` when that is empty. Clips are shared:
  // templates may hand the same clip to many players.
  void AddClip(std::shared_ptr<AnimationClip> clip);
  void AddClip(AnimationClip clip) { AddClip(std::make_shared<AnimationClip>(std::move(clip))); }
  const AnimationClip* GetClip(const std::string& name) const;
  size_t GetClipCount() const { return states_.size(); }

  // Plays `clip`; returns whether there was one to play.
  bool Play();
  bool Play(const std::string& name);
  // Fades `name` in and every other playing clip out, linearly over `fadeLength` seconds. A clip
  // already playing keeps its time; otherwise it starts at 0. A fade length of 0 or less is Play.
  void CrossFade(const std::string& name, float fadeLength = 0.3f);
  void Stop();
  void Stop(const std::string& name);

  bool isPlaying() const;
  bool IsPlaying(const std::string& name) const;

  // Seconds since the clip started (not wrapped); 0 for an unknown name.
  float GetTime(const std::string& name) const;
  // Moves the clip's time without firing the events in between; the pose follows on the next
  // step or Sample().
  void SetTime(const std::string& name, float time);
  float GetNormalizedTime(const std::string& name) const;
  void SetNormalizedTime(const std::string& name, float normalized);
  float GetClipLength(const std::string& name) const;
  // The clip's blend weight, 0 to 1; 0 when it is not playing.
  float GetWeight(const std::string& name) const;

  // Applies the pose of the playing clips at their current times; no time passes, no event fires.
  void Sample();
  // Applies one clip's pose at `time`, playing or not, without touching its state or firing events.
  void SampleClip(const std::string& name, float time);

  // Advances the playing clips and fades by `dt` seconds, applies the pose and fires the events
  // crossed. Update calls it in the scaled and unscaled modes. Returns isPlaying() afterwards.
  bool Step(float dt);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

 private:
  struct State {
    std::shared_ptr<AnimationClip> clip;
    bool enabled = false;
    double time = 0;
    float weight = 0;
    float targetWeight = 0;
    float fadeSpeed = 0;        // weight per second while fading
    bool includeStart = false;  // the next step also fires events at its starting time
    uint64_t generation = 0;    // bumped by every outside change of play state, to cut event chains short
  };
  struct Layer {
    std::shared_ptr<AnimationClip> clip;  // held so that a callback replacing the clip cannot free it mid-apply
    float time;
    float weight;
  };
  struct Occurrence {
    double time;
    size_t state;
    size_t event;
    uint64_t generation;
  };

  State* Find(const std::string& name);
  const State* Find(const std::string& name) const;
  State* FindOrWarn(const std::string& name, const char* operation);
  void StartState(State& s);
  void StopState(State& s);
  // The time at which the clip's pose is read for a running time.
  static float PoseTime(const AnimationClip& clip, double time);
  std::vector<Layer> PlayingLayers() const;
  void ApplyPose(const std::vector<Layer>& layers);
  SceneObject* ResolvePath(const std::string& path) const;
  void CollectEvents(size_t index, double from, double to, bool includeFrom, std::vector<Occurrence>& out) const;
  void PlayPendingDefault();

  std::vector<State> states_;
  bool autoPlayPending_ = false;
};
