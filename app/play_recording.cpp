// Recording inputs as script steps, and playing them back on a fresh game.
#include "app/play_recording.hpp"

#include <filesystem>

#include "app/headless_driver.hpp"
#include "board/side.hpp"

namespace {
// Keeps a play as pairs of frame number and script step, and gives it back to a driver in the same
// frames. Give and PlayBack both go through Apply, which hands a step to the driver and runs the
// frames it needs, while Script turns the gaps between inputs into waiting steps. Inputs must be
// held in rising frame order. Steps are taken as well formed here: a value of the wrong type makes
// the JSON library throw.
Vec2 Point(const nlohmann::json& at) { return {at[0].get<float>(), at[1].get<float>()}; }

// False means that the step was not given and no frame was run, so the driver stands where it was.
bool Apply(HeadlessDriver& driver, const nlohmann::json& step) {
  const long frames = PlayRecording::FramesOf(step);
  if (const auto s = step.find("swap"); s != step.end()) {
    for (Side side : Utils::allSides) {
      if ((*s)[2].get<std::string>() != Utils::SideName(side)) continue;
      driver.Swap((*s)[0].get<int>(), (*s)[1].get<int>(), side);
      driver.Step(frames);
      return true;
    }
    return false;
  }
  if (const auto c = step.find("click"); c != step.end()) {
    if (!driver.Click(c->get<std::string>())) return false;
    driver.Step(frames);
    return true;
  }
  if (const auto t = step.find("touch"); t != step.end()) {
    const std::string phase = (*t)["phase"].get<std::string>();
    const int finger = (*t)["finger"].get<int>();
    const Vec2 at = Point((*t)["at"]);
    if (phase == "down")
      driver.TouchDown(finger, at);
    else if (phase == "move")
      driver.TouchMove(finger, at);
    else
      driver.TouchUp(finger, at);
  } else if (const auto p = step.find("press"); p != step.end()) {
    driver.Press(Point(*p));
  } else if (const auto d = step.find("drag"); d != step.end()) {
    driver.Drag(Point(*d));
  } else if (const auto r = step.find("release"); r != step.end()) {
    driver.Release(Point(*r));
  } else {
    return false;
  }
  driver.Step(frames);
  return true;
}
}  // namespace

// A swap needs a press, two moves and a release, a click a press and a release, and the rest a
// single event.
long PlayRecording::FramesOf(const nlohmann::json& step) {
  return step.contains("swap") ? 4 : step.contains("click") ? 2 : 1;
}

bool PlayRecording::Give(HeadlessDriver& driver, const nlohmann::json& step) {
  // Read before Apply, which moves the driver on; read afterwards, a swap would be logged four
  // frames late.
  const long frame = driver.frame();
  if (!Apply(driver, step)) return false;
  inputs_.emplace_back(frame, step);
  return true;
}

void PlayRecording::PlayBack(HeadlessDriver& driver, long frame) const {
  for (const auto& [at, step] : inputs_) {
    if (at >= frame) break;
    // After a swap given at frame 10 the driver stands at 14, so an input at 20 is preceded by 6
    // frames.
    driver.Step(at - driver.frame());
    Apply(driver, step);
  }
  driver.Step(frame - driver.frame());
}

nlohmann::json PlayRecording::Script(long endFrame, const std::string& note) const {
  nlohmann::json script = {{"level", level_}, {"seed", seed_}};
  // Made absolute so that the script also works from another working directory.
  if (!levelFile_.empty()) script["levelFile"] = std::filesystem::absolute(levelFile_).string();
  if (!note.empty()) script["note"] = note;
  nlohmann::json steps = nlohmann::json::array();
  // The driver has run its first frame when the script's steps begin.
  long now = 1;
  for (const auto& [at, step] : inputs_) {
    // A swap at frame 10 in a play ending at 50 gives 9 frames, the swap, then 36 frames, since
    // the swap itself uses 10 to 13.
    if (at > now) steps.push_back({{"frames", at - now}});
    steps.push_back(step);
    now = at + FramesOf(step);
  }
  if (endFrame > now) steps.push_back({{"frames", endFrame - now}});
  steps.push_back({{"state", true}});
  script["steps"] = std::move(steps);
  return script;
}

std::string PlayRecording::ScriptText(const nlohmann::json& script) {
  std::string text = "{\n";
  // Each setting can end in a comma because "steps" is always written after them, even when it is
  // empty.
  for (const auto& [key, value] : script.items()) {
    if (key == "steps") continue;
    text += "  \"" + key + "\": " + value.dump() + ",\n";
  }
  text += "  \"steps\": [";
  const nlohmann::json& steps = script.contains("steps") ? script["steps"] : nlohmann::json::array();
  for (size_t i = 0; i < steps.size(); ++i) text += (i == 0 ? "\n    " : ",\n    ") + steps[i].dump();
  return text + "\n  ]\n}\n";
}
