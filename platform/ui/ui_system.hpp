// Drawing the user interface and handling the pointers over it, once per frame.
#pragma once

#include <functional>

#include "platform/math.hpp"
#include "platform/ui/ui_graphic.hpp"

class Graphics;
class SceneObject;
class Button;

// Draws every enabled root canvas (by sorting order, then creation order): parents before
// children, siblings in order, active objects and enabled graphics only.
void DrawUI(Graphics& g);

// Presses, releases and hover of the mouse (left button, 0) and every touch: clicks the buttons and
// sets their state colours. Runs at most once per frame however often it is called.
void UpdateUI();

// The topmost object under `screen` that blocks rays (an enabled graphic with `raycastTarget`, or an
// enabled button), or none.
SceneObject* RaycastUI(Vec2 screen);
bool IsPointOverUI(Vec2 screen);
// The button a press on `hit` goes to: the nearest enabled button on it or above it in its canvas.
Button* ButtonFor(SceneObject* hit);

// Visits every laid-out active object of the drawn canvases in drawing order, with where it is drawn.
void ForEachUIElement(const std::function<void(SceneObject*, const UIDrawItem&)>& visit);
