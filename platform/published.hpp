// The single instance a controller publishes as its `main` when it wakes, kept in the world.
#pragma once

#include "platform/object.hpp"
#include "platform/world.hpp"

template <class T>
struct Published {
  Ref<T> instance;
};

// None until the controller has woken, and none again once it is destroyed.
template <class T>
T* MainOf() {
  return World::current().statics<Published<T>>().instance.get();
}

template <class T>
void Publish(T* instance) {
  World::current().statics<Published<T>>().instance = instance;
}
