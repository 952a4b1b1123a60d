// The rating prompt, the new-version notice and the interstitials switch, in the pages' look.
#include "content/service_pages.hpp"

#include <memory>

#include "content/page_kit.hpp"
#include "platform/scene_object.hpp"
#include "platform/settings_store.hpp"
#include "platform/world.hpp"
#include "presentation/c_panel.hpp"
#include "presentation/ui_assistant.hpp"
#include "services/service_assistant.hpp"
#include "services/service_settings.hpp"

namespace {
using namespace PageKit;

// An answer hides the prompt's panel; the shade laid over the map goes with it, so that the map
// can be used again although the prompt's page stays current until the next page switch.
Action Answer(void (ServiceAssistant::*answer)()) {
  return [answer] {
    if (ServiceAssistant* services = ServiceAssistant::main()) (services->*answer)();
    if (UIAssistant* ui = UIAssistant::main()) ui->SetPanelVisible("Dim", false, false);
  };
}

const char* SwitchCaption() {
  return ServiceSettings::InterstitialsOn() ? "Ads between levels: on" : "Ads between levels: off";
}
}  // namespace

CPanel* BuildRateIt(SceneObject* canvas) {
  Popup p = MakePopup("RateIt", canvas, "Enjoying the garden?");
  SceneObject* stars = Element("Stars", p.body, {0.5f, 0.5f}, {0, 128}, {240, 80});
  for (int i = 0; i < 3; ++i)
    Image(
        Element("Star" + std::to_string(i + 1), stars, {0.5f, 0.5f}, {float(i - 1) * 78, i == 1 ? 10.0f : 0}, {72, 72}),
        "star_full.svg");
  Text(Element("Ask", p.body, {0.5f, 0.5f}, {0, 44}, {370, 70}), "Would you rate the game in the store?", 26,
       FontFace::Text, Ink());
  BigButton("RateItButton", p.body, "button_green.svg", "Rate it", {0, -40}, {280, 80},
            Answer(&ServiceAssistant::RateIt), "icon_check.svg");
  BigButton("LaterButton", p.body, "button_blue.svg", "Later", {-90, -132}, {168, 64},
            Answer(&ServiceAssistant::Later));
  BigButton("NoThanksButton", p.body, "button_orange.svg", "No thanks", {90, -132}, {168, 64},
            Answer(&ServiceAssistant::NoThanks));
  CloseButton(p.panel->sceneObject(), Answer(&ServiceAssistant::Later));
  return p.panel;
}

CPanel* BuildNewVersion(SceneObject* canvas) {
  Popup p = MakePopup("NewVersion", canvas, "A new version");
  Image(Element("Seed", p.body, {0.5f, 0.5f}, {0, 112}, {120, 120}), "icon_seed.svg");
  Text(Element("News", p.body, {0.5f, 0.5f}, {0, 8}, {370, 70}), "New levels and fixes are ready for you.", 26,
       FontFace::Text, Ink());
  BigButton(
      "UpdateButton", p.body, "button_green.svg", "Update", {0, -120}, {260, 88},
      [] {
        if (ServiceAssistant* services = ServiceAssistant::main()) services->DownloadUpdate();
      },
      "icon_next.svg");
  CloseButton(p.panel->sceneObject(), [] {
    if (UIAssistant* ui = UIAssistant::main()) ui->SetPanelVisible("NewVersion", false, false);
  });
  return p.panel;
}

SceneObject* InterstitialsSwitch(SceneObject* parent, float y) {
  // The caption is made with the button, after its click action.
  auto caption = std::make_shared<Ref<UIText>>();
  SceneObject* o =
      BigButton("InterstitialsButton", parent, "button_blue.svg", SwitchCaption(), {0, y}, {320, 60}, [caption] {
        ServiceSettings::SetInterstitialsOn(!ServiceSettings::InterstitialsOn());
        if (SettingsStore* store = World::current().settings()) store->Save();
        if (*caption) (*caption)->text = SwitchCaption();
      });
  UIText* text = o->FindChild("Caption")->GetBehaviour<UIText>();
  text->fontSize = 20;  // a setting, quieter than the popup's actions
  *caption = text;
  return o;
}
