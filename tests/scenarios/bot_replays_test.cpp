// Plays the bot's and the soak's saved failures again (tests/scenarios/replays): each must now end on
// a field at rest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/headless_driver.hpp"

namespace {

TEST(BotReplays, EverySavedFailureNowComesToRest) {
  int played = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(M3_ASSET_DIR) + "/../tests/scenarios/replays")) {
    if (entry.path().extension() != ".json") continue;
    ++played;
    const std::string name = entry.path().filename().string();
    const nlohmann::json script = nlohmann::json::parse(std::ifstream(entry.path()));
    std::string error;
    const nlohmann::json end = HeadlessDriver::RunScript(script, error);
    ASSERT_EQ(error, "") << name;
    EXPECT_EQ(end["busy"], (nlohmann::json{{"animate", 0}, {"matching", 0}, {"gravity", 0}}))
        << name << " (" << script.value("note", "") << ") ends on the page " << end["page"];
  }
  EXPECT_GE(played, 2);
}

}  // namespace
