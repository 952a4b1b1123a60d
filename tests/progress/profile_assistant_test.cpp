// The profile owner: reading at start, the first-run gift, and the moments it saves.
#include "progress/profile_assistant.hpp"

#include <gtest/gtest.h>

#include "board/field_assistant.hpp"
#include "board/level.hpp"
#include "platform/log.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui/ui_text.hpp"
#include "presentation/c_panel.hpp"
#include "presentation/profile_link.hpp"
#include "presentation/ui_assistant.hpp"
#include "progress/user_profile_utils.hpp"
#include "tests/progress/profile_test_util.hpp"

namespace {

using profile_test::StoreWorld;
using namespace std::chrono;

// A game scene with two levels (the first 7 columns wide), the pages, the field builder and the
// profile owner, woken in the order the game wakes them.
class ProfileOwner : public StoreWorld {
 protected:
  void Build() {
    SceneObject* levels = SceneObject::Create("Levels");
    for (const char* name : {"Level1", "Level2"}) SceneObject::Create(name, levels)->AddBehaviour<Level>();
    Level::all()[1]->width = 7;
    SceneObject::Create("FieldAssistant")->AddBehaviour<FieldAssistant>();
    UIAssistant* ui = SceneObject::Create("UIAssistant")->AddBehaviour<UIAssistant>();
    for (const char* page : {"LevelList", "Loading", "Field", "Store"}) {
      Page p;
      p.name = page;
      p.default_page = std::string(page) == "LevelList";
      ui->pages.push_back(p);
    }
    owner = SceneObject::Create("ProfileAssistant")->AddBehaviour<ProfileAssistant>();
  }
  UserProfile& profile() { return *ProfileAssistant::main()->local_profile; }
  std::string StoredInventory() { return store().GetString("Profile_inventory", "(none)"); }

