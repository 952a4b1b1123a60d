// The page content: panels laid out on a 540 x 960 reference canvas, in portrait and in landscape.
#include "content/pages.hpp"

#include <algorithm>
#include <map>
#include <memory>

#include "board/level_profile.hpp"
#include "content/booster_pages.hpp"
#include "content/page_kit.hpp"
#include "content/ui_kit.hpp"
#include "content/service_pages.hpp"
#include "content/map_page.hpp"
#include "content/store_page.hpp"
#include "pieces/chip.hpp"
#include "platform/animation.hpp"
#include "platform/event_system.hpp"
#include "platform/scene_object.hpp"
#include "platform/screen.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/grid_layout.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_text.hpp"
#include "platform/world.hpp"
#include "presentation/android_back_button.hpp"
#include "presentation/audio_assistant.hpp"
#include "presentation/button_sound.hpp"
#include "presentation/c_panel.hpp"
#include "presentation/color_target_bar.hpp"
#include "presentation/dina_label.hpp"
#include "presentation/mode_mask.hpp"
#include "presentation/mute_icon.hpp"
#include "presentation/orientation_layout.hpp"
#include "presentation/score_bar.hpp"
#include "presentation/score_counter.hpp"
#include "presentation/score_star.hpp"
#include "progress/star_level_button.hpp"
#include "presentation/target_description_display.hpp"
#include "presentation/ui_assistant.hpp"
#include "services/video_button.hpp"

