// The house advertisement's screen, countdown and close.
#include "services/house_ad_view.hpp"

#include <cmath>

#include "board/level.hpp"
#include "content/page_kit.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/world.hpp"
#include "presentation/android_back_button.hpp"
#include "presentation/c_panel.hpp"
#include "progress/profile_assistant.hpp"

namespace {
using namespace PageKit;

// Above every page and popup.
constexpr int kCanvasOrder = 1000;
constexpr Color kShade{0.08f, 0.12f, 0.05f, 0.82f};

// The pointers are not owned; Art fills them with string literals, which last as long as the
// program.
struct OfferArt {
  const char* title;
  const char* picture;
  const char* line;
};

// A level a few steps beyond the furthest one reached, for the levels offer; 0 when there is none.
int LevelAhead() {
  ProfileAssistant* profile = ProfileAssistant::main();
  // Without a profile the player counts as being on level 1.
  const int reached = profile && profile->local_profile ? profile->local_profile->current_level : 1;
  // Searches from the farthest level inwards: with 10 reached it tries 15, 14, 13, 12 and 11 and
  // takes the first that exists.
  for (int ahead = reached + 5; ahead > reached; --ahead)
    if (Level::all().count(ahead)) return ahead;
  return 0;
}

OfferArt Art(HouseAdView::Offer offer) {
  switch (offer) {
    case HouseAdView::Offer::Levels:
      return {"New gardens ahead", "level_button_locked.svg", "More levels are waiting further down the path."};
    case HouseAdView::Offer::Booster:
      return {"The spoon", "booster_spoon.svg", "Scoop out any chip you like. Get it in the shop!"};
    case HouseAdView::Offer::Shop:
      // Leaves the switch for the return below, which therefore also serves any value outside the
      // enum.
      break;
  }
  return {"The seed shop", "icon_basket.svg", "Boosters, lives and extra moves for your seeds."};
}

std::string OfferLine(HouseAdView::Offer offer) {
  const int ahead = offer == HouseAdView::Offer::Levels ? LevelAhead() : 0;
  // A level number is named only when such a level exists; at the end of the path the general line
  // is used.
  if (ahead > 0) return "Level " + std::to_string(ahead) + " is waiting further down the path.";
  return Art(offer).line;
}
}  // namespace

HouseAdView* HouseAdView::Open(Offer offer, float rewardedSeconds, std::function<void()> onEarned,
                               std::function<void()> onClosed) {
  World::AwakeBatch batch;
  SceneObject* root = SceneObject::Create("HouseAd");
  HouseAdView* view = root->AddBehaviour<HouseAdView>();
  view->TakeBackKey();
  root->AddBehaviour<Canvas>()->sortingOrder = kCanvasOrder;
  SceneObject* shade = Fill("Shade", root);
  Image(shade, "", kShade);  // takes every tap meant for the pages below

  const OfferArt art = Art(offer);
  Popup card = MakePopup("Card", root, art.title, {440, 470});
  Text(Element("Tag", card.body, {0, 0}, {52, 32}, {48, 22}), "Ad", 18, FontFace::Text, Ink());
  Image(Element("Picture", card.body, {0.5f, 0.5f}, {0, 92}, {180, 180}), art.picture);
  Text(Element("Line", card.body, {0.5f, 0.5f}, {0, -36}, {360, 64}), OfferLine(offer), 26, FontFace::Text, Ink());

  // Set from the duration alone: at 0 or less there is no countdown and earned() stays false.
  view->rewarded_ = rewardedSeconds > 0;
  view->secondsLeft_ = rewardedSeconds;
  view->onEarned_ = std::move(onEarned);
  view->onClosed_ = std::move(onClosed);
  // The buttons hold a Ref, so a tap after the view has gone does nothing.
  Ref<HouseAdView> self(view);
  auto close = [self] {
    if (self) self->Close();
  };
  // This button is there for both kinds, so a rewarded advertisement can be closed before its
  // countdown ends, without a reward.
  CloseButton(card.panel->sceneObject(), close);
  if (view->rewarded_) {
    SceneObject* disc = Element("Countdown", card.body, {0.5f, 0.5f}, {0, -146}, {84, 84});
    Image(disc, "button_round_blue.svg");
    view->countdown_ =
        Text(Element("Seconds", disc, {0.5f, 0.5f}, {0, 4}, {54, 46}), "", 40, FontFace::Display, Color::White());
    view->caption_ =
        Text(Element("Caption", card.body, {0.5f, 0.5f}, {0, -86}, {360, 28}), "", 22, FontFace::Text, Ink());
    view->ShowCountdown();
  } else {
    BigButton("OkButton", card.body, "button_green.svg", "Play on", {0, -140}, {240, 84}, close, "icon_play.svg");
  }
  // The scale is saved before HoldGameTime sets it to 0. If the game was already paused,
  // HoldGameTime does not replace the saved 0, and closing gives the pause back.
  view->gameTimeScale_ = Time::timeScale();
  view->HoldGameTime();
  return view;
}

