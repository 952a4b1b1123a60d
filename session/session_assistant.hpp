// The controller of one played level: its live state, busy counters and the routines of play.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/level_profile.hpp"
#include "platform/advertising.hpp"
#include "platform/behaviour.hpp"

class Chip;
class Slot;

class SessionAssistant : public Behaviour {
 public:
  struct Combinations {
    int priority = 0;
    std::string powerup;
    bool horizontal = true;
    bool vertical = true;
    bool square = false;
    int minCount = 4;
    std::string tag;
  };
  struct PowerUps {
    std::string name;
    std::string contentName;
    bool color = true;
    int levelEditorID = 0;
    std::string levelEditorName;
  };
  struct Pair {
    std::string a;
    std::string b;
    bool operator==(const Pair& o) const { return (a == o.a && b == o.b) || (a == o.b && b == o.a); }
  };
  struct Mix {
    Pair pair;
    std::string function;

    // This row pairs the two type names, in either order.
    bool Compare(const std::string& a, const std::string& b) const { return pair == Pair{a, b}; }
    // Some row of the session's mix table pairs these two type names, in either order.
    static bool ContainsThisMix(const std::string& a, const std::string& b);
    // The first such row; none when the pair does not mix.
    static const Mix* FindMix(const std::string& a, const std::string& b);
  };
  struct Solution {
    int count = 0;
    int potential = 0;
    int id = 0;
    std::vector<Ref<Chip>> chips;
    int x = 0;
    int y = 0;
    bool v = false;
    bool h = false;
    bool q = false;
  };
  // One candidate swap of the move search: from the left or lower cell to its right or upper neighbour.
  struct Move {
    int fromX = 0;
    int fromY = 0;
    int toX = 0;
    int toY = 0;
    std::optional<Solution> solution;
    int potencial = 0;
  };

  static SessionAssistant* main();
  static int scoreC;

  int blockCountTotal = 0;
  int jellyCountTotal = 0;
  bool squareCombination = true;
  std::vector<Combinations> combinations;
  std::vector<PowerUps> powerups;
  std::vector<Mix> mixes;
  int animate = 0;
  int matching = 0;
  int gravity = 0;
  int lastMovementId = 0;
  int movesCount = 0;
  int swapEvent = 0;
  std::array<int, 6> countOfEachTargetCount{};
  float timeLeft = 0;
  int eventCount = 0;
  int score = 0;
  std::array<int, 6> colorMask{0, 1, 2, 3, 4, 5};
  int targetSugarDropsCount = 0;
  int creatingSugarDropsCount = 0;
  bool isPlaying = false;
  bool outOfLimit = false;
  bool reachedTheTarget = false;
  int stars = 0;
  bool targetRoutineIsOver = false;
  bool limitationRoutineIsOver = false;
  bool wait = false;
  std::shared_ptr<RewardedAd> OutOfLivesRewardedAd;
  std::shared_ptr<RewardedAd> OutOfMovesRewardedAd;
  std::shared_ptr<RewardedAd> OutOfTimeRewardedAd;
  std::string RewardType;

  // Prepares the session for a new level (the field builder calls it before building).
  static void Reset();
  // Starts play on a built field: the limit, goal, ending and match routines, and the page "Field".
  void StartSession(FieldTarget sessionType, Limitation limitationType);

  // The routines of play. The goal routine ends when `predicate` holds with enough score, or at the limit.
  Routine TargetSession(std::function<bool()> predicate);
  Routine MovesLimitation();
  Routine TimeLimitation();
  // Waits for the goal or the limit routine to end, then wins or loses the level.
  Routine BaseSession();
  Routine YouWin();
  // Leaves the field for the level list.
  Routine QuitRoutine();
  // Leaves the field, then loads `level`, which builds and starts it anew.
  Routine PlayLevelRoutine(int level);

  // Operations behind the in-level pages.
  void Continue();
  void AddExtraMoves();
  void AddExtraTime();
  void Quit();
  void RestartLevel();
  void PlayNextLevel();
  void ShowLosePopup();
  void ShowYouWinPopup();

