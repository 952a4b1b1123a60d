// Scene objects: named nodes with a 2D transform, owned children and owned behaviours.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"

class World;

class SceneObject final : public Object {
 public:
  // Creates an object at the root or under `parent`. With `worldPositionStays` the given parent
  // does not move the new object in the world (it starts at the world origin).
  static SceneObject* Create(const std::string& name, SceneObject* parent = nullptr, bool worldPositionStays = false);
  // The first object with this name, in creation order, active or not.
  static SceneObject* Find(const std::string& name);

  ~SceneObject() override;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  uint64_t serial() const { return serial_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Transform. Rotation is about z, in degrees, anticlockwise.
  Vec2 localPosition() const { return localPosition_; }
  void set_localPosition(Vec2 p) { localPosition_ = p; }
  float localRotation() const { return localRotation_; }
  void set_localRotation(float degrees) { localRotation_ = degrees; }
  Vec2 localScale() const { return localScale_; }
  void set_localScale(Vec2 s) { localScale_ = s; }
  Vec2 position() const;
  void set_position(Vec2 world);
  float rotation() const;
  void set_rotation(float worldDegrees);
  Vec2 lossyScale() const;
  Vec2 TransformPoint(Vec2 local) const;
  Vec2 InverseTransformPoint(Vec2 world) const;

  SceneObject* parent() const { return parent_; }
  void SetParent(SceneObject* parent, bool worldPositionStays = true);
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  SceneObject* GetChild(size_t index) const { return children_.at(index).get(); }
  // A direct child by name.
  SceneObject* FindChild(const std::string& name) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  bool IsChildOf(const SceneObject* ancestor) const;

  template <class T, class... A>
  T* AddBehaviour(A&&... args) {
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  template <class T>
  T* GetBehaviour() const {
    for (const auto& b : behaviours_)
      if (T* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetBehaviours() const {
    std::vector<T*> out;
    for (const auto& b : behaviours_)
      if (T* t = dynamic_cast<T*>(b.get())) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth first; inactive ones only when asked.
  template <class T>
  T* GetBehaviourInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetBehaviour<T>()) return t;
    for (const auto& c : children_)
      if (T* t = c->GetBehaviourInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetBehavioursInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetBehaviourInParent() const {
    for (const SceneObject* o = this; o != nullptr; o = o->parent_)
      if (T* t = o->GetBehaviour<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

  // Calls the operation `message` on every behaviour of this object that answers it. With
  // `requireReceiver`, no receiver at all is reported as an error line. Returns whether any answered.
  bool SendMessage(const std::string& message, const std::any& arg = {}, bool requireReceiver = true);

  // Destroys this object and its subtree at the end of the frame.
  void Destroy();
  bool destroying() const { return destroying_; }

 private:
  friend class World;
  friend class Behaviour;
  SceneObject(World& world, std::string name, uint64_t serial);
  void Attach(std::unique_ptr<Behaviour> behaviour);
  void PropagateActive();
  void UpdateActiveCache();
  void StopRoutinesInSubtree();
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (T* t : GetBehaviours<T>()) out.push_back(t);
    for (const auto& c : children_) c->CollectInChildren<T>(out, includeInactive);
  }

  World& world_;
  std::string name_;
  uint64_t serial_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  size_t worldIndex_ = 0;  // place in the world's list of objects  // kept up to date on every activation and reparenting
  bool destroying_ = false;
  bool tornDown_ = false;  // its teardown callbacks have run
  Vec2 localPosition_;
  float localRotation_ = 0;
  Vec2 localScale_{1, 1};
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
};
