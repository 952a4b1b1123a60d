// When the game first takes input, for measuring how long it takes to start.
#include "app/first_interactive.hpp"

#include <unistd.h>

#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/log.hpp"
#include "presentation/c_panel.hpp"
#include "presentation/ui_assistant.hpp"
#include "session/animation_assistant.hpp"
#include "session/session_assistant.hpp"

bool PageTakesInput() {
  UIAssistant* ui = UIAssistant::main();
  if (ui == nullptr || CPanel::uiAnimation() > 0) return false;
  if (ui->currentPage == "LevelList") return true;
  if (ui->currentPage != "Field") return false;
  SessionAssistant* session = SessionAssistant::main();
  AnimationAssistant* animation = AnimationAssistant::main();
  return session != nullptr && animation != nullptr && session->CanIWait() && animation->iteraction &&
         !animation->swaping;
}

std::optional<double> MillisecondsSinceProcessStart() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold spaces; the fields after it do not. The start time is
  // the 22nd field, the 20th after the name.
  const size_t name = stat.rfind(')');
  if (name == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(name + 1));
  std::string field;
  for (int i = 0; i < 19 && fields >> field; ++i) {
  }
  unsigned long long startTicks = 0;
  const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
  timespec now{};
  if (!(fields >> startTicks) || ticksPerSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return std::nullopt;
  const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
  return nowMs - double(startTicks) * 1000.0 / double(ticksPerSecond);
}

void FirstInteractiveFrame::FrameShown(bool takesInput) {
  if (done_) return;
  if (!takesInput) {
    frames_ = 0;
    return;
  }
  if (frames_++ == 0) since_ = now_();
  if (frames_ < kSettleFrames) return;
  done_ = true;
  if (!since_) return;
  Log::Info("first interactive frame " + std::to_string(std::lround(*since_)) + " ms after the process started");
}
