// Camera framing for portrait and landscape screens, and the slides in and out of a level.
#include "board/game_camera.hpp"

#include <algorithm>
#include <cmath>

#include "board/field_assistant.hpp"
#include "platform/camera.hpp"
#include "platform/published.hpp"
#include "platform/scene_object.hpp"
#include "platform/screen.hpp"
#include "platform/world.hpp"
#include "presentation/ui_assistant.hpp"

namespace {
bool Landscape() { return Screen::width() > Screen::height(); }
}  // namespace

GameCamera* GameCamera::main() { return MainOf<GameCamera>(); }

void GameCamera::Awake() {
  Publish(this);
  cam = sceneObject()->GetBehaviour<Camera>();
  // The page controller tells of resizes (and of a new location picture); the screen itself tells
  // of them also where no page controller runs. Answering twice is harmless.
  UIAssistant::onScreenResize().AddListener(this, [this] { OnScreenResize(); });
  Screen::state().onResize.AddListener(this, [this] { OnScreenResize(); });
  OnScreenResize();
}

float GameCamera::GetTargetSize() const {
  const float W = float(Screen::width());
  const float H = float(Screen::height());
  FieldAssistant* builder = FieldAssistant::main();
  const float w = builder ? float(builder->width()) : 0;
  const float h = builder ? float(builder->height()) : 0;
  if (W <= 0 || H <= 0) return 0;
  float a = 0;
  float b = 0;
  if (W > H) {
    a = w * 0.6f * H / W;
    b = 0.37f * h;
  } else {
    a = w * 0.37f * H / W;
    b = 0.48f * h;
  }
  return std::max(a, b);
}

CameraPoint GameCamera::PlayPosition(float size) const {
  const float W = float(Screen::width());
  const float H = float(Screen::height());
  return {playingPosition.x * size * (H > 0 ? W / H : 1), playingPosition.y * size, playingPosition.z};
}

void GameCamera::OnScreenResize() {
  playingPosition = Landscape() ? CameraPoint{-0.375f, 0, -10} : CameraPoint{0, -0.034f, -10};
  if (!playing) return;
  const float size = GetTargetSize();
  if (cam) cam->orthographicSize = size;
  MoveTo(PlayPosition(size));
}

void GameCamera::ShowField() { showing_ = StartRoutine(ShowFieldRoutine()); }

void GameCamera::HideField() { hiding_ = StartRoutine(HideFieldRoutine()); }

Routine GameCamera::ShowFieldRoutine() {
  if (playing) co_return;
  playing = true;
  StopRoutine(hiding_);
  const float size = GetTargetSize();
  if (cam) cam->orthographicSize = size;
  co_await Slide(parkedPosition, PlayPosition(size));
}

Routine GameCamera::HideFieldRoutine() {
  if (!playing) co_return;
  playing = false;
  StopRoutine(showing_);
  co_await Slide(CurrentPosition(), parkedPosition);
}

Routine GameCamera::Slide(CameraPoint start, CameraPoint goal) {
  // Slow at both ends (0.3 per second) and fast in the middle (3.3 per second): about 0.8 s of real
  // time, so the slide also runs while a page holds the game's time at 0.
  float t = 0;
  while (t < 1) {
    t += (0.5f - std::fabs(0.5f - t) + 0.05f) * 6 * Time::unscaledDeltaTime();
    const float k = std::min(t, 1.0f);
    MoveTo({start.x + (goal.x - start.x) * k, start.y + (goal.y - start.y) * k, start.z + (goal.z - start.z) * k});
    co_await NextFrame{};
  }
}

void GameCamera::MoveTo(CameraPoint p) { sceneObject()->set_position({p.x, p.y}); }

CameraPoint GameCamera::CurrentPosition() const {
  const Vec2 p = sceneObject()->position();
  return {p.x, p.y, playingPosition.z};
}
