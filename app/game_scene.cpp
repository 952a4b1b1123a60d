// Assembles the game: levels, content, sound, session, field, camera, input, profile and pages.
#include "app/game_scene.hpp"

#include "board/field_assistant.hpp"
#include "board/field_background.hpp"
#include "board/game_camera.hpp"
#include "board/level.hpp"
#include "board/level_file.hpp"
#include "content/board_templates.hpp"
#include "content/booster_templates.hpp"
#include "content/map_templates.hpp"
#include "content/pages.hpp"
#include "content/piece_templates.hpp"
#include "content/session_tables.hpp"
#include "content/shop_items.hpp"
#include "content/sound_bank.hpp"
#include "platform/advertising.hpp"
#include "platform/audio.hpp"
#include "platform/camera.hpp"
#include "platform/log.hpp"
#include "platform/scene_renderer.hpp"
#include "platform/sdl_app.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/world.hpp"
#include "presentation/audio_assistant.hpp"
#include "presentation/content_assistant.hpp"
#include "progress/level_button.hpp"
#include "progress/live_system_assistant.hpp"
#include "progress/profile_assistant.hpp"
#include "services/ad_mediation_script.hpp"
#include "services/house_ad_service.hpp"
#include "services/service_assistant.hpp"
#include "progress/tamber_store_assistant.hpp"
#include "session/animation_assistant.hpp"
#include "session/control_assistant.hpp"
#include "session/session_assistant.hpp"

namespace {

// Starts a level chosen on the command line once every controller has started.
class LevelLauncher : public Behaviour {
 public:
  // Key looked up in Level::all(). It is set right after the behaviour is added, while waking is
  // still held back, so it is in place before Start.
  int level = 0;

 protected:
  void Start() override { StartRoutine(Launch()); }

