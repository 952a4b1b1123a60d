// The headless driver: the real frame loop, with scripted input pushed as SDL events.
#include "app/headless_driver.hpp"

#include <cmath>
#include <fstream>
#include <map>

#include "app/game_scene.hpp"
#include "board/field_assistant.hpp"
#include "board/level.hpp"
#include "board/level_file.hpp"
#include "board/slot.hpp"
#include "pieces/chip.hpp"
#include "pieces/stone_chip.hpp"
#include "platform/advertising.hpp"
#include "platform/builtin_bindings.hpp"
#include "platform/camera.hpp"
#include "platform/clock.hpp"
#include "platform/sdl_app.hpp"
#include "platform/settings_store.hpp"
#include "platform/system.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/world.hpp"
#include "presentation/ui_assistant.hpp"
#include "progress/level_button.hpp"
#include "progress/level_map.hpp"
#include "progress/profile_assistant.hpp"
#include "progress/user_profile.hpp"
#include "session/session_assistant.hpp"

namespace {
// Runs a whole game without a player. The constructor builds the world, the app and the scene and
// starts a level; the input methods put closures in a queue, and Step pushes those that are due as
// SDL events before it runs a frame. An input therefore has no effect until frames are stepped.
// RunUntil watches the game between frames, and State gathers what the controllers hold into JSON.
// RunScript checks a script's values and maps its steps onto these calls. A failed setup or a
// closed window sets error_, after which Step runs no more frames.
enum { kDown, kMove, kUp };
// Longer than the match routine waits after the last movement (0.2 s), so calm means settled.
constexpr long kCalmFrames = 30;
// One frame is a fixed sixtieth of a second of game time, so the 30 calm frames above are 0.5 s
// and the script runner's default limit of 36000 frames is ten minutes.
constexpr double kDelta = 1.0 / 60.0;

// The process id keeps drivers in parallel processes apart, and the serial keeps those within one
// process apart: the first driver of process 4711 gets m3_driver_4711_1. Process ids come round
// again, so a folder left by an earlier run is emptied before use; otherwise its saved settings
// would leak into this game.
std::filesystem::path FreshFolder() {
  static int serial = 0;
  auto dir = std::filesystem::temp_directory_path() /
             ("m3_driver_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Compares against the same names that Utils::SideName gives, so scripts and recordings share one
// spelling. An unknown name gives nullopt, which the caller must turn into an error.
std::optional<Side> SideFromName(const std::string& name) {
  for (Side s : Utils::allSides)
    if (name == Utils::SideName(s)) return s;
  return std::nullopt;
}

// The state's cell codes, as docs/headless.md lists them.
constexpr int kEmptyCell = -1;
// Kept apart from kEmptyCell, so a reader of the state can tell a chip without a colour from a
// cell without a chip.
constexpr int kNoColour = -2;

// Any negative id becomes -2. Passing it through would let a chip with id -1 read as an empty
// cell.
int ColourCode(const Chip* chip) {
  if (chip == nullptr) return kEmptyCell;
  return chip->id < 0 ? kNoColour : chip->id;
}

// Stones pass for ordinary chips in the rules, so only their behaviour tells them apart.
std::string PieceName(Chip* chip) {
  if (chip == nullptr) return "Empty";
  if (chip->sceneObject()->GetBehaviour<StoneChip>() != nullptr) return "Stone";
  return chip->chipType;
}

// The obstacle standing in the slot now, named after the level's code for it. Weed and branch codes
// stay in the grid once the obstacle is gone, and weed that grows later is not written into it.
std::string ObstacleName(const Slot& slot, int code) {
  // The live block decides whether there is an obstacle at all; the grid code merely names it. A
  // block standing on a code not listed below, such as 0, is weed that grew after the level was
  // built.
  if (slot.GetBlock() == nullptr) return "";
  switch (code) {
    case 1:
    case 2:
    case 3:
      return "Block" + std::to_string(code);
    case 5:
      return "Branch";
    default:
      return "Weed";
  }
}

// Scripts come from people and from the soak run's saved failures: every value is checked for its type
// and range before use, so that a bad script gets a sentence, not an abort or a wrapped-around number.
constexpr long long kMaxScriptFrames = 100'000'000;  // about 19 days of play
constexpr int kMaxScreenEdge = 16384;                // as the command line's --size

// Throws instead of returning, so callers can go on as if the value were good. Invalid UTF-8 is
// replaced because a plain dump would throw its own error and hide this message. Long values are
// cut to 36 characters plus " ...", 40 in all.
[[noreturn]] void Refuse(const std::string& what, const std::string& wanted, const nlohmann::json& got) {
  std::string shown = got.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (shown.size() > 40) shown = shown.substr(0, 36) + " ...";
  throw std::runtime_error(what + " must be " + wanted + ", not " + shown);
}

// The order of the checks matters. An unsigned value is compared with `hi` while still unsigned,
// because 18446744073709551615 read as a long long would come out as -1. Negative integers fit the
// type and go straight to the range test. Fractions, and whole numbers written as 60.0, are
// floating point to the JSON library and are refused.
long long WholeNumber(const nlohmann::json& v, const std::string& what, long long lo, long long hi) {
  const bool fits = (v.is_number_unsigned() && v.get<unsigned long long>() <= static_cast<unsigned long long>(hi)) ||
                    (v.is_number_integer() && !v.is_number_unsigned());
  if (!fits || v.get<long long>() < lo || v.get<long long>() > hi) {
    Refuse(what, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi), v);
  }
  return v.get<long long>();
}

// Returns a reference into `v`, without a copy, so the JSON value must outlive the result.
const std::string& Text(const nlohmann::json& v, const std::string& what) {
  if (!v.is_string()) Refuse(what, "a text", v);
  return v.get_ref<const std::string&>();
}

// Looks the key up with find, since operator[] on a const object must not be given a missing key.
// The result refers into `object` and lives no longer than it does.
const nlohmann::json& Member(const nlohmann::json& object, const char* key, const std::string& what) {
  const auto it = object.find(key);
  if (it == object.end()) throw std::runtime_error(what + " needs \"" + key + "\"");
  return *it;
}

// The array and its size are tested first, as the later tests index into it. The bound of a
// million pixels either way still allows points off the screen.
Vec2 ReadPoint(const nlohmann::json& v, const std::string& what) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number() || !std::isfinite(v[0].get<double>()) ||
      !std::isfinite(v[1].get<double>()) || std::fabs(v[0].get<double>()) > 1e6 ||
      std::fabs(v[1].get<double>()) > 1e6) {
    Refuse(what, "[x, y] in screen pixels", v);
  }
  return {v[0].get<float>(), v[1].get<float>()};
}
}  // namespace

