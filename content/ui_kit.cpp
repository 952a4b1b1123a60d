// The builders behind the map's and the shop's interface.
#include "content/ui_kit.hpp"

#include "platform/animation.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_text.hpp"
#include "presentation/button_sound.hpp"
#include "presentation/c_panel.hpp"

namespace ui_kit {

// Assembles interface objects from scene objects and components. Box and Placed create an object
// with its rectangle; Picture, Card, Words and Tappable add a component to an object they are
// given and return that component for further tuning. CaptionButton and GlyphButton combine these
// and return the whole object, with children named "Icon" and, for the former, "Caption". PopPanel
// attaches two scale clips and tells the panel their names.
std::shared_ptr<AnimationClip> ScaleClip(const std::string& name, std::vector<std::pair<float, float>> keys) {
  auto clip = std::make_shared<AnimationClip>(name);
  AnimationCurve& x = clip->AddCurve("", AnimatedProperty::ScaleX);
  AnimationCurve& y = clip->AddCurve("", AnimatedProperty::ScaleY);
  for (auto [t, v] : keys) {
    x.Key(t, v, KeyInterpolation::Ease);
    y.Key(t, v, KeyInterpolation::Ease);
  }
  return clip;
}

SceneObject* Box(const std::string& name, SceneObject* parent, Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot) {
  SceneObject* o = SceneObject::Create(name, parent);
  // The same anchor for both corners keeps the size fixed, whatever the size of the parent.
  RectTransform::Of(o)->Set(anchor, anchor, pivot, position, size);
  return o;
}

SceneObject* Placed(const std::string& name, SceneObject* parent, OrientationLayout::Placement portrait,
                    OrientationLayout::Placement landscape) {
  SceneObject* o = SceneObject::Create(name, parent);
  // The result is dropped: the call is there so that the rectangle exists before the layout is
  // added.
  RectTransform::Of(o);
  OrientationLayout* layout = o->AddBehaviour<OrientationLayout>();
  layout->portrait = portrait;
  layout->landscape = landscape;
  return o;
}

UIImage* Picture(SceneObject* o, const std::string& sprite, bool blocksPointer) {
  UIImage* image = o->AddBehaviour<UIImage>();
  image->sprite = sprite;
  // Icons lying on a button pass false, so that the tap goes to the button's face and not to the
  // icon.
  image->raycastTarget = blocksPointer;
  return image;
}

UIImage* Card(SceneObject* o, float frame) {
  UIImage* image = Picture(o, "panel.svg");
  image->border = {56, 56, 56, 56};
  image->borderScale = frame;
  return image;
}

UIText* Words(SceneObject* o, const std::string& text, float size, FontFace font, Color color) {
  UIText* t = o->AddBehaviour<UIText>();
  t->text = text;
  t->fontSize = size;
  t->font = font;
  t->color = color;
  t->bestFit = true;
  // Text too long for its rectangle may shrink to half its size, so a 36 title goes no lower than
  // 18.
  t->minFontSize = size * 0.5f;
  t->raycastTarget = false;
  return t;
}

Button* Tappable(SceneObject* o, std::function<void()> onTap) {
  Button* b = o->AddBehaviour<Button>();
  // An empty handler is allowed and adds no listener; the shop's buy buttons are made this way.
  if (onTap) b->onClick.AddListener(std::move(onTap));
  o->AddBehaviour<ButtonSound>();
  return b;
}

SceneObject* CaptionButton(const std::string& name, SceneObject* parent, const std::string& sprite,
                           const std::string& caption, Vec2 position, Vec2 size, std::function<void()> onTap,
                           const std::string& glyph) {
  SceneObject* o = Box(name, parent, {0.5f, 0.5f}, position, size);
  UIImage* face = Picture(o, sprite);
  face->border = {46, 46, 46, 46};
  // The frame scales with the button's height: 42 high gives 0.4375, so corners keep their
  // proportion on small buttons.
  face->borderScale = size.y / 96.0f;
  Tappable(o, std::move(onTap));
  // The face of the 3D sprite stands a little above its middle.
  const float lift = size.y * 0.0625f;
  // All inner sizes follow from the height. At 42 the glyph is 25.2 wide, its centre is 6.72 +
  // 12.6 = 19.32 from the left edge, and the lift is 2.625.
  const float glyphSize = glyph.empty() ? 0 : size.y * 0.6f;
  if (!glyph.empty())
    Picture(Box("Icon", o, {0, 0.5f}, {size.y * 0.16f + glyphSize * 0.5f, lift}, {glyphSize, glyphSize}), glyph, false);
  SceneObject* text = SceneObject::Create("Caption", o);
  RectTransform* rt = RectTransform::Of(text);
  rt->Stretch();
  // The left inset grows by the glyph's width so the caption keeps clear of it. The lift is added
  // to both the bottom and the top offset, which moves the text up without changing its height: a
  // 42 high button leaves 30 either way.
  rt->set_offsetMin({8 + glyphSize, 6 + lift});
  rt->set_offsetMax({-8, -6 + lift});
  Words(text, caption, size.y * 0.42f, FontFace::Display, Color::White());
  return o;
}

SceneObject* GlyphButton(const std::string& name, SceneObject* parent, const std::string& sprite,
                         const std::string& glyph, Vec2 anchor, Vec2 position, float size,
                         std::function<void()> onTap) {
  SceneObject* o = Box(name, parent, anchor, position, {size, size});
  Picture(o, sprite);
  Tappable(o, std::move(onTap));
  const float g = size * 0.56f;
  // The same upward shift for the round sprite, about 0.047 of the size: a 68 button raises its
  // glyph by about 3.2.
  Picture(Box("Icon", o, {0.5f, 0.5f}, {0, size * (0.5f - 58.0f / 128.0f)}, {g, g}), glyph, false);
  return o;
}

CPanel* PopPanel(SceneObject* o) {
  Animation* anim = o->AddBehaviour<Animation>();
  // Opens from 0.6, overshoots to 1.06 at 0.18 s and settles at 1 at 0.28 s. "Hide" ends at the
  // 0.6 where this one begins. The clip names must match the panel's show and hide below.
  anim->AddClip(ScaleClip("Show", {{0, 0.6f}, {0.18f, 1.06f}, {0.28f, 1}}));
  anim->AddClip(ScaleClip("Hide", {{0, 1}, {0.16f, 0.6f}}));
  CPanel* panel = o->AddBehaviour<CPanel>();
  panel->show = "Show";
  panel->hide = "Hide";
  return panel;
}

CPanel* ClearPanel(const std::string& name, SceneObject* canvas) {
  SceneObject* o = SceneObject::Create(name, canvas);
  RectTransform::Of(o)->Stretch();
  return o->AddBehaviour<CPanel>();
}

}  // namespace ui_kit
