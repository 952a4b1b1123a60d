// Utils::WaitFor on top of the frame waits.
#include "platform/wait_for.hpp"

#include "platform/world.hpp"

namespace Utils {

Routine WaitFor(std::function<bool()> condition, float delay) {
  float timer = 0;
  bool firstFrame = true;
  while (true) {
    if (timer > delay) {
      if (firstFrame) co_await NextFrame{};  // a negative delay still costs one frame
      co_return;
    }
    firstFrame = false;
    if (condition())
      timer += Time::deltaTime();
    else
      timer = 0;
    co_await NextFrame{};
  }
}

}  // namespace Utils
