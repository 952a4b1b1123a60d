// A world with a settable clock and a settings store in a fresh folder, for the profile's tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/clock.hpp"
#include "platform/settings_store.hpp"
#include "platform/world.hpp"

namespace profile_test {

using namespace std::chrono;

// 2024-03-01 12:00:00 UTC.
inline system_clock::time_point March1Noon() { return sys_days{2024y / March / 1} + 12h; }

class StoreWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> serial{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("m3_profile_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    auto owned = std::make_unique<ManualClock>(March1Noon(), 2 * 3600);
    clock = owned.get();
    world.set_clock(std::move(owned));
    OpenStore();
  }
  void TearDown() override {
    world.set_settings(nullptr);
    std::filesystem::remove_all(dir_);
  }
  // A store loaded afresh from the file, as the next start of the game sees it.
  void OpenStore() { world.set_settings(std::make_shared<SettingsStore>(dir_ / "settings.dat")); }
  SettingsStore& store() { return *world.settings(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(1.0 / 60);
  }

  World world;
  ManualClock* clock = nullptr;

 private:
  std::filesystem::path dir_;
};

}  // namespace profile_test