HeadlessDriver::HeadlessDriver(DriverOptions options) : options_(std::move(options)) {
  // The final 0 keeps a value already in the environment, so a caller can still choose another
  // audio driver.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  world_ = std::make_unique<World>();
  if (options_.dataDir.empty()) {
    options_.dataDir = FreshFolder();
    ownsDataDir_ = true;
  }
  // Settings, clock and random seed are in place before the scene is built, so that whatever reads
  // them while being built or woken sees this run's values. Seeding later would let early draws
  // differ between runs of the same script.
  world_->set_settings(std::make_shared<SettingsStore>(options_.dataDir / "settings.dat"));
  world_->set_clock(std::make_unique<ManualClock>(options_.clockStart));
  world_->random().InitState(options_.seed);
  RegisterBuiltinAnimationBindings();

  SdlAppOptions app;
  app.headless = !options_.window;
  app.fixedDeltaInWindow = options_.window;
  app.capFrameRate = options_.paced;
  app.vsync = options_.paced;
  app.width = options_.width;
  app.height = options_.height;
  app.spriteDir = AssetDir() / "sprites";
  app.fontDir = AssetDir() / "fonts";
  app.headlessDelta = kDelta;
  app.drawHeadless = options_.drawEveryFrame;
  app_ = std::make_unique<SdlApp>(*world_, app);
  // Every early return from here on leaves error_ filled, which is what makes ok() false; the
  // object exists but steps no frames.
  if (!app_->ok()) {
    error_ = app_->error();
    return;
  }

  GameSceneOptions scene;
  scene.levelFolder = options_.levelFolder.empty() ? (AssetDir() / "levels").string() : options_.levelFolder;
  scene.sound = false;
  if (options_.ads) Advertising::set_service(options_.ads);
  if (!BuildGameScene(scene, error_)) return;
  // The driver decides by itself, at the end of this constructor, whether a level starts.
  if (ProfileAssistant* profile = ProfileAssistant::main()) profile->firstRunStartsLevel = false;
  // Pages are logged as they are shown, so one that comes and goes between two State calls still
  // appears in pagesShown.
  UIAssistant::onShowPage().AddListener(nullptr, [this](const std::string& p) { pagesShown_.push_back(p); });

  // A profile made in code wins over a level file, and both replace the entry of the same number
  // for this process. With neither, the pack's own level is played. The profile's number is
  // overwritten to match its key.
  if (options_.profile) {
    options_.profile->level = options_.level;
    Level::all()[options_.level] = options_.profile;
  } else if (!options_.levelFile.empty()) {
    LevelFileResult file = LoadLevelFile(options_.levelFile, options_.level);
    if (!file.profile) {
      error_ = "the level file cannot be played:";
      for (const std::string& p : file.problems) error_ += "\n  " + p;
      return;
    }
    file.profile->level = options_.level;
    Level::all()[options_.level] = file.profile;
  }
  auto chosen = Level::all().find(options_.level);
  if (chosen == Level::all().end()) {
    error_ = "there is no level " + std::to_string(options_.level);
    return;
  }
  // This frame is counted, so frame() is 1 when the caller gets the driver, with or without a
  // started level. PlayRecording::Script relies on that number.
  Step(1);  // every controller wakes and starts; the level list shows
  if (options_.startOnMap) return;
  LevelProfile::main() = chosen->second;
  FieldAssistant::main()->StartLevel();
}

