// Animation colour and sprite tracks reach the engine's drawn components.
#include <gtest/gtest.h>

#include "platform/animation.hpp"
#include "platform/builtin_bindings.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/world.hpp"

namespace {

// One clip drives two objects: the empty path is the sprite's own object and "icon" its child. At
// 0.75 s both fades stand at 1 - 0.75 = 0.25, and the sprite key at 0.5 has passed, so the picture
// is already swapped.
TEST(BuiltinBindings, ClipsFadeSpritesAndImagesAndSwapTheirPictures) {
  // Comes before any playback, so that the colour and sprite tracks find the drawn components they
  // write to.
  RegisterBuiltinAnimationBindings();
  World world;
  SceneObject* o = SceneObject::Create("chip");
  auto* sprite = o->AddBehaviour<SpriteRenderer>();
  sprite->sprite = "chip_red.svg";
  auto* image = SceneObject::Create("icon", o)->AddBehaviour<UIImage>();
  auto* anim = o->AddBehaviour<Animation>();
  anim->playAutomatically = false;
  AnimationClip clip("Fade", WrapMode::Once, 1);
  clip.AddCurve("", AnimatedProperty::ColorA).Key(0, 1).Key(1, 0);
  clip.AddCurve("icon", AnimatedProperty::ColorG).Key(0, 1).Key(1, 0);
  clip.AddSpriteKey("", 0.5f, "stone.svg");
  anim->AddClip(std::move(clip));
  anim->Play("Fade");
  anim->Step(0.75f);
  EXPECT_NEAR(sprite->color.a, 0.25f, 1e-4f);
  EXPECT_FLOAT_EQ(sprite->color.r, 1.0f);  // other channels are left alone
  EXPECT_NEAR(image->color.g, 0.25f, 1e-4f);
  EXPECT_EQ(sprite->sprite, "stone.svg");
}

}  // namespace
