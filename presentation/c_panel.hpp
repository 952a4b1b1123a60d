// A part of the user interface that can be shown and hidden, with optional show and hide clips.
#pragma once

#include <string>

#include "platform/animation.hpp"
#include "platform/behaviour.hpp"

class CPanel : public Behaviour {
 public:
  // How many panels are running their show or hide clip right now; page switches wait for 0.
  static int& uiAnimation();

  std::string show;         // clip played when shown; empty for none
  std::string hide;         // clip played when hidden; empty for none
  std::string currentClip;  // the clip being played, empty when idle
  Ref<Animation> anim;

  bool isPlaying() const { return _isPlaying; }
  // A panel is visible exactly when its scene object is active.
  void SetVisible(bool visible, bool immediate = false);

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void set_isPlaying(bool playing);
  Animation* Player();
  float ClipLength();
  // Advances the current clip by `dt` seconds of real time and samples its pose onto the panel.
  void AnimationStep(float dt);

  bool _isPlaying = false;
  float clipTime_ = 0;
};
