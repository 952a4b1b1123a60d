// Rows of equal cells for the active children, centred in the parent rectangle.
#include "platform/ui/grid_layout.hpp"

#include <algorithm>
#include <vector>

#include "platform/scene_object.hpp"
#include "platform/ui/rect_transform.hpp"

// Centres each row on its own number of cells, so a short last row sits in the middle, and stacks
// the rows downwards about the parent's centre. Every run overwrites the anchors, pivot, position
// and size of the active children.
void GridLayout::Arrange() {
  std::vector<RectTransform*> cells;
  for (const auto& child : sceneObject()->children())
    if (child->activeSelf()) cells.push_back(RectTransform::Of(child.get()));
  // At least one column, or the divisions below would divide by zero.
  const int perRow = std::max(columns, 1);
  const int count = int(cells.size());
  const int rows = (count + perRow - 1) / perRow;
  const Vec2 pitch{cellSize.x + spacing.x, cellSize.y + spacing.y};
  for (int i = 0; i < count; ++i) {
    const int row = i / perRow;
    const int inRow = std::min(perRow, count - row * perRow);
    // With 5 cells in 3 columns the last row has inRow 2, so its cells sit at -0.5 and 0.5
    // pitches.
    const float x = (float(i % perRow) - float(inRow - 1) * 0.5f) * pitch.x;
    const float y = (float(rows - 1) * 0.5f - float(row)) * pitch.y;
    cells[size_t(i)]->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, cellSize);
  }
}
