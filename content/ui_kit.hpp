// Small builders for the map's and the shop's interface: boxes, pictures, texts, buttons and popups
// in the game's look.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics.hpp"
#include "platform/math.hpp"
#include "presentation/orientation_layout.hpp"

class AnimationClip;
class Button;
class CPanel;
class SceneObject;
class UIImage;
class UIText;

namespace ui_kit {

constexpr Color kInk = Color::Rgb(0x3B2A1C);
constexpr Color kWarning = Color::Rgb(0xB0331E);

// A clip of uniform scale through `keys` (time, scale), eased between them: the pop of panels and stars.
std::shared_ptr<AnimationClip> ScaleClip(const std::string& name, std::vector<std::pair<float, float>> keys);

// A rectangle of `size` at `position` from `anchor`, its pivot at `pivot`.
SceneObject* Box(const std::string& name, SceneObject* parent, Vec2 anchor, Vec2 position, Vec2 size,
                 Vec2 pivot = {0.5f, 0.5f});
// A rectangle laid out one way in portrait and another in landscape.
SceneObject* Placed(const std::string& name, SceneObject* parent, OrientationLayout::Placement portrait,
                    OrientationLayout::Placement landscape);
UIImage* Picture(SceneObject* o, const std::string& sprite, bool blocksPointer = true);
// The rounded cream panel, its frame scaled by `frame`.
UIImage* Card(SceneObject* o, float frame = 1);
UIText* Words(SceneObject* o, const std::string& text, float size, FontFace font = FontFace::Text, Color color = kInk);
Button* Tappable(SceneObject* o, std::function<void()> onTap);

// A 3D button with a caption and an optional glyph on its left.
SceneObject* CaptionButton(const std::string& name, SceneObject* parent, const std::string& sprite,
                           const std::string& caption, Vec2 position, Vec2 size, std::function<void()> onTap,
                           const std::string& glyph = {});
// A round 3D button with a glyph.
SceneObject* GlyphButton(const std::string& name, SceneObject* parent, const std::string& sprite,
                         const std::string& glyph, Vec2 anchor, Vec2 position, float size, std::function<void()> onTap);

// A panel that pops in and out.
CPanel* PopPanel(SceneObject* o);
// A panel with nothing to draw of its own: what is behind it shows and takes the pointer.
CPanel* ClearPanel(const std::string& name, SceneObject* canvas);

}  // namespace ui_kit
