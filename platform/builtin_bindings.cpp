// Colour and sprite tracks for sprite renderers, text meshes, UI images and UI texts.
#include "platform/builtin_bindings.hpp"

#include "platform/animation_binding.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/text_mesh.hpp"
#include "platform/ui/ui_graphic.hpp"
#include "platform/ui/ui_image.hpp"

// Registers, for each component type, the functions through which an animation reads and writes a
// colour or sets a sprite. Colour registrations give a getter and a setter, sprite ones only a
// setter.
void RegisterBuiltinAnimationBindings() {
  AnimationBinding::RegisterColorOf<SpriteRenderer>(
      "SpriteRenderer", [](const SpriteRenderer& s) { return s.color; },
      [](SpriteRenderer& s, const Color& c) { s.color = c; });
  AnimationBinding::RegisterSpriteOf<SpriteRenderer>("SpriteRenderer",
                                                     [](SpriteRenderer& s, const std::string& f) { s.sprite = f; });
  AnimationBinding::RegisterColorOf<TextMesh>(
      "TextMesh", [](const TextMesh& t) { return t.color; }, [](TextMesh& t, const Color& c) { t.color = c; });
  // Nothing here registers a colour under the name UIImage: colour is bound on UIGraphic and the
  // sprite on UIImage.
  AnimationBinding::RegisterColorOf<UIGraphic>(
      "UIGraphic", [](const UIGraphic& g) { return g.color; }, [](UIGraphic& g, const Color& c) { g.color = c; });
  AnimationBinding::RegisterSpriteOf<UIImage>("UIImage", [](UIImage& i, const std::string& f) { i.sprite = f; });
}
