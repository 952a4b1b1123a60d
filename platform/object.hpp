// Base of everything that lives in the scene, and the weak reference that outlives it safely.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

// A scene object or behaviour. Its life token turns false when it is freed, which is what
// every Ref<T> to it checks, so a stale reference reads as none instead of dangling.
class Object {
 public:
  Object() : life_(std::make_shared<bool>(true)) {}
  virtual ~Object() { *life_ = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::shared_ptr<bool>& life_token() const { return life_; }

 private:
  std::shared_ptr<bool> life_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Ref(T* target) : ptr_(target) {  // NOLINT(google-explicit-constructor)
    if (target != nullptr) life_ = static_cast<const Object*>(target)->life_token();
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.get()) {}  // NOLINT(google-explicit-constructor)

  T* get() const { return life_ && *life_ ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    ptr_ = nullptr;
    life_.reset();
  }

  // Casts to a more derived kind; none when the target is not of that kind.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<bool> life_;
};

template <class T>
struct std::hash<Ref<T>> {
  size_t operator()(const Ref<T>& r) const noexcept { return std::hash<const void*>()(r.get()); }
};
