// Static notifications: listener lists that start empty and never call a destroyed listener.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/object.hpp"

template <class... Args>
class Notification {
 public:
  using Handler = std::function<void(Args...)>;

  // The listener lives as long as `owner` does; with no owner it stays until removed. An empty
  // handler is not kept, so firing stays safe whatever was added.
  uint64_t AddListener(Object* owner, Handler handler) {
    uint64_t id = ++lastId_;
    if (!handler) return id;
    listeners_.push_back({Ref<Object>(owner), owner != nullptr, std::move(handler), id});
    return id;
  }
  void RemoveListener(uint64_t id) { std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; }); }
  void RemoveListeners(const Object* owner) {
    std::erase_if(listeners_, [owner](const Listener& l) { return l.hasOwner && l.owner.get() == owner; });
  }

  // Calls every live listener; listeners added while firing wait for the next fire.
  void Fire(Args... args) {
    Prune();
    std::vector<Listener> snapshot = listeners_;
    for (const Listener& l : snapshot) {
      if (l.hasOwner && !l.owner) continue;
      if (!Contains(l.id)) continue;  // removed by an earlier listener of this fire
      l.handler(args...);
    }
  }

  size_t count() {
    Prune();
    return listeners_.size();
  }

 private:
  struct Listener {
    Ref<Object> owner;
    bool hasOwner;
    Handler handler;
    uint64_t id;
  };
  void Prune() {
    std::erase_if(listeners_, [](const Listener& l) { return l.hasOwner && !l.owner; });
  }
  bool Contains(uint64_t id) const {
    for (const Listener& l : listeners_)
      if (l.id == id) return true;
    return false;
  }
  std::vector<Listener> listeners_;
  uint64_t lastId_ = 0;
};
