// Score stars look at the score every half second of real time until they are filled.
#include "presentation/score_star.hpp"

#include "board/level_profile.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "presentation/profile_link.hpp"
#include "session/session_assistant.hpp"

// Fills a star image once the chosen score reaches its threshold. OnEnable empties the star and
// restarts the checks; Update then polls, and stops for good once filled, until the next enabling.
void ScoreStar::Awake() {
  image = sceneObject()->GetBehaviour<UIImage>();
  anim = sceneObject()->GetBehaviour<Animation>();
}

void ScoreStar::OnEnable() {
  filled = false;
  lastUpdate = 0;
  if (!image) return;
  if (emptyStar.empty()) {
    image->set_enabled(false);
  } else {
    image->set_enabled(true);
    image->sprite = emptyStar;
  }
}

void ScoreStar::Update() {
  if (filled) return;
  double now = Time::unscaledTime();
  // lastUpdate is 0 after enabling, so the first check needs no wait once the real-time clock is
  // past half a second.
  if (now < lastUpdate + kCheckInterval) return;
  lastUpdate = now;
  const auto& level = LevelProfile::main();
  if (!level) return;
  int score = 0;
  if (fromCurrentScore) {
    if (SessionAssistant* s = SessionAssistant::main()) score = s->score;
  } else if (const auto& link = ProfileLink::main(); link.GetScore) {
    score = link.GetScore(level->level);
  }
  // Reaching the threshold exactly is enough. A missing session or profile link counts as a score
  // of 0.
  filled = StarThreshold(starType) <= score;
  if (anim) anim->set_enabled(filled);
  if (filled && image) {
    image->set_enabled(true);
    image->sprite = fullStar;
  }
}
