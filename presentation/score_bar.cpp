// Star awarding follows the displayed value on real time, so a paused game still finishes its stars.
#include "presentation/score_bar.hpp"

#include <algorithm>

#include "board/level_profile.hpp"
#include "platform/math.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "session/session_assistant.hpp"

namespace {
// Moves the bar's displayed score towards the session's score and turns each threshold it passes
// into a star. ScoreBar::Update raises the session's star count and fires onStarGet, which lives
// in the world's statics; ScoreBarStar listens there and fills its icon. A star enabled later
// reads the session's count instead, so it doesn't depend on having heard the news. Notches place
// themselves from the same StarThreshold values.
struct BarStatics {
  Notification<StarType> onStarGet;
};
}  // namespace

int StarThreshold(StarType star) {
  const auto& level = LevelProfile::main();
  if (!level) return 0;
  switch (star) {
    case StarType::First: return level->firstStarScore;
    case StarType::Second: return level->secondStarScore;
    case StarType::Third: return level->thirdStarScore;
  }
  return 0;
}

Notification<StarType>& ScoreBar::onStarGet() { return World::current().statics<BarStatics>().onStarGet; }

void ScoreBar::Awake() { slider = sceneObject()->GetBehaviour<Slider>(); }

void ScoreBar::OnEnable() {
  // Starting from the score already held keeps the bar from rolling up from its old value when it
  // is enabled again.
  if (SessionAssistant* s = SessionAssistant::main()) current = float(s->score);
}

void ScoreBar::Update() {
  SessionAssistant* s = SessionAssistant::main();
  const auto& level = LevelProfile::main();
  if (s == nullptr || !level) return;
  float third = float(level->thirdStarScore);
  // The bar is full at the third star, so points beyond it don't move the target.
  target = std::min(float(s->score), third);
  // With a third-star score of 1000 the bar gains at most 300 points a second, or 30 in a 0.1 s
  // frame.
  current = Mathf::MoveTowards(current, target, Time::unscaledDeltaTime() * third * kFillRate);
  if (slider) slider->set_value(third > 0 ? current / third : 0);
  // These are separate tests, so one long frame can award several stars in order. The count is
  // raised before firing, so listeners see the new value and the star isn't awarded again.
  if (s->stars <= 0 && current >= float(level->firstStarScore)) {
    s->stars = 1;
    onStarGet().Fire(StarType::First);
  }
  if (s->stars <= 1 && current >= float(level->secondStarScore)) {
    s->stars = 2;
    onStarGet().Fire(StarType::Second);
  }
  if (s->stars <= 2 && current >= third) {
    s->stars = 3;
    onStarGet().Fire(StarType::Third);
  }
}

void ScoreBarNotch::Awake() { rect = RectTransform::Of(sceneObject()); }

void ScoreBarNotch::OnEnable() {
  const auto& level = LevelProfile::main();
  SceneObject* parent = sceneObject()->parent();
  if (!level || !rect || parent == nullptr || level->thirdStarScore <= 0) return;
  RectTransform* parentRect = parent->GetBehaviour<RectTransform>();
  if (parentRect == nullptr) return;
  float share = float(StarThreshold(star)) / float(level->thirdStarScore);
  // Half the notch's width is taken off: a 500 threshold of 1000 on a 400-wide parent puts a
  // 20-wide notch at 190.
  rect->anchoredPosition.x = share * parentRect->size().x - rect->size().x * 0.5f;
}

void ScoreBarStar::Awake() {
  anim = sceneObject()->GetBehaviour<Animation>();
  image = sceneObject()->GetBehaviour<UIImage>();
  if (anim) state = anim->clip;
  ScoreBar::onStarGet().AddListener(this, [this](StarType star) { OnStarGet(star); });
}

void ScoreBarStar::OnEnable() {
  SessionAssistant* s = SessionAssistant::main();
  // Star values start at 0, so a count of 2 fills First and Second but not Third.
  filled = s != nullptr && s->stars > int(starType);
  Refresh();
}

void ScoreBarStar::Refresh() {
  if (image) image->set_enabled(filled);
  SceneObject* o = sceneObject();
  o->set_localPosition({});
  o->set_localRotation(0);
  o->set_localScale({1, 1});
}

void ScoreBarStar::OnStarGet(StarType star) {
  // An inactive star skips the news; OnEnable takes its state from the session's count.
  if (star != starType || !sceneObject()->activeInHierarchy()) return;
  filled = true;
  if (image) image->set_enabled(true);
  if (anim) {
    anim->set_enabled(true);
    anim->Play(state);
  }
}