// The app was built on a reference to the world and so goes first. The folder goes last, once
// nothing that might still write settings is alive, and the error code form keeps a failed removal
// from throwing out of a destructor. A folder passed in by the caller is left in place.
HeadlessDriver::~HeadlessDriver() {
  app_.reset();
  world_.reset();
  if (ownsDataDir_) {
    std::error_code ec;
    std::filesystem::remove_all(options_.dataDir, ec);
  }
}

long HeadlessDriver::presents() const { return app_ ? app_->presentCount() : 0; }

void HeadlessDriver::Wheel(float notches) {
  Queue(0, [this, notches] { app_->InjectWheel({0, notches}); });
}

// Has an effect only on a ManualClock, the kind the constructor installs; with another clock in
// the world the call does nothing.
void HeadlessDriver::AdvanceClock(std::chrono::duration<double> by) {
  if (auto* clock = dynamic_cast<ManualClock*>(&world_->clock())) clock->Advance(by);
}

// Frames are counted from the one about to run: with frame_ at 10, a delay of 0 is pushed just
// before frame 10 runs and a delay of 1 before frame 11.
void HeadlessDriver::Queue(long inFrames, std::function<void()> push) {
  queue_.push_back({frame_ + inFrames, std::move(push)});
}

void HeadlessDriver::Mouse(Vec2 screen, int kind) {
  Queue(0, [this, screen, kind] {
    app_->InjectMouse(kind == kDown   ? SdlApp::PointerAction::Down
                      : kind == kMove ? SdlApp::PointerAction::Move
                                      : SdlApp::PointerAction::Up,
                      screen);
  });
}

// Script finger 0 is injected with id 1000, finger 1 with id 1001, and so on; down, move and up
// must use the same number to be one touch.
void HeadlessDriver::Finger(int finger, Vec2 screen, int kind) {
  Queue(0, [this, finger, screen, kind] {
    app_->InjectFinger(kind == kDown   ? SdlApp::PointerAction::Down
                       : kind == kMove ? SdlApp::PointerAction::Move
                                       : SdlApp::PointerAction::Up,
                       1000 + finger, screen);
  });
}

// The release calls Mouse when it comes due, which queues the event again for that same frame;
// Step's inner loop picks it up there. Two frames must be stepped for the whole tap.
void HeadlessDriver::Tap(Vec2 at) {
  Press(at);
  queue_.push_back({frame_ + 1, [this, at] { Mouse(at, kUp); }});
}

