#pragma once
// Where the physics world keeps the shapes of bodies it leaves out of Box2D's broadphase (triggers
// with no rigidbody). Thousands of them are made and moved at once when a big world is restored,
// and only a few searches a step look at them, so this is a grid of cells that is cheap to fill
// and to move in: each shape sits in the one cell under the centre of its box, and a search
// widens its box by the largest half size it holds. Shapes wider than two cells are kept in a
// list of their own that every search looks through. Internal to engine/physics.
#include <box2d/box2d.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace physics_detail {

class AsideGrid {
 public:
  int32_t Add(const b2AABB& box, b2Fixture* fixture);  // returns the shape's id
  void Move(int32_t id, const b2AABB& box);
  void Remove(int32_t id);

  // Calls found(fixture) for every shape whose box overlaps `box`.
  template <class Found>
  void Query(const b2AABB& box, Found&& found) const {
    auto visit = [&](const std::vector<int32_t>& ids) {
      for (int32_t id : ids)
        if (b2TestOverlap(entries_[size_t(id)].box, box)) found(entries_[size_t(id)].fixture);
    };
    visit(large_);
    if (cells_.empty()) return;
    const int64_t x0 = Cell(box.lowerBound.x - reach_), x1 = Cell(box.upperBound.x + reach_);
    const int64_t y0 = Cell(box.lowerBound.y - reach_), y1 = Cell(box.upperBound.y + reach_);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > int64_t(cells_.size())) {
      for (const auto& [key, ids] : cells_) visit(ids);  // a box wider than the grid in use
      return;
    }
    for (int64_t x = x0; x <= x1; ++x)
      for (int64_t y = y0; y <= y1; ++y)
        if (auto it = cells_.find(Key(x, y)); it != cells_.end()) visit(it->second);
  }

 private:
  static constexpr float kCellSize = 2;
  static constexpr uint64_t kLarge = ~uint64_t(0);  // the cell key of a shape in large_

  struct Entry {
    b2AABB box;
    b2Fixture* fixture = nullptr;
    uint64_t cell = 0;  // key in cells_, or kLarge
  };

  static int64_t Cell(float v);
  static uint64_t Key(int64_t x, int64_t y) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(y); }
  uint64_t CellOf(const b2AABB& box);  // widens reach_ as needed
  void Place(int32_t id);
  void Unplace(int32_t id);

  std::vector<Entry> entries_;
  std::vector<int32_t> free_;
  std::unordered_map<uint64_t, std::vector<int32_t>> cells_;  // no empty cell is kept
  std::vector<int32_t> large_;
  float reach_ = 0;  // the largest half size of a box in a cell, ever
};

}  // namespace physics_detail
