// Session state, the routines that run one level from its start to its win or loss, and the page operations.
#include "session/session_assistant.hpp"

#include <algorithm>

#include "board/block.hpp"
#include "board/field_assistant.hpp"
#include "board/game_camera.hpp"
#include "board/jelly.hpp"
#include "board/level.hpp"
#include "pieces/chip.hpp"
#include "pieces/sugar_chip.hpp"
#include "platform/published.hpp"
#include "platform/screen.hpp"
#include "platform/settings_store.hpp"
#include "platform/wait_for.hpp"
#include "platform/world.hpp"
#include "presentation/audio_assistant.hpp"
#include "presentation/c_panel.hpp"
#include "presentation/ui_assistant.hpp"
#include "progress/item_counter.hpp"
#include "progress/profile_assistant.hpp"
#include "progress/user_profile_utils.hpp"
#include "services/ad_mediation_script.hpp"
#include "session/animation_assistant.hpp"

int SessionAssistant::scoreC = 10;

namespace {

void ShowPage(const std::string& name) {
  if (UIAssistant* ui = UIAssistant::main()) ui->ShowPage(name);
}

bool PanelsAnimating() { return CPanel::uiAnimation() > 0; }

// Null both without an assistant and without a loaded profile, so each caller tests the result
// before using it.
UserProfile* LocalProfile() {
  ProfileAssistant* assistant = ProfileAssistant::main();
  return assistant ? assistant->local_profile.get() : nullptr;
}

int CurrentLevelNumber() {
  const std::shared_ptr<LevelProfile>& profile = LevelProfile::main();
  return profile ? profile->level : 0;
}

void AllowSwaps(bool allowed) {
  if (AnimationAssistant* animation = AnimationAssistant::main()) animation->iteraction = allowed;
}

void RefreshItemCounters() { ItemCounter::RefreshAll(); }

// Only blocks count: weed and branches may be left standing on a block level.
int BlockCount() { return int(World::current().FindObjectsOfType<Block>().size()); }

int JellyCount() { return int(World::current().FindObjectsOfType<Jelly>().size()); }

bool AnyChipDestroying() {
  for (Chip* c : World::current().FindObjectsOfType<Chip>())
    if (c->destroying) return true;
  return false;
}

// The camera's slide runs on the camera, so the wait ends if the camera goes away mid-slide.
Routine HideFieldAndRemove() {
  // The slide is awaited before the removal, so the field is not torn down while still in view.
  // Without a camera the field is removed at once.
  if (GameCamera* camera = GameCamera::main()) {
    RoutineHandle slide = camera->StartRoutine(camera->HideFieldRoutine());
    co_await slide;
  }
  if (FieldAssistant* field = FieldAssistant::main()) field->RemoveField();
}

}  // namespace

SessionAssistant* SessionAssistant::main() { return MainOf<SessionAssistant>(); }

void SessionAssistant::Awake() {
  Publish(this);
  // Lower priority numbers come first; the stable sort keeps rows of equal priority in their
  // authored order.
  std::stable_sort(combinations.begin(), combinations.end(),
                   [](const Combinations& a, const Combinations& b) { return a.priority < b.priority; });
  // Leaving and returning share one handler, so the pause page is asked for on both.
  Screen::state().onPause.AddListener(this, [this] { OnApplicationPause(); });
  Screen::state().onResume.AddListener(this, [this] { OnApplicationPause(); });
  CreateRewardedAds();
}

void SessionAssistant::OnApplicationPause() {
  if (isPlaying) ShowPage("Pause");
}

// The limits are copied from the current level profile, so that must be set before this call.
// Without a profile both limits become 0.
void SessionAssistant::Reset() {
  SessionAssistant* s = main();
  if (s == nullptr) return;
  s->animate = s->gravity = s->matching = s->stars = s->eventCount = s->lastMovementId = s->swapEvent = s->score = 0;
  s->isPlaying = false;
  const auto& profile = LevelProfile::main();
  s->movesCount = profile ? profile->moveCount : 0;
  s->timeLeft = profile ? float(profile->duration) : 0;
  s->countOfEachTargetCount = {};
  s->reachedTheTarget = s->outOfLimit = s->targetRoutineIsOver = s->limitationRoutineIsOver = false;
  AllowSwaps(true);
}

