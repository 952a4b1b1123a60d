// Start-up reading, the first-run gift and the moments the profile reaches the store.
#include "progress/profile_assistant.hpp"

#include "board/field_assistant.hpp"
#include "board/level.hpp"
#include "platform/log.hpp"
#include "platform/published.hpp"
#include "platform/settings_store.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_text.hpp"
#include "platform/world.hpp"
#include "presentation/c_panel.hpp"
#include "presentation/profile_link.hpp"
#include "presentation/ui_assistant.hpp"
#include "progress/item_counter.hpp"
#include "progress/user_profile_utils.hpp"

namespace {
// Holds the profile record that the map, the store and the pages read, and decides when it is
// written. Start reads it, connects the pages through ProfileLink and may launch the first-run
// routine; until then local_profile is null. Each page shown triggers a write, while purchases go
// through SaveUserInventory. UnlockAllLevels and ClearData put a new record in place, write it and
// then notify listeners, so a pointer to the record must not be kept across them.
struct ProfileStatics {
  Notification<> onProfileReplaced;
};

UserProfile* Profile() {
  ProfileAssistant* owner = ProfileAssistant::main();
  return owner ? owner->local_profile.get() : nullptr;
}

// The pages read the profile through the link; each call looks the profile up afresh, because the
// maintenance operations swap the record.
void Link() {
  ProfileLink& link = ProfileLink::main();
  link.GetScore = [](int level) {
    const UserProfile* p = Profile();
    return p ? p->GetScore(level) : 0;
  };
  link.GetItem = [](const std::string& key) {
    const UserProfile* p = Profile();
    return p ? p->GetItem(key) : 0;
  };
  link.current_level = [] {
    const UserProfile* p = Profile();
    return p ? p->current_level : 1;
  };
  link.secondsToNextLive = [] {
    const UserProfile* p = Profile();
    if (!p) return 0.0;
    // Negative once the due time has passed and the life is not yet credited.
    return std::chrono::duration<double>(p->next_live_time - DateTime::Now()).count();
  };
}
}  // namespace

ProfileAssistant* ProfileAssistant::main() { return MainOf<ProfileAssistant>(); }

Notification<>& ProfileAssistant::onProfileReplaced() {
  return World::current().statics<ProfileStatics>().onProfileReplaced;
}

void ProfileAssistant::Awake() {
  Publish(this);
  UIAssistant::onShowPage().AddListener(this, [this](const std::string& page) { TryToSaveProfile(page); });
}

void ProfileAssistant::Start() {
  local_profile = UserProfileUtils::ReadProfileFromDevice();
  Link();
  ItemCounter::RefreshAll();
  SettingsStore* store = World::current().settings();
  if (store && !store->unreadable().empty()) StartRoutine(UnsavedNotice());
  // Without a store the flag counts as 0, so the first-run routine starts then too.
  if ((store ? store->GetInt("FirstPass") : 0) != 1) StartRoutine(FirstPass());
}

Routine ProfileAssistant::UnsavedNotice() {
  SceneObject* canvas = SceneObject::Find("Canvas");
  if (canvas == nullptr) co_return;  // no screen: the store has said it in the log
  Ref<SceneObject> notice(SceneObject::Create("UnsavedNotice", canvas));
  RectTransform::Of(notice.get())->Set({0, 0}, {1, 0}, {0.5f, 0}, {0, 16}, {-32, 64});
  UIText* text = notice->AddBehaviour<UIText>();
  text->text = unsaved_notice_text;
  text->fontSize = 24;
  text->bestFit = true;
  text->color = Color::Rgb(0xb3261e);
  co_await WaitForUnscaledSeconds{unsaved_notice_seconds};
  // The notice may have been destroyed with its canvas during the wait, so the Ref is tested
  // first.
  if (notice) notice->Destroy();
}

void ProfileAssistant::OnDestroy() {
  // Only the published owner clears the link, so a second instance going away leaves it working.
  if (main() == this) ProfileLink::main() = ProfileLink{};
}

void ProfileAssistant::TryToSaveProfile(const std::string&) { UserProfileUtils::WriteProfileOnDevice(local_profile); }

void ProfileAssistant::SaveUserInventory() { StartRoutine(SaveUserInventoryRoutine()); }

Routine ProfileAssistant::SaveUserInventoryRoutine() {
  co_await NextFrame{};
  // Changes made later in the frame of the request are included in this write.
  UserProfileUtils::WriteProfileOnDevice(local_profile);
}

Routine ProfileAssistant::FirstPass() {
  while (CPanel::uiAnimation() > 0) co_await NextFrame{};
  co_await NextFrame{};
  if (local_profile) {
    UserProfile& profile = *local_profile;
    // Assigned, not added: a repeat at the next start brings the seeds back to 300 instead of
    // stacking them to 600.
    profile["live"] = first_run_lives;
    profile["seed"] = first_run_seeds;
    ItemCounter::RefreshAll();
  }
  if (!firstRunStartsLevel) co_return;  // a level chosen from the command line starts instead
  auto first = Level::all().find(1);
  if (first == Level::all().end()) {
    Log::Warning("First run: there is no level 1 to start");
    co_return;
  }
  // StartLevel takes no argument, so the level has to be selected before the call.
  LevelProfile::main() = first->second;
  if (FieldAssistant* field = FieldAssistant::main()) field->StartLevel();
}

void ProfileAssistant::UnlockAllLevels() {
  // Read afresh from the device, so unsaved changes in memory are dropped.
  local_profile = UserProfileUtils::ReadProfileFromDevice();
  local_profile->current_level = 9999;
  UserProfileUtils::WriteProfileOnDevice(local_profile);
  onProfileReplaced().Fire();
  ItemCounter::RefreshAll();
}

void ProfileAssistant::ClearData() {
  local_profile = std::make_shared<UserProfile>();
  // The wipe comes before the write so that it cannot take the fresh record with it. The FirstPass
  // flag goes too, which makes the first-run gift due again at the next start.
  if (SettingsStore* store = World::current().settings()) store->DeleteAll();
  UserProfileUtils::WriteProfileOnDevice(local_profile);
  onProfileReplaced().Fire();
  ItemCounter::RefreshAll();
}
