// Map stars: none, one, two or three by the best score against the level's thresholds.
#include "progress/score_star_from_memory.hpp"

#include "board/level.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/ui/ui_image.hpp"
#include "progress/profile_assistant.hpp"

// Picks a star picture from the best score and puts it on whichever renderer the object has. Awake
// looks up both renderers, and Resresh, which also runs on each enabling, fills them. The static
// HowManyStars answers for a level without an instance.
void ScoreStarFromMemory::Awake() {
  image = sceneObject()->GetBehaviour<UIImage>();
  srenderer = sceneObject()->GetBehaviour<SpriteRenderer>();
}

int ScoreStarFromMemory::HowManyStars(int level) {
  auto it = Level::all().find(level);
  if (it == Level::all().end()) return 0;
  ProfileAssistant* owner = ProfileAssistant::main();
  const int s = owner && owner->local_profile ? owner->local_profile->GetScore(level) : 0;
  const LevelProfile& p = *it->second;
  // With thresholds 100, 200 and 300, a score of 100 gives no star, 101 one, 300 two and 301
  // three.
  if (s <= p.firstStarScore) return 0;
  if (s <= p.secondStarScore) return 1;
  return s > p.thirdStarScore ? 3 : 2;
}

void ScoreStarFromMemory::Resresh() {
  const int count = HowManyStars();
  const std::string picture = count == 3 ? threeStar : count == 2 ? twoStar : count == 1 ? oneStar : std::string();
  if (UIImage* i = image.get()) {
    i->sprite = picture;
    i->set_enabled(!picture.empty());
  }
  if (SpriteRenderer* r = srenderer.get()) r->sprite = picture;
}
