// Slider value limits and the fill and handle it drives.
#include "platform/ui/slider.hpp"

#include <cmath>

#include "platform/scene_object.hpp"

// Keeps a value within its limits and shows it through anchors and an image's fill amount. Both
// setters end in SetValueWithoutNotify, which clamps, stores and updates the visuals. set_value
// compares the stored value before and after, so asking for 2 when already at an upper limit of 1
// fires nothing.
void Slider::Awake() { RectTransform::Of(sceneObject()); }

float Slider::Clamp(float v) const {
  if (std::isnan(v)) return min_;
  return Mathf::Clamp(v, min_, max_);
}

void Slider::SetRange(float min, float max) {
  min_ = std::fmin(min, max);
  max_ = std::fmax(min, max);
  // Narrowing the range can move the value and then notifies: 5 in 0..10 becomes 3 in 0..3.
  set_value(value_);
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Clamp(v);
  UpdateVisuals();
}

void Slider::set_value(float v) {
  float before = value_;
  SetValueWithoutNotify(v);
  if (value_ != before) onValueChanged.Fire(value_);
}

// Equal limits would divide by zero, so they read as 0.
float Slider::normalizedValue() const { return max_ - min_ <= 0 ? 0 : (value_ - min_) / (max_ - min_); }

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  if (RectTransform* fill = fillRect.get()) {
    fill->anchorMin.x = 0;
    fill->anchorMax.x = t;
  }
  if (RectTransform* handle = handleRect.get()) {
    handle->anchorMin.x = t;
    handle->anchorMax.x = t;
  }
  if (UIImage* image = fillImage.get()) image->fillAmount = t;
}
