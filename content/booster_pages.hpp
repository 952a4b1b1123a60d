// The boosters' screens: the booster buttons on the level display, a page for each booster that is
// played out on a chosen slot, the start-of-level toggles on the level-start popup and the selected
// booster in the shop.
#pragma once

#include <string>
#include <vector>

class SceneObject;
struct Page;

// Adds the boosters to the screens built under `canvas` and their pages to `pages`, and lets the field
// builder hand the start-of-level boosters out. Call it once the canvas holds the other panels.
void InstallBoosters(SceneObject* canvas, std::vector<Page>& pages);

// The name the player knows an item by ("Spoon" for "spoon"); empty for an item that is no booster.
std::string BoosterName(const std::string& itemId);
