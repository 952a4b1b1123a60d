// How clips reach the colours, sprites and named floats of components the animation code does not know.
#pragma once

#include <functional>
#include <string>

#include "platform/math.hpp"
#include "platform/scene_object.hpp"

// A table of accessors by component name, filled once at start-up by the code that owns each
// component (sprite renderer, UI image, UI text...). It describes types, not game state, so it is
// process-wide rather than part of a world. Registering a name again replaces the earlier entry.
//
// A colour track (ColorR..ColorA) changes only its channel, on every registered colour component
// found on the target object; a sprite track sets the sprite on every registered sprite component.
namespace AnimationBinding {

// Each accessor returns false when the object has no component of its kind.
using ColorGetter = std::function<bool(SceneObject&, Color&)>;
using ColorSetter = std::function<bool(SceneObject&, const Color&)>;
using SpriteSetter = std::function<bool(SceneObject&, const std::string&)>;
using FloatGetter = std::function<bool(SceneObject&, float&)>;
using FloatSetter = std::function<bool(SceneObject&, float)>;

void RegisterColor(const std::string& component, ColorGetter get, ColorSetter set);
void RegisterSprite(const std::string& component, SpriteSetter set);
// A named float, addressed by tracks as AddFloatCurve(path, name), e.g. "Slider.value".
void RegisterFloat(const std::string& name, FloatGetter get, FloatSetter set);
void Unregister(const std::string& componentOrName);

// The same through the component's own type, found with GetBehaviour<T>() on the target.
template <class T>
void RegisterColorOf(const std::string& component, std::function<Color(const T&)> get,
                     std::function<void(T&, const Color&)> set) {
  RegisterColor(
      component,
      [get](SceneObject& o, Color& out) {
        const T* c = o.GetBehaviour<T>();
        if (c == nullptr) return false;
        out = get(*c);
        return true;
      },
      [set](SceneObject& o, const Color& value) {
        T* c = o.GetBehaviour<T>();
        if (c == nullptr) return false;
        set(*c, value);
        return true;
      });
}
template <class T>
void RegisterSpriteOf(const std::string& component, std::function<void(T&, const std::string&)> set) {
  RegisterSprite(component, [set](SceneObject& o, const std::string& sprite) {
    T* c = o.GetBehaviour<T>();
    if (c == nullptr) return false;
    set(*c, sprite);
    return true;
  });
}

// Used by the player. Reading a colour takes the first registered component the object has.
bool GetColor(SceneObject& target, Color& out);
// Changes the channels in `mask` (bit 0 red .. bit 3 alpha) on every colour component of the
// object, each keeping its own other channels. Returns whether any component took the value.
bool SetColorChannels(SceneObject& target, const Color& value, unsigned mask);
bool SetSprite(SceneObject& target, const std::string& sprite);
bool GetFloat(SceneObject& target, const std::string& name, float& out);
bool SetFloat(SceneObject& target, const std::string& name, float value);

}  // namespace AnimationBinding
