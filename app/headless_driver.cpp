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
#include "platform/builtin_bindings.hpp"
#include "platform/camera.hpp"
#include "platform/clock.hpp"
#include "platform/sdl_app.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/settings_store.hpp"
#include "platform/world.hpp"
#include "presentation/ui_assistant.hpp"
#include "progress/profile_assistant.hpp"
#include "progress/user_profile.hpp"
#include "session/session_assistant.hpp"

namespace {
enum { kDown, kMove, kUp };
// Longer than the match routine waits after the last movement (0.2 s), so calm means settled.
constexpr long kCalmFrames = 30;
constexpr double kDelta = 1.0 / 60.0;

std::filesystem::path FreshFolder() {
  static int serial = 0;
  auto dir = std::filesystem::temp_directory_path() /
             ("m3_driver_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::optional<Side> SideFromName(const std::string& name) {
  for (Side s : Utils::allSides)
    if (name == Utils::SideName(s)) return s;
  return std::nullopt;
}

Vec2 ReadPoint(const nlohmann::json& v) { return {v.at(0).get<float>(), v.at(1).get<float>()}; }
}  // namespace

HeadlessDriver::HeadlessDriver(DriverOptions options) : options_(std::move(options)) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  world_ = std::make_unique<World>();
  if (options_.dataDir.empty()) {
    options_.dataDir = FreshFolder();
    ownsDataDir_ = true;
  }
  world_->set_settings(std::make_shared<SettingsStore>(options_.dataDir / "settings.dat"));
  world_->set_clock(std::make_unique<ManualClock>(options_.clockStart));
  world_->random().InitState(options_.seed);
  RegisterBuiltinAnimationBindings();

  SdlAppOptions app;
  app.headless = true;
  app.width = options_.width;
  app.height = options_.height;
  app.spriteDir = std::filesystem::path(M3_ASSET_DIR) / "sprites";
  app.fontDir = std::filesystem::path(M3_ASSET_DIR) / "fonts";
  app.headlessDelta = kDelta;
  app.drawHeadless = options_.drawEveryFrame;
  app_ = std::make_unique<SdlApp>(*world_, app);
  if (!app_->ok()) {
    error_ = app_->error();
    return;
  }

  GameSceneOptions scene;
  scene.levelFolder = options_.levelFolder.empty() ? std::string(M3_ASSET_DIR) + "/levels" : options_.levelFolder;
  scene.sound = false;
  if (!BuildGameScene(scene, error_)) return;
  if (ProfileAssistant* profile = ProfileAssistant::main()) profile->firstRunStartsLevel = false;
  UIAssistant::onShowPage().AddListener(nullptr, [this](const std::string& p) { pagesShown_.push_back(p); });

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
  Step(1);  // every controller wakes and starts; the level list shows
  if (options_.startOnMap) return;
  LevelProfile::main() = chosen->second;
  FieldAssistant::main()->StartLevel();
}

HeadlessDriver::~HeadlessDriver() {
  app_.reset();
  world_.reset();
  if (ownsDataDir_) {
    std::error_code ec;
    std::filesystem::remove_all(options_.dataDir, ec);
  }
}

void HeadlessDriver::Wheel(float notches) {
  Queue(0, [this, notches] { app_->InjectWheel({0, notches}); });
}

void HeadlessDriver::AdvanceClock(std::chrono::duration<double> by) {
  if (auto* clock = dynamic_cast<ManualClock*>(&world_->clock())) clock->Advance(by);
}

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

void HeadlessDriver::Finger(int finger, Vec2 screen, int kind) {
  Queue(0, [this, finger, screen, kind] {
    app_->InjectFinger(kind == kDown   ? SdlApp::PointerAction::Down
                       : kind == kMove ? SdlApp::PointerAction::Move
                                       : SdlApp::PointerAction::Up,
                       1000 + finger, screen);
  });
}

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

Vec2 HeadlessDriver::CellOnScreen(int x, int y) const {
  Camera* camera = Camera::main();
  FieldAssistant* field = FieldAssistant::main();
  if (camera == nullptr || field == nullptr) return {};
  Vec2 world{field->slotoffset * (float(x) - float(field->width() - 1) / 2),
             field->slotoffset * (float(y) - float(field->height() - 1) / 2)};
  if (Slot* slot = Slot::GetSlot(x, y)) world = slot->sceneObject()->position();
  return camera->WorldToScreenPoint(world);
}

