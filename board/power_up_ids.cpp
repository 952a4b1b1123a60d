// Look-up in the table of placeable bomb kinds.
#include "board/power_up_ids.hpp"

namespace PowerUpIds {

const PowerUpKind* Find(int levelEditorID) {
  for (const PowerUpKind& kind : all) {
    if (kind.levelEditorID == levelEditorID) return &kind;
  }
  return nullptr;
}

}  // namespace PowerUpIds
