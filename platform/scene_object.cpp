// Scene object transforms, hierarchy, activation and messages.
#include "platform/scene_object.hpp"

#include <algorithm>
#include <cmath>

#include "platform/log.hpp"
#include "platform/world.hpp"

namespace {
// Anticlockwise for positive degrees: (1, 0) turned by 90 gives (0, 1).
Vec2 Rotate(Vec2 v, float degrees) {
  float r = degrees * Mathf::Deg2Rad;
  float c = std::cos(r);
  float s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
// Answers 0 for a scale of practically zero, so undoing a collapsed axis gives 0 rather than
// infinity or NaN.
float SafeInverse(float v) { return std::fabs(v) < 1e-12f ? 0.f : 1.f / v; }
}  // namespace

SceneObject::SceneObject(World& world, std::string name, uint64_t serial)
    : world_(world), name_(std::move(name)), serial_(serial) {}

SceneObject::~SceneObject() {
  // Children go first, so their destructors run while this object's behaviours still exist; each
  // behaviour is then unlisted from the world before it is freed.
  children_.clear();
  for (auto& b : behaviours_) world_.Unlist(b.get());
  behaviours_.clear();
  world_.Unlist(this);
}

SceneObject* SceneObject::Create(const std::string& name, SceneObject* parent, bool worldPositionStays) {
  return World::current().CreateObject(name, parent, worldPositionStays);
}

SceneObject* SceneObject::Find(const std::string& name) { return World::current().Find(name); }

void SceneObject::UpdateActiveCache() {
  // Reads the parent's cached flag, so the parent must be up to date first; the recursion
  // therefore runs top down.
  activeInHierarchy_ = activeSelf_ && (parent_ == nullptr || parent_->activeInHierarchy_);
  for (auto& c : children_) c->UpdateActiveCache();
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // The whole subtree's flags are settled before any callback runs, so callbacks see the final
  // state.
  UpdateActiveCache();
  if (!activeInHierarchy()) StopRoutinesInSubtree();
  PropagateActive();
}

void SceneObject::StopRoutinesInSubtree() {
  for (auto& b : behaviours_) world_.StopRoutinesOf(b.get());
  for (auto& c : children_) c->StopRoutinesInSubtree();
}

void SceneObject::PropagateActive() {
  // Callbacks may add behaviours or children: walk by index.
  for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->Refresh();
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->PropagateActive();
}

Vec2 SceneObject::TransformPoint(Vec2 local) const {
  // Scale, then rotation, then translation: with scale 2, rotation 90 and position (5, 0), local
  // (1, 0) becomes (2, 0), (0, 2), then (5, 2). The parents then apply theirs, innermost first.
  Vec2 p = localPosition_ + Rotate({local.x * localScale_.x, local.y * localScale_.y}, localRotation_);
  return parent_ ? parent_->TransformPoint(p) : p;
}

Vec2 SceneObject::InverseTransformPoint(Vec2 world) const {
  // Undoes the outermost ancestor first, the reverse of TransformPoint, then this object's
  // translation, rotation and scale in that order.
  Vec2 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  Vec2 r = Rotate(p - localPosition_, -localRotation_);
  return {r.x * SafeInverse(localScale_.x), r.y * SafeInverse(localScale_.y)};
}

// The object's own rotation and scale do not move its origin, so only the parent's transform is
// applied.
Vec2 SceneObject::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void SceneObject::set_position(Vec2 world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

float SceneObject::rotation() const { return parent_ ? parent_->rotation() + localRotation_ : localRotation_; }

void SceneObject::set_rotation(float worldDegrees) {
  localRotation_ = parent_ ? worldDegrees - parent_->rotation() : worldDegrees;
}

// Multiplies the scales axis by axis up the chain; rotations play no part.
Vec2 SceneObject::lossyScale() const {
  if (!parent_) return localScale_;
  Vec2 p = parent_->lossyScale();
  return {p.x * localScale_.x, p.y * localScale_.y};
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // The walk starts at the new parent itself, so parenting an object to itself is refused too.
  for (SceneObject* p = parent; p != nullptr; p = p->parent_) {
    if (p == this) {
      Log::Error("SetParent: \"" + name_ + "\" cannot become a child of its own descendant");
      return;
    }
  }
  // Taken before the move, because these getters work through parent_.
  bool wasActive = activeInHierarchy();
  Vec2 worldPos = position();
  float worldRot = rotation();
  Vec2 worldScale = lossyScale();

  std::vector<std::unique_ptr<SceneObject>>& from = parent_ ? parent_->children_ : world_.roots_;
  auto it = std::find_if(from.begin(), from.end(), [this](const std::unique_ptr<SceneObject>& p) { return p.get() == this; });
  // Ownership is taken out before the erase, which would otherwise delete this object.
  std::unique_ptr<SceneObject> self = std::move(*it);
  from.erase(it);
  parent_ = parent;
  (parent ? parent->children_ : world_.roots_).push_back(std::move(self));
  UpdateActiveCache();

  if (worldPositionStays) {
    // parent_ is already the new parent, so the setters convert the saved world values into its
    // space.
    set_position(worldPos);
    set_rotation(worldRot);
    Vec2 ps = parent ? parent->lossyScale() : Vec2{1, 1};
    // A world scale of 2 under a parent scaled by 4 becomes a local 0.5.
    localScale_ = {worldScale.x * SafeInverse(ps.x), worldScale.y * SafeInverse(ps.y)};
  }
  if (destroying_)
    world_.MarkForDestruction(this);  // again: it may have left a subtree already passed over
  else if (parent != nullptr && parent->destroying_)
    Destroy();
  // Behaviours are refreshed only if the move changed the effective activation.
  if (wasActive != activeInHierarchy()) {
    if (!activeInHierarchy()) StopRoutinesInSubtree();
    PropagateActive();
  }
}

SceneObject* SceneObject::FindChild(const std::string& name) const {
  for (const auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

// The index counts among the parent's children, or among the world's roots for an object without a
// parent.
int SceneObject::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : world_.roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return int(i);
  return -1;
}

void SceneObject::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : world_.roots_;
  int from = GetSiblingIndex();
  // Out-of-range indices land on the first or last place.
  int to = std::clamp(index, 0, int(list.size()) - 1);
  if (from < 0 || from == to) return;
  std::unique_ptr<SceneObject> self = std::move(list[size_t(from)]);
  list.erase(list.begin() + from);
  // The target counts places after the removal: moving A to 2 in A, B, C, D gives B, C, A, D.
  list.insert(list.begin() + to, std::move(self));
}

// True at any depth, but an object is not a child of itself.
bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
  for (const SceneObject* p = parent_; p != nullptr; p = p->parent_)
    if (p == ancestor) return true;
  return false;
}

void SceneObject::Attach(std::unique_ptr<Behaviour> behaviour) {
  Behaviour* b = behaviour.get();
  b->owner_ = this;
  behaviours_.push_back(std::move(behaviour));
  world_.RegisterBehaviour(b);
  // A behaviour added to a dying object is owned and registered but marked as dying too, and is
  // not refreshed here.
  if (destroying_) {
    b->destroying_ = true;
    return;
  }
  // While an awake batch is open the refresh is put off and the behaviour queued.
  if (world_.awakeBatchDepth_ > 0) {
    b->awaitingBatch_ = true;
    world_.deferredAwake_.emplace_back(b);
    return;
  }
  b->Refresh();
}

bool SceneObject::SendMessage(const std::string& message, const std::any& arg, bool requireReceiver) {
  bool answered = false;
  // Index loop: a receiver may add behaviours.
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i].get();
    // Dying behaviours neither receive the message nor count as an answer.
    if (b->destroying_ || !b->Answers(message)) continue;
    answered = true;
    b->Deliver(message, arg);
  }
  if (!answered && requireReceiver)
    Log::Error("SendMessage \"" + message + "\" on \"" + name_ + "\" has no receiver");
  return answered;
}

// Only marks and queues, freeing nothing here. Descendants are queued before their parent, and a
// repeated call does nothing.
void SceneObject::Destroy() {
  if (destroying_) return;
  destroying_ = true;
  for (auto& b : behaviours_) b->destroying_ = true;
  for (auto& c : children_) c->Destroy();
  world_.MarkForDestruction(this);
}
