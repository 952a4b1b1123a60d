// A settings store in a fresh temporary folder, given to the current world (if any) and to the
// worlds that open it later; the folder is removed afterwards.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/settings_store.hpp"
#include "platform/world.hpp"

namespace test_support {

class TempSettings {
 public:
  TempSettings() {
    static std::atomic<int> serial{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("m3_settings_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    if (World::exists()) Open();
  }
  ~TempSettings() {
    if (World::exists()) World::current().set_settings(nullptr);
    std::filesystem::remove_all(dir_);
  }
  TempSettings(const TempSettings&) = delete;
  TempSettings& operator=(const TempSettings&) = delete;

  // Gives the current world the store, read again from the folder (as after a restart).
  void Open() { World::current().set_settings(std::make_shared<SettingsStore>(dir_ / "settings.dat")); }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

}  // namespace test_support
