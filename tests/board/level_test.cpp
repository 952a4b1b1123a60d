// Level carriers and choosing the level to play.
#include <gtest/gtest.h>

#include "board/level.hpp"
#include "platform/world.hpp"
#include "presentation/c_panel.hpp"
#include "presentation/ui_assistant.hpp"
#include "progress/profile_assistant.hpp"
#include "progress/user_profile.hpp"

namespace {

// Gives each test three levels, a UI with the pages the tests look for, and a player with three
// lives.
class Levels : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneObject* folder = SceneObject::Create("Levels");
    SceneObject::Create("Decoration", folder);  // not a carrier: does not count
    for (int i = 0; i < 3; ++i) {
      auto* carrier = SceneObject::Create("Level", folder)->AddBehaviour<Level>();
      // Level n carries 9 + n moves, so a move count tells which carrier a registry entry came
      // from.
      carrier->profile->moveCount = 10 + i;
    }
    SceneObject* o = SceneObject::Create("UI");
    // Kept inactive until the page list and its default page are filled in; activation follows
    // below.
    o->SetActive(false);
    ui = o->AddBehaviour<UIAssistant>();
    for (const char* name : {"LevelList", "LevelSelectedPopup", "NotEnoughLives"}) {
      Page page;
      page.name = name;
      ui->pages.push_back(page);
    }
    ui->pages[0].default_page = true;
    o->SetActive(true);
    profile = SceneObject::Create("Profile")->AddBehaviour<ProfileAssistant>();
    profile->firstRunStartsLevel = false;
    // The local profile is expected only after this first step, so the lives are set after it.
    world.Step(1.0 / 60);
    ASSERT_TRUE(profile->local_profile);
    (*profile->local_profile)["live"] = 3;
  }
  World world;
  UIAssistant* ui = nullptr;
  ProfileAssistant* profile = nullptr;
};

TEST_F(Levels, CarriersRegisterByTheirPlaceAndGoAway) {
  // Registry keys start at 1. The carrier objects are gone after registering, yet their profiles
  // remain reachable through the registry.
  ASSERT_EQ(Level::all().size(), 3u);
  EXPECT_EQ(Level::all()[1]->moveCount, 10);
  EXPECT_EQ(Level::all()[3]->moveCount, 12);
  EXPECT_EQ(Level::all()[3]->level, 3);
  EXPECT_EQ(SceneObject::Find("Level"), nullptr);
}

TEST_F(Levels, ChoosingALevelMakesItCurrentAndOpensTheStartPopup) {
  Level::LoadLevel(2);
  EXPECT_EQ(LevelProfile::main(), Level::all()[2]);
  EXPECT_EQ(ui->currentPage, "LevelSelectedPopup");
}

TEST_F(Levels, WithoutLivesTheLevelIsChosenButTheLivesPageOpens) {
  (*profile->local_profile)["live"] = 0;
  Level::LoadLevel(3);
  EXPECT_EQ(LevelProfile::main(), Level::all()[3]);
  EXPECT_EQ(ui->currentPage, "NotEnoughLives");
}

TEST_F(Levels, UnknownLevelsAndRunningPanelAnimationsChangeNothing) {
  Level::LoadLevel(1);
  ui->ShowPage("LevelList");
  Level::LoadLevel(9);
  EXPECT_EQ(LevelProfile::main(), Level::all()[1]);
  EXPECT_EQ(ui->currentPage, "LevelList");
  // A nonzero animation count makes LoadLevel ignore even a known level. The count is static, so
  // it is put back to zero at the end.
  CPanel::uiAnimation() = 1;
  Level::LoadLevel(2);
  EXPECT_EQ(LevelProfile::main(), Level::all()[1]);
  EXPECT_EQ(ui->currentPage, "LevelList");
  CPanel::uiAnimation() = 0;
}

}  // namespace