namespace {

using Action = std::function<void()>;
using Placement = OrientationLayout::Placement;

// The look: cream panels with a light frame, dark brown text, white titles on the red ribbon.
constexpr Color kInk = Color::Rgb(0x3B2A1C);
// Painted over the whole loading page beneath its backdrop picture, so the page has a colour of
// its own wherever the picture does not cover it.
constexpr Color kLawn = Color::Rgb(0x9CD27A);
constexpr Color kCream = Color::Rgb(0xFBEFD2);
// Dark green at 60 percent opacity: the map or level under the "Dim" panel stays recognisable
// while the popup above it stands out.
constexpr Color kShade{0.08f, 0.12f, 0.05f, 0.6f};
// The fixed edges of the stretched artwork, in the sprite's own units. An image's borderScale
// shrinks them for small boxes, so a change here reaches the popups, the loading card and the
// boxes of the top bar alike.
const Rect kPanelBorder{56, 56, 56, 56};
const Rect kButtonBorder{46, 46, 46, 46};

// The same thirteen names, in the same order, as the page table in BuildUI. The two lists are
// written out separately, so a page that is added or renamed has to be changed in both.
const std::vector<std::string> kPageNames = {
    "LevelList", "LevelSelectedPopup", "NotEnoughLives", "Store", "RateIt", "Loading", "Field",
    "TargetIsReached", "NoMoreMoves", "YouWin", "YouWinBestScore", "YouLose", "Pause"};

// Looked up at each press and not captured when a button is built, because BuildUI adds the
// UIAssistant after the panels and their buttons exist.
UIAssistant* Pages() { return UIAssistant::main(); }
// Does nothing while there is no UIAssistant, so a button may safely name a page before the table
// is in place.
void Show(const std::string& page) {
  if (UIAssistant* ui = Pages()) ui->ShowPage(page);
}
// Every mute icon follows the flag, wherever it is shown.
void ToggleMute() {
  // The flag has to flip before the loop below, or the icons would be refreshed from the old
  // state. Without an AudioAssistant the icons are still refreshed.
  if (AudioAssistant* audio = AudioAssistant::main()) audio->MuteButton();
  for (MuteIcon* icon : World::current().FindObjectsOfType<MuteIcon>()) icon->UpdateIcon();
}

// --- building blocks ---

RectTransform* Rt(SceneObject* o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size) {
  // With both anchors on one point, size is the real size. With anchors spread apart, size is
  // added to the distance between them: anchors 0 to 1 on a 540 wide parent with size -16 give a
  // width of 524. The position is that of the pivot, measured from the anchors.
  RectTransform* rt = RectTransform::Of(o);
  rt->Set(anchorMin, anchorMax, pivot, position, size);
  return rt;
}

// One point serves as both anchors, so the element keeps its size when the parent grows. The pivot
// says which part of it sits at the position: {1, 0.5} puts its right edge there, as the counters
// in the top bar need.
SceneObject* Element(const std::string& name, SceneObject* parent, Vec2 anchor, Vec2 position, Vec2 size,
                     Vec2 pivot = {0.5f, 0.5f}) {
  SceneObject* o = SceneObject::Create(name, parent);
  Rt(o, anchor, anchor, pivot, position, size);
  return o;
}

// Stretched to the parent's four sides, so it follows the parent when the screen turns or a Place
// changes the parent's size.
SceneObject* Fill(const std::string& name, SceneObject* parent, float inset = 0) {
  SceneObject* o = SceneObject::Create(name, parent);
  RectTransform::Of(o)->Stretch(inset);
  return o;
}

// An empty sprite name gives a plain rectangle of the colour, which is how FullPanel paints its
// background. The image is returned so that callers can still set borderScale or raycastTarget.
UIImage* Image(SceneObject* o, const std::string& sprite, Rect border = {}, Color color = Color::White()) {
  UIImage* image = o->AddBehaviour<UIImage>();
  image->sprite = sprite;
  image->border = border;
  image->color = color;
  return image;
}

// A long text may shrink to fit its box, but to no less than half the size asked for: a title set
// at 36 goes down to 18 at the smallest.
UIText* Text(SceneObject* o, const std::string& text, float size, FontFace font = FontFace::Text,
             Color color = kInk) {
  UIText* t = o->AddBehaviour<UIText>();
  t->text = text;
  t->fontSize = size;
  t->font = font;
  t->color = color;
  t->bestFit = true;
  t->minFontSize = size * 0.5f;
  return t;
}

// The text starts empty and the DinaLabel beside it supplies the words. The keys fill the
// placeholders in order: "{0}/{1}" with JellyCount and JellyCountTotal shows the count first and
// the total second. A larger updateDelay suits values that change slowly: the moves use 0.1, the
// goals 0.25 and the life timer 1.
DinaLabel* Label(SceneObject* o, const std::string& format, std::vector<std::string> keys, float size,
                 FontFace font = FontFace::Display, Color color = kInk, float updateDelay = 0) {
  Text(o, "", size, font, color);
  DinaLabel* label = o->AddBehaviour<DinaLabel>();
  label->text = format;
  label->keys = std::move(keys);
  label->updateDelay = updateDelay;
  return label;
}

// Both button shapes are made through here, so the click sound needs no thought elsewhere. The
// action may be empty, as for the Play button, whose work is done by another behaviour on the same
// object.
Button* Clickable(SceneObject* o, Action onClick) {
  Button* b = o->AddBehaviour<Button>();
  b->onClick.AddListener(std::move(onClick));
  o->AddBehaviour<ButtonSound>();
  return b;
}

// A wide 3D button with a caption; the face sits a little above the middle of the sprite.
SceneObject* BigButton(const std::string& name, SceneObject* parent, const std::string& sprite,
                       const std::string& caption, Vec2 position, Vec2 size, Action onClick,
                       const std::string& icon = {}) {
  SceneObject* o = Element(name, parent, {0.5f, 0.5f}, position, size);
  // The border is drawn for a button 96 high. At height 84 the scale is 0.875 and the 46 edges
  // become 40.25, so the upper and lower ones together take 80.5 and still fit.
  Image(o, sprite, kButtonBorder)->borderScale = size.y / 96.0f;
  Clickable(o, std::move(onClick));
  // A sixteenth of the height, 5.25 for a button 84 high. Icon and caption are both raised by it,
  // so they stay level with each other on the face.
  float lift = size.y * 0.0625f;
  float iconSize = icon.empty() ? 0 : size.y * 0.62f;
  if (!icon.empty()) {
    // The icon begins 0.18 of the height from the left and is 0.62 wide, so it ends at 0.80. For
    // height 84 that is from 15.1 to 67.2.
    SceneObject* glyph = Element("Icon", o, {0, 0.5f}, {size.y * 0.18f + iconSize * 0.5f, lift}, {iconSize, iconSize});
    Image(glyph, icon);
  }
  // The caption keeps clear of the icon and of the button's rounded ends.
  SceneObject* label = Fill("Caption", o);
  RectTransform* rt = RectTransform::Of(label);
  // With an icon the caption starts at 0.86 of the height, a little past the icon's end at 0.80:
  // 72.2 against 67.2 for height 84. Without one it starts at 0.3, the same margin as on the
  // right, and is centred between the ends.
  float start = icon.empty() ? size.y * 0.3f : size.y * 0.86f;
  // The lift goes into both offsets, here and below, so the caption's box moves up without
  // changing its height. For height 84 it stays 64 high, 15.25 from the bottom and 4.75 from the
  // top.
  rt->set_offsetMin({start, 10 + lift});
  rt->set_offsetMax({-size.y * 0.3f, -10 + lift});
  Text(label, caption, size.y * 0.4f, FontFace::Display, Color::White());
  return o;
}

// A round 3D button with a glyph on its face.
SceneObject* RoundButton(const std::string& name, SceneObject* parent, const std::string& sprite,
                         const std::string& icon, Vec2 anchor, Vec2 position, float size, Action onClick) {
  SceneObject* o = Element(name, parent, anchor, position, {size, size});
  Image(o, sprite);
  Clickable(o, std::move(onClick));
  float glyph = size * 0.56f;
  // The centre of the face lies 58/128 of the height below the top edge, so the glyph moves up by
  // the rest of the way to the middle, 6/128 of the size. On a button of 84 that is about 3.9.
  SceneObject* g = Element("Icon", o, {0.5f, 0.5f}, {0, size * (0.5f - 58.0f / 128.0f)}, {glyph, glyph});
  // The glyph takes no touches, so a press on it reaches the round image underneath, which carries
  // the button.
  Image(g, icon)->raycastTarget = false;
  return o;
}

// Meant for an object that already has a Button. It goes to the button that leaves the current
// view, such as Resume, Give up or a close button, so the back key does the same as that press.
void BackKey(SceneObject* buttonObject) { buttonObject->AddBehaviour<AndroidBackButton>(); }

using ui_kit::ScaleClip;

// The keys are pairs of time and scale. One set is made in BuildUI and shared by the panels
// through the pointers. A popup swells past its full size to 1.06 before settling at 1, and it
// closes down to 0.6, the scale at which it opens.
struct Clips {
  std::shared_ptr<AnimationClip> popIn = ScaleClip("Show", {{0, 0.6f}, {0.18f, 1.06f}, {0.28f, 1}});
  std::shared_ptr<AnimationClip> popOut = ScaleClip("Hide", {{0, 1}, {0.16f, 0.6f}});
  std::shared_ptr<AnimationClip> starWin = ScaleClip("StarWin", {{0, 0}, {0.25f, 1.5f}, {0.5f, 1}});
};

// Null clips leave out the Animation and the clip names, so a full-screen panel switches without
// movement.
CPanel* MakePanel(SceneObject* o, const Clips* clips) {
  if (clips != nullptr) {
    Animation* anim = o->AddBehaviour<Animation>();
    anim->AddClip(clips->popIn);
    anim->AddClip(clips->popOut);
  }
  CPanel* panel = o->AddBehaviour<CPanel>();
  if (clips != nullptr) {
    // These are the names the clips were given in Clips. Renaming a clip there without changing it
    // here would leave the panel asking for one that its Animation does not have.
    panel->show = "Show";
    panel->hide = "Hide";
  }
  return panel;
}

// A full-screen panel.
CPanel* FullPanel(const std::string& name, SceneObject* canvas, Color background) {
  SceneObject* o = Fill(name, canvas);
  // A fully transparent background adds no image at all, so the level behind the "Field" panels is
  // neither covered nor shielded from touches by them.
  if (background.a > 0) Image(o, "", {}, background);
  return MakePanel(o, nullptr);
}

// What a builder needs after the frame is made: the panel to return, the body to place content in,
// and the title for headings that depend on the level.
struct Popup {
  CPanel* panel;
  SceneObject* body;   // the cream area under the ribbon
  SceneObject* title;  // the ribbon's text
};

// A rounded popup with a red title ribbon across its top edge; it pops in and out.
Popup MakePopup(const std::string& name, SceneObject* canvas, const std::string& title, const Clips& clips,
                Vec2 size = {440, 440}) {
  // Set 22 below the middle to make up for the ribbon, which rises above the popup's own
  // rectangle.
  SceneObject* o = Element(name, canvas, {0.5f, 0.5f}, {0, -22}, size);
  Image(o, "panel.svg", kPanelBorder);
  CPanel* panel = MakePanel(o, &clips);
  // The ribbon is 84 high with its middle 6 below the popup's top edge, so 36 of it stands above
  // the edge and 48 hangs below. It is 20 wider than the popup on each side.
  SceneObject* ribbon = Element("Ribbon", o, {0.5f, 1}, {0, -6}, {size.x + 40, 84});
  Image(ribbon, "ribbon.svg", {80, 0, 80, 0})->borderScale = 84.0f / 96.0f;
  // For a popup 440 wide the ribbon is 480 and its scaled ends take 70 each, which leaves 340
  // between them. The title's 330 fits there without running onto the folded ends.
  SceneObject* titleObject = Element("Title", ribbon, {0.5f, 0.5f}, {0, 5}, {size.x - 110, 52});
  Text(titleObject, title, 36, FontFace::Display, Color::White());
  SceneObject* body = Fill("Body", o);
  // The body begins 50 below the top edge, just clear of the ribbon's lower 48. At the default
  // size it is 390 high, so content measured from its middle has 195 above and below.
  RectTransform::Of(body)->set_offsetMax({0, -50});
  return {panel, body, titleObject};
}

SceneObject* BodyText(SceneObject* body, const std::string& name, Vec2 position, Vec2 size, const std::string& text,
                      float fontSize, FontFace font = FontFace::Text) {
  SceneObject* o = Element(name, body, {0.5f, 0.5f}, position, size);
  Text(o, text, fontSize, font);
  return o;
}

// Three stars in a row that fill by the running score or by the best score.
void StarRow(SceneObject* parent, Vec2 position, float size, bool fromCurrentScore) {
  // Neighbouring stars are 1.1 sizes apart, so the three span 3.2 of the row's 3.4. At size 78
  // they stand at -85.8, 0 and 85.8, the middle one raised by 11.7.
  SceneObject* row = Element("Stars", parent, {0.5f, 0.5f}, position, {size * 3.4f, size * 1.2f});
  for (int i = 0; i < 3; ++i) {
    float lift = i == 1 ? size * 0.15f : 0;
    SceneObject* star = Element("Star" + std::to_string(i + 1), row, {0.5f, 0.5f}, {(i - 1) * size * 1.1f, lift},
                                {size, size});
    Image(star, "star_empty.svg");
    ScoreStar* s = star->AddBehaviour<ScoreStar>();
    // The cast relies on StarType numbering its three stars 0, 1 and 2 in order; the notches and
    // stars of the score bar rely on it too.
    s->starType = StarType(i);
    s->fullStar = "star_full.svg";
    s->emptyStar = "star_empty.svg";
    // True on the win popups, which show what was just earned. False on the popup before a level,
    // where there is no running score yet and the best one counts.
    s->fromCurrentScore = fromCurrentScore;
  }
}

// Both placements list anchorMin, anchorMax, pivot, position and size, in the order Rt takes them.
// An object placed this way needs no layout of its own beforehand, as the OrientationLayout holds
// one for each way the screen is turned.
void Place(SceneObject* o, Placement portrait, Placement landscape) {
  OrientationLayout* layout = o->AddBehaviour<OrientationLayout>();
  layout->portrait = portrait;
  layout->landscape = landscape;
}

// The garden behind a full-screen page: the map art, filling a portrait screen and the width of a
// landscape one.
void GardenBackdrop(SceneObject* page, const std::string& sprite) {
  SceneObject* backdrop = SceneObject::Create("Backdrop", page);
  // The picture takes no touches, so it cannot get in the way of the page it decorates.
  Image(backdrop, sprite)->raycastTarget = false;
  // In portrait it stretches to the page's edges. In landscape it is 960 wide and 1707 high, a
  // ratio of 9 to 16, so the art keeps its portrait shape and runs over the top and bottom of the
  // 540 high canvas.
  Place(backdrop, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {960, 1707}});
}

