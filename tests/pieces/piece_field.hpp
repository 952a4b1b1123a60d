// A small playing field for piece tests: the content registry with the piece templates, slots, a session.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/field_assistant.hpp"
#include "board/level_profile.hpp"
#include "board/slot.hpp"
#include "board/slot_gravity.hpp"
#include "content/piece_templates.hpp"
#include "pieces/chip.hpp"
#include "platform/log.hpp"
#include "platform/world.hpp"
#include "presentation/audio_assistant.hpp"
#include "presentation/content_assistant.hpp"
#include "session/session_assistant.hpp"
#include "tests/support/test_sounds.hpp"

namespace piece_test {

constexpr double kFrame = 1.0 / 60;
constexpr float kDt = float(kFrame);

// Counts what the piece's own object hears.
struct Ears : Behaviour {
  int hits = 0;
  Ears() { OnMessage("OnHit", &Ears::Hit); }
  void Hit() { ++hits; }
};

// A holder's answer to "GravityReaction": keeps the chip, or hands it on to `next` as the falling rules do.
struct Reaction : Behaviour {
  int calls = 0;
  Ref<Slot> next;
  Reaction() { OnMessage("GravityReaction", &Reaction::React); }
  void React() {
    ++calls;
    Slot* own = sceneObject()->GetBehaviour<Slot>();
    if (next && own && own->GetChip()) next->SetChip(own->GetChip());
  }
};

// An obstacle that only counts its hits.
struct CountingBlock : BlockInterface {
  int hits = 0;
  bool lastForce = true;
  void BlockCrush(bool force) override {
    ++hits;
    lastForce = force;
  }
};

class PieceField : public ::testing::Test {
 protected:
  void SetUp() override {
    Random::InitState(7);
    LevelProfile::main() = std::make_shared<LevelProfile>();

    SceneObject* contentObject = SceneObject::Create("ContentAssistant");
    contentObject->SetActive(false);
    content = contentObject->AddBehaviour<ContentAssistant>();
    content->cItems = PieceTemplates();
    contentObject->SetActive(true);

    test_support::TestAudio({"ChipHit", "ChipCrush", "StoneCrush", "SugarCrush", "SugarCreate"});

    session = SceneObject::Create("SessionAssistant")->AddBehaviour<SessionAssistant>();
    session->isPlaying = true;
    fields = SceneObject::Create("FieldAssistant")->AddBehaviour<FieldAssistant>();
  }

  // Rows top first: 'o' a slot, 'x' a sugar exit, '-' no slot. `withGravity` adds the slot's gravity
  // behaviour (falling straight down) for the rules that read gravity directions and shadows.
  void Build(const std::vector<std::string>& rows, bool withGravity = false) {
    const int h = int(rows.size());
    const int w = int(rows[0].size());
    fields->field = std::make_shared<Field>(w, h);
    SceneObject* folder = SceneObject::Create("Slots");
    Slot::folder() = folder;
    Slot::all().Clear();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const char c = rows[size_t(h - 1 - y)][size_t(x)];
        if (c == '-') continue;
        fields->field->slots(x, y) = true;
        World::AwakeBatch batch;
        SceneObject* o = SceneObject::Create(Slot::ObjectName(x, y), folder);
        o->set_position(Cell(x, y));
        Slot* slot = o->AddBehaviour<Slot>();
        o->AddBehaviour<SlotForChip>();
        if (withGravity) o->AddBehaviour<SlotGravity>();
        o->AddBehaviour<Reaction>();
        slot->x = x;
        slot->y = y;
        slot->sugarDropSlot = c == 'x';
        Slot::all().Add(slot->key(), slot);
      }
    }
    Slot::Initialize();
  }

  Vec2 Cell(int x, int y) const {
    const float s = fields->slotoffset;
    return {s * (float(x) - float(fields->width() - 1) / 2), s * (float(y) - float(fields->height() - 1) / 2)};
  }

  // A piece from its template, `offset` away from slot (x, y), held by that slot.
  Chip* Place(const std::string& key, int x, int y, Vec2 offset = {}) {
    SceneObject* o = content->GetItem(key, Cell(x, y) + offset);
    Chip* c = o->GetBehaviour<Chip>();
    Slot::GetSlot(x, y)->SetChip(c);
    return c;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  // Steps until `done` holds, at most `limit` frames; returns whether it did.
  template <class F>
  bool FramesUntil(F done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      world.Step(kFrame);
    }
    return done();
  }
  bool Calm() const { return session->gravity == 0 && session->matching == 0; }
  static bool Played(const std::string& sound) {
    const auto& b = AudioAssistant::mixBuffer();
    return std::find(b.begin(), b.end(), sound) != b.end();
  }

  World world;
  ContentAssistant* content = nullptr;
  SessionAssistant* session = nullptr;
  FieldAssistant* fields = nullptr;
};

}  // namespace piece_test
