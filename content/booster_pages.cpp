// The boosters' buttons, pages and toggles, laid out on the 540 x 960 reference canvas in portrait and
// in landscape.
#include "content/booster_pages.hpp"

#include <algorithm>
#include <array>

#include "board/field_hooks.hpp"
#include "boosters/booster_button.hpp"
#include "boosters/booster_cut.hpp"
#include "boosters/booster_finger.hpp"
#include "boosters/booster_list.hpp"
#include "boosters/booster_shake.hpp"
#include "boosters/booster_switch.hpp"
#include "boosters/selected_booster_icon.hpp"
#include "boosters/su_booster_button.hpp"
#include "content/booster_templates.hpp"
#include "content/page_kit.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_image.hpp"
#include "presentation/c_panel.hpp"
#include "presentation/dina_label.hpp"
#include "presentation/orientation_layout.hpp"
#include "presentation/ui_assistant.hpp"

namespace {

using Placement = OrientationLayout::Placement;

struct BoosterInfo {
  const char* itemId;
  const char* name;
  const char* sprite;
  const char* page;  // the booster's page; none for the shaker, which its button's message sets off
  const char* hint;  // what the page asks the player to do
};

// The in-level boosters first, then the start-of-level ones.
constexpr std::array<BoosterInfo, 7> kBoosters{{
    {"spoon", "Spoon", "booster_spoon.svg", "BoosterSpoon", "Tap a chip to crush it"},
    {"finger", "Magic finger", "booster_finger.svg", "BoosterFinger", "Tap a chip to turn it into a bomb"},
    {"hand", "Hand", "booster_hand.svg", "BoosterHand", "Swipe a chip to swap it with its neighbour"},
    {"shaker", "Shaker", "booster_shaker.svg", "", ""},
    {"bombs", "Bombs", "booster_bombs.svg", "", ""},
    {"rainbow", "Rainbow hearts", "booster_rainbow.svg", "", ""},
    {"ladybird", "Ladybirds", "booster_ladybird.svg", "", ""},
}};
constexpr size_t kInLevelCount = 4;
constexpr size_t kStartOfLevelCount = kBoosters.size() - kInLevelCount;

constexpr Rect kPanelBorder{56, 56, 56, 56};
constexpr Color kBadge = Color::Rgb(0xE8553A);

void Place(SceneObject* o, Placement portrait, Placement landscape) {
  auto* layout = o->AddBehaviour<OrientationLayout>();
  layout->portrait = portrait;
  layout->landscape = landscape;
}

SceneObject* Card(const std::string& name, SceneObject* parent, float borderScale) {
  SceneObject* o = SceneObject::Create(name, parent);
  RectTransform::Of(o);
  UIImage* image = PageKit::Image(o, "panel.svg");
  image->border = kPanelBorder;
  image->borderScale = borderScale;
  return o;
}

// A round badge at a button's top right corner that shows how many the player owns. It and the button's
// picture are laid out in shares of the button, which is larger on portrait screens than on landscape ones.
UIText* CountBadge(SceneObject* button) {
  SceneObject* badge = SceneObject::Create("Count", button);
  RectTransform::Of(badge)->Set({0.6f, 0.6f}, {1.02f, 1.02f}, {0.5f, 0.5f}, {}, {});
  PageKit::Image(badge, "button_round_orange.svg")->raycastTarget = false;
  SceneObject* text = SceneObject::Create("Text", badge);
  RectTransform::Of(text)->Set({0.12f, 0.2f}, {0.88f, 0.86f}, {0.5f, 0.5f}, {}, {});
  return PageKit::Text(text, "", 24, FontFace::Display, Color::White());
}

SceneObject* IconButton(const std::string& name, SceneObject* parent, const char* sprite) {
  SceneObject* o = PageKit::RoundButton(name, parent, "button_round.svg", sprite, {0.5f, 0.5f}, {}, 100, {});
  // The booster pictures carry their own colours; a larger glyph reads better than the plain icons.
  if (SceneObject* icon = o->FindChild("Icon"))
    RectTransform::Of(icon)->Set({0.15f, 0.19f}, {0.85f, 0.89f}, {0.5f, 0.5f}, {}, {});
  return o;
}

// Buttons side by side, `size` wide with `gap` between them on each kind of screen; on landscape screens
// a column instead of a row when `columnInLandscape`.
struct RowLayout {
  float portraitSize;
  float landscapeSize;
  float gap;
  bool columnInLandscape;
  Vec2 Extent(int count, bool landscape) const {
    const float size = landscape ? landscapeSize : portraitSize;
    const float length = float(count) * size + float(count - 1) * gap;
    return landscape && columnInLandscape ? Vec2{size, length} : Vec2{length, size};
  }
  void Place(SceneObject* child, int index, int count) const {
    const float portrait = (float(index) - float(count - 1) / 2) * (portraitSize + gap);
    const float landscape = (float(index) - float(count - 1) / 2) * (landscapeSize + gap);
    ::Place(child, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {portrait, 0}, {portraitSize, portraitSize}},
            {{0.5f, 0.5f},
             {0.5f, 0.5f},
             {0.5f, 0.5f},
             columnInLandscape ? Vec2{0, -landscape} : Vec2{landscape, 0},
             {landscapeSize, landscapeSize}});
  }
};