// --- the level display ---

SceneObject* Box(const std::string& name, SceneObject* parent) {
  SceneObject* o = SceneObject::Create(name, parent);
  // The result is not needed here: the call is made for the object's sake, and the caller
  // positions the box with Place.
  RectTransform::Of(o);
  // Scaled by 0.36, the panel's 56 edges come to about 20. At full size an upper and a lower edge
  // would need 112, more than the 54 of the moves box.
  Image(o, "panel.svg", kPanelBorder)->borderScale = 0.36f;
  return o;
}

// The counters are laid over one another in the same goal box, and the ModeMask picks by the
// level's target. A new kind of target needs a counter of its own here, or the box would show just
// the target's name.
SceneObject* GoalCounter(SceneObject* parent, const std::string& name, FieldTarget goal, const std::string& sprite,
                         const std::string& format, std::vector<std::string> keys) {
  SceneObject* mask = Fill(name, parent);
  mask->AddBehaviour<ModeMask>()->visibleMask = {goal};
  SceneObject* content = Fill("Content", mask);
  Image(Element("Icon", content, {0, 0.5f}, {34, -10}, {44, 44}), sprite);
  Label(Element("Count", content, {1, 0.5f}, {-14, -10}, {112, 40}, {1, 0.5f}), format, std::move(keys), 30,
        FontFace::Display, kInk, 0.25f);
  return mask;
}

