// Live labels: a text widget whose composite format is filled with named game values when it refreshes.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/ui/ui_text.hpp"

class DinaLabel : public Behaviour {
 public:
  using Word = std::function<std::string()>;

  // The shared word table, in registration order.
  static std::vector<std::pair<std::string, Word>>& words();
  static bool& initialized();
  // Fills the table with the game's words.
  static void Initialize();
  // Replaces (or adds) one word, after the game's words are in; for the Parts that own a value.
  static void SetWord(const std::string& key, Word word);
  // The text of word `key` now, empty when the table has no such word.
  static std::string WordText(const std::string& key);

  Ref<UIText> label;
  std::string text;               // composite format, e.g. "Level {0}"
  std::vector<std::string> keys;  // keys[i] fills {i}
  float updateDelay = 0;          // seconds of real time; 0 or less refreshes only on enable
  double lastTime = 0;

  void UpdateLabel();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
};

namespace Utils {
// Seconds as "mm:ss", rounded up to the whole second; minutes may have more than two digits.
std::string ToTimerFormat(float seconds);
// The time to the next life as "mm:ss" (whole hours are not shown), "00:00" once it is due.
std::string LiveTimerFormat(double secondsLeft);
}  // namespace Utils