  ProfileAssistant* owner = nullptr;
  Log::Capture log;  // the field cannot be built here; its complaints are not this test's business
};

TEST_F(ProfileOwner, TheFirstRunGivesLivesAndSeedsAndStartsLevelOne) {
  store().SetString("Profile_inventory", "live:0;seed:12;spoon:3");
  store().SetInt("Profile_current_level", 4);
  Build();
  EXPECT_EQ(owner->local_profile, nullptr);  // not read until it starts
  Frames(1);
  ASSERT_NE(owner->local_profile, nullptr);
  EXPECT_EQ(profile()["seed"], 12);
  Frames(3);
  EXPECT_EQ(profile()["live"], 5);
  EXPECT_EQ(profile()["seed"], 300);
  EXPECT_EQ(profile()["spoon"], 3);
  EXPECT_EQ(profile().current_level, 4);
  EXPECT_EQ(LevelProfile::main(), Level::all()[1]);
  ASSERT_NE(FieldAssistant::main()->field, nullptr);
  EXPECT_EQ(FieldAssistant::main()->field->width, 7);
  // The loading page the start shows has already saved the gift.
  EXPECT_EQ(UIAssistant::main()->currentPage, "Loading");
  EXPECT_EQ(StoredInventory(), "live:5;seed:300;spoon:3");
}

TEST_F(ProfileOwner, OnceALevelHasBeenWonTheStartGivesNothing) {
  store().SetInt("FirstPass", 1);
  store().SetString("Profile_inventory", "live:2;seed:40");
  Build();
  Frames(5);
  EXPECT_EQ(profile()["live"], 2);
  EXPECT_EQ(profile()["seed"], 40);
  EXPECT_EQ(LevelProfile::main(), nullptr);
  EXPECT_EQ(FieldAssistant::main()->field, nullptr);
  EXPECT_EQ(UIAssistant::main()->currentPage, "LevelList");
}

TEST_F(ProfileOwner, TheGiftWaitsForPanelAnimationsAndThenOneFrame) {
  Build();
  CPanel::uiAnimation() = 1;
  Frames(10);
  EXPECT_EQ(profile()["live"], 0);
  EXPECT_EQ(LevelProfile::main(), nullptr);
  CPanel::uiAnimation() = 0;
  Frames(1);
  EXPECT_EQ(profile()["live"], 0);
  Frames(1);
  EXPECT_EQ(profile()["live"], 5);
  EXPECT_EQ(LevelProfile::main(), Level::all()[1]);
}

TEST_F(ProfileOwner, EveryPageShownSavesAndNothingElseDoes) {
  store().SetInt("FirstPass", 1);
  Build();
  UIAssistant::onShowPage().Fire("Early");  // before the profile is read: nothing to write
  EXPECT_FALSE(store().HasKey("Profile_inventory"));
  Frames(2);
  profile()["seed"] = 77;
  clock->Advance(seconds(30));
  UIAssistant::main()->ShowPage("Field");
  OpenStore();  // flushed to the file
  EXPECT_EQ(StoredInventory(), "seed:77");
  EXPECT_EQ(UserProfileUtils::ReadProfileFromDevice()->lastSave, DateTime::UtcNow());

  profile()["seed"] = 78;  // lives in memory only until the next page
  Frames(3);
  EXPECT_EQ(StoredInventory(), "seed:77");
  UIAssistant::main()->ShowPage("Field");  // already current: no news, no save
  EXPECT_EQ(StoredInventory(), "seed:77");
  UIAssistant::main()->ShowPage("Store");
  EXPECT_EQ(StoredInventory(), "seed:78");
}

TEST_F(ProfileOwner, APurchaseIsSavedOneFrameLater) {
  store().SetInt("FirstPass", 1);
  Build();
  Frames(2);
  profile()["hand"] = 3;
  owner->SaveUserInventory();
  EXPECT_EQ(StoredInventory(), "(none)");
  Frames(1);
  EXPECT_EQ(StoredInventory(), "hand:3");
}

TEST_F(ProfileOwner, PagesReadTheProfileThroughTheLink) {
  store().SetInt("FirstPass", 1);
  store().SetString("Profile_score", "2:450");
  store().SetInt("Profile_current_level", 2);
  Build();
  EXPECT_FALSE(ProfileLink::main().GetItem);
  Frames(2);
  ProfileLink& link = ProfileLink::main();
  ASSERT_TRUE(link.GetItem && link.GetScore && link.current_level && link.secondsToNextLive);
  profile()["live"] = 3;
  profile().next_live_time = DateTime::Now() + minutes(5);
  EXPECT_EQ(link.GetItem("live"), 3);
  EXPECT_EQ(link.GetItem("time"), 0);
  EXPECT_EQ(link.GetScore(2), 450);
  EXPECT_EQ(link.current_level(), 2);
  EXPECT_DOUBLE_EQ(link.secondsToNextLive(), 300.0);
  owner->sceneObject()->Destroy();
  Frames(1);
  EXPECT_FALSE(ProfileLink::main().GetItem);
}

TEST_F(ProfileOwner, UnlockAllLevelsAndClearData) {
  store().SetInt("FirstPass", 1);
  store().SetInt("Mute", 1);
  store().SetString("Profile_inventory", "seed:9");
  Build();
  int replaced = 0;
  ProfileAssistant::onProfileReplaced().AddListener(nullptr, [&replaced] { ++replaced; });
  Frames(2);
  profile()["seed"] = 1000;  // never saved: dropped by the fresh read
  owner->UnlockAllLevels();
  EXPECT_EQ(profile().current_level, 9999);
  EXPECT_EQ(profile()["seed"], 9);
  OpenStore();
  EXPECT_EQ(store().GetInt("Profile_current_level"), 9999);
  EXPECT_EQ(replaced, 1);

  owner->ClearData();
  EXPECT_EQ(profile().current_level, 1);
  EXPECT_TRUE(profile().inventory.empty());
  OpenStore();
  EXPECT_FALSE(store().HasKey("FirstPass"));
  EXPECT_FALSE(store().HasKey("Mute"));
  EXPECT_EQ(store().GetInt("Profile_current_level"), 1);
  EXPECT_EQ(StoredInventory(), "");
  EXPECT_EQ(replaced, 2);
}

// A saved game that exists but cannot be read: the game plays on in memory, says so once on screen and
// in the log, and none of the saves at page changes touches the file.
TEST_F(ProfileOwner, AnUnreadableSaveIsLeftAloneAndTheScreenSaysSo) {
  const std::filesystem::path file = store().path();
  world.set_settings(nullptr);
  std::filesystem::create_directory(file);  // open works, every read fails
  {
    Log::Capture capture;
    OpenStore();
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "nothing will be saved"));
  }
  SceneObject* canvas = SceneObject::Create("Canvas");
  Build();
  Frames(3);
  ASSERT_NE(owner->local_profile, nullptr);
  EXPECT_EQ(profile()["live"], 5) << "the first-run gift still plays, in memory";
  UIAssistant::main()->ShowPage("Store");
  ASSERT_EQ(canvas->childCount(), 1u);
  const UIText* notice = canvas->GetChild(0)->GetBehaviour<UIText>();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text, ProfileAssistant::unsaved_notice_text);
  EXPECT_TRUE(std::filesystem::is_directory(file));
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
  Frames(int(ProfileAssistant::unsaved_notice_seconds * 60) + 2);
  EXPECT_EQ(canvas->childCount(), 0u) << "the notice goes after a while";
}

}  // namespace
