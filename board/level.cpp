// Level carriers register their profiles; LoadLevel makes one current.
#include "board/level.hpp"

#include "platform/scene_object.hpp"
#include "presentation/c_panel.hpp"
#include "presentation/ui_assistant.hpp"
#include "presentation/profile_link.hpp"
#include "platform/world.hpp"

namespace {
struct LevelStatics {
  std::map<int, std::shared_ptr<LevelProfile>> all;
  std::shared_ptr<LevelProfile> main;
};
LevelStatics& Statics() { return World::current().statics<LevelStatics>(); }
}  // namespace

std::shared_ptr<LevelProfile>& LevelProfile::main() { return Statics().main; }

std::map<int, std::shared_ptr<LevelProfile>>& Level::all() { return Statics().all; }

void Level::Awake() {
  // The number is the carrier's place among the level carriers beside it.
  int place = 0;
  SceneObject* parent = sceneObject()->parent();
  const auto& siblings = parent ? parent->children() : World::current().roots();
  for (const auto& sibling : siblings) {
    if (sibling.get() == sceneObject()) break;
    if (sibling->GetBehaviour<Level>() != nullptr) ++place;
  }
  profile->level = place + 1;
  all()[profile->level] = profile;
  sceneObject()->Destroy();  // the registered profile lives on without its carrier
}

void Level::LoadLevel(int key) {
  if (CPanel::uiAnimation() > 0) return;
  auto it = all().find(key);
  if (it == all().end()) return;
  LevelProfile::main() = it->second;
  const ProfileLink& link = ProfileLink::main();
  const int lives = link.GetItem ? link.GetItem("live") : 0;
  if (UIAssistant* ui = UIAssistant::main()) ui->ShowPage(lives <= 0 ? "NotEnoughLives" : "LevelSelectedPopup");
}