void HeadlessDriver::Swap(int x, int y, Side side) {
  Vec2 from = CellOnScreen(x, y);
  Vec2 to = CellOnScreen(x + Utils::SideOffsetX(side), y + Utils::SideOffsetY(side));
  Press(from);
  queue_.push_back({frame_ + 1, [this, from, to] { Mouse(Vec2::Lerp(from, to, 0.5f), kMove); }});
  queue_.push_back({frame_ + 2, [this, to] { Mouse(to, kMove); }});
  queue_.push_back({frame_ + 3, [this, to] { Mouse(to, kUp); }});
}

bool HeadlessDriver::Screenshot(const std::filesystem::path& png) {
  app_->RequestScreenshot(png);
  Step(1);
  return app_->lastScreenshot() == png;
}

bool HeadlessDriver::Click(const std::string& name) {
  for (SceneObject* o : world_->objects()) {
    if (o == nullptr || o->name() != name || !o->activeInHierarchy()) continue;
    RectTransform* rect = o->GetBehaviour<RectTransform>();
    if (rect == nullptr) continue;
    Vec2 at = rect->screenRect().center();
    Press(at);
    queue_.push_back({frame_ + 1, [this, at] { Mouse(at, kUp); }});
    return true;
  }
  return false;
}

void HeadlessDriver::Step(long frames) {
  for (long i = 0; i < frames && ok(); ++i) {
    // Events due now are pushed in order; those that queue more (a swap's later moves) add them
    // for this very frame, so the loop runs until nothing due is left.
    for (bool pushed = true; pushed;) {
      pushed = false;
      for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (it->frame > frame_) continue;
        auto push = std::move(it->push);
        queue_.erase(it);
        push();
        pushed = true;
        break;
      }
    }
    app_->RunFrame();
    ++frame_;
    SessionAssistant* s = SessionAssistant::main();
    bool calm = s != nullptr && s->isPlaying && s->CanIWait() && Slot::all().size() > 0;
    calmFrames_ = calm ? calmFrames_ + 1 : 0;
  }
}

bool HeadlessDriver::RunUntil(const std::function<bool()>& done, long maxFrames) {
  for (long i = 0; i < maxFrames && ok(); ++i) {
    if (done()) return true;
    Step(1);
  }
  return done();
}

bool HeadlessDriver::Calm() const { return calmFrames_ >= kCalmFrames; }

std::string HeadlessDriver::page() const {
  UIAssistant* ui = UIAssistant::main();
  return ui ? ui->currentPage : std::string();
}

bool HeadlessDriver::LevelEnded() const {
  std::string p = page();
  return p == "YouWin" || p == "YouWinBestScore" || p == "YouLose";
}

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
    nlohmann::json chips = nlohmann::json::array(), powers = nlohmann::json::array(),
                   blocks = nlohmann::json::array(), jellies = nlohmann::json::array();
    for (int y = field.height - 1; y >= 0; --y) {
      nlohmann::json c = nlohmann::json::array(), p = nlohmann::json::array(), b = nlohmann::json::array(),
                     j = nlohmann::json::array();
      for (int x = 0; x < field.width; ++x) {
        Slot* slot = Slot::GetSlot(x, y);
        if (slot == nullptr) {
          c.push_back(nullptr);
          p.push_back(nullptr);
          b.push_back(nullptr);
          j.push_back(nullptr);
          continue;
        }
        Chip* chip = slot->GetChip();
        c.push_back(chip ? chip->id : -1);
        p.push_back(chip ? chip->powerId : -1);
        b.push_back(field.blocks(x, y));
        j.push_back(field.jellies(x, y));
      }
      chips.push_back(c);
      powers.push_back(p);
      blocks.push_back(b);
      jellies.push_back(j);
    }
    state["field"] = {{"width", field.width}, {"height", field.height}, {"chips", chips}, {"powerUps", powers},
                      {"blocks", blocks}, {"jellies", jellies}};
  }
  if (ProfileAssistant* pa = ProfileAssistant::main(); pa && pa->local_profile) {
    const UserProfile& profile = *pa->local_profile;
    nlohmann::json inventory = nlohmann::json::object(), scores = nlohmann::json::object();
    for (const auto& [key, value] : profile.inventory) inventory[key] = value;
    for (const auto& [level, value] : profile.score) scores[std::to_string(level)] = value;
    state["profile"] = {{"current_level", profile.current_level}, {"inventory", inventory}, {"scores", scores}};
  }
  return state;
}

