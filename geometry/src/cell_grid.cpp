/*
 * Uniform grid hash that stores (key, value) pairs in one flat vector. Add files a value under
 * every cell a box covers, or under a point's cell. Find gathers the values of the cells a query
 * box covers. A box spanning more than mostCells cells goes instead to a wide list, and every
 * successful Find returns that list. Seal sorts and de-duplicates the pairs and must run after the
 * last Add and before Find, which relies on binary search. Find returns false, with found empty,
 * when the query itself spans too many cells.
 */
#include "geometry/cell_grid.h"

#include <algorithm>
#include <cmath>

namespace geometry {
namespace {

// Cells far apart share a key (their indexes agree in the low 16 bits): a question then gets more
// values, never fewer, and the entries stay small.
std::uint32_t SmallKey(std::int64_t cx, std::int64_t cy) {
    // The 32-bit shift drops the high bits of cx: cx 1 and cx 65537 with cy 2 both give key
    // 0x10002.
    return (static_cast<std::uint32_t>(cx) << 16) ^ (static_cast<std::uint32_t>(cy) & 0xffffu);
}

// Indexes stop here, far short of what an integer holds.
constexpr double kFarthest = 1e15;

}  // namespace

std::int64_t CellIndex(double v, double cell) {
    const double c = std::floor(v / cell);
    // Cell indexes are clamped to ±1e15; a NaN fails both comparisons and lands on -kFarthest.
    return static_cast<std::int64_t>(c > -kFarthest ? (c < kFarthest ? c : kFarthest) : -kFarthest);
}

// False for values whose cell was clamped, including NaN.
bool HasOwnCell(double v, double cell) {
    const double c = std::floor(v / cell);
    return c > -kFarthest && c < kFarthest;
}

CellGrid::CellGrid(double cell, std::int64_t mostCells)
    : cell_(cell > 0 && std::isfinite(cell) ? cell : 1.0), mostCells_(mostCells) {}

void CellGrid::Reserve(std::size_t entries) { cells_.reserve(entries); }

std::int64_t CellGrid::CellOf(double v) const { return CellIndex(v, cell_); }

CellGrid::Span CellGrid::SpanOf(const Extents& box) const {
    return {CellOf(box.min.x), CellOf(box.max.x), CellOf(box.min.y), CellOf(box.max.y)};
}

// An upside-down box covers no cell. (across * up <= most, without forming the product.)
bool CellGrid::Few(const Span& s) const {
    // Spans are at most about 2e15 cells wide, so the differences cannot overflow; floored
    // division keeps the test exact: with most 100 and up 7 the limit is 14, since 14 × 7 = 98
    // fits and 15 × 7 = 105 does not.
    const std::int64_t across = s.x1 - s.x0 + 1, up = s.y1 - s.y0 + 1;
    if (across <= 0 || up <= 0)
        return true;
    return across <= mostCells_ / up;
}

void CellGrid::Add(const Extents& box, std::uint32_t value) {
    const Span span = SpanOf(box);
    if (!Few(span)) {
        wide_.push_back(value);
        return;
    }
    for (std::int64_t cx = span.x0; cx <= span.x1; ++cx)
        for (std::int64_t cy = span.y0; cy <= span.y1; ++cy)
            cells_.emplace_back(SmallKey(cx, cy), value);
}

void CellGrid::Add(const Point2d& point, std::uint32_t value) {
    cells_.emplace_back(SmallKey(CellOf(point.x), CellOf(point.y)), value);
}

void CellGrid::Seal() {
    std::sort(cells_.begin(), cells_.end());
    // Duplicate pairs, such as the same value added twice for one key, are kept once.
    cells_.erase(std::unique(cells_.begin(), cells_.end()), cells_.end());
}

bool CellGrid::Find(const Extents& box, std::vector<std::uint32_t>& found) const {
    found.clear();
    const Span span = SpanOf(box);
    if (!Few(span))
        return false;
    found.assign(wide_.begin(), wide_.end());
    for (std::int64_t cx = span.x0; cx <= span.x1; ++cx) {
        for (std::int64_t cy = span.y0; cy <= span.y1; ++cy) {
            const std::uint32_t key = SmallKey(cx, cy);
            // Searching with value 0 lands on the first pair of this key, because pairs sort by
            // key and then value.
            auto it = std::lower_bound(cells_.begin(), cells_.end(), std::make_pair(key, std::uint32_t{0}));
            for (; it != cells_.end() && it->first == key; ++it)
                found.push_back(it->second);
        }
    }
    // Sorting and de-duplicating means a value found in several cells, in a shared key, or in
    // wide_ appears once.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return true;
}

}  // namespace geometry