 private:
  // The one-frame wait lets the other controllers' Start run first, whatever order they were
  // created in. An unknown number is logged and nothing is started.
  Routine Launch() {
    co_await NextFrame{};
    auto chosen = Level::all().find(level);
    if (chosen == Level::all().end()) {
      Log::Error("There is no level " + std::to_string(level) + " to start");
      co_return;
    }
    // StartLevel takes no argument to say which level to play, so the chosen profile has to be put
    // in place before the call.
    LevelProfile::main() = chosen->second;
    if (FieldAssistant* field = FieldAssistant::main()) field->StartLevel();
  }
};

// The order of the vector matters, because it becomes the sibling order of the carriers. Must be
// called inside an awake batch: the profile is assigned only after AddBehaviour returns, and a
// carrier that woke at once would register without it.
void AddLevels(const std::vector<std::shared_ptr<LevelProfile>>& levels) {
  // Carriers register their profiles by their place among their siblings when they wake.
  SceneObject* folder = SceneObject::Create("Levels");
  for (size_t i = 0; i < levels.size(); ++i) {
    // Names count from 1 while the index counts from 0, so levels[0] is carried by "Level 1".
    SceneObject* carrier = SceneObject::Create("Level " + std::to_string(i + 1), folder);
    carrier->AddBehaviour<Level>()->profile = levels[i];
  }
}

std::vector<ContentAssistantItem> AllTemplates() {
  std::vector<ContentAssistantItem> items;
  // Each list is taken by value because the elements of a braced list are const; the copy can be
  // modified, so its items can be moved out. The result keeps the order board, pieces, map,
  // boosters.
  for (auto list : {BoardTemplates(), PieceTemplates(), MapTemplates(), BoosterTemplates()})
    for (ContentAssistantItem& item : list) items.push_back(std::move(item));
  return items;
}

// Without sound the object, both sources and the AudioAssistant still exist, only with no tracks
// or sounds, so the rest of the scene is assembled the same way for a headless run.
void AddAudio(bool sound) {
  SceneObject* o = SceneObject::Create("AudioAssistant");
  o->AddBehaviour<AudioSource>();  // music
  o->AddBehaviour<AudioSource>();  // effects
  auto* player = o->AddBehaviour<AudioAssistant>();
  if (!sound) return;
  // Synthesised on the audio worker while the first frames show: the calm track first, since the
  // first page plays it, then the effects. The other tracks are rendered when a page asks for them,
  // and only the tracks that play keep their samples.
  const std::vector<std::string>& tracks = MusicTracks();
  // The inner function captures the track name by value, since rendering may happen long after
  // this function has returned.
  auto music = [](const std::string& track) {
    return AudioClip::Rendered(
        "music_" + track, [track] { return RenderMusic(track); }, false);
  };
  player->tracks.push_back({tracks.front(), music(tracks.front())});
  // Asked for before any effect is added, which puts this track ahead of them. Both front() calls
  // rely on MusicTracks() not being empty.
  player->tracks.front().track->LoadAudioData();
  for (const SoundSpec& spec : SoundCatalog()) {
    Sound s{spec.name, {}};
    // One clip per variant: a spec with 3 variants yields clips whose names end in _0, _1 and _2.
    // The render function keeps its own copies of the name and the number.
    for (int v = 0; v < spec.variants; ++v) {
      s.clips.push_back(AudioClip::Rendered(spec.name + "_" + std::to_string(v),
                                            [name = spec.name, v] { return RenderSound(name, v); }));
    }
    player->sounds.push_back(std::move(s));
  }
  // Starts at 1 because track 0 was added above. These clips are only registered; nothing loads
  // them here.
  for (size_t i = 1; i < tracks.size(); ++i) player->tracks.push_back({tracks[i], music(tracks[i])});
}

// Connects the pages to the controllers. Each call looks its controller up when it is invoked
// instead of capturing a pointer, because the table is built while the controllers have yet to
// wake. When the controller is absent the call does nothing.
PageCalls GameCalls() {
  PageCalls calls;
  calls.Continue = [] {
    if (auto* s = SessionAssistant::main()) s->Continue();
  };
  calls.AddExtraMoves = [] {
    if (auto* s = SessionAssistant::main()) s->AddExtraMoves();
  };
  calls.AddExtraTime = [] {
    if (auto* s = SessionAssistant::main()) s->AddExtraTime();
  };
  calls.Quit = [] {
    if (auto* s = SessionAssistant::main()) s->Quit();
  };
  calls.RestartLevel = [] {
    if (auto* s = SessionAssistant::main()) s->RestartLevel();
  };
  calls.PlayNextLevel = [] {
    if (auto* s = SessionAssistant::main()) s->PlayNextLevel();
  };
  calls.StartLevel = [] {
    if (auto* f = FieldAssistant::main()) f->StartLevel();
  };
  calls.ShowInterstitial = [] { AdMediationScript::ShowInterstitial(); };
  calls.WatchOutOfLivesRewardedAd = [] {
    if (auto* s = SessionAssistant::main()) s->WatchOutOfLivesRewardedAd();
  };
  calls.WatchOutOfMovesRewardedAd = [] {
    if (auto* s = SessionAssistant::main()) s->WatchOutOfMovesRewardedAd();
  };
  calls.WatchOutOfTimeRewardedAd = [] {
    if (auto* s = SessionAssistant::main()) s->WatchOutOfTimeRewardedAd();
  };
  // Without a session, or while the ad object does not exist, the answer is false. Any reward type
  // other than the two names tested here falls through to the out-of-time ad, so a new type needs
  // its own branch.
  calls.RewardedAdLoaded = [](const std::string& rewardType) {
    SessionAssistant* s = SessionAssistant::main();
    if (s == nullptr) return false;
    const auto& ad = rewardType == "OutOfLivesRewardedAd"   ? s->OutOfLivesRewardedAd
                     : rewardType == "OutOfMovesRewardedAd" ? s->OutOfMovesRewardedAd
                                                            : s->OutOfTimeRewardedAd;
    return ad && ad->IsLoaded();
  };
  return calls;
}

}  // namespace