void BuildColorBar(SceneObject* parent) {
  SceneObject* barObject = Fill("ColorTargetBar", parent);
  RectTransform* area = RectTransform::Of(barObject);
  // The 26 taken off the top is the strip of the goal's name, which reaches from 4 to 26 below the
  // edge. In portrait this leaves 194 by 48 of the 210 by 76 box.
  area->set_offsetMin({8, 2});
  area->set_offsetMax({-8, -26});
  barObject->AddBehaviour<ModeMask>()->visibleMask = {FieldTarget::Color};
  ColorTargetBar* bar = barObject->AddBehaviour<ColorTargetBar>();
  // The colours still to collect close up in rows of three: collected ones leave no holes.
  GridLayout* grid = barObject->AddBehaviour<GridLayout>();
  // Three cells and two gaps make 186, which fits the 194 available, while a fourth cell would
  // need 250. Two rows with their gap take 48, exactly the height left, so larger cells would
  // spill out of the box in portrait.
  grid->cellSize = {58, 23};
  grid->spacing = {6, 2};
  // The order must match Chip::chipTypes(), because one index picks the sprite, names the item and
  // fills the bar's slots. Swapping two entries would put a count beside the wrong colour.
  static const char* const kSprites[6] = {"chip_red.svg",    "chip_green.svg",  "chip_blue.svg",
                                          "chip_yellow.svg", "chip_purple.svg", "chip_orange.svg"};
  for (int i = 0; i < 6; ++i) {
    SceneObject* item = SceneObject::Create(std::string("ColorTargetIcon") + Chip::chipTypes()[size_t(i)], barObject);
    // No size or position is given, as the grid lays out its children by cell.
    RectTransform::Of(item);
    Image(Element("Chip", item, {0, 0.5f}, {11, 0}, {23, 23}), kSprites[i]);
    // In a cell 58 wide the chip ends near 22 and the count takes 26 to 58. Left alignment keeps
    // short numbers next to their chip and not near the following one.
    UIText* counter = Text(Element("Count", item, {1, 0.5f}, {0, 0}, {32, 23}, {1, 0.5f}), "0", 21, FontFace::Display);
    counter->alignment = TextAlign::Left;
    bar->items[size_t(i)] = item;
    bar->counters[size_t(i)] = counter;
  }
}

// The background is clear because the level itself is seen through this panel; the page adds just
// the top bar, which becomes a column on the left in landscape.
CPanel* BuildField(SceneObject* canvas, const Clips& clips) {
  CPanel* panel = FullPanel("Field", canvas, Color::Clear());
  SceneObject* o = panel->sceneObject();

  SceneObject* bar = Box("TopBar", o);
  // Portrait: two rows in a band no deeper than the room the camera leaves above the field.
  Place(bar, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -6}, {-16, 148}}, {{0, 0}, {0, 1}, {0, 0.5f}, {8, 0}, {336, -16}});

  SceneObject* level = SceneObject::Create("LevelTitle", bar);
  Label(level, "Level {0}", {"CurrentLevel"}, 36);
  // The title is off centre in both layouts because it shares its row. In portrait it moves left,
  // away from the moves box. In landscape it moves right, away from the pause button, which
  // BuildFieldControls draws over the bar's top left corner. Moving that button means checking
  // this line.
  Place(level, {{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {-36, -35}, {236, 48}},
        {{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {40, -52}, {200, 50}});

  SceneObject* moves = Box("LimitBox", bar);
  // The portrait box ends 62 below the bar's top, and the score and goal boxes begin at 64, so
  // there is no room to make it deeper without deepening the bar.
  Place(moves, {{1, 1}, {1, 1}, {1, 1}, {-8, -8}, {150, 54}}, {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -100}, {300, 84}});
  SceneObject* movesMask = Fill("Moves", moves);
  // The moves and the time fill the same box, and the kind of limit the level has decides which is
  // seen.
  movesMask->AddBehaviour<LimitationMask>()->visibleMask = {Limitation::Moves};
  SceneObject* movesContent = Fill("Content", movesMask);
  Image(Element("Icon", movesContent, {0, 0.5f}, {30, 0}, {42, 42}), "icon_moves.svg");
  Label(Element("Count", movesContent, {1, 0.5f}, {-14, 0}, {80, 48}, {1, 0.5f}), "{0}", {"CurrentMoves"}, 40,
        FontFace::Display, kInk, 0.1f);
  SceneObject* timeMask = Fill("Time", moves);
  timeMask->AddBehaviour<LimitationMask>()->visibleMask = {Limitation::Time};
  SceneObject* timeContent = Fill("Content", timeMask);
  Image(Element("Icon", timeContent, {0, 0.5f}, {29, 0}, {42, 42}), "icon_time.svg");
  Label(Element("Count", timeContent, {1, 0.5f}, {-12, 0}, {84, 44}, {1, 0.5f}), "{0}", {"CurrentTime"}, 32,
        FontFace::Display, kInk, 0.1f);

  SceneObject* score = Box("ScoreBox", bar);
  // In portrait the score and goal boxes share the lower row: 290 and 210 with margins of 8 leave
  // a gap of 8 between them on a bar 524 wide. A wider canvas widens the gap, as they hang on
  // opposite sides.
  Place(score, {{0, 0}, {0, 0}, {0, 0}, {8, 8}, {290, 76}},
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10}, {300, 120}});
  SceneObject* counter = Element("Score", score, {0.5f, 1}, {0, -18}, {240, 26});
  Text(counter, "0", 26, FontFace::Display);
  counter->AddBehaviour<ScoreCounter>();

  SceneObject* track = Element("ScoreBar", score, {0.5f, 0}, {0, 17}, {246, 24});
  Image(track, "score_bar_bg.svg", {24, 0, 24, 0})->borderScale = 24.0f / 48.0f;
  Slider* slider = track->AddBehaviour<Slider>();
  SceneObject* fill = Fill("Fill", track);
  UIImage* fillImage = Image(fill, "score_bar_fill.svg", {24, 0, 24, 0});
  fillImage->borderScale = 24.0f / 48.0f;
  slider->fillImage = fillImage;
  // The bar starts empty, and nothing that listens to the slider is told of this as if the score
  // had changed.
  slider->SetValueWithoutNotify(0);
  track->AddBehaviour<ScoreBar>();
  for (int i = 0; i < 3; ++i) {
    // The notches are made at the left end of the track; where a star's score falls differs
    // between levels, so each notch is told which star it marks.
    SceneObject* notch = Element("Notch" + std::to_string(i + 1), track, {0, 0.5f}, {}, {12, 28}, {0, 0.5f});
    Image(notch, "score_bar_notch.svg");
    notch->AddBehaviour<ScoreBarNotch>()->star = StarType(i);
    // The empty star stays in place under the full one, so the spot is not bare while the full
    // star is hidden or still growing from scale 0.
    SceneObject* socket = Element("Socket", notch, {0.5f, 1}, {0, 1}, {22, 22});
    Image(socket, "star_empty.svg");
    SceneObject* star = Element("Star", socket, {0.5f, 0.5f}, {}, {22, 22});
    Image(star, "star_full.svg");
    Animation* anim = star->AddBehaviour<Animation>();
    anim->AddClip(clips.starWin);
    // The star is won during play, so its clip must not run by itself as soon as the level
    // appears.
    anim->playAutomatically = false;
    // Pages such as "Pause" set the time scale to 0; with unscaled time a star caught in the
    // middle of its clip still finishes.
    anim->updateMode = AnimationUpdateMode::Unscaled;
    star->AddBehaviour<ScoreBarStar>()->starType = StarType(i);
  }

  SceneObject* goal = Box("TargetBox", bar);
  Place(goal, {{1, 0}, {1, 0}, {1, 0}, {-8, 8}, {210, 76}}, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 12}, {300, 150}});
  Label(Element("GoalName", goal, {0.5f, 1}, {0, -15}, {180, 22}), "{0}", {"TargetModeName"}, 18, FontFace::Text);
  // A level without a special target is played for score, so this counter shows the score of the
  // first star alone, with no total.
  GoalCounter(goal, "ScoreGoal", FieldTarget::None, "star_full.svg", "{0}", {"FirstStarScore"});
  GoalCounter(goal, "JellyGoal", FieldTarget::Jelly, "jelly_1.svg", "{0}/{1}", {"JellyCount", "JellyCountTotal"});
  GoalCounter(goal, "BlockGoal", FieldTarget::Block, "block_3.svg", "{0}/{1}", {"BlockCount", "BlockCountTotal"});
  GoalCounter(goal, "SugarGoal", FieldTarget::SugarDrop, "sugar.svg", "{0}/{1}", {"SugarCount", "SugarCountTotal"});
  BuildColorBar(goal);
  return panel;
}

