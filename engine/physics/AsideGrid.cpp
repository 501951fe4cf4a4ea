/*
 * Files each shape's id under the cell of its box centre, or in one list when the box is too wide.
 * The entry's cell key tells which list holds the id, so Place and Unplace rely on the two
 * agreeing. Removed ids are handed out again by Add.
 */
#include "engine/physics/AsideGrid.h"

#include <algorithm>
#include <cmath>

namespace physics_detail {

int64_t AsideGrid::Cell(float v) {
  // Boxes are finite; a cell index stays well inside 32 bits, so keys of distinct cells differ.
  constexpr float kLimit = 1e9f;
  if (!std::isfinite(v)) return 0;
  return int64_t(std::floor(std::clamp(v / kCellSize, -kLimit, kLimit)));
}

uint64_t AsideGrid::CellOf(const b2AABB& box) {
  const b2Vec2 half = 0.5f * (box.upperBound - box.lowerBound);
  // A box 5 wide has a half size of 2.5, above 2, and goes to the large list. The negated test
  // sends NaN there too.
  if (!(half.x <= kCellSize && half.y <= kCellSize)) return kLarge;
  reach_ = std::max({reach_, half.x, half.y});
  const b2Vec2 centre = box.GetCenter();
  return Key(Cell(centre.x), Cell(centre.y));
}

void AsideGrid::Place(int32_t id) {
  Entry& e = entries_[size_t(id)];
  if (e.cell == kLarge)
    large_.push_back(id);
  else
    cells_[e.cell].push_back(id);
}

void AsideGrid::Unplace(int32_t id) {
  const Entry& e = entries_[size_t(id)];
  auto take = [id](std::vector<int32_t>& ids) {
    auto it = std::find(ids.begin(), ids.end(), id);
    *it = ids.back();
    ids.pop_back();
  };
  if (e.cell == kLarge) {
    take(large_);
    return;
  }
  auto it = cells_.find(e.cell);
  take(it->second);
  // Query compares its cell count with cells_.size(), so empty cells must not linger.
  if (it->second.empty()) cells_.erase(it);
}

int32_t AsideGrid::Add(const b2AABB& box, b2Fixture* fixture) {
  int32_t id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    id = int32_t(entries_.size());
    entries_.emplace_back();
  }
  entries_[size_t(id)] = {box, fixture, CellOf(box)};
  Place(id);
  return id;
}

void AsideGrid::Move(int32_t id, const b2AABB& box) {
  Entry& e = entries_[size_t(id)];
  e.box = box;
  const uint64_t cell = CellOf(box);
  if (cell == e.cell) return;
  // Unplace finds the list through the old key, so it has to run before the key changes.
  Unplace(id);
  e.cell = cell;
  Place(id);
}

void AsideGrid::Remove(int32_t id) {
  Unplace(id);
  entries_[size_t(id)].fixture = nullptr;
  free_.push_back(id);
}

}  // namespace physics_detail
