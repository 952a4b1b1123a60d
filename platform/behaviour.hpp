// Behaviours: the pieces of logic attached to scene objects, with their lifecycle and messages.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/object.hpp"
#include "platform/routine.hpp"

class SceneObject;
class World;

class Behaviour : public Object {
 public:
  Behaviour() = default;
  ~Behaviour() override = default;

  SceneObject* sceneObject() const { return owner_; }
  bool enabled() const { return enabled_; }
  void set_enabled(bool value);
  // Enabled, on an object active in the hierarchy, and not being destroyed.
  bool isActiveAndEnabled() const;

  // Runs the body at once up to its first wait. Refused (with a logged error) on an inactive object.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

  // Removes this behaviour at the end of the frame.
  void Destroy();
  bool destroying() const { return destroying_; }

  // Named messages this behaviour answers (see SceneObject::SendMessage).
  bool Answers(const std::string& message) const;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  template <class B>
  void OnMessage(std::string message, void (B::*method)()) {
    B* self = static_cast<B*>(this);
    handlers_.emplace_back(std::move(message), [self, method](const std::any&) { (self->*method)(); });
  }
  template <class B, class A>
  void OnMessage(std::string message, void (B::*method)(A)) {
    B* self = static_cast<B*>(this);
    std::string name = message;
    handlers_.emplace_back(std::move(message), [self, method, name](const std::any& arg) {
      using Value = std::remove_cvref_t<A>;
      if (const Value* v = std::any_cast<Value>(&arg)) {
        (self->*method)(*v);
      } else {
        ReportBadArgument(name);
      }
    });
  }

 private:
  friend class SceneObject;
  friend class World;
  static void ReportBadArgument(const std::string& message);
  void Deliver(const std::string& message, const std::any& arg);
  // Brings the awake and enabled callbacks in line with the object's state.
  void Refresh();

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool onEnableDelivered_ = false;
  bool started_ = false;
  bool destroying_ = false;
  bool awaitingBatch_ = false;
  size_t worldIndex_ = 0;  // place in the world's list of behaviours
  std::vector<std::pair<std::string, std::function<void(const std::any&)>>> handlers_;
};