// The pause button lives in a panel of its own that only the "Field" page shows, so that the back key
// pauses the game only when no popup lies over the level.
CPanel* BuildFieldControls(SceneObject* canvas) {
  CPanel* panel = FullPanel("FieldControls", canvas, Color::Clear());
  SceneObject* pause = RoundButton("PauseButton", panel->sceneObject(), "button_round_blue.svg", "icon_pause.svg",
                                   {0, 1}, {46, -40}, 56, [] { Show("Pause"); });
  BackKey(pause);
  return panel;
}

// --- the popups ---

// A popup's offer of a reward for watching a video, when the game offers videos at all.
void VideoOffer(SceneObject* parent, const PageCalls& calls, const Action& watch, const std::string& rewardType,
                const std::string& caption, Vec2 position, Vec2 size) {
  // An empty action means the game has no such video, and then no button is made. Callers can
  // therefore call this without checking first, unless they want something else in its place.
  if (!watch) return;
  SceneObject* o =
      BigButton("VideoButton", parent, "button_blue.svg", caption, position, size, watch, "icon_video.svg");
  auto loaded = calls.RewardedAdLoaded;
  // Both values are captured by copy, as the check runs long after this call has returned. If the
  // game gives no way to ask whether a video is loaded, the button counts as ready.
  o->AddBehaviour<VideoButton>()->ready = [loaded, rewardType] { return !loaded || loaded(rewardType); };
}

void EndButtons(SceneObject* body, const PageCalls& calls, bool next) {
  // The round buttons are placed from the body's bottom edge, the wide ones from its middle. In a
  // body 390 high, -140 from the middle is 55 above the bottom, so the two sets of numbers cannot
  // be compared directly.
  RoundButton("HomeButton", body, "button_round_blue.svg", "icon_home.svg", {0.5f, 0}, {-150, 70}, 84, calls.Quit);
  // A won level offers to play it again beside going on; a lost one has only the one way back in.
  if (next) {
    RoundButton("RestartButton", body, "button_round_orange.svg", "icon_restart.svg", {0.5f, 0}, {-56, 70}, 84,
                calls.RestartLevel);
    BigButton("NextButton", body, "button_green.svg", "Next", {100, -140}, {190, 84}, calls.PlayNextLevel,
              "icon_next.svg");
  } else {
    BigButton("RetryButton", body, "button_green.svg", "Retry", {52, -140}, {250, 84}, calls.RestartLevel,
              "icon_restart.svg");
  }
}

// Built once for each of the two win pages. They differ in the caption and its font, while the
// stars and the score follow the game that has just ended in both.
CPanel* BuildWin(SceneObject* canvas, const std::string& name, bool best, const PageCalls& calls, const Clips& clips) {
  Popup p = MakePopup(name, canvas, "", clips);
  Label(p.title, "Level {0} complete", {"CurrentLevel"}, 34, FontFace::Display, Color::White());
  StarRow(p.body, {0, 128}, 78, true);
  BodyText(p.body, "ScoreCaption", {0, 48}, {300, 32}, best ? "New best score!" : "Score", 26,
           best ? FontFace::Display : FontFace::Text);
  Label(Element("Score", p.body, {0.5f, 0.5f}, {0, 0}, {320, 60}), "{0}", {"CurrentScore"}, 54);
  EndButtons(p.body, calls, true);
  return p.panel;
}