void HouseAdView::HoldGameTime() {
  // A page shown meanwhile sets the time scale it wants; that is what the game gets back.
  if (Time::timeScale() != 0) gameTimeScale_ = Time::timeScale();
  Time::set_timeScale(0);
}

void HouseAdView::ShowCountdown() {
  // An interstitial never gets these two texts, so there is nothing to update.
  if (!countdown_ || !caption_) return;
  // Rounding up makes 4.2 seconds read "5" and keeps "1" on show until the time is up, when the
  // text gives way to the check mark.
  countdown_->text = earned_ ? "" : std::to_string(int(std::ceil(secondsLeft_)));
  caption_->text = earned_ ? "Reward earned! Close it to go on." : "Watch to the end for your reward";
  if (earned_) {
    // The number sits inside the round disc, so its parent is the picture to swap.
    if (SceneObject* disc = countdown_->sceneObject()->parent())
      if (auto* image = disc->GetBehaviour<UIImage>()) image->sprite = "icon_check.svg";
  }
}

void HouseAdView::Update() {
  if (closed_) return;
  // Repeated every frame, because a page below may set the time scale while the advertisement is
  // open.
  HoldGameTime();
  if (!rewarded_ || earned_) return;
  // Unscaled time is needed: the game's time scale is held at 0, so scaled time would never run
  // the countdown down.
  secondsLeft_ -= Time::unscaledDeltaTime();
  if (secondsLeft_ <= 0) {
    secondsLeft_ = 0;
    // Set before the callback, so the callback sees earned() as true and the early return above
    // keeps the reward from being given twice.
    earned_ = true;
    if (onEarned_) onEarned_();
  }
  ShowCountdown();
}

void HouseAdView::TakeBackKey() {
  for (AndroidBackButton* key : World::current().FindObjectsOfType<AndroidBackButton>(true)) {
    // Keys that were already off are not recorded, so GiveBackKey does not switch on a key that
    // its page had disabled.
    if (!key->enabled()) continue;
    key->set_enabled(false);
    pageBackKeys_.emplace_back(key);
  }
}

void HouseAdView::GiveBackKey() {
  for (const Ref<AndroidBackButton>& key : pageBackKeys_)
    if (key && !key->sceneObject()->destroying()) key->set_enabled(true);
  // Emptying the list makes a second call harmless.
  pageBackKeys_.clear();
}

void HouseAdView::Close() {
  if (closed_) return;
  // Set first, so a second tap returns at once and OnDestroy does not restore the time scale and
  // keys again.
  closed_ = true;
  Time::set_timeScale(gameTimeScale_);
  GiveBackKey();
  sceneObject()->Destroy();
  // Called last, when time and the back keys are already restored, so a listener finds the game as
  // it was before the advertisement.
  if (onClosed_) onClosed_();
}

void HouseAdView::OnDestroy() {
  // Taken down without a close (the advertisement destroyed, or the game ending): time goes on.
  if (closed_) return;
  // Restores the same things as Close but leaves onClosed_ uncalled, since the player closed
  // nothing.
  Time::set_timeScale(gameTimeScale_);
  GiveBackKey();
}
