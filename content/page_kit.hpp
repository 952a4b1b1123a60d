// The building blocks of the game's screens, for screens built outside the page table's file, so
// that every popup and button looks the same.
#pragma once

#include <functional>
#include <string>

#include "platform/math.hpp"
#include "platform/ui/ui_text.hpp"

class CPanel;
class SceneObject;
class UIImage;

namespace PageKit {
using Action = std::function<void()>;

// A rectangle anchored at one point of its parent.
SceneObject* Element(const std::string& name, SceneObject* parent, Vec2 anchor, Vec2 position, Vec2 size);
// A rectangle that fills its parent.
SceneObject* Fill(const std::string& name, SceneObject* parent);
UIImage* Image(SceneObject* o, const std::string& sprite, Color color = Color::White());
UIText* Text(SceneObject* o, const std::string& text, float size, FontFace font, Color color);
// Dark brown, the colour of text on cream panels.
Color Ink();
// A wide button with a caption and an optional icon, and a round button with a glyph.
SceneObject* BigButton(const std::string& name, SceneObject* parent, const std::string& sprite,
                       const std::string& caption, Vec2 position, Vec2 size, Action onClick,
                       const std::string& icon = {});
SceneObject* RoundButton(const std::string& name, SceneObject* parent, const std::string& sprite,
                         const std::string& icon, Vec2 anchor, Vec2 position, float size, Action onClick);
// The round close button at a popup's top right corner; the back key presses it too.
SceneObject* CloseButton(SceneObject* popup, Action onClick);

struct Popup {
  CPanel* panel;
  SceneObject* body;   // the cream area under the ribbon
  SceneObject* title;  // the ribbon's text
};
// A rounded popup with a red title ribbon that pops in and out.
Popup MakePopup(const std::string& name, SceneObject* canvas, const std::string& title, Vec2 size = {440, 440});
}  // namespace PageKit
