// The services' settings keys and their defaults.
#include "services/service_settings.hpp"

#include "platform/settings_store.hpp"
#include "platform/world.hpp"

namespace {
struct UnitRow {
  const char* key;
  const char* id;
};
// Rows are picked by the enumerator's integer value, so their order must follow AdUnit's
// declaration: OutOfLives is 2 and takes the third row. A new unit needs its row at the matching
// position.
constexpr UnitRow kUnits[] = {
    {"AdUnitInterstitial1", "house-interstitial-1"}, {"AdUnitInterstitial2", "house-interstitial-2"},
    {"AdUnitOutOfLives", "house-rewarded-lives"},    {"AdUnitOutOfMoves", "house-rewarded-moves"},
    {"AdUnitOutOfTime", "house-rewarded-time"},
};

// May be null; the readers below then give the shipped default.
SettingsStore* Store() { return World::current().settings(); }
}  // namespace

const char* ServiceSettings::UnitKey(AdUnit unit) { return kUnits[int(unit)].key; }

std::string ServiceSettings::UnitId(AdUnit unit) {
  const UnitRow& row = kUnits[int(unit)];
  SettingsStore* store = Store();
  return store ? store->GetString(row.key, row.id) : row.id;
}

bool ServiceSettings::InterstitialsOn() {
  SettingsStore* store = Store();
  return store == nullptr || store->GetInt("Interstitials", 1) != 0;
}

// Without a store the choice is dropped, and InterstitialsOn goes on answering true.
void ServiceSettings::SetInterstitialsOn(bool on) {
  if (SettingsStore* store = Store()) store->SetInt("Interstitials", on ? 1 : 0);
}

// Only the value 1 turns the failures on; any other number, or no store, leaves them off.
bool ServiceSettings::HouseAdsFail() {
  SettingsStore* store = Store();
  return store != nullptr && store->GetInt("HouseAdsFail", 0) == 1;
}

std::string ServiceSettings::StoreAddress() {
  SettingsStore* store = Store();
  return store ? store->GetString("StoreAddress", "") : "";
}
