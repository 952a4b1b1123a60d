// Score bubbles: made from their template, shown in the scoring piece's colour, gone when their clip ends.
#include "pieces/score_bubble.hpp"

#include <string>

#include "board/slot.hpp"
#include "platform/animation.hpp"
#include "platform/scene_object.hpp"
#include "platform/text_mesh.hpp"
#include "presentation/content_assistant.hpp"

namespace {
ScoreBubble* NewBubble(int score, SceneObject* trans) {
  ContentAssistant* content = ContentAssistant::main();
  if (content == nullptr || trans == nullptr) return nullptr;
  SceneObject* o = content->GetItem("ScoreBubble", trans->position());
  ScoreBubble* bubble = o ? o->GetBehaviour<ScoreBubble>() : nullptr;
  if (bubble != nullptr) bubble->score = score;
  return bubble;
}
}  // namespace

const std::array<Color, 6>& ScoreBubble::colors() {
  static const std::array<Color, 6> table{Color{1, 0.3f, 0.3f, 1}, Color{0.3f, 1, 0.3f, 1}, Color{0.3f, 0.8f, 1, 1},
                                          Color{1, 1, 0.3f, 1},    Color{1, 0.3f, 1, 1},    Color{1, 0.6f, 0.3f, 1}};
  return table;
}

void ScoreBubble::Bubbling(int score, SceneObject* trans, int id) {
  if (ScoreBubble* bubble = NewBubble(score, trans)) bubble->colorID = id;
}

void ScoreBubble::Bubbling(int score, SceneObject* trans) { NewBubble(score, trans); }

void ScoreBubble::Awake() { animationc = sceneObject()->GetBehaviour<Animation>(); }

void ScoreBubble::Start() {
  const std::string number = std::to_string(score);
  // Every text of the bubble carries the number (a drop shadow is a second text); only `text` takes the colour.
  for (TextMesh* t : sceneObject()->GetBehavioursInChildren<TextMesh>(true)) t->text = number;
  if (TextMesh* t = text.get()) {
    t->text = number;
    t->color = colorID >= 0 && colorID < 6 ? colors()[size_t(colorID)] : Color::White();
  }
  if (SceneObject* folder = Slot::folder().get()) sceneObject()->SetParent(folder, true);
  if (Animation* a = animationc.get()) a->Play();
}

void ScoreBubble::Update() {
  Animation* a = animationc.get();
  if (a == nullptr || !a->isPlaying()) sceneObject()->Destroy();
}