// Expects Reset to have run and the field to be built: the block and jelly totals are counted from
// the scene here. Stopping the old routines first keeps a former level's limit or goal routine
// from acting on this one. isPlaying goes up before the new ones start, since the CanI tests fail
// without it.
void SessionAssistant::StartSession(FieldTarget sessionType, Limitation limitationType) {
  StopAllRoutines();
  isPlaying = true;
  blockCountTotal = BlockCount();

  switch (limitationType) {
    case Limitation::Time:
      StartRoutine(TimeLimitation());
      break;
    case Limitation::Moves:
      StartRoutine(MovesLimitation());
      break;
  }

  std::shared_ptr<LevelProfile> profile = LevelProfile::main();
  if (!profile) profile = std::make_shared<LevelProfile>();
  switch (sessionType) {
    case FieldTarget::None:
      // With no goal but score the predicate is trivially true, and TargetSession asks for the
      // third star's score to end early.
      StartRoutine(TargetSession([] { return true; }));
      break;
    case FieldTarget::Jelly:
      jellyCountTotal = JellyCount();
      Jelly::need_to_update_potentials() = true;
      StartRoutine(TargetSession([] { return JellyCount() == 0; }));
      break;
    case FieldTarget::Block:
      StartRoutine(TargetSession([] { return BlockCount() == 0; }));
      break;
    case FieldTarget::Color:
      // The profile lists its targets by slot, and colorMask turns a slot into a colour. With
      // colorMask[0] = 3, the profile's count 0 lands in countOfEachTargetCount[3]. A colour
      // outside 0 to 5 is skipped, and its target with it.
      for (int i = 0; i < 6; ++i) {
        const int colour = colorMask[size_t(i)];
        if (colour >= 0 && colour < 6) countOfEachTargetCount[size_t(colour)] = profile->GetTargetCount(i);
      }
      StartRoutine(TargetSession([this] {
        return std::none_of(countOfEachTargetCount.begin(), countOfEachTargetCount.end(), [](int n) { return n > 0; });
      }));
      break;
    case FieldTarget::SugarDrop: {
      targetSugarDropsCount = 0;
      creatingSugarDropsCount = profile->targetSugarDropsCount;
      // Copied into the predicate, so the number to collect stays fixed for the level. The goal
      // also needs the field to hold no sugar chip.
      const int wanted = profile->targetSugarDropsCount;
      StartRoutine(TargetSession([this, wanted] {
        return targetSugarDropsCount >= wanted && World::current().FindObjectsOfType<SugarChip>().empty();
      }));
      break;
    }
  }

  StartRoutine(BaseSession());
  StartRoutine(ShowingHintRoutine());
  StartRoutine(ShuffleRoutine());
  StartRoutine(FindingSolutionsRoutine());
  StartRoutine(IllnessRoutine());

  if (GameCamera* camera = GameCamera::main()) camera->ShowField();
  ShowPage("Field");
}

// Two scores matter: scoreTarget ends the level early, while the first star's score is enough to
// win once the limit is reached. With stars at 1000 and 3000 and no other goal, 1500 points play
// on while moves remain, but win when they run out.
Routine SessionAssistant::TargetSession(std::function<bool()> predicate) {
  reachedTheTarget = false;
  std::shared_ptr<LevelProfile> profile = LevelProfile::main();
  if (!profile) profile = std::make_shared<LevelProfile>();
  const int first = profile->firstStarScore;
  const int scoreTarget = profile->target == FieldTarget::None ? profile->thirdStarScore : first;
  while (true) {
    if (outOfLimit || (score >= scoreTarget && predicate())) {
      if (score >= first && predicate()) reachedTheTarget = true;
      targetRoutineIsOver = true;
      co_return;
    }
    co_await WaitForSeconds{0.33f};
    // The limit routine raises outOfLimit only after its waits, so a goal met with the last move
    // is recorded here already. OutOfLimit then sees it and does not offer more moves to a player
    // who has won.
    if (GetResource() == 0 && score >= first && predicate()) reachedTheTarget = true;
  }
}

// The busy counters can be at rest while a chip is still being destroyed, so the calm spell is
// waited for again until no such chip is left.
Routine SessionAssistant::WaitForCalmField() {
  co_await Utils::WaitFor([this] { return CanIWait(); }, 1);
  while (AnyChipDestroying()) co_await Utils::WaitFor([this] { return CanIWait(); }, 1);
}

Routine SessionAssistant::OutOfLimit() {
  co_await WaitForCalmField();
  if (reachedTheTarget) co_return;
  ShowPage("NoMoreMoves");
  AudioAssistant::Shot("NoMoreMoves");
  // Continue clears this flag. Until then the limit routine stays here, so neither outOfLimit nor
  // the end of the level can follow.
  wait = true;
  while (wait) co_await WaitForSeconds{0.5f};
}

