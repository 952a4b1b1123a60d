// A slider: a value between its limits that sets the width of a fill and the place of a handle.
#pragma once

#include "platform/behaviour.hpp"
#include "platform/notification.hpp"
#include "platform/object.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_image.hpp"

class Slider : public Behaviour {
 public:
  // The fill rectangle is stretched from the left of its parent to the value's place.
  Ref<RectTransform> fillRect;
  // The handle rectangle is anchored at the value's place.
  Ref<RectTransform> handleRect;
  // An image whose fill amount follows the value, as an alternative to a fill rectangle.
  Ref<UIImage> fillImage;
  // Told when the value changes through set_value.
  Notification<float> onValueChanged;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  // Limits in either order; the value is clamped again.
  void SetRange(float min, float max);

  float value() const { return value_; }
  // Clamped to the limits (a value that is not a number counts as the lower limit).
  void set_value(float v);
  void SetValueWithoutNotify(float v);
  // 0 at the lower limit, 1 at the upper one.
  float normalizedValue() const;
  void set_normalizedValue(float t) { set_value(min_ + (max_ - min_) * t); }

  // Puts the fill and handle where the value says (setting the value does it too).
  void UpdateVisuals();

 protected:
  void Awake() override;
  void OnEnable() override { UpdateVisuals(); }

 private:
  float Clamp(float v) const;
  float min_ = 0;
  float max_ = 1;
  float value_ = 0;
};