// Loads and checks the levels before creating anything, so a failure returns false with the reason
// in error and leaves no half-built scene. On success the controllers are created in one batch,
// woken together, and then the draw passes are registered.
bool BuildGameScene(const GameSceneOptions& options, std::string& error) {
  LevelPack pack = LoadLevelPack(options.levelFolder);
  // A single problem refuses the whole pack, even if other levels loaded. An empty pack is refused
  // too, and gets its own line because its problem list may be empty.
  if (!pack.problems.empty() || pack.levels.empty()) {
    error = "the level pack in " + options.levelFolder + " is broken:";
    for (const std::string& p : pack.problems) error += "\n  " + p;
    if (pack.levels.empty()) error += "\n  no level found";
    return false;
  }

  // The house advertisements unless the caller brought another service (tests bring a scripted one).
  if (Advertising::service() == nullptr) Advertising::set_service(std::make_shared<HouseAdService>());
  {
    // Every controller exists before any of them wakes, so they can find each other on waking.
    World::AwakeBatch batch;
    // First of all, so that the advertising notifications run at the start of every frame's updates.
    SceneObject* ads = SceneObject::Create("AdMediationScript");
    ads->AddBehaviour<AdvertisingPump>();
    AdMediationScript* mediation = ads->AddBehaviour<AdMediationScript>();
    LevelButton::onTapped().AddListener(mediation, [] { AdMediationScript::ShowInterstitial(); });
    SceneObject::Create("ServiceAssistant")->AddBehaviour<ServiceAssistant>();
    AddLevels(pack.levels);

    SceneObject* content = SceneObject::Create("ContentAssistant");
    content->AddBehaviour<ContentAssistant>()->cItems = AllTemplates();

    AddAudio(options.sound);

    SceneObject* session = SceneObject::Create("SessionAssistant");
    auto* sessionAssistant = session->AddBehaviour<SessionAssistant>();
    sessionAssistant->powerups = SessionPowerUps();
    sessionAssistant->combinations = SessionCombinations();
    sessionAssistant->mixes = SessionMixes();

    SceneObject::Create("FieldAssistant")->AddBehaviour<FieldAssistant>();

    SceneObject* camera = SceneObject::Create("GameCamera");
    camera->AddBehaviour<Camera>()->backgroundColor = Color::Rgb(0x7dbb5e);
    camera->AddBehaviour<GameCamera>();

    SceneObject* control = SceneObject::Create("ControlAssistant");
    control->AddBehaviour<AnimationAssistant>();
    control->AddBehaviour<ControlAssistant>();

    auto* profile = SceneObject::Create("ProfileAssistant")->AddBehaviour<ProfileAssistant>();
    // Zero, which the start-up code passes when no level was chosen, leaves the normal first page.
    // With a level such as 7, the profile's own first-run start is switched off so that it does
    // not compete with the launcher.
    if (options.startLevel > 0) {
      profile->firstRunStartsLevel = false;
      SceneObject::Create("LevelLauncher")->AddBehaviour<LevelLauncher>()->level = options.startLevel;
    }
    SceneObject::Create("LiveSystemAssistant")->AddBehaviour<LiveSystemAssistant>();
    SceneObject::Create("TamberStoreAssistant")->AddBehaviour<TamberStoreAssistant>()->items = ShopCatalogue();
    BuildUI(GameCalls());
  }
  // Has to follow the batch's scope: main() is dereferenced without a test, so the
  // ContentAssistant must be awake by now. The returned item is not kept; the call is made for the
  // object it brings into the scene.
  ContentAssistant::main()->GetItem("FieldBackground");

  // The backgrounds get a priority of their own, one below that of the sprites, so the order of
  // the two passes does not depend on which was registered first.
  DrawPasses::Add(DrawPriority::Scene - 1, [](Graphics& g) { FieldBackground::DrawBackgrounds(g); });
  DrawPasses::Add(DrawPriority::Scene, [](Graphics& g) { SceneRenderer::Draw(g, false); });
  DrawPasses::Add(DrawPriority::Ui, [](Graphics& g) { DrawUI(g); });
  return true;
}