  // Rewarded advertisements (session/rewarded_ads.cpp): a life, 3 moves or 15 seconds for a video
  // watched to the end.
  std::shared_ptr<RewardedAd> CreateAndLoadRewardedAd(const std::string& adUnitId);
  void WatchOutOfLivesRewardedAd();
  void WatchOutOfMovesRewardedAd();
  void WatchOutOfTimeRewardedAd();
  void HandleUserEarnedReward(Advertisement* sender, Reward reward);
  void HandleRewardedAdLoaded(Advertisement* sender, AdArgs args);
  void HandleRewardedAdClosed(Advertisement* sender, AdArgs args);
  void OutOfLivesRewardedAdReward();
  void OutOfMovesRewardedAdReward();
  void OutOfTimeRewardedAdReward();

  // Match detection: every line and square group on the field, one per holder that starts one.
  std::vector<Solution> FindSolutions();
  // Resolves a set of groups that share no cell, best first: scores, destroys, hits obstacles, births
  // bombs. Sorts `solutions` in place.
  void MatchSolutions(std::vector<Solution>& solutions);
  // Runs for the whole level: after each new movement, finds the groups and resolves them.
  Routine FindingSolutionsRoutine();

  // Exchanges the chips of two cells, found by their slot objects' names, without ids, events or
  // motion; a second call undoes the first. The move search tries its moves with it.
  static void AnalizSwap(int fromX, int fromY, int toX, int toY);
  static void AnalizSwap(const Move& move) { AnalizSwap(move.fromX, move.fromY, move.toX, move.toY); }

  // Every swap worth offering now, with what it would make and its worth.
  std::vector<Move> FindMoves();
  // Flashes the chips of a random move's group until the next event, when playing.
  void ShowHint();
  // Runs for the whole level: one hint per event, once the field has been calm for a while.
  Routine ShowingHintRoutine();
  // Runs for the whole level: after each event, shuffles a calm field that offers no move.
  Routine ShuffleRoutine();
  // Rearranges the chips until the field offers a move and holds no ready group; with `f`, even when
  // it offers moves already. A field that cannot be repaired loses the level.
  Routine Shuffle(bool f);
  // One random rearrangement pass over `slots`; sugar chips stay where they are.
  void RawShuffle(const std::vector<Ref<Slot>>& slots);

  // Hands a swapped pair of bombs over to the target that its mix row names (session/mix_chips.cpp):
  // the target takes b's cell and performs the row's operation, the partner is removed.
  void MixChips(Chip* a, Chip* b);

  // The level-end bonus (session/level_end_bonus.cpp). The chip of every bomb in the scene.
  std::vector<Chip*> FindPowerups();
  // Sets off every bomb on the field, one at a time, each once the field has calmed down.
  Routine CollapseAllPowerups();
  // Turns the moves or seconds left into bombs, in batches, and sets them all off.
  Routine BurnLastMovesToPowerups();
  // Runs while the level has weed: after each successful swap that crushed none, it grows by a cell
  // (session/illness.cpp).
  Routine IllnessRoutine();

  int GetMovementID() { return ++lastMovementId; }
  void EventCounter() { ++eventCount; }
  int GetMovesCount() const { return movesCount; }
  float GetResource() const;
  std::string GetTargetModeName() const;

  bool CanIAnimate() const { return isPlaying && gravity == 0 && matching == 0; }
  bool CanIMatch() const { return isPlaying && animate == 0 && gravity == 0; }
  bool CanIGravity() const { return isPlaying && ((animate == 0 && matching == 0) || gravity > 0); }
  bool CanIWait() const { return isPlaying && animate == 0 && matching == 0 && gravity == 0; }

  // The first registry row of a bomb kind, by name or by level editor id; none when absent.
  const PowerUps* FindPowerUp(const std::string& name) const;
  const PowerUps* FindPowerUpByEditorId(int levelEditorID) const;

 protected:
  void Awake() override;

 private:
  // After the goal's predicate is settled: the limit's last seconds or moves ran out, so wait for the
  // field to come to rest, then either let the player buy more or let the ending follow.
  Routine OutOfLimit();
  // The field has been calm, with nothing still being destroyed, for more than a second.
  Routine WaitForCalmField();
  void OnApplicationPause();
  // Replaces the three rewarded advertisements with new ones, loading.
  void CreateRewardedAds();
};