// Polls once a second. At zero moves OutOfLimit may let the player gain some, and the loop
// condition decides: 0 + 5 plays on, while an unchanged 0 leaves the loop and ends the level.
Routine SessionAssistant::MovesLimitation() {
  outOfLimit = false;
  while (movesCount > 0) {
    co_await WaitForSeconds{1};
    if (movesCount > 0) continue;
    co_await OutOfLimit();
  }
  // Chains set off by the last move still score, so the limit is declared only on a calm field.
  // The second of calm also spans several of TargetSession's 0.33-second checks, which lets it
  // record a win before BaseSession reads the result.
  co_await Utils::WaitFor([this] { return CanIWait(); }, 1);
  outOfLimit = true;
  limitationRoutineIsOver = true;
}

// Each outer pass is one countdown. If it runs out, OutOfLimit may bring more time and the next
// pass counts that down. If none was added, the inner loop is not entered, ranOut stays false and
// the routine finishes.
Routine SessionAssistant::TimeLimitation() {
  outOfLimit = false;
  while (true) {
    bool ranOut = false;
    while (timeLeft > 0 && !targetRoutineIsOver) {
      // A page that slows or stops the game stops the clock too.
      if (Time::timeScale() == 1) timeLeft -= 1;
      // TargetSession compares the remaining share with exactly 0, which a negative clock would
      // miss.
      timeLeft = std::max(timeLeft, 0.0f);
      if (timeLeft <= 5) AudioAssistant::Shot("TimeWarrning");
      co_await WaitForSeconds{1};
      // Tested after the second has passed, so time added during it keeps the countdown going.
      if (timeLeft <= 0) {
        ranOut = true;
        break;
      }
    }
    if (!ranOut) break;
    co_await OutOfLimit();
  }
  co_await Utils::WaitFor([this] { return CanIWait(); }, 1);
  // A countdown cut short by the goal routine still has time left and must not report the limit as
  // reached.
  if (timeLeft <= 0) outOfLimit = true;
  limitationRoutineIsOver = true;
}

// Either routine may finish first; the outcome is read from reachedTheTarget, not from which one
// it was. On a win isPlaying stays true until YouWin, because the CanIWait tests used during the
// bonus need it.
Routine SessionAssistant::BaseSession() {
  while (!limitationRoutineIsOver && !targetRoutineIsOver) co_await NextFrame{};
  if (reachedTheTarget) {
    // Keeps the player from swapping during the bonus; Reset allows swaps again for the next
    // level.
    AllowSwaps(false);
    co_await WaitForSeconds{0.2f};
    ShowPage("TargetIsReached");
    AudioAssistant::Shot("TargetIsReached");
    co_await Utils::WaitFor([] { return CPanel::uiAnimation() == 0; }, 0.4f);
    ShowPage("Field");
    // Burned before YouWin runs, so the points of the bonus are part of the score stored there.
    co_await BurnLastMovesToPowerups();
    co_await Utils::WaitFor([this] { return CanIWait(); }, 1);
    co_await HideFieldAndRemove();
    StartRoutine(YouWin());
  } else {
    co_await HideFieldAndRemove();
    ShowLosePopup();
  }
}

Routine SessionAssistant::YouWin() {
  AudioAssistant::Shot("YouWin");
  if (SettingsStore* store = World::current().settings()) store->SetInt("FirstPass", 1);
  isPlaying = false;
  const int level = CurrentLevelNumber();
  if (UserProfile* profile = LocalProfile()) {
    // Only winning the furthest level unlocks another.
    if (profile->current_level == level && Level::all().count(level + 1) != 0) profile->current_level += 1;
    profile->SetScore(level, score);
  }
  if (GameCamera* camera = GameCamera::main()) camera->HideField();
  co_await NextFrame{};
  while (PanelsAnimating()) co_await NextFrame{};
  co_await NextFrame{};
  ShowPage("YouWin");
  // Written last, so the saved profile holds both the unlocked level and the new score.
  if (ProfileAssistant* assistant = ProfileAssistant::main())
    UserProfileUtils::WriteProfileOnDevice(assistant->local_profile);
}

// Takes one life. Clearing isPlaying also stops the pause page from opening over the result.
void SessionAssistant::ShowLosePopup() {
  AudioAssistant::Shot("YouLose");
  isPlaying = false;
  if (GameCamera* camera = GameCamera::main()) camera->HideField();
  if (UserProfile* profile = LocalProfile()) (*profile)["live"] -= 1;
  ShowPage("YouLose");
}

void SessionAssistant::ShowYouWinPopup() {
  const int level = CurrentLevelNumber();
  UserProfile* profile = LocalProfile();
  // An equal score is not a new best and gets the plain page.
  if (profile != nullptr && profile->GetScore(level) < score) {
    profile->SetScore(level, score);
    ShowPage("YouWinBestScore");
  } else {
    ShowPage("YouWin");
  }
}

