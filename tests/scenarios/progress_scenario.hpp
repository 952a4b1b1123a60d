// A returning player's game booted headless on a saved profile, with the map, lives and shop at hand.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/headless_driver.hpp"
#include "services/service_settings.hpp"
#include "platform/scene_object.hpp"
#include "platform/settings_store.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_text.hpp"
#include "platform/world.hpp"
#include "progress/date_time.hpp"

namespace progress_scenario {

// A saved game in a fresh folder; every driver made from it plays the same saved game, so a second
// one is the next start of the game.
class SavedGame : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> serial{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("m3_progress_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    driver.reset();
    std::filesystem::remove_all(dir_);
  }

  // A player who has won before (no first-run gift) with this inventory and unlocked level.
  void Save(const std::string& inventory, int currentLevel, const std::string& scores = "") {
    SettingsStore store(dir_ / "settings.dat");
    store.SetInt("FirstPass", 1);
    store.SetString("Profile_inventory", inventory);
    store.SetInt("Profile_current_level", currentLevel);
    store.SetString("Profile_score", scores);
    store.Save();
  }

  // The next life falls due `after` the clock's start.
  void SaveNextLifeDue(std::chrono::seconds after) {
    SettingsStore store(dir_ / "settings.dat");
    const auto due = DriverOptions{}.clockStart + after;
    store.SetString("Profile_next_live_time", std::to_string(DateTime::FromTimePoint(due).ToBinary()));
    store.Save();
  }

  DriverOptions Options(int width = 540, int height = 960) const {
    DriverOptions o;
    o.dataDir = dir_;
    o.startOnMap = true;
    o.width = width;
    o.height = height;
    return o;
  }

  void Boot(DriverOptions options) {
    driver.reset();
    driver = std::make_unique<HeadlessDriver>(std::move(options));
    ASSERT_TRUE(driver->ok()) << driver->error();
    // The advertisements between levels would cover the pages these scenarios tap; they have their own.
    ServiceSettings::SetInterstitialsOn(false);
  }

  // A tap on the middle of an interface element: press, and release a frame later.
  void Tap(SceneObject* element) {
    ASSERT_NE(element, nullptr);
    const Vec2 at = RectTransform::Of(element)->screenRect().center();
    driver->Press(at);
    driver->Step(1);
    driver->Release(at);
    driver->Step(1);
  }

  // The text of the element named `name` under the active object named `under`.
  static std::string TextOf(const std::string& under, const std::string& name) {
    SceneObject* root = SceneObject::Find(under);
    if (root == nullptr) return "(no " + under + ")";
    for (SceneObject* o : World::current().objects())
      if (o != nullptr && o->name() == name && o->activeInHierarchy() && o->IsChildOf(root))
        if (const UIText* text = o->GetBehaviour<UIText>()) return text->text;
    return "(no " + name + ")";
  }

  std::unique_ptr<HeadlessDriver> driver;

 private:
  std::filesystem::path dir_;
};

}  // namespace progress_scenario
