// The game scene refuses a broken level pack and says which level is broken.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/game_scene.hpp"
#include "platform/world.hpp"

namespace {

// Builds the game scene with BuildGameScene from a chosen level folder, in a new World and with
// sound off. One test mixes a good level with a broken one and checks the refusal, the reason in
// the error and the absence of a controller. The other builds the shipped levels and looks up the
// main objects by name. Both create the World before they build.
TEST(GameScene, ABrokenLevelPackIsRefusedWithTheReason) {
  auto dir = std::filesystem::temp_directory_path() / ("m3_pack_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(std::string(M3_ASSET_DIR) + "/levels/001.json", dir / "001.json",
                             std::filesystem::copy_options::overwrite_existing);
  std::ofstream(dir / "002.json") << "{ \"width\": 13 }";
  World world;
  GameSceneOptions options;
  options.levelFolder = dir.string();
  options.sound = false;
  std::string error;
  EXPECT_FALSE(BuildGameScene(options, error));
  EXPECT_NE(error.find("002.json: level 2"), std::string::npos) << error;
  EXPECT_NE(error.find("width"), std::string::npos) << error;
  EXPECT_EQ(SceneObject::Find("SessionAssistant"), nullptr) << "nothing is built";
  std::filesystem::remove_all(dir);
}

TEST(GameScene, TheShippedPackBuildsEveryController) {
  World world;
  GameSceneOptions options;
  options.levelFolder = std::string(M3_ASSET_DIR) + "/levels";
  options.sound = false;
  std::string error;
  ASSERT_TRUE(BuildGameScene(options, error)) << error;
  for (const char* name : {"ContentAssistant", "AudioAssistant", "SessionAssistant", "FieldAssistant", "GameCamera",
                           "ControlAssistant", "ProfileAssistant", "Canvas"})
    EXPECT_NE(SceneObject::Find(name), nullptr) << name;
  // One frame runs before the count: the check below is about what Levels still holds after it.
  world.Step(1.0 / 60);
  EXPECT_EQ(SceneObject::Find("Levels")->childCount(), 0u) << "the carriers registered and went";
}

}  // namespace
