// The "Store" page: every shop offer with its price, the seeds the player has and why a purchase failed.
#pragma once

#include <string>

class CPanel;
class SceneObject;

CPanel* BuildStorePanel(SceneObject* canvas);

// Shows `use`, a button that spends one `goodId`, only while one is owned, with the count on it; while
// none is owned the shop's offer of that item takes its place (it opens the shop when the seeds fall
// short).
void OfferWhenMissing(SceneObject* use, const std::string& goodId);