// The booster buttons have a panel of their own, just above the level display, so that a booster's page
// can leave them out: a second booster cannot be opened over the first.
CPanel* BuildBoosterBar(SceneObject* canvas, SceneObject* field) {
  constexpr RowLayout kRow{76, 46, 18, false};
  constexpr int kCount = int(kInLevelCount);
  SceneObject* panel = PageKit::Fill("BoosterBar", canvas);
  panel->SetSiblingIndex(field->GetSiblingIndex() + 1);
  SceneObject* bar = SceneObject::Create("Boosters", panel);
  RectTransform::Of(bar);
  // Portrait: a row under the field. Landscape: a row in the level display's column, in the room between
  // the score and the goal.
  Place(bar, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 14}, kRow.Extent(kCount, false)},
        {{0, 0}, {0, 0}, {0.5f, 0.5f}, {176, 195}, kRow.Extent(kCount, true)});
  bar->AddBehaviour<BoosterList>();
  for (size_t i = 0; i < kInLevelCount; ++i) {
    const BoosterInfo& info = kBoosters[i];
    SceneObject* o = IconButton(std::string("Booster_") + info.itemId, bar, info.sprite);
    kRow.Place(o, int(i), kCount);
    auto* button = o->AddBehaviour<BoosterButton>();
    button->boosterItemId = info.itemId;
    button->limitationMask = {Limitation::Moves, Limitation::Time};
    button->counter = CountBadge(o);
    if (*info.page != '\0') {
      button->type = BoosterButtonType::Page;
      button->value = info.page;
    } else {
      button->type = BoosterButtonType::Message;
      button->value = "BoosterActivate";
      o->AddBehaviour<BoosterShake>();
    }
  }
  panel->SetActive(false);
  return panel->AddBehaviour<CPanel>();
}

// The buttons show wherever the level display shows, the boosters' own pages excepted.
void AddToFieldPages(CPanel* bar, CPanel* field, std::vector<Page>& pages) {
  auto holds = [field](const std::vector<Ref<CPanel>>& list) {
    return std::any_of(list.begin(), list.end(), [field](const Ref<CPanel>& p) { return p.get() == field; });
  };
  for (Page& page : pages) {
    if (holds(page.panels)) page.panels.emplace_back(bar);
    if (holds(page.ignoring_panels)) page.ignoring_panels.emplace_back(bar);
  }
}

// The card of a booster's page: what to do, and a way back without spending anything.
CPanel* BuildBoosterCard(SceneObject* canvas, const BoosterInfo& info) {
  SceneObject* o = Card(info.page, canvas, 0.5f);
  // Portrait: over the booster row under the field. Landscape: over the goal at the foot of the level
  // display's column, so that the whole field stays free to tap.
  Place(o, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 10}, {480, 112}}, {{0, 0}, {0, 0}, {0, 0}, {8, 8}, {336, 170}});
  PageKit::Image(PageKit::Element("Icon", o, {0, 0.5f}, {62, 0}, {80, 80}), info.sprite)->raycastTarget = false;
  auto line = [o](const char* name, float y, float height) {
    SceneObject* e = SceneObject::Create(name, o);
    RectTransform::Of(e)->Set({0, 0.5f}, {1, 0.5f}, {0, 0.5f}, {112, y}, {-136, height});
    return e;
  };
  PageKit::Text(line("Name", 20, 36), info.name, 28, FontFace::Display, PageKit::Ink())->alignment = TextAlign::Left;
  PageKit::Text(line("Hint", -20, 46), info.hint, 20, FontFace::Text, PageKit::Ink())->alignment = TextAlign::Left;
  PageKit::CloseButton(o, [] {
    if (UIAssistant* ui = UIAssistant::main()) ui->ShowPage("Field");
  });
  return o->AddBehaviour<CPanel>();
}

