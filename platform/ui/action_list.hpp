// A list of actions that a widget calls, such as a button's click: listeners are added and removed.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/object.hpp"

class ActionList {
 public:
  using Action = std::function<void()>;

  // With an owner, the action goes away with it (it is never called on a destroyed owner). An empty
  // action is not kept: a widget whose action was left out simply does nothing.
  uint64_t AddListener(Action action, Object* owner = nullptr) {
    uint64_t id = ++lastId_;
    if (!action) return id;
    entries_.push_back({std::move(action), Ref<Object>(owner), owner != nullptr, id});
    return id;
  }
  void RemoveListener(uint64_t id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveListeners(const Object* owner) {
    std::erase_if(entries_, [owner](const Entry& e) { return e.hasOwner && e.owner.get() == owner; });
  }
  void RemoveAllListeners() { entries_.clear(); }
  size_t count() const {
    size_t n = 0;
    for (const Entry& e : entries_) n += (!e.hasOwner || e.owner) ? 1 : 0;
    return n;
  }

  // Calls the actions in the order they were added. An action may add or remove actions: the ones
  // added wait for the next call, the ones removed are not called.
  void Invoke() {
    std::erase_if(entries_, [](const Entry& e) { return e.hasOwner && !e.owner; });
    std::vector<Entry> snapshot = entries_;
    for (const Entry& e : snapshot) {
      if (e.hasOwner && !e.owner) continue;
      bool still = false;
      for (const Entry& x : entries_) still = still || x.id == e.id;
      if (still) e.action();
    }
  }

 private:
  struct Entry {
    Action action;
    Ref<Object> owner;
    bool hasOwner;
    uint64_t id;
  };
  std::vector<Entry> entries_;
  uint64_t lastId_ = 0;
};
