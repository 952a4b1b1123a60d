// The services' screens: the rating prompt, the new-version notice and the interstitials switch.
#pragma once

#include <functional>

class CPanel;
class SceneObject;

// The popup panel "RateIt" with its three answers, built hidden under `canvas`.
CPanel* BuildRateIt(SceneObject* canvas);
// The popup panel "NewVersion", whose button opens the store page, built hidden under `canvas`.
CPanel* BuildNewVersion(SceneObject* canvas);
// A button that switches the advertisements between levels on and off, and says which they are.
SceneObject* InterstitialsSwitch(SceneObject* parent, float y);
