// The "LevelList" page: the level map behind a bar with the lives, the seeds and the shop.
#pragma once

class CPanel;
class SceneObject;

// Also makes the map's camera and the folder of its locations at the scene root.
CPanel* BuildMapPanel(SceneObject* canvas);
