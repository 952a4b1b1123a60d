// A small level for the session's tests: content with the real simple chips, a page controller that only
// records names, the profile, the camera, the field builder and the session, and fields drawn as text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/field_assistant.hpp"
#include "board/game_camera.hpp"
#include "board/level.hpp"
#include "board/level_profile.hpp"
#include "board/slot.hpp"
#include "content/piece_templates.hpp"
#include "pieces/chip.hpp"
#include "platform/camera.hpp"
#include "platform/world.hpp"
#include "presentation/c_panel.hpp"
#include "presentation/content_assistant.hpp"
#include "presentation/ui_assistant.hpp"
#include "progress/profile_assistant.hpp"
#include "session/session_assistant.hpp"

namespace session_test {

constexpr double kFrame = 1.0 / 60;
constexpr int kWild = 10;

// Slots answer a landing chip; these keep it where it is.
struct Landing : Behaviour {
  Landing() { OnMessage("GravityReaction", &Landing::React); }
  void React() {}
};

class SessionScene : public ::testing::Test {
 protected:
  void SetUp() override {
    Random::InitState(11);
    profile = std::make_shared<LevelProfile>();
    profile->level = 1;
    LevelProfile::main() = profile;

    SceneObject* contentObject = SceneObject::Create("ContentAssistant");
    contentObject->SetActive(false);
    content = contentObject->AddBehaviour<ContentAssistant>();
    content->cItems = PieceTemplates();
    contentObject->SetActive(true);

    SceneObject* uiObject = SceneObject::Create("UI");
    uiObject->SetActive(false);
    ui = uiObject->AddBehaviour<UIAssistant>();
    for (const char* name : {"LevelList", "Loading", "Field", "TargetIsReached", "NoMoreMoves", "YouWin",
                             "YouWinBestScore", "YouLose", "Pause"}) {
      Page page;
      page.name = name;
      page.setTimeScale = false;  // the tests own the time scale
      ui->pages.push_back(page);
    }
    uiObject->SetActive(true);
    UIAssistant::onShowPage().AddListener(ui, [this](const std::string& page) { shown.push_back(page); });

    SceneObject* profileObject = SceneObject::Create("ProfileAssistant");
    profileObject->SetActive(false);
    profiles = profileObject->AddBehaviour<ProfileAssistant>();
    profiles->firstRunStartsLevel = false;
    profileObject->SetActive(true);

    SceneObject* cameraObject = SceneObject::Create("GameCamera");
    cameraObject->AddBehaviour<Camera>();
    camera = cameraObject->AddBehaviour<GameCamera>();

    session = SceneObject::Create("SessionAssistant")->AddBehaviour<SessionAssistant>();
    fields = SceneObject::Create("FieldAssistant")->AddBehaviour<FieldAssistant>();
    Frames(2);  // the profile is read and the first-run gift handed out
    shown.clear();
  }

  // Rows top first: a colour letter of "RGBYPO" is a chip of that colour, 'W' a wildcard chip, '.' an
  // empty slot, '-' no slot. The chips drop in from just above their cells and are settled on return.
  void Build(const std::vector<std::string>& rows) {
    const int h = int(rows.size());
    const int w = int(rows[0].size());
    fields->field = std::make_shared<Field>(w, h);
    SceneObject* folder = SceneObject::Create("Slots");
    Slot::folder() = folder;
    Slot::all().Clear();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (rows[size_t(h - 1 - y)][size_t(x)] == '-') continue;
        fields->field->slots(x, y) = true;
        World::AwakeBatch batch;
        SceneObject* o = SceneObject::Create(Slot::ObjectName(x, y), folder);
        o->set_position(Cell(x, y));
        Slot* slot = o->AddBehaviour<Slot>();
        o->AddBehaviour<SlotForChip>();
        o->AddBehaviour<Landing>();
        slot->x = x;
        slot->y = y;
        Slot::all().Add(slot->key(), slot);
      }
    Slot::Initialize();
    const bool wasPlaying = session->isPlaying;
    session->isPlaying = true;  // chips only fall during play
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const char c = rows[size_t(h - 1 - y)][size_t(x)];
        const size_t colour = std::string("RGBYPO").find(c);
        if (colour != std::string::npos) Place(int(colour), x, y);
        if (c == 'W') Place(0, x, y)->id = kWild;
      }
    Frames(30);
    session->isPlaying = wasPlaying;
    ASSERT_EQ(session->gravity, 0) << "the chips did not settle";
  }

  // A fresh field in place of the last one, whose pieces go with it.
  void Rebuild(const std::vector<std::string>& rows) {
    if (SceneObject* old = Slot::folder().get()) old->Destroy();
    Frames(1);
    Build(rows);
  }

  Vec2 Cell(int x, int y) const { return {0.7f * float(x), 0.7f * float(y)}; }

  Chip* Place(int colour, int x, int y) {
    SceneObject* o =
        content->GetItem(std::string("SimpleChip") + Chip::chipTypes()[size_t(colour)], Cell(x, y) + Vec2{0, 0.2f});
    Chip* c = o->GetBehaviour<Chip>();
    Slot::GetSlot(x, y)->SetChip(c);
    return c;
  }

  static Chip* At(int x, int y) {
    Slot* s = Slot::GetSlot(x, y);
    return s ? s->GetChip() : nullptr;
  }
  static SlotForChip* Holder(int x, int y) { return Slot::GetSlot(x, y)->slotForChip.get(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  void Seconds(double s) { Frames(int(s * 60 + 0.5)); }
  template <class F>
  bool FramesUntil(F done, int limit = 1200) {
    for (int i = 0; i < limit && !done(); ++i) world.Step(kFrame);
    return done();
  }
  bool Shown(const std::string& page) const { return std::find(shown.begin(), shown.end(), page) != shown.end(); }
  UserProfile& Profile() { return *profiles->local_profile; }

  // The field builder's order: the session is reset, the field built, then the session started.
  void Prepare(FieldTarget target, Limitation limitation) {
    profile->target = target;
    profile->limitation = limitation;
    SessionAssistant::Reset();
  }
  void Begin() { session->StartSession(profile->target, profile->limitation); }
  void Start(FieldTarget target, Limitation limitation, const std::vector<std::string>& rows = {"RG", "GR"}) {
    Prepare(target, limitation);
    Build(rows);
    Begin();
  }

  World world;
  std::shared_ptr<LevelProfile> profile;
  ContentAssistant* content = nullptr;
  UIAssistant* ui = nullptr;
  ProfileAssistant* profiles = nullptr;
  GameCamera* camera = nullptr;
  SessionAssistant* session = nullptr;
  FieldAssistant* fields = nullptr;
  std::vector<std::string> shown;
};

}  // namespace session_test