// Adds nothing itself: it only frees the waiting OutOfLimit, which looks every half second. Called
// without new moves or time, it lets the limit routine end the level.
void SessionAssistant::Continue() {
  ShowPage("Field");
  wait = false;
}

// One "move" item buys 5 moves. Outside play, or with none owned, nothing is spent and the page
// stays as it is.
void SessionAssistant::AddExtraMoves() {
  UserProfile* profile = LocalProfile();
  if (!isPlaying || profile == nullptr || profile->GetItem("move") == 0) return;
  (*profile)["move"] -= 1;
  RefreshItemCounters();
  movesCount += 5;
  Continue();
}

void SessionAssistant::AddExtraTime() {
  UserProfile* profile = LocalProfile();
  if (!isPlaying || profile == nullptr || profile->GetItem("time") == 0) return;
  (*profile)["time"] -= 1;
  RefreshItemCounters();
  // Added to whatever is left: 0 becomes 15, and 8 would become 23.
  timeLeft += 15;
  Continue();
}

// Ignored while panels move, so a repeated press cannot start a second exit. The stop must precede
// the start, or it would end QuitRoutine as well.
void SessionAssistant::Quit() {
  if (PanelsAnimating()) return;
  StopAllRoutines();
  StartRoutine(QuitRoutine());
}

Routine SessionAssistant::QuitRoutine() {
  isPlaying = false;
  // When the camera is not playing, the field's slide and removal are skipped and only the pages
  // change.
  if (GameCamera* camera = GameCamera::main(); camera && camera->playing) {
    ShowPage("Field");
    co_await HideFieldAndRemove();
    while (PanelsAnimating()) co_await NextFrame{};
  }
  Utils::waitingStatus() = "Cleaning";
  ShowPage("Loading");
  while (PanelsAnimating()) co_await NextFrame{};
  co_await WaitForSeconds{0.5f};
  ShowPage("LevelList");
}

// Like Quit, these end the session's own routines first: a restart from the pause page while the level
// is ending would otherwise race the win sequence, which then shows its pages over the new level's.
void SessionAssistant::RestartLevel() {
  if (PanelsAnimating()) return;
  StopAllRoutines();
  // The level number is read now, before QuitRoutine has cleared anything away.
  StartRoutine(PlayLevelRoutine(CurrentLevelNumber()));
  AdMediationScript::ShowInterstitial2();
}

void SessionAssistant::PlayNextLevel() {
  if (PanelsAnimating()) return;
  StopAllRoutines();
  StartRoutine(PlayLevelRoutine(CurrentLevelNumber() + 1));
  AdMediationScript::ShowInterstitial();
}

// Passes through the level list that QuitRoutine opens, and loads only once its panels have come
// to rest.
Routine SessionAssistant::PlayLevelRoutine(int level) {
  co_await QuitRoutine();
  while (PanelsAnimating()) co_await NextFrame{};
  Level::LoadLevel(level);
}

// The share of the limit still left, above 1 after extras: 25 moves of an original 20 give 1.25. A
// limit of zero gives 0 instead of a division by zero; with no profile the 1 keeps TargetSession
// from seeing a spent limit.
float SessionAssistant::GetResource() const {
  const auto& profile = LevelProfile::main();
  if (!profile) return 1;
  if (profile->limitation == Limitation::Time) return profile->duration > 0 ? timeLeft / float(profile->duration) : 0;
  if (profile->limitation == Limitation::Moves)
    return profile->moveCount > 0 ? float(movesCount) / float(profile->moveCount) : 0;
  return 1;
}

// Without a profile the mode reads as a plain score level.
std::string SessionAssistant::GetTargetModeName() const {
  const auto& profile = LevelProfile::main();
  switch (profile ? profile->target : FieldTarget::None) {
    case FieldTarget::None:
      return "Target Score";
    case FieldTarget::Jelly:
      return "Jelly Crush";
    case FieldTarget::Block:
      return "Block Crush";
    case FieldTarget::Color:
      return "Color Collection";
    case FieldTarget::SugarDrop:
      return "Sugar Drop";
  }
  return "Unknown";
}

// The pointer leads into powerups itself, so it must not be kept across a change to that vector.
const SessionAssistant::PowerUps* SessionAssistant::FindPowerUp(const std::string& name) const {
  for (const PowerUps& p : powerups)
    if (p.name == name) return &p;
  return nullptr;
}

const SessionAssistant::PowerUps* SessionAssistant::FindPowerUpByEditorId(int levelEditorID) const {
  for (const PowerUps& p : powerups)
    if (p.levelEditorID == levelEditorID) return &p;
  return nullptr;
}