CPanel* BuildLose(SceneObject* canvas, const PageCalls& calls, const Clips& clips) {
  Popup p = MakePopup("YouLose", canvas, "Level failed", clips);
  // The lost life can be won back where its faded heart would stand.
  if (calls.WatchOutOfLivesRewardedAd)
    VideoOffer(p.body, calls, calls.WatchOutOfLivesRewardedAd, "OutOfLivesRewardedAd", "+1 life", {0, 118}, {260, 80});
  else
    Image(Element("Heart", p.body, {0.5f, 0.5f}, {0, 120}, {96, 96}), "icon_heart_life.svg", {}, {1, 1, 1, 0.45f});
  BodyText(p.body, "Lost", {0, 52}, {360, 36}, "You lost a life", 28, FontFace::Display);
  SceneObject* goal = Element("Goal", p.body, {0.5f, 0.5f}, {0, -24}, {360, 96});
  // Left empty for the TargetDescriptionDisplay on the same object, which describes the level's
  // goal; the text sets the look.
  Text(goal, "", 22);
  goal->AddBehaviour<TargetDescriptionDisplay>();
  EndButtons(p.body, calls, false);
  return p.panel;
}

CPanel* BuildNoMoreMoves(SceneObject* canvas, const PageCalls& calls, const Clips& clips) {
  Popup p = MakePopup("NoMoreMoves", canvas, "", clips);
  // The ribbon holds both headings, and the limit that ran out decides which is seen, so a single
  // popup serves levels with moves and levels with time. The offers below are split the same way.
  SceneObject* titles = Fill("Titles", p.title);
  SceneObject* outOfMoves = Fill("Moves", titles);
  outOfMoves->AddBehaviour<LimitationMask>()->visibleMask = {Limitation::Moves};
  Text(Fill("Text", outOfMoves), "Out of moves", 36, FontFace::Display, Color::White());
  SceneObject* outOfTime = Fill("Time", titles);
  outOfTime->AddBehaviour<LimitationMask>()->visibleMask = {Limitation::Time};
  Text(Fill("Text", outOfTime), "Out of time", 36, FontFace::Display, Color::White());

  BodyText(p.body, "Offer", {0, 128}, {370, 64}, "Keep playing?", 32, FontFace::Display);
  SceneObject* extra = Fill("Extra", p.body);
  SceneObject* movesMask = Fill("Moves", extra);
  movesMask->AddBehaviour<LimitationMask>()->visibleMask = {Limitation::Moves};
  BigButton("ExtraMovesButton", movesMask, "button_green.svg", "+5 moves", {0, 40}, {300, 84},
            calls.AddExtraMoves, "icon_moves.svg");
  VideoOffer(movesMask, calls, calls.WatchOutOfMovesRewardedAd, "OutOfMovesRewardedAd", "+3 moves", {0, -52},
             {300, 84});
  // The button is found by the name given to BigButton above, so it must already exist and the two
  // names must stay equal. The same holds for the time button.
  OfferWhenMissing(movesMask->FindChild("ExtraMovesButton"), "move");
  SceneObject* timeMask = Fill("Time", extra);
  timeMask->AddBehaviour<LimitationMask>()->visibleMask = {Limitation::Time};
  BigButton("ExtraTimeButton", timeMask, "button_green.svg", "+15 seconds", {0, 40}, {300, 84},
            calls.AddExtraTime, "icon_time.svg");
  OfferWhenMissing(timeMask->FindChild("ExtraTimeButton"), "time");
  VideoOffer(timeMask, calls, calls.WatchOutOfTimeRewardedAd, "OutOfTimeRewardedAd", "+15 seconds", {0, -52},
             {300, 84});
  SceneObject* giveUp = BigButton("GiveUpButton", p.body, "button_orange.svg", "Give up", {0, -144}, {220, 76},
                                  calls.Continue);
  // The back key turns the offer down through Continue, exactly as the button does; it does not
  // just close the popup and leave the level without moves.
  BackKey(giveUp);
  return p.panel;
}

CPanel* BuildPause(SceneObject* canvas, const PageCalls& calls, const Clips& clips) {
  Popup p = MakePopup("Pause", canvas, "Paused", clips);
  // Goes back through the UIAssistant to the page shown before, instead of naming "Field"
  // outright.
  SceneObject* resume = BigButton("ResumeButton", p.body, "button_green.svg", "Resume", {0, 110}, {280, 88},
                                  [] {
                                    if (UIAssistant* ui = UIAssistant::main()) ui->ShowPreviousPage();
                                  },
                                  "icon_play.svg");
  BackKey(resume);
  RoundButton("RestartButton", p.body, "button_round_orange.svg", "icon_restart.svg", {0.5f, 0.5f}, {-110, -40}, 88,
              calls.RestartLevel);
  RoundButton("HomeButton", p.body, "button_round_blue.svg", "icon_home.svg", {0.5f, 0.5f}, {0, -40}, 88, calls.Quit);
  SceneObject* mute = RoundButton("MuteButton", p.body, "button_round.svg", "icon_sound_on.svg", {0.5f, 0.5f},
                                  {110, -40}, 88, ToggleMute);
  // "Icon" is the name RoundButton gives its glyph. The MuteIcon belongs on that child, since the
  // glyph is what changes and not the button's face.
  MuteIcon* icon = mute->FindChild("Icon")->AddBehaviour<MuteIcon>();
  icon->on = "icon_sound_on.svg";
  icon->off = "icon_sound_off.svg";
  // The x values repeat those of the three round buttons above and must move with them. The
  // buttons reach down to -84 and the captions begin at -90. The first entry spells out the pair,
  // which gives the other two their type.
  for (auto [name, x] : {std::pair{"Restart", -110.0f}, {"Map", 0.0f}, {"Music", 110.0f}})
    BodyText(p.body, std::string(name) + "Caption", {x, -104}, {104, 28}, name, 20, FontFace::Display);
  // Where the game shows advertisements between levels, the player can switch them off here.
  if (calls.ShowInterstitial) InterstitialsSwitch(p.body, -150);
  return p.panel;
}

