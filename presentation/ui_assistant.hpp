// The page controller: named pages of panels, with their music and time scale, and screen-size news.
#pragma once

#include <string>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/notification.hpp"
#include "platform/object.hpp"
#include "presentation/c_panel.hpp"

// Declares a page as data and the controller that applies it. Pages refer to panels, and the
// controller switches the panels it gathered at Start, remembering the current and previous page
// by name.
class SceneObject;

struct Page {
  std::string name;
  std::vector<Ref<CPanel>> panels;           // made visible by this page
  std::vector<Ref<CPanel>> ignoring_panels;  // left as they are
  std::string soundtrack = "-";              // "-" keeps whatever plays
  bool show_ads = false;
  // The first page with this flag in table order is opened at Start.
  bool default_page = false;
  // With the defaults a page returns time to normal speed, so leaving a page with scale 0 resumes
  // it; false keeps the scale in force.
  bool setTimeScale = true;
  float timeScale = 1.0f;
};

class UIAssistant : public Behaviour {
 public:
  static UIAssistant* main();
  static Notification<>& onScreenResize();
  static Notification<std::string>& onShowPage();

  std::vector<Ref<SceneObject>> UImodules;
  Vec2 screenSize;
  // Rebuilt at Start from this object's children and UImodules; a panel not listed here isn't
  // switched by pages.
  std::vector<Ref<CPanel>> panels;
  std::vector<Page> pages;
  std::string currentPage;
  std::string previousPage;

  void ShowPage(const std::string& page_name) { ShowPage(page_name, false); }
  void ShowPage(const std::string& page_name, bool immediate);
  void ShowPage(const Page& page, bool immediate);
  void ShowPreviousPage() { ShowPage(previousPage, false); }
  const std::string& GetCurrentPage() const { return currentPage; }
  const Page* GetDefaultPage() const;
  // The result points into the page table, so it must not be kept across changes to that table.
  const Page* FindPage(const std::string& page_name) const;
  void SetPanelVisible(const std::string& panel_name, bool visible, bool immediate = false);
  void HideAll();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
};
