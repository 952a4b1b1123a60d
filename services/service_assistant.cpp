// The rating prompt's chances and answers, and the new-version notice's button.
#include "services/service_assistant.hpp"

#include "platform/published.hpp"
#include "platform/settings_store.hpp"
#include "platform/url.hpp"
#include "presentation/c_panel.hpp"
#include "presentation/ui_assistant.hpp"
#include "progress/profile_assistant.hpp"
#include "services/service_settings.hpp"

namespace {
// The prompt comes once the player has got this far, with this chance on each return to the map.
constexpr int kFirstLevelToAsk = 3;
constexpr float kChance = 0.3f;

// Does nothing when there is no interface to ask.
void HidePanel(const char* name) {
  if (UIAssistant* ui = UIAssistant::main()) ui->SetPanelVisible(name, false, false);
}

void RememberRated() {
  // Start reads this value back, which keeps the prompt away in later sessions.
  if (SettingsStore* store = World::current().settings()) store->SetInt("Rated", 1);
}

int CurrentLevel() {
  ProfileAssistant* profile = ProfileAssistant::main();
  // Without a profile the level is 0, below the first level to ask at, so no prompt appears.
  return profile && profile->local_profile ? profile->local_profile->current_level : 0;
}
}  // namespace

ServiceAssistant* ServiceAssistant::main() { return MainOf<ServiceAssistant>(); }

void ServiceAssistant::Awake() { Publish(this); }

void ServiceAssistant::Start() {
  UIAssistant::onShowPage().AddListener(this, [this](const std::string& page) { LevelMapPopup(page); });
  SettingsStore* store = World::current().settings();
  // A missing entry reads as 0, meaning the player has not given a final answer.
  rate_it_showed = store != nullptr && store->GetInt("Rated", 0) == 1;
}

void ServiceAssistant::LevelMapPopup(const std::string& page) { StartRoutine(LevelMapPopupRoutine(page)); }

// The page name is taken by value because the routine outlives the call that started it, and a
// reference could dangle after the first wait.
Routine ServiceAssistant::LevelMapPopupRoutine(std::string page) {
  if (page != "LevelList") co_return;
  // The switch's own panel animations start counting only in the next frame.
  co_await NextFrame{};
  while (CPanel::uiAnimation() > 0) co_await NextFrame{};
  UIAssistant* ui = UIAssistant::main();
  // Everything is checked after the wait, since the player may have left the map meanwhile. The
  // random draw comes last, so it is made only when the other conditions hold.
  if (ui == nullptr || ui->GetCurrentPage() != page || rate_it_showed || CurrentLevel() < kFirstLevelToAsk ||
      Random::value() > kChance)
    co_return;
  co_await NextFrame{};
  // Fetched again because the interface may have gone during the extra frame.
  if ((ui = UIAssistant::main())) ui->ShowPage("RateIt");
}

void ServiceAssistant::RateIt() {
  Url::Open(GetAppLink());
  rate_it_showed = true;
  RememberRated();
  HidePanel("RateIt");
}

void ServiceAssistant::Later() {
  // Only the flag in memory is set, so the prompt can come back after a restart.
  rate_it_showed = true;
  HidePanel("RateIt");
}

void ServiceAssistant::NoThanks() {
  rate_it_showed = true;
  // Stored just as a rating is, so a refusal also lasts beyond this session.
  RememberRated();
  HidePanel("RateIt");
}

void ServiceAssistant::DownloadUpdate() {
  Url::Open(GetAppLink());
  // Nothing is remembered here, unlike the rating answers.
  HidePanel("NewVersion");
}

std::string ServiceAssistant::GetAppLink() const { return ServiceSettings::StoreAddress(); }

// The argument has no effect; both overloads give the same address.
std::string ServiceAssistant::GetAppLink(const std::string&) const { return GetAppLink(); }