CPanel* BuildLevelSelected(SceneObject* canvas, const PageCalls& calls, const Clips& clips) {
  Popup p = MakePopup("LevelSelectedPopup", canvas, "", clips);
  Label(p.title, "Level {0}", {"CurrentLevel"}, 38, FontFace::Display, Color::White());
  StarRow(p.body, {0, 140}, 70, false);
  SceneObject* goal = Element("Goal", p.body, {0.5f, 0.5f}, {0, 36}, {370, 110});
  Text(goal, "", 24);
  goal->AddBehaviour<TargetDescriptionDisplay>();
  Label(Element("Best", p.body, {0.5f, 0.5f}, {0, -46}, {300, 34}), "Best score: {0}", {"BestScore"}, 24,
        FontFace::Text);
  // The press is given no action here: the StarLevelButton added below receives the callback that
  // starts the level.
  SceneObject* play =
      BigButton("PlayButton", p.body, "button_green.svg", "Play", {0, -140}, {260, 92}, {}, "icon_play.svg");
  play->AddBehaviour<StarLevelButton>()->startLevel = calls.StartLevel;
  // The parent is the popup itself and not its body, whose top edge lies 50 lower, so the button
  // sits on the outer corner.
  SceneObject* close = RoundButton("CloseButton", p.panel->sceneObject(), "button_round_orange.svg",
                                   "icon_close.svg", {1, 1}, {-6, 2}, 68, [] { Show("LevelList"); });
  BackKey(close);
  return p.panel;
}

CPanel* BuildNotEnoughLives(SceneObject* canvas, const PageCalls& calls, const Clips& clips) {
  Popup p = MakePopup("NotEnoughLives", canvas, "No lives left", clips);
  Image(Element("Heart", p.body, {0.5f, 0.5f}, {0, 110}, {120, 120}), "icon_heart_life.svg");
  BodyText(p.body, "Wait", {0, 10}, {360, 34}, "Next life in", 26);
  Label(Element("Timer", p.body, {0.5f, 0.5f}, {0, -36}, {240, 56}), "{0}", {"NextLiveTimer"}, 48,
        FontFace::Display, kInk, 1);
  // With videos on offer, the shop and the video share the bottom row.
  const bool video = bool(calls.WatchOutOfLivesRewardedAd);
  // Alone, the shop button is centred and 240 wide. Beside a video it shrinks to 180 and moves to
  // -98, so the pair covers -188 to -8 and 8 to 188 with a gap of 16.
  BigButton(
      "ShopButton", p.body, "button_orange.svg", "Shop", {video ? -98.0f : 0, -140}, {video ? 180.0f : 240, 84},
      [] { Show("Store"); }, "icon_basket.svg");
  VideoOffer(p.body, calls, calls.WatchOutOfLivesRewardedAd, "OutOfLivesRewardedAd", "+1 life", {98, -140}, {180, 84});
  SceneObject* close = RoundButton("CloseButton", p.panel->sceneObject(), "button_round_orange.svg",
                                   "icon_close.svg", {1, 1}, {-6, 2}, 68, [] { Show("LevelList"); });
  BackKey(close);
  return p.panel;
}

// Belongs to no popup and is shown without "Dim". Its status line is refreshed every 0.1 so that
// the progress of the wait is seen promptly.
CPanel* BuildLoading(SceneObject* canvas) {
  CPanel* panel = FullPanel("Loading", canvas, kLawn);
  SceneObject* o = panel->sceneObject();
  GardenBackdrop(o, "map_tile_2.svg");
  SceneObject* card = Element("Card", o, {0.5f, 0.5f}, {}, {400, 200});
  Image(card, "panel.svg", kPanelBorder);
  Text(Element("Title", card, {0.5f, 0.5f}, {0, 34}, {340, 60}), "Loading", 48, FontFace::Display);
  Label(Element("Status", card, {0.5f, 0.5f}, {0, -36}, {340, 40}), "{0}", {"WaitingStatus"}, 26, FontFace::Text,
        kInk, 0.1f);
  return panel;
}

CPanel* BuildTargetIsReached(SceneObject* canvas, const Clips& clips) {
  SceneObject* o = Element("TargetIsReached", canvas, {0.5f, 0.5f}, {0, 0}, {480, 130});
  // The ribbon takes no touches, so this passing message does not block the field it lies over.
  Image(o, "ribbon.svg", {80, 0, 80, 0})->raycastTarget = false;
  Text(Element("Title", o, {0.5f, 0.5f}, {0, 8}, {330, 70}), "Target reached!", 46, FontFace::Display,
       Color::White());
  return MakePanel(o, &clips);
}

// A single shade shared by the popup pages. It works because BuildUI creates it after the map and
// the field but before the popups.
CPanel* BuildDim(SceneObject* canvas) { return FullPanel("Dim", canvas, kShade); }

std::vector<Ref<CPanel>> Refs(std::initializer_list<CPanel*> panels) {
  std::vector<Ref<CPanel>> out;
  for (CPanel* p : panels) out.emplace_back(p);
  return out;
}

// The panels listed are the ones the page shows. The ignoring ones are left as they are, which
// lets the shop open over whichever of map and level was on screen. A time scale of 0 halts the
// game for as long as the page is up.
Page MakePage(const std::string& name, std::initializer_list<CPanel*> panels, const std::string& soundtrack,
              float timeScale = 1, std::initializer_list<CPanel*> ignoring = {}) {
  Page page;
  page.name = name;
  page.panels = Refs(panels);
  page.ignoring_panels = Refs(ignoring);
  page.soundtrack = soundtrack;
  page.timeScale = timeScale;
  return page;
}

}  // namespace

