// Page switching: one page's panels in, the others out, then the news, the music and the time scale.
#include "presentation/ui_assistant.hpp"

#include <algorithm>

#include "platform/published.hpp"
#include "platform/scene_object.hpp"
#include "platform/screen.hpp"
#include "platform/world.hpp"
#include "presentation/audio_assistant.hpp"

namespace {
// Collects the panels at Start, opens the default page, and from then on switches panels by page.
// A switch by name looks the page up and hands a copy to the main ShowPage, which records the
// names, shows or hides panels, fires onShowPage, then sets music and time scale. Update watches
// the screen size and fires onScreenResize. Both notifications live in the world's statics, so
// listeners can subscribe without a controller.
struct UIStatics {
  Notification<> onScreenResize;
  Notification<std::string> onShowPage;
};
UIStatics& Statics() { return World::current().statics<UIStatics>(); }

bool Holds(const std::vector<Ref<CPanel>>& list, const CPanel* panel) {
  return std::any_of(list.begin(), list.end(), [panel](const Ref<CPanel>& p) { return p.get() == panel; });
}
}  // namespace

UIAssistant* UIAssistant::main() { return MainOf<UIAssistant>(); }
Notification<>& UIAssistant::onScreenResize() { return Statics().onScreenResize; }
Notification<std::string>& UIAssistant::onShowPage() { return Statics().onShowPage; }

void UIAssistant::Awake() {
  Publish(this);
  // Recording the size now means the first Update fires only if the screen has changed since.
  screenSize = {float(Screen::width()), float(Screen::height())};
}

void UIAssistant::Start() {
  panels.clear();
  for (CPanel* p : sceneObject()->GetBehavioursInChildren<CPanel>(true)) panels.emplace_back(p);
  for (const Ref<SceneObject>& module : UImodules)
    if (module)
      for (CPanel* p : module->GetBehavioursInChildren<CPanel>(true)) panels.emplace_back(p);
  if (const Page* page = GetDefaultPage()) ShowPage(Page(*page), true);
}

void UIAssistant::Update() {
  Vec2 now{float(Screen::width()), float(Screen::height())};
  if (Vec2::Distance(now, screenSize) > 0.00001f) {
    screenSize = now;
    onScreenResize().Fire();
  }
}

const Page* UIAssistant::FindPage(const std::string& page_name) const {
  for (const Page& p : pages)
    if (p.name == page_name) return &p;
  return nullptr;
}

const Page* UIAssistant::GetDefaultPage() const {
  for (const Page& p : pages)
    if (p.default_page) return &p;
  return nullptr;
}

void UIAssistant::ShowPage(const std::string& page_name, bool immediate) {
  // A copy: listeners told of the switch may change the page table.
  if (const Page* page = FindPage(page_name)) ShowPage(Page(*page), immediate);
}

void UIAssistant::ShowPage(const Page& page, bool immediate) {
  // A switch asked for while the panel animation count is above zero is dropped, not queued, so
  // the caller must ask again.
  if (CPanel::uiAnimation() > 0) return;
  if (page.name == currentPage) return;
  // Only an accepted switch gets here. Going from A to B leaves A as previous, and
  // ShowPreviousPage then makes B the previous one, so repeated calls alternate between the two.
  previousPage = currentPage;
  currentPage = page.name;
  // The loop walks a copy, so a change to the panel list during SetVisible can't invalidate it.
  std::vector<Ref<CPanel>> all = panels;
  for (const Ref<CPanel>& panel : all) {
    if (!panel) continue;
    // A panel in both of the page's lists is shown, because this test comes first.
    if (Holds(page.panels, panel.get()))
      panel->SetVisible(true, immediate);
    else if (!Holds(page.ignoring_panels, panel.get()))
      panel->SetVisible(false, immediate);
  }
  // Listeners run after the panels are told but before the time scale is set, so a scale they set
  // is replaced when the page sets its own.
  onShowPage().Fire(page.name);
  if (page.soundtrack != "-")
    if (AudioAssistant* audio = AudioAssistant::main(); audio != nullptr && audio->currentTrack != page.soundtrack)
      audio->PlayMusic(page.soundtrack);
  if (page.setTimeScale) Time::set_timeScale(page.timeScale);
}

void UIAssistant::SetPanelVisible(const std::string& panel_name, bool visible, bool immediate) {
  // Only the first panel of that name is switched.
  for (const Ref<CPanel>& panel : panels)
    if (panel && panel->sceneObject()->name() == panel_name) {
      panel->SetVisible(visible, immediate);
      return;
    }
}

void UIAssistant::HideAll() {
  // The current page's name stays as it was, so asking for that same page afterwards does nothing.
  std::vector<Ref<CPanel>> all = panels;
  for (const Ref<CPanel>& panel : all)
    if (panel) panel->SetVisible(false, false);
}
