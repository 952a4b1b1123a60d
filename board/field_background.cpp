// Field background: the location's picture, stretched past the screen on its long side.
#include "board/field_background.hpp"

#include <fstream>
#include <iterator>
#include <regex>
#include <unordered_map>

#include "platform/scene_object.hpp"
#include "platform/screen.hpp"
#include "platform/system.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/world.hpp"
#include "presentation/ui_assistant.hpp"

namespace {
struct BackgroundStatics {
  std::string background;
  std::unordered_map<std::string, Vec2> sizes;
};
BackgroundStatics& Statics() { return World::current().statics<BackgroundStatics>(); }

// How far past its anchors the picture reaches on the sides that would otherwise leave it squeezed.
constexpr float kOverflow = 600;

Vec2 ReadSvgSize(const std::string& sprite) {
  std::ifstream in(AssetDir() / "sprites" / sprite);
  if (!in) return {};
  std::string head(1024, '\0');
  in.read(head.data(), std::streamsize(head.size()));
  head.resize(size_t(in.gcount()));
  std::smatch w;
  std::smatch h;
  static const std::regex widthAttr(R"(<svg[^>]*\swidth="([0-9.]+))");
  static const std::regex heightAttr(R"(<svg[^>]*\sheight="([0-9.]+))");
  if (!std::regex_search(head, w, widthAttr) || !std::regex_search(head, h, heightAttr)) return {};
  return {std::stof(w[1].str()), std::stof(h[1].str())};
}

// A location's picture may come with a landscape version beside it, named with "_wide".
std::string WideVariant(const std::string& sprite) {
  const size_t dot = sprite.rfind('.');
  if (dot == std::string::npos) return sprite;
  const std::string wide = sprite.substr(0, dot) + "_wide" + sprite.substr(dot);
  return FieldBackground::PictureSize(wide).x > 0 ? wide : sprite;
}
}  // namespace

std::string& FieldBackground::background() { return Statics().background; }

Vec2 FieldBackground::PictureSize(const std::string& sprite) {
  auto& sizes = Statics().sizes;
  auto it = sizes.find(sprite);
  if (it == sizes.end()) it = sizes.emplace(sprite, ReadSvgSize(sprite)).first;
  return it->second;
}

void FieldBackground::Awake() {
  image = sceneObject()->GetBehaviour<UIImage>();
  // The page controller tells of resizes (and of a new location picture); the screen itself tells
  // of them also where no page controller runs. Answering twice is harmless.
  UIAssistant::onScreenResize().AddListener(this, [this] { LoadBackground(); });
  Screen::state().onResize.AddListener(this, [this] { LoadBackground(); });
}

void FieldBackground::OnEnable() { LoadBackground(); }

void FieldBackground::LoadBackground() {
  UIImage* picture = image.get();
  if (picture == nullptr) return;
  const float W = float(Screen::width());
  const float H = float(Screen::height());
  if (!background().empty())
    picture->sprite = W > H ? WideVariant(background()) : background();
  else
    picture->sprite = W > H ? landscapePicture : portraitPicture;
  const Vec2 size = PictureSize(picture->sprite);
  RectTransform* rect = RectTransform::Of(sceneObject());
  if (size.y > 0 && H > 0 && W / H < size.x / size.y) {
    rect->set_offsetMin({-kOverflow, 0});
    rect->set_offsetMax({kOverflow, 0});
  } else {
    rect->set_offsetMin({0, -kOverflow});
    rect->set_offsetMax({0, kOverflow});
  }
}

void FieldBackground::DrawBackgrounds(Graphics& g) {
  for (FieldBackground* b : World::current().FindObjectsOfType<FieldBackground>()) {
    UIImage* picture = b->image.get();
    if (!b->isActiveAndEnabled() || picture == nullptr || !picture->enabled()) continue;
    const RectTransform* rect = b->sceneObject()->GetBehaviour<RectTransform>();
    if (rect == nullptr) continue;
    UIDrawItem item;
    item.screenRect = rect->screenRect();
    item.pivot = rect->pivot;
    picture->Draw(g, item);
  }
}
