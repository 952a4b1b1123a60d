// The map's bookkeeping on authored locations of 20, 25 and 30 slots: level offsets, the location it
// opens on, buttons only for registered levels, and a location without its button folder.
#include "progress/level_map.hpp"

#include <gtest/gtest.h>

#include "board/level.hpp"
#include "content/map_templates.hpp"
#include "platform/camera.hpp"
#include "platform/log.hpp"
#include "platform/scene_object.hpp"
#include "platform/screen.hpp"
#include "platform/world.hpp"
#include "presentation/content_assistant.hpp"
#include "progress/level_button.hpp"
#include "progress/map_location.hpp"

namespace {

// A location one unit tall per slot, its slots in a column up the middle.
SceneObject* Location(const std::string& name, int slots, bool withButtons = true) {
  SceneObject* root = SceneObject::Create(name);
  SceneObject* bottom = SceneObject::Create("Bottom", root);
  SceneObject* top = SceneObject::Create("Top", root);
  // The two connectors mark the ends of the location, so 20 slots put the top at y = 20.
  top->set_localPosition({0, float(slots)});
  if (withButtons) {
    SceneObject* buttons = SceneObject::Create("Buttons", root);
    // Each slot sits in the middle of its unit: slot 0 at 0.5, slot 19 at 19.5.
    for (int i = 0; i < slots; ++i) SceneObject::Create("Slot", buttons)->set_localPosition({0, float(i) + 0.5f});
  }
  MapLocation* location = root->AddBehaviour<MapLocation>();
  location->previousLocationConnector = bottom;
  location->nextLocationConnector = top;
  return root;
}

// Each test gets its own world and calls Build once to register levels and set up the map. The
// default three locations hold 75 slots for 60 levels, so the list is not repeated unless a test
// asks for more levels.
class MapBook : public ::testing::Test {
 protected:
  void Build(int currentLevel, std::vector<std::string> keys = {"Loc20", "Loc25", "Loc30"}, int levels = 60) {
    Screen::SetSize(540, 960);
    // Lives until Build returns. The map's camera, folder and location keys are assigned after
    // AddBehaviour, yet tests read the opened map straight after Build with no frame stepped, so
    // its waking has to wait for the end of this scope.
    World::AwakeBatch batch;
    std::vector<ContentAssistantItem> items = {
        {"Loc20", [] { return Location("Loc20", 20); }, "Map"},
        {"Loc25", [] { return Location("Loc25", 25); }, "Map"},
        {"Loc30", [] { return Location("Loc30", 30); }, "Map"},
        {"Bare", [] { return Location("Bare", 10, false); }, "Map"},
    };
    // The button itself comes from the game's own templates; only the locations are replaced by
    // test ones.
    for (ContentAssistantItem& item : MapTemplates())
      if (item.name == "LevelButton") items.push_back(item);
    SceneObject::Create("Content")->AddBehaviour<ContentAssistant>()->cItems = items;
    for (int n = 1; n <= levels; ++n) {
      Level::all()[n] = std::make_shared<LevelProfile>();
      Level::all()[n]->level = n;
    }
    // The current level is taken from the registry just filled, so currentLevel must lie between 1
    // and levels. It decides which location the map opens on.
    LevelProfile::main() = Level::all()[currentLevel];
    SceneObject* eye = SceneObject::Create("Eye");
    Camera* camera = eye->AddBehaviour<Camera>();
    SceneObject* folder = SceneObject::Create("Folder");
    map = SceneObject::Create("Map")->AddBehaviour<LevelMap>();
    map->mapCamera = camera;
    map->content = folder;
    map->locations = std::move(keys);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(1.0 / 60);
  }
  // Counts the buttons belonging to one location by climbing from each button to its nearest
  // MapLocation. The break stops the climb there, so a button is counted at most once.
  int Buttons(int location) {
    int count = 0;
    for (LevelButton* b : world.FindObjectsOfType<LevelButton>())
      for (SceneObject* o = b->sceneObject(); o; o = o->parent())
        if (MapLocation* l = o->GetBehaviour<MapLocation>()) {
          count += l->number == location ? 1 : 0;
          break;
        }
    return count;
  }

  World world;
  LevelMap* map = nullptr;
};

class MapOpens : public MapBook, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(MapOpens, OnTheLastLocationWhoseOffsetIsNotAboveTheLevel) {
  const auto [level, location] = GetParam();
  Build(level);
  // Each offset is the sum of the slots before it: 0, then 20, then 20 + 25 = 45. A location's
  // first slot is therefore level offset + 1.
  EXPECT_EQ(map->locationLevelNumber, (std::vector<int>{0, 20, 45}));
  // Only the location being opened is created at this point, not the whole map.
  ASSERT_EQ(map->content->children().size(), 1u);
  EXPECT_EQ(map->content->children().front()->GetBehaviour<MapLocation>()->number, location) << "level " << level;
}

// Level 20 is the last of location 0 and, being location 1's offset, opens location 1.
INSTANTIATE_TEST_SUITE_P(Levels, MapOpens,
                         ::testing::Values(std::pair{1, 0}, std::pair{20, 1}, std::pair{21, 1}, std::pair{45, 2},
                                           std::pair{46, 2}));

TEST_F(MapBook, OnlyRegisteredLevelsGetButtons) {
  Build(50, {"Loc20", "Loc25", "Loc30"}, 50);
  Frames(3);
  // Location 2 starts after level 45, so its slots 0 to 4 are levels 46 to 50 and the remaining 25
  // have no registered level.
  EXPECT_EQ(Buttons(2), 5) << "levels 46 to 50; the other slots stay empty";
}

// One pass over the two keys covers 45 levels and two passes 90, still short of 100. A fifth
// location brings the total to 110 and the repetition stops there, in the middle of a pass.
TEST_F(MapBook, MoreLevelsThanSlotsRepeatTheLocationsFromTheFirst) {
  Build(1, {"Loc20", "Loc25"}, 100);
  EXPECT_EQ(map->locations, (std::vector<std::string>{"Loc20", "Loc25", "Loc20", "Loc25", "Loc20"}));
  EXPECT_EQ(map->locationLevelNumber, (std::vector<int>{0, 20, 45, 65, 90}));
}

// Without the folder the location counts as having no slots, so it adds nothing and the next one
// also starts at offset 0. The log capture has to exist before Build to catch an error raised
// while the map is set up.
TEST_F(MapBook, ALocationWithoutItsButtonFolderSaysSoAndShowsNone) {
  Log::Capture log;
  Build(1, {"Bare", "Loc20"}, 10);
  Frames(3);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "I can't find Buttons folder"));
  EXPECT_EQ(map->locationLevelNumber, (std::vector<int>{0, 0}));
  EXPECT_EQ(Buttons(0), 0);
}

}  // namespace