nlohmann::json HeadlessDriver::RunScript(const nlohmann::json& script, std::string& error) {
  DriverOptions options;
  try {
    options.level = script.value("level", 1);
    options.levelFile = script.value("levelFile", std::string());
    options.seed = script.value("seed", uint64_t(1));
    options.startOnMap = script.value("map", false);
    if (script.contains("size")) {
      options.width = script["size"].at(0).get<int>();
      options.height = script["size"].at(1).get<int>();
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
  const nlohmann::json steps = script.value("steps", nlohmann::json::array());
  for (size_t i = 0; i < steps.size(); ++i) {
    const nlohmann::json& step = steps[i];
    try {
      if (step.contains("frames")) {
        driver.Step(step["frames"].get<long>());
      } else if (step.contains("clock")) {
        driver.AdvanceClock(std::chrono::duration<double>(step["clock"].get<double>()));
      } else if (step.contains("until")) {
        const std::string until = step["until"].get<std::string>();
        const long max = step.value("max", 36000L);
        bool reached = until == "calm"  ? driver.RunUntilCalm(max)
                       : until == "end" ? driver.RunUntilLevelEnds(max)
                       : until == "page" ? driver.RunUntil([&] { return driver.page() == step.at("page"); }, max)
                                         : false;
        if (until != "calm" && until != "end" && until != "page") throw std::runtime_error("unknown until \"" + until + "\"");
        if (!reached) results.push_back({{"step", i}, {"timedOut", until}});
      } else if (step.contains("swap")) {
        const nlohmann::json& s = step["swap"];
        std::optional<Side> side = SideFromName(s.at(2).get<std::string>());
        if (!side) throw std::runtime_error("unknown side " + s.at(2).dump());
        driver.Swap(s.at(0).get<int>(), s.at(1).get<int>(), *side);
        driver.Step(4);
      } else if (step.contains("click")) {
        if (!driver.Click(step["click"].get<std::string>()))
          throw std::runtime_error("nothing to click named " + step["click"].dump());
        driver.Step(2);
      } else if (step.contains("press")) {
        driver.Press(ReadPoint(step["press"]));
        driver.Step(1);
      } else if (step.contains("drag")) {
        driver.Drag(ReadPoint(step["drag"]));
        driver.Step(1);
      } else if (step.contains("release")) {
        driver.Release(ReadPoint(step["release"]));
        driver.Step(1);
      } else if (step.contains("touch")) {
        const nlohmann::json& t = step["touch"];
        const std::string phase = t.at("phase").get<std::string>();
        const int finger = t.value("finger", 0);
        const Vec2 at = ReadPoint(t.at("at"));
        if (phase == "down") driver.TouchDown(finger, at);
        else if (phase == "move") driver.TouchMove(finger, at);
        else if (phase == "up") driver.TouchUp(finger, at);
        else throw std::runtime_error("unknown touch phase \"" + phase + "\"");
        driver.Step(1);
      } else if (step.contains("screenshot")) {
        if (!driver.Screenshot(step["screenshot"].get<std::string>()))
          throw std::runtime_error("the screenshot could not be saved");
      } else if (step.contains("state")) {
        results.push_back({{"step", i}, {"state", driver.State()}});
      } else {
        throw std::runtime_error("a step needs one of frames, until, swap, click, press, drag, release, touch, screenshot, state");
      }
    } catch (const std::exception& e) {
      error = "step " + std::to_string(i) + ": " + e.what();
      return {};
    }
  }
  nlohmann::json out = driver.State();
  out["steps"] = results;
  return out;
}
