// The content registry: turns a template key into a fresh scene object.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/scene_object.hpp"

// A template is a factory that builds the object at the scene root with its behaviours, authored
// values and its own position, rotation and scale. Its key is its name.
struct ContentAssistantItem {
  std::string name;
  std::function<SceneObject*()> item;
  std::string category;
};

class ContentAssistant : public Behaviour {
 public:
  static ContentAssistant* main();

  std::vector<ContentAssistantItem> cItems;
  // The templates by key, filled from `cItems` when the registry wakes and left alone afterwards.
  std::unordered_map<std::string, std::function<SceneObject*()>> content;
  Ref<SceneObject> zObj;
  Ref<SceneObject> stack;

  // A new copy of the template `key`, or none (with a "key not found" error) when no template has
  // that key. Every behaviour of the copy that answers "SetPropsKey" is given the key.
  SceneObject* GetItem(const std::string& key);
  SceneObject* GetItem(const std::string& key, Vec2 position);
  SceneObject* GetItem(const std::string& key, Vec2 position, float rotationDegrees);
  template <class T>
  T* GetItem(const std::string& key) {
    SceneObject* o = GetItem(key);
    return o ? o->GetBehaviour<T>() : nullptr;
  }
  template <class T>
  T* GetItem(const std::string& key, Vec2 position) {
    SceneObject* o = GetItem(key, position);
    return o ? o->GetBehaviour<T>() : nullptr;
  }

  bool Has(const std::string& key) const { return content.count(key) != 0; }

 protected:
  void Awake() override;
};
