// Template registration and copying.
#include "presentation/content_assistant.hpp"

#include "platform/log.hpp"
#include "platform/published.hpp"
#include "platform/world.hpp"

ContentAssistant* ContentAssistant::main() { return MainOf<ContentAssistant>(); }

void ContentAssistant::Awake() {
  Publish(this);
  content.clear();
  for (const ContentAssistantItem& entry : cItems) {
    // An entry without a factory is skipped before the name check, so it does not claim its name.
    if (!entry.item) continue;
    if (content.count(entry.name)) {
      Log::Error("ContentAssistant: two templates are named \"" + entry.name + "\"; registration stops here");
      // The first template keeps the name, and everything after the duplicate stays unregistered:
      // A, B, A, C leaves only A and B.
      break;
    }
    content[entry.name] = entry.item;
  }
  stack = SceneObject::Create("Stack", sceneObject());
}

SceneObject* ContentAssistant::GetItem(const std::string& key) {
  auto it = content.find(key);
  if (it == content.end()) {
    Log::Error("ContentAssistant: key not found: \"" + key + "\"");
    return nullptr;
  }
  // Declared outside the block so that the batch is closed before the key message goes out.
  SceneObject* copy = nullptr;
  {
    World::AwakeBatch batch;  // like a stored copy: all behaviours exist before any of them wakes
    copy = it->second();
  }
  zObj = copy;
  copy->SendMessage("SetPropsKey", key, false);
  return copy;
}

// The position is set after the copy has received its key, so a "SetPropsKey" handler still sees
// the position the template gave it.
SceneObject* ContentAssistant::GetItem(const std::string& key, Vec2 position) {
  SceneObject* o = GetItem(key);
  if (o) o->set_position(position);
  return o;
}

SceneObject* ContentAssistant::GetItem(const std::string& key, Vec2 position, float rotationDegrees) {
  SceneObject* o = GetItem(key, position);
  if (o) o->set_rotation(rotationDegrees);
  return o;
}
