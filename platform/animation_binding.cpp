// The process-wide accessor table behind animated colours, sprites and named floats.
#include "platform/animation_binding.hpp"

#include <algorithm>
#include <vector>

namespace {

// Routes reads and writes of colours, sprites and named floats on a SceneObject through three
// lists of registered accessors. Registration replaces by name within one list, so one name may
// stand in several lists at once. Colour and sprite writes go to every entry, while a float call
// stops at the entry with its name. The lists are walked while accessors run and nothing locks
// them, so an accessor must not register or unregister entries.
struct ColorEntry {
  std::string name;
  AnimationBinding::ColorGetter get;
  AnimationBinding::ColorSetter set;
};
struct SpriteEntry {
  std::string name;
  AnimationBinding::SpriteSetter set;
};
struct FloatEntry {
  std::string name;
  AnimationBinding::FloatGetter get;
  AnimationBinding::FloatSetter set;
};
struct Table {
  std::vector<ColorEntry> colors;
  std::vector<SpriteEntry> sprites;
  std::vector<FloatEntry> floats;
};

// Built on the first call, so registration from another file's static initialiser works whatever
// the initialisation order.
Table& table() {
  static Table t;
  return t;
}

template <class E>
void Upsert(std::vector<E>& list, E entry) {
  for (E& e : list)
    if (e.name == entry.name) {
      // Replacing in place keeps the entry's position, which decides which component GetColor
      // reads first.
      e = std::move(entry);
      return;
    }
  list.push_back(std::move(entry));
}

}  // namespace

namespace AnimationBinding {

void RegisterColor(const std::string& component, ColorGetter get, ColorSetter set) {
  Upsert(table().colors, ColorEntry{component, std::move(get), std::move(set)});
}

void RegisterSprite(const std::string& component, SpriteSetter set) {
  Upsert(table().sprites, SpriteEntry{component, std::move(set)});
}

void RegisterFloat(const std::string& name, FloatGetter get, FloatSetter set) {
  Upsert(table().floats, FloatEntry{name, std::move(get), std::move(set)});
}

void Unregister(const std::string& componentOrName) {
  auto named = [&](const auto& e) { return e.name == componentOrName; };
  std::erase_if(table().colors, named);
  std::erase_if(table().sprites, named);
  std::erase_if(table().floats, named);
}

bool GetColor(SceneObject& target, Color& out) {
  for (const ColorEntry& e : table().colors)
    if (e.get && e.get(target, out)) return true;
  return false;
}

bool SetColorChannels(SceneObject& target, const Color& value, unsigned mask) {
  bool any = false;
  // Read, patch, write back: with mask 8 and value.a 0.5, a component at (1, 0, 0, 1) becomes (1,
  // 0, 0, 0.5).
  for (const ColorEntry& e : table().colors) {
    Color c;
    if (!e.get || !e.set || !e.get(target, c)) continue;
    if (mask & 1u) c.r = value.r;
    if (mask & 2u) c.g = value.g;
    if (mask & 4u) c.b = value.b;
    if (mask & 8u) c.a = value.a;
    // The setter stands left of || so that it still runs once an earlier component has taken the
    // value.
    any = e.set(target, c) || any;
  }
  return any;
}

bool SetSprite(SceneObject& target, const std::string& sprite) {
  bool any = false;
  for (const SpriteEntry& e : table().sprites)
    if (e.set) any = e.set(target, sprite) || any;
  return any;
}

bool GetFloat(SceneObject& target, const std::string& name, float& out) {
  for (const FloatEntry& e : table().floats)
    if (e.name == name) return e.get && e.get(target, out);
  return false;
}

bool SetFloat(SceneObject& target, const std::string& name, float value) {
  for (const FloatEntry& e : table().floats)
    if (e.name == name) return e.set && e.set(target, value);
  return false;
}

}  // namespace AnimationBinding
