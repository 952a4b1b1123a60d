// A level's button on the map: number, goal background, stars, locked look, and a pulse on the
// current level.
#pragma once

#include <string>
#include <vector>

#include "board/level_profile.hpp"
#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/notification.hpp"

class Animation;
class ScoreStarFromMemory;
class SpriteRenderer;
class TextMesh;

class LevelButton : public Behaviour {
 public:
  int level = 0;
  Ref<ScoreStarFromMemory> stars;
  Ref<TextMesh> level_number;
  Ref<SpriteRenderer> background;
  std::string locked_sprite;
  std::vector<FieldTarget> targets;
  std::vector<std::string> sprites;
  Ref<Animation> anim;
  // Where the number sits on an open and on a locked button (local units): a locked button shows
  // its number on the plate under the lock.
  Vec2 numberPosition;
  Vec2 lockedNumberPosition;

  void Initialize();
  bool IsLocked() const;
  void Lock();
  void Unlock();
  void OnClick();

  // Fired after every tap on a level button, locked or not, once the level has been handed on: the
  // advertising service shows its interstitial here.
  static Notification<>& onTapped();

 protected:
  void Awake() override;
};