// The move comes first so that the pointer is already at the spot when the button goes down.
void HeadlessDriver::Press(Vec2 p) {
  Mouse(p, kMove);
  Mouse(p, kDown);
}
void HeadlessDriver::Drag(Vec2 p) { Mouse(p, kMove); }
void HeadlessDriver::Release(Vec2 p) {
  Mouse(p, kMove);
  Mouse(p, kUp);
}
void HeadlessDriver::TouchDown(int finger, Vec2 p) { Finger(finger, p, kDown); }
void HeadlessDriver::TouchMove(int finger, Vec2 p) { Finger(finger, p, kMove); }
void HeadlessDriver::TouchUp(int finger, Vec2 p) { Finger(finger, p, kUp); }

// A slot's real position is used where there is one. Otherwise the place is worked out from a grid
// centred on the world's origin: in a field 9 wide, x = 0 lies at -4 slot offsets and x = 4 at 0;
// in one 8 wide, x = 0 lies at -3.5. This also works for cells beyond the edge, which Swap needs
// for a drag off the board. Without a camera or a field the result is the zero point.
Vec2 HeadlessDriver::CellOnScreen(int x, int y) const {
  Camera* camera = Camera::main();
  FieldAssistant* field = FieldAssistant::main();
  if (camera == nullptr || field == nullptr) return {};
  Vec2 world{field->slotoffset * (float(x) - float(field->width() - 1) / 2),
             field->slotoffset * (float(y) - float(field->height() - 1) / 2)};
  if (Slot* slot = Slot::GetSlot(x, y)) world = slot->sceneObject()->position();
  return camera->WorldToScreenPoint(world);
}

// Takes four frames: press, halfway, target, release. Both ends are worked out now, before any
// piece moves, so the drag keeps its line. The caller must step at least four frames, or the
// button stays down.
void HeadlessDriver::Swap(int x, int y, Side side) {
  Vec2 from = CellOnScreen(x, y);
  Vec2 to = CellOnScreen(x + Utils::SideOffsetX(side), y + Utils::SideOffsetY(side));
  Press(from);
  queue_.push_back({frame_ + 1, [this, from, to] { Mouse(Vec2::Lerp(from, to, 0.5f), kMove); }});
  queue_.push_back({frame_ + 2, [this, to] { Mouse(to, kMove); }});
  queue_.push_back({frame_ + 3, [this, to] { Mouse(to, kUp); }});
}

// The request is served by the frame stepped here, so a screenshot moves the game on by one frame.
// Success is judged by whether the app reports this path as its last saved picture.
bool HeadlessDriver::Screenshot(const std::filesystem::path& png) {
  app_->RequestScreenshot(png);
  Step(1);
  return app_->lastScreenshot() == png;
}

// The first active object with this name and a rectangle is tapped at its middle; later ones of
// the same name are ignored. True means that the tap was queued, not that the game reacted to it.
bool HeadlessDriver::Click(const std::string& name) {
  for (SceneObject* o : world_->objects()) {
    if (o == nullptr || o->name() != name || !o->activeInHierarchy()) continue;
    RectTransform* rect = o->GetBehaviour<RectTransform>();
    if (rect == nullptr) continue;
    Vec2 at = rect->screenRect().center();
    Tap(at);
    return true;
  }
  // "LevelN" also names level N's button on the map, a scene object seen through the map's camera.
  LevelMap* map = LevelMap::main();
  if (name.rfind("Level", 0) != 0 || map == nullptr || !map->mapCamera) return false;
  for (LevelButton* b : world_->FindObjectsOfType<LevelButton>()) {
    // The whole name is compared, so "Level1" does not hit level 12. Buttons already on their way
    // out are skipped, since a tap on one could be lost.
    if ("Level" + std::to_string(b->level) != name || b->sceneObject()->destroying()) continue;
    if (!b->sceneObject()->activeInHierarchy()) continue;
    Vec2 at = map->mapCamera->WorldToScreenPoint(b->sceneObject()->position());
    Tap(at);
    return true;
  }
  return false;
}

