// The "Store" page: every shop offer with its price, the seeds the player has and why a purchase failed.
#pragma once

class CPanel;
class SceneObject;

CPanel* BuildStorePanel(SceneObject* canvas);
