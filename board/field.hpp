// The plain integer and flag grids of the current field, read quickly by matching and searches.
#pragma once

#include <algorithm>
#include <memory>

// A width x height grid indexed (x, y), x from the left and y from the bottom. Held in a plain
// array so that a grid of bool hands out real references.
template <class T>
class Grid {
 public:
  Grid() = default;
  Grid(int w, int h, T fill = T{}) : width_(w), height_(h), cells_(new T[size()]) {
    std::fill(cells_.get(), cells_.get() + size(), fill);
  }
  Grid(const Grid& o) : width_(o.width_), height_(o.height_), cells_(new T[o.size()]) {
    std::copy(o.cells_.get(), o.cells_.get() + size(), cells_.get());
  }
  Grid& operator=(const Grid& o) {
    if (this != &o) *this = Grid(o);
    return *this;
  }
  Grid(Grid&&) noexcept = default;
  Grid& operator=(Grid&&) noexcept = default;
  T& operator()(int x, int y) { return cells_[Index(x, y)]; }
  const T& operator()(int x, int y) const { return cells_[Index(x, y)]; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  size_t size() const { return size_t(width_) * size_t(height_); }
  size_t Index(int x, int y) const { return size_t(y) * size_t(width_) + size_t(x); }
  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<T[]> cells_;
};

class Field {
 public:
  Field(int w, int h);

  int width;
  int height;
  int chipCount = 0;
  Grid<bool> slots;
  Grid<int> teleport;
  Grid<bool> generator;
  Grid<bool> sugarDrop;
  Grid<int> chips;
  Grid<int> powerUps;
  Grid<int> blocks;
  Grid<int> jellies;
  Grid<bool> wallsH;
  Grid<bool> wallsV;

  // False or 0 outside the field.
  bool GetSlot(int x, int y) const { return slots.Contains(x, y) && slots(x, y); }
  int GetChip(int x, int y) const { return chips.Contains(x, y) ? chips(x, y) : 0; }

  // Turns the level's chip codes in `chips` into chip colour ids: random cells get colours that match
  // no straight neighbour, and a fresh colour mask (stored on the session) maps level colours to chips.
  void FirstChipGeneration();
  // Draws a colour code 1..chipCount for a random cell; with `unmatching`, one that differs from its
  // four straight neighbours.
  void NewRandomChip(int x, int y, bool unmatching);

  // Redraws before a random cell gives up looking for a colour its neighbours do not have.
  static constexpr int maxRedraws = 100;
};