// ok() is tested before every frame, so closing the window ends even a long run. A count of zero
// or less does nothing, which PlayRecording::PlayBack uses when no gap lies between two inputs.
void HeadlessDriver::Step(long frames) {
  for (long i = 0; i < frames && ok(); ++i) {
    // Events due now are pushed in order; those that queue more (a swap's later moves) add them
    // for this very frame, so the loop runs until nothing due is left.
    for (bool pushed = true; pushed;) {
      pushed = false;
      for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (it->frame > frame_) continue;
        // The closure is moved out and its entry erased before the call, because it may append to
        // queue_ and so invalidate the iterator. For the same reason the scan starts again from
        // the front afterwards. Entries for later frames are passed over and stay queued.
        auto push = std::move(it->push);
        queue_.erase(it);
        push();
        pushed = true;
        break;
      }
    }
    if (!app_->RunFrame() && options_.window) error_ = "the window was closed";
    ++frame_;
    SessionAssistant* s = SessionAssistant::main();
    // A frame counts as calm when a level is in play, the session can wait and there are slots.
    // One frame that fails this sets the count back to zero.
    bool calm = s != nullptr && s->isPlaying && s->CanIWait() && Slot::all().size() > 0;
    calmFrames_ = calm ? calmFrames_ + 1 : 0;
  }
}

// The condition is tested before a frame is run, so one that already holds costs no frames, and
// once more after the last. A stop caused by an error also ends in that last test.
bool HeadlessDriver::RunUntil(const std::function<bool()>& done, long maxFrames) {
  for (long i = 0; i < maxFrames && ok(); ++i) {
    if (done()) return true;
    Step(1);
  }
  return done();
}

// The count changes only in Step, so an input that is queued but not yet stepped leaves an old
// calm standing. Step the input's frames first, as the script runner does after a swap.
bool HeadlessDriver::Calm() const { return calmFrames_ >= kCalmFrames; }

std::string HeadlessDriver::page() const {
  UIAssistant* ui = UIAssistant::main();
  return ui ? ui->currentPage : std::string();
}

bool HeadlessDriver::LevelEnded() const {
  std::string p = page();
  return p == "YouWin" || p == "YouWinBestScore" || p == "YouLose";
}

// The session, field and profile parts are present only while their controllers exist, so readers
// must allow for missing keys.
nlohmann::json HeadlessDriver::State() const {
  nlohmann::json state;
  state["frame"] = frame_;
  state["page"] = page();
  state["pagesShown"] = pagesShown_;
  if (SessionAssistant* s = SessionAssistant::main()) {
    state["level"] = LevelProfile::main() ? LevelProfile::main()->level : 0;
    state["score"] = s->score;
    state["stars"] = s->stars;
    state["movesLeft"] = s->movesCount;
    state["timeLeft"] = s->timeLeft;
    state["eventCount"] = s->eventCount;
    state["lastMovementId"] = s->lastMovementId;
    state["isPlaying"] = s->isPlaying;
    state["busy"] = {{"animate", s->animate}, {"matching", s->matching}, {"gravity", s->gravity}};
  }
  if (FieldAssistant* f = FieldAssistant::main(); f && f->field) {
    const Field& field = *f->field;
    // Rows top first, as levels are drawn; null where the cell has no slot.
    nlohmann::json chips = nlohmann::json::array(), pieces = nlohmann::json::array(), powers = nlohmann::json::array(),
                   blocks = nlohmann::json::array(), obstacles = nlohmann::json::array(),
                   jellies = nlohmann::json::array();
    // Row 0 of every grid is the highest y: in a field 9 high, the cell (x, 2) is found at row 6,
    // column x. The script's swaps count y from the bottom.
    for (int y = field.height - 1; y >= 0; --y) {
      nlohmann::json c = nlohmann::json::array(), k = nlohmann::json::array(), p = nlohmann::json::array(),
                     b = nlohmann::json::array(), o = nlohmann::json::array(), j = nlohmann::json::array();
      for (int x = 0; x < field.width; ++x) {
        Slot* slot = Slot::GetSlot(x, y);
        if (slot == nullptr) {
          for (nlohmann::json* row : {&c, &k, &p, &b, &o, &j}) row->push_back(nullptr);
          continue;
        }
        Chip* chip = slot->GetChip();
        c.push_back(ColourCode(chip));
        k.push_back(PieceName(chip));
        // -1 stands for a slot without a chip; a chip reports its own powerId.
        p.push_back(chip ? chip->powerId : -1);
        b.push_back(field.blocks(x, y));
        o.push_back(ObstacleName(*slot, field.blocks(x, y)));
        j.push_back(field.jellies(x, y));
      }
      chips.push_back(c);
      pieces.push_back(k);
      powers.push_back(p);
      blocks.push_back(b);
      obstacles.push_back(o);
      jellies.push_back(j);
    }
    state["field"] = {{"width", field.width}, {"height", field.height}, {"chips", chips},         {"pieces", pieces},
                      {"powerUps", powers},   {"blocks", blocks},       {"obstacles", obstacles}, {"jellies", jellies}};
  }
  if (ProfileAssistant* pa = ProfileAssistant::main(); pa && pa->local_profile) {
    const UserProfile& profile = *pa->local_profile;
    nlohmann::json inventory = nlohmann::json::object(), scores = nlohmann::json::object();
    for (const auto& [key, value] : profile.inventory) inventory[key] = value;
    // JSON object keys are texts, so level 12 is stored under "12".
    for (const auto& [level, value] : profile.score) scores[std::to_string(level)] = value;
    state["profile"] = {{"current_level", profile.current_level}, {"inventory", inventory}, {"scores", scores}};
  }
  return state;
}

