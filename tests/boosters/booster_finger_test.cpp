// The magic finger's choice of bomb: the authored odds, and only kinds the game has.
#include "boosters/booster_finger.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "session/session_assistant.hpp"

namespace {

struct Case {
  const char* name;
  std::vector<std::string> kinds;  // the bomb kinds the session has
  // r and the kind it draws
  std::vector<std::pair<float, std::string>> draws;
};

class FingerBomb : public ::testing::TestWithParam<Case> {};

TEST_P(FingerBomb, DrawsByTheOddsAmongTheKindsThereAre) {
  World world;
  auto* session = SceneObject::Create("SessionAssistant")->AddBehaviour<SessionAssistant>();
  for (const std::string& kind : GetParam().kinds) session->powerups.push_back({kind, kind, true, 0, kind});
  for (const auto& [r, kind] : GetParam().draws) EXPECT_EQ(BoosterFinger::ChooseBomb(r), kind) << r;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FingerBomb,
    ::testing::Values(Case{"All",
                           {"SimpleBomb", "CrossBomb", "ColorBomb", "RainbowHeart", "Ladybird"},
                           {{0, "SimpleBomb"},
                            {0.349f, "SimpleBomb"},
                            {0.351f, "CrossBomb"},
                            {0.699f, "CrossBomb"},
                            {0.701f, "ColorBomb"},
                            {0.899f, "ColorBomb"},
                            {0.901f, "RainbowHeart"},
                            {1, "RainbowHeart"}}},
                      // Without the colour bomb and the heart, the two bombs share the draw evenly.
                      Case{"SimpleAndCross",
                           {"SimpleBomb", "CrossBomb"},
                           {{0, "SimpleBomb"}, {0.499f, "SimpleBomb"}, {0.501f, "CrossBomb"}, {1, "CrossBomb"}}},
                      Case{"None", {"Ladybird"}, {{0, ""}, {0.5f, ""}, {1, ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