void BuildBoosterPages(SceneObject* canvas, CPanel* field, std::vector<Page>& pages) {
  for (const BoosterInfo& info : kBoosters) {
    if (*info.page == '\0') continue;
    CPanel* card = BuildBoosterCard(canvas, info);
    SceneObject* o = card->sceneObject();
    const std::string item = info.itemId;
    if (item == "spoon") o->AddBehaviour<BoosterCut>()->spoon = MakeSpoon();
    if (item == "finger") o->AddBehaviour<BoosterFinger>()->finger = MakeMagicFinger();
    if (item == "hand") o->AddBehaviour<BoosterSwitch>()->hand = MakeHand();
    o->SetActive(false);
    Page page;
    page.name = info.page;
    page.panels = {Ref<CPanel>(field), Ref<CPanel>(card)};
    pages.push_back(std::move(page));
  }
}

// The start-of-level toggles: a strip under the popup on portrait screens, beside it on landscape ones.
void BuildStartBoosters(SceneObject* popup) {
  constexpr RowLayout kRow{84, 84, 28, true};
  constexpr int kCount = int(kStartOfLevelCount);
  const Vec2 margin{40, 36};
  SceneObject* strip = Card("StartBoosters", popup, 0.4f);
  Place(strip, {{0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {0, -14}, kRow.Extent(kCount, false) + margin},
        {{1, 0.5f}, {1, 0.5f}, {0, 0.5f}, {14, 0}, kRow.Extent(kCount, true) + Vec2{margin.y, margin.x}});
  for (size_t i = 0; i < kStartOfLevelCount; ++i) {
    const BoosterInfo& info = kBoosters[kInLevelCount + i];
    SceneObject* o = IconButton(std::string("StartBooster_") + info.itemId, strip, info.sprite);
    kRow.Place(o, int(i), kCount);
    SceneObject* on = PageKit::Element("Selected", o, {1, 0}, {-8, 8}, {30, 30});
    PageKit::Image(on, "button_round_blue.svg")->raycastTarget = false;
    PageKit::Image(PageKit::Element("Check", on, {0.5f, 0.5f}, {0, 1}, {22, 22}), "icon_check.svg")->raycastTarget =
        false;
    SceneObject* off = PageKit::Element("Unselected", o, {1, 0}, {-8, 8}, {30, 30});
    PageKit::Image(off, "button_round.svg", {1, 1, 1, 0.7f})->raycastTarget = false;
    auto* button = o->AddBehaviour<SUBoosterButton>();
    button->boosterItemId = info.itemId;
    button->selected = on;
    button->unselected = off;
    button->limitationMask = {Limitation::Moves, Limitation::Time};
    button->counter = CountBadge(o);
  }
}

// The shop names the booster it was opened for, with its picture, on either side of the seeds box.
void BuildSelectedBooster(SceneObject* store) {
  SceneObject* icon = PageKit::Element("SelectedBoosterIcon", store, {0.5f, 1}, {-150, -86}, {64, 64});
  PageKit::Image(icon, "");
  auto* selected = icon->AddBehaviour<SelectedBoosterIcon>();
  for (const BoosterInfo& info : kBoosters) {
    selected->names.emplace_back(info.name);
    selected->icons.emplace_back(info.sprite);
  }
  SceneObject* name = PageKit::Element("SelectedBoosterName", store, {0.5f, 1}, {150, -86}, {120, 40});
  PageKit::Text(name, "", 22, FontFace::Display, PageKit::Ink());
  auto* label = name->AddBehaviour<DinaLabel>();
  label->text = "{0}";
  label->keys = {"BoosterSelectedName"};
}

}  // namespace

std::string BoosterName(const std::string& itemId) {
  for (const BoosterInfo& info : kBoosters)
    if (itemId == info.itemId) return info.name;
  return {};
}

void InstallBoosters(SceneObject* canvas, std::vector<Page>& pages) {
  DinaLabel::SetWord("BoosterSelectedName", [] { return BoosterName(BoosterButton::boosterSelectedId()); });
  FieldHooks::current().generateStartBoosters = &SUBoosterButton::Generate;
  SceneObject* field = canvas->FindChild("Field");
  if (CPanel* fieldPanel = field ? field->GetBehaviour<CPanel>() : nullptr) {
    AddToFieldPages(BuildBoosterBar(canvas, field), fieldPanel, pages);
    BuildBoosterPages(canvas, fieldPanel, pages);
  }
  if (SceneObject* popup = canvas->FindChild("LevelSelectedPopup")) BuildStartBoosters(popup);
  if (SceneObject* store = canvas->FindChild("Store")) BuildSelectedBooster(store);
}
