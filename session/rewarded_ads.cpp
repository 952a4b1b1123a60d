// The session's rewarded advertisements: offered by the popups' video buttons, rewarded with a
// life, 3 moves or 15 seconds once watched to the end, and replaced after every close.
#include "platform/log.hpp"
#include "progress/item_counter.hpp"
#include "progress/profile_assistant.hpp"
#include "services/service_settings.hpp"
#include "session/session_assistant.hpp"

namespace {
using Unit = ServiceSettings::AdUnit;

// The type is noted before Show because the reward event does not say which offer it belongs to;
// HandleUserEarnedReward reads it back. If the advertisement is absent or still loading, nothing
// is shown and the noted type stays as it was.
void Watch(const std::shared_ptr<RewardedAd>& ad, const char* type, std::string& rewardType) {
  if (!ad || !ad->IsLoaded()) return;
  rewardType = type;
  ad->Show();
}
}  // namespace

void SessionAssistant::CreateRewardedAds() {
  for (auto* ad : {&OutOfLivesRewardedAd, &OutOfMovesRewardedAd, &OutOfTimeRewardedAd})
    if (*ad) (*ad)->Destroy();
  OutOfLivesRewardedAd = CreateAndLoadRewardedAd(ServiceSettings::UnitId(Unit::OutOfLives));
  OutOfMovesRewardedAd = CreateAndLoadRewardedAd(ServiceSettings::UnitId(Unit::OutOfMoves));
  OutOfTimeRewardedAd = CreateAndLoadRewardedAd(ServiceSettings::UnitId(Unit::OutOfTime));
}

// Gives null when there is no service or it makes no advertisement; Watch and CreateRewardedAds
// both accept that. The listeners go on before LoadAd, so no event of the load can come too early
// for them.
std::shared_ptr<RewardedAd> SessionAssistant::CreateAndLoadRewardedAd(const std::string& adUnitId) {
  AdService* service = Advertising::service();
  std::shared_ptr<RewardedAd> ad = service ? service->CreateRewarded(adUnitId) : nullptr;
  if (!ad) return nullptr;
  ad->OnAdLoaded.AddListener(this, [this](Advertisement* s, AdArgs a) { HandleRewardedAdLoaded(s, std::move(a)); });
  ad->OnUserEarnedReward.AddListener(this, [this](Advertisement* s, Reward r) { HandleUserEarnedReward(s, r); });
  ad->OnAdClosed.AddListener(this, [this](Advertisement* s, AdArgs a) { HandleRewardedAdClosed(s, std::move(a)); });
  ad->LoadAd(AdRequest{});
  return ad;
}

void SessionAssistant::WatchOutOfLivesRewardedAd() { Watch(OutOfLivesRewardedAd, "OutOfLivesRewardedAd", RewardType); }
void SessionAssistant::WatchOutOfMovesRewardedAd() { Watch(OutOfMovesRewardedAd, "OutOfMovesRewardedAd", RewardType); }
void SessionAssistant::WatchOutOfTimeRewardedAd() { Watch(OutOfTimeRewardedAd, "OutOfTimeRewardedAd", RewardType); }

// The reward's own payload is ignored: RewardType alone picks the grant. Clearing it afterwards
// means a second event for the same viewing grants nothing.
void SessionAssistant::HandleUserEarnedReward(Advertisement*, Reward) {
  if (RewardType == "OutOfLivesRewardedAd")
    OutOfLivesRewardedAdReward();
  else if (RewardType == "OutOfMovesRewardedAd")
    OutOfMovesRewardedAdReward();
  else if (RewardType == "OutOfTimeRewardedAd")
    OutOfTimeRewardedAdReward();
  RewardType.clear();
}

void SessionAssistant::HandleRewardedAdLoaded(Advertisement*, AdArgs) {
  Log::Info("HandleRewardedAdLoaded event received");
}

void SessionAssistant::HandleRewardedAdClosed(Advertisement*, AdArgs) { CreateRewardedAds(); }

void SessionAssistant::OutOfLivesRewardedAdReward() {
  ProfileAssistant* profile = ProfileAssistant::main();
  if (profile && profile->local_profile) (*profile->local_profile)["live"] += 1;
  ItemCounter::RefreshAll();
}

// MovesLimitation sits in OutOfLimit when this is offered. Continue ends that wait and the loop
// tests movesCount again: 0 + 3 is above 0, so play goes on.
void SessionAssistant::OutOfMovesRewardedAdReward() {
  movesCount += 3;
  ItemCounter::RefreshAll();
  Continue();
}

// The clock at 0 becomes 15, so once Continue releases OutOfLimit, TimeLimitation enters its
// countdown again instead of ending the level.
void SessionAssistant::OutOfTimeRewardedAdReward() {
  timeLeft += 15;
  ItemCounter::RefreshAll();
  Continue();
}
