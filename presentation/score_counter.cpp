// The number rolls on real time at the bar's pace, so both arrive together.
#include "presentation/score_counter.hpp"

#include <cmath>
#include <string>

#include "board/level_profile.hpp"
#include "platform/math.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "presentation/score_bar.hpp"
#include "session/session_assistant.hpp"

void ScoreCounter::Awake() { label = sceneObject()->GetBehaviour<UIText>(); }

void ScoreCounter::OnEnable() {
  if (SessionAssistant* s = SessionAssistant::main()) current = float(s->score);
  Show();
}

void ScoreCounter::Update() {
  SessionAssistant* s = SessionAssistant::main();
  const auto& level = LevelProfile::main();
  if (s == nullptr || !level) return;
  target = float(s->score);
  current = Mathf::MoveTowards(current, target,
                               Time::unscaledDeltaTime() * float(level->thirdStarScore) * ScoreBar::kFillRate);
  Show();
}

void ScoreCounter::Show() {
  // nearbyint keeps the default rounding: a half goes to the even neighbour.
  if (label) label->text = std::to_string((long long)std::nearbyint(double(current)));
}