// The leading colons matter in these wrappers: they reach the helpers at the top of the file.
// Without them the name would be looked up in PageKit first, and this function would call itself
// without end.
SceneObject* PageKit::Element(const std::string& name, SceneObject* parent, Vec2 anchor, Vec2 position, Vec2 size) {
  return ::Element(name, parent, anchor, position, size);
}
SceneObject* PageKit::Fill(const std::string& name, SceneObject* parent) { return ::Fill(name, parent); }
UIImage* PageKit::Image(SceneObject* o, const std::string& sprite, Color color) {
  // The helper takes a border before the colour, so the empty braces hold that place; screens that
  // need a border set it on the image they get back.
  return ::Image(o, sprite, {}, color);
}
UIText* PageKit::Text(SceneObject* o, const std::string& text, float size, FontFace font, Color color) {
  return ::Text(o, text, size, font, color);
}
Color PageKit::Ink() { return kInk; }
SceneObject* PageKit::BigButton(const std::string& name, SceneObject* parent, const std::string& sprite,
                                const std::string& caption, Vec2 position, Vec2 size, Action onClick,
                                const std::string& icon) {
  return ::BigButton(name, parent, sprite, caption, position, size, std::move(onClick), icon);
}
SceneObject* PageKit::RoundButton(const std::string& name, SceneObject* parent, const std::string& sprite,
                                  const std::string& icon, Vec2 anchor, Vec2 position, float size, Action onClick) {
  return ::RoundButton(name, parent, sprite, icon, anchor, position, size, std::move(onClick));
}
// Pass the popup's own object, from its panel, and not the body, or the button would land below
// the ribbon instead of on the corner.
SceneObject* PageKit::CloseButton(SceneObject* popup, Action onClick) {
  SceneObject* button = ::RoundButton("CloseButton", popup, "button_round_orange.svg", "icon_close.svg", {1, 1},
                                      {-6, 2}, 68, std::move(onClick));
  BackKey(button);
  return button;
}
PageKit::Popup PageKit::MakePopup(const std::string& name, SceneObject* canvas, const std::string& title, Vec2 size) {
  // Screens built elsewhere have no access to the clips BuildUI makes, so each popup made this way
  // gets a set with the same timing.
  const Clips clips;
  ::Popup p = ::MakePopup(name, canvas, title, clips, size);
  // The two Popup structs are separate types with equal members, so they are copied across one by
  // one; a member added to one has to be added to the other and here.
  return {p.panel, p.body, p.title};
}

const std::vector<std::string>& PageNames() { return kPageNames; }

SceneObject* BuildUI(const PageCalls& calls) {
  // Kept until the function returns, so the batch spans the whole build. The builders add a
  // behaviour first and fill in its fields afterwards, as StarRow does with starType.
  World::AwakeBatch batch;
  Clips clips;
  SceneObject* canvasObject = SceneObject::Create("Canvas");
  Canvas* canvas = canvasObject->AddBehaviour<Canvas>();
  // The layout is drawn for 540 x 960 (960 x 540 turned); a tall phone or a wide monitor adds room
  // rather than squeezing the boxes of the top bar into each other.
  canvas->set_screenMatchMode(Canvas::ScreenMatchMode::Expand);
  canvas->sortingOrder = 0;
  canvasObject->AddBehaviour<EventSystem>();

  // The order of creation is the order of drawing, later panels lying on top. Map and field come
  // first, then the pause button over the top bar, then the shade, then the popups. A popup
  // created before "Dim" would be darkened along with the page behind it.
  CPanel* levelList = BuildMapPanel(canvasObject);
  CPanel* field = BuildField(canvasObject, clips);
  CPanel* fieldControls = BuildFieldControls(canvasObject);
  CPanel* loading = BuildLoading(canvasObject);
  CPanel* dim = BuildDim(canvasObject);
  CPanel* levelSelected = BuildLevelSelected(canvasObject, calls, clips);
  CPanel* noLives = BuildNotEnoughLives(canvasObject, calls, clips);
  CPanel* store = BuildStorePanel(canvasObject);
  CPanel* rateIt = BuildRateIt(canvasObject);
  CPanel* newVersion = BuildNewVersion(canvasObject);
  CPanel* noMoreMoves = BuildNoMoreMoves(canvasObject, calls, clips);
  CPanel* youWin = BuildWin(canvasObject, "YouWin", false, calls, clips);
  CPanel* youWinBest = BuildWin(canvasObject, "YouWinBestScore", true, calls, clips);
  CPanel* youLose = BuildLose(canvasObject, calls, clips);
  CPanel* pause = BuildPause(canvasObject, calls, clips);
  CPanel* targetReached = BuildTargetIsReached(canvasObject, clips);

  // The panels start switched off and are turned on by the page that lists them. A new panel has
  // to join this list, or it would be visible from the start on whatever page comes first.
  for (CPanel* p : {levelList, field, fieldControls, loading, dim, levelSelected, noLives, store, rateIt, newVersion, noMoreMoves,
                    youWin, youWinBest, youLose, pause, targetReached})
    p->sceneObject()->SetActive(false);

  // Added after the panels because its table refers to them. Note which background a page names:
  // results are shown over the map, while the pause and the offer of more moves stay over the
  // level. "Pause" leaves out the field controls, so the back key there resumes and does not pause
  // again.
  UIAssistant* ui = canvasObject->AddBehaviour<UIAssistant>();
  ui->pages = {
      MakePage("LevelList", {levelList}, "Map"),
      MakePage("LevelSelectedPopup", {levelList, dim, levelSelected}, "Map"),
      MakePage("NotEnoughLives", {levelList, dim, noLives}, "Map"),
      // The shop opens over the map or over a level; a level waits while it is open.
      MakePage("Store", {dim, store}, "-", 0, {levelList, field}),
      MakePage("RateIt", {levelList, dim, rateIt}, "Map"),
      MakePage("Loading", {loading}, "-"),
      MakePage("Field", {field, fieldControls}, "Level"),
      MakePage("TargetIsReached", {field, targetReached}, "-"),
      MakePage("NoMoreMoves", {field, dim, noMoreMoves}, "-"),
      MakePage("YouWin", {levelList, dim, youWin}, "Map"),
      MakePage("YouWinBestScore", {levelList, dim, youWinBest}, "Map"),
      MakePage("YouLose", {levelList, dim, youLose}, "Map"),
      MakePage("Pause", {field, dim, pause}, "-", 0),
  };
  // The first entry, "LevelList", is the page to begin with. Putting another page at the front of
  // the table would change that as well.
  ui->pages.front().default_page = true;
  // Comes last because it is handed the finished canvas and the filled page table.
  InstallBoosters(canvasObject, ui->pages);
  return canvasObject;
}
