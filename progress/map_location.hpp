// One location of the level map: its art, its two connectors and the slots of its level buttons.
#pragma once

#include <string>

#include "platform/behaviour.hpp"

class SceneObject;

class MapLocation : public Behaviour {
 public:
  Ref<SceneObject> nextLocationConnector;
  Ref<SceneObject> previousLocationConnector;
  int number = 0;
  Ref<MapLocation> nextLocation;
  Ref<MapLocation> previousLocation;
  // The field background of this location's levels (a sprite file).
  std::string background;

  // The slots under the child "Buttons".
  int GetLevelCount() const;
  void ApplyBackground();
  // Forgets the location once it is off one side of the screen; brings in a neighbour whose
  // connector has come into view.
  void OnPositionChanged();

 protected:
  void Start() override;

 private:
  void CreateButtons();
};