// Settings are read in full before a driver is built, so a bad one costs no game. On failure
// `error` is set and a null value returned, and results gathered up to then are dropped. A
// script's setting replaces the one in `base`; settings it leaves out keep theirs.
nlohmann::json HeadlessDriver::RunScript(const nlohmann::json& script, std::string& error, DriverOptions base) {
  DriverOptions options = std::move(base);
  nlohmann::json steps = nlohmann::json::array();
  try {
    if (!script.is_object()) Refuse("the script", "a JSON object", script);
    if (script.contains("level")) options.level = int(WholeNumber(script["level"], "\"level\"", 1, 999));
    if (script.contains("levelFile")) options.levelFile = Text(script["levelFile"], "\"levelFile\"");
    if (script.contains("seed")) {
      const nlohmann::json& seed = script["seed"];
      // Checked here and not by WholeNumber, whose upper bound is a signed number: a seed may use
      // all 64 bits.
      if (!seed.is_number_unsigned()) Refuse("\"seed\"", "a whole number of 0 or more", seed);
      options.seed = seed.get<uint64_t>();
    }
    if (script.contains("map")) {
      if (!script["map"].is_boolean()) Refuse("\"map\"", "true or false", script["map"]);
      options.startOnMap = script["map"].get<bool>();
    }
    if (script.contains("size")) {
      const nlohmann::json& size = script["size"];
      if (!size.is_array() || size.size() != 2) Refuse("\"size\"", "[width, height] in pixels", size);
      options.width = int(WholeNumber(size[0], "the width in \"size\"", 1, kMaxScreenEdge));
      options.height = int(WholeNumber(size[1], "the height in \"size\"", 1, kMaxScreenEdge));
    }
    if (script.contains("steps")) {
      if (!script["steps"].is_array()) Refuse("\"steps\"", "an array of steps", script["steps"]);
      steps = script["steps"];
    }
  } catch (const std::exception& e) {
    error = std::string("the script's settings are unreadable: ") + e.what();
    return {};
  }
  HeadlessDriver driver(options);
  if (!driver.ok()) {
    error = driver.error();
    return {};
  }
  nlohmann::json results = nlohmann::json::array();
  for (size_t i = 0; i < steps.size(); ++i) {
    const nlohmann::json& step = steps[i];
    try {
      if (!step.is_object()) Refuse("the step", "an object such as {\"frames\": 60}", step);
      // The first key found in this order decides, so a step holding both "frames" and "click"
      // runs frames and never clicks.
      if (step.contains("frames")) {
        driver.Step(long(WholeNumber(step["frames"], "\"frames\"", 0, kMaxScriptFrames)));
      } else if (step.contains("clock")) {
        const nlohmann::json& c = step["clock"];
        if (!c.is_number() || !std::isfinite(c.get<double>()) || c.get<double>() < 0 || c.get<double>() > 1e9)
          Refuse("\"clock\"", "a number of seconds from 0 to 1e9", c);
        driver.AdvanceClock(std::chrono::duration<double>(c.get<double>()));
      } else if (step.contains("until")) {
        const std::string& until = Text(step["until"], "\"until\"");
        if (until != "calm" && until != "end" && until != "page")
          throw std::runtime_error("unknown until \"" + until + "\"");
        const long max = step.contains("max") ? long(WholeNumber(step["max"], "\"max\"", 1, kMaxScriptFrames)) : 36000L;
        const std::string page = until == "page" ? Text(Member(step, "page", "until page"), "\"page\"") : "";
        const bool reached = until == "calm"  ? driver.RunUntilCalm(max)
                             : until == "end" ? driver.RunUntilLevelEnds(max)
                                              : driver.RunUntil([&] { return driver.page() == page; }, max);
        // Running out of frames is a result, not an error: it is noted under the step's index and
        // the script goes on.
        if (!reached) results.push_back({{"step", i}, {"timedOut", until}});
      } else if (step.contains("swap")) {
        const nlohmann::json& s = step["swap"];
        if (!s.is_array() || s.size() != 3) Refuse("\"swap\"", "[x, y, side]", s);
        // Bounded by the largest possible field, not by the level's own size, so a cell outside a
        // smaller field is accepted and the drag still made.
        const int x = int(WholeNumber(s[0], "the swap's x", 0, LevelProfile::maxSize - 1));
        const int y = int(WholeNumber(s[1], "the swap's y", 0, LevelProfile::maxSize - 1));
        std::optional<Side> side = SideFromName(Text(s[2], "the swap's side"));
        if (!side) throw std::runtime_error("unknown side " + s[2].dump());
        driver.Swap(x, y, *side);
        // Four frames carry the drag through to its release. The frame counts here and below must
        // agree with PlayRecording::FramesOf, or recorded plays drift from their replays.
        driver.Step(4);
      } else if (step.contains("click")) {
        if (!driver.Click(Text(step["click"], "\"click\"")))
          throw std::runtime_error("nothing to click named " + step["click"].dump());
        driver.Step(2);
      } else if (step.contains("press")) {
        driver.Press(ReadPoint(step["press"], "\"press\""));
        driver.Step(1);
      } else if (step.contains("drag")) {
        driver.Drag(ReadPoint(step["drag"], "\"drag\""));
        driver.Step(1);
      } else if (step.contains("release")) {
        driver.Release(ReadPoint(step["release"], "\"release\""));
        driver.Step(1);
      } else if (step.contains("touch")) {
        const nlohmann::json& t = step["touch"];
        if (!t.is_object()) Refuse("\"touch\"", "{\"phase\": ..., \"finger\": n, \"at\": [x, y]}", t);
        const std::string& phase = Text(Member(t, "phase", "\"touch\""), "the touch's phase");
        const int finger = t.contains("finger") ? int(WholeNumber(t["finger"], "the touch's finger", 0, 9)) : 0;
        const Vec2 at = ReadPoint(Member(t, "at", "\"touch\""), "the touch's \"at\"");
        if (phase == "down")
          driver.TouchDown(finger, at);
        else if (phase == "move")
          driver.TouchMove(finger, at);
        else if (phase == "up")
          driver.TouchUp(finger, at);
        else
          throw std::runtime_error("unknown touch phase \"" + phase + "\"");
        driver.Step(1);
      } else if (step.contains("screenshot")) {
        const std::string& png = Text(step["screenshot"], "\"screenshot\"");
        if (png.empty() || !driver.Screenshot(png))
          throw std::runtime_error("the screenshot could not be saved to \"" + png + "\"");
      } else if (step.contains("state")) {
        results.push_back({{"step", i}, {"state", driver.State()}});
      } else {
        throw std::runtime_error(
            "a step needs one of frames, until, swap, click, press, drag, release, touch, screenshot, state");
      }
    } catch (const std::exception& e) {
      error = "step " + std::to_string(i) + ": " + e.what();
      return {};
    }
  }
  // The closing state is the body of the answer; what the "state" steps and timeouts gave sits
  // beside it under "steps".
  nlohmann::json out = driver.State();
  out["steps"] = results;
  return out;
}
