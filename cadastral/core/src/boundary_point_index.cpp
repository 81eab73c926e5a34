/*
 * Builds, from one filtered selection of circles, two point grids: second-class points on layer GD
 * and boundary points on JZP. A circle joins a grid only when its feature code is its layer's code
 * and its centre and id can be read. Each Grid files its points by 1-unit cells: entries are
 * sorted by cell key and then drawing order, and each run of one cell becomes a slot of an
 * open-addressing table. Find scans the cells within the tolerance and returns the earliest-drawn
 * point within it, not the nearest.
 */
#include "cadastral/parcel_boundary.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cadastral/attribute_data.h"
#include "cadastral/entity_selection.h"
#include "cadastral/feature_picking.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/layers.h"
#include "drawingutil/selection_set.h"
#include "geometry/cell_grid.h"
#include "platform/cad/db_entity.h"
#include "platform/cad/selection.h"
#include "platform/text/gbk.h"

namespace cadastral {
namespace {

using drawingutil::Opened;
using drawingutil::SelectionSet;

// Grid cells of the point index, in drawing units: far larger than the tolerance, small enough
// that a cell holds a handful of points.
constexpr double kCell = 1.0;

}  // namespace

// Sorting by cell and then rank makes each cell's points contiguous and in drawing order.
BoundaryPointIndex::Grid::Grid(std::vector<Point> points) : points_(std::move(points)) {
    cells_.reserve(points_.size());
    for (std::size_t rank = 0; rank < points_.size(); ++rank) {
        const AcGePoint2d& centre = points_[rank].centre;
        auto cx = static_cast<std::int64_t>(std::floor(centre.x / kCell));
        auto cy = static_cast<std::int64_t>(std::floor(centre.y / kCell));
        cells_.push_back({geometry::ExactCellKey(cx, cy), static_cast<std::uint32_t>(rank)});
    }
    std::sort(cells_.begin(), cells_.end(),
              [](const Entry& a, const Entry& b) { return a.cell != b.cell ? a.cell < b.cell : a.rank < b.rank; });
    std::size_t size = 1;
    // The table is the smallest power of two at least twice the entries: 5 points give 16 slots.
    // The table is therefore never more than half full and probing always meets an empty slot.
    // With no points it has 1 slot.
    while (size < 2 * cells_.size())
        size *= 2;
    slots_.assign(size, Slot{});
    // Each run of equal keys becomes one slot holding its range [begin, end) in cells_.
    for (std::size_t begin = 0; begin < cells_.size();) {
        std::size_t end = begin + 1;
        while (end < cells_.size() && cells_[end].cell == cells_[begin].cell)
            ++end;
        slots_[SlotOf(cells_[begin].cell)] = {cells_[begin].cell, static_cast<std::uint32_t>(begin),
                                              static_cast<std::uint32_t>(end)};
        begin = end;
    }
}

// The cell's slot, or the empty one where it would go.
std::size_t BoundaryPointIndex::Grid::SlotOf(std::uint64_t cell) const {
    const std::size_t mask = slots_.size() - 1;
    // A multiplicative hash of the key, shifted and masked to the table size, followed by linear
    // probing. An empty slot has begin equal to end, so a lookup of an absent cell yields no
    // entries.
    std::size_t slot = static_cast<std::size_t>((cell * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (slots_[slot].begin != slots_[slot].end && slots_[slot].cell != cell)
        slot = (slot + 1) & mask;
    return slot;
}

const BoundaryPointIndex::Point* BoundaryPointIndex::Grid::Find(const AcGePoint2d& at) const {
    // An empty grid or a non-finite query finds nothing.
    if (cells_.empty() || !std::isfinite(at.x) || !std::isfinite(at.y))
        return nullptr;
    const Point* best = nullptr;
    std::uint32_t bestRank = 0;
    // The cell range covers every cell that the square of half side kPointTolerance around the
    // query touches.
    auto x0 = static_cast<std::int64_t>(std::floor((at.x - kPointTolerance) / kCell));
    auto x1 = static_cast<std::int64_t>(std::floor((at.x + kPointTolerance) / kCell));
    auto y0 = static_cast<std::int64_t>(std::floor((at.y - kPointTolerance) / kCell));
    auto y1 = static_cast<std::int64_t>(std::floor((at.y + kPointTolerance) / kCell));
    for (std::int64_t cx = x0; cx <= x1; ++cx)
        for (std::int64_t cy = y0; cy <= y1; ++cy) {
            const Slot& slot = slots_[SlotOf(geometry::ExactCellKey(cx, cy))];
            // A cell's points come in drawing order: the first one near enough is its best.
            for (std::uint32_t i = slot.begin; i < slot.end; ++i) {
                const Entry& entry = cells_[i];
                const Point& p = points_[entry.rank];
                if (p.centre.distanceTo(at) > kPointTolerance)
                    continue;
                // Across cells the lowest rank wins, so the result is the earliest-drawn point in
                // tolerance.
                if (best == nullptr || entry.rank < bestRank) {
                    best = &p;
                    bestRank = entry.rank;
                }
                break;
            }
        }
    return best;
}

BoundaryPointIndex::BoundaryPointIndex() {
    // One walk of the drawing finds the circles of both layers; each joins the grid of its layer,
    // in drawing order.
    SelectionSet selection;
    // The filter text lists type,layer pairs: circles on GD or on JZP. If the selection fails, the
    // set is dropped.
    if (!SelectByFilter(selection.Fill(), "*CIRCLE*,GD;*CIRCLE*,JZP", "", false))
        selection.Drop();
    const Adesk::Int32 n = selection.Length();
    std::string found;
    std::vector<Point> boundary, secondClass;
    for (Adesk::Int32 i = 0; i < n; ++i) {
        ads_name entity;
        if (!selection.At(i, entity))
            continue;
        std::vector<Point>* points = nullptr;
        const char* code = nullptr;
        {
            Opened<AcDbEntity> circle(entity, AcDb::kForRead);
            if (!circle)
                continue;
            // Layers are compared without letter case in GBK. A circle on any other layer is
            // skipped.
            const std::string layer = LayerNameOf(circle.get());
            if (platform::text::GbkEqualNoCase(layer, "GD")) {
                points = &secondClass;
                code = kSecondClassPointCode;
            } else if (platform::text::GbkEqualNoCase(layer, "JZP")) {
                points = &boundary;
                code = kBoundaryPointCode;
            } else {
                continue;
            }
        }
        // The code is read after the circle has left its block.
        GetEntityCode(entity, found);
        Point point;
        if (found != code || !GetBoundaryPointCenter(entity, point.centre))
            continue;
        if (!drawingutil::IdOfName(entity, point.id))
            continue;
        points->push_back(point);
    }
    // The grids are built once every circle has been sorted into its list.
    boundary_ = Grid(std::move(boundary));
    secondClass_ = Grid(std::move(secondClass));
}

// On a miss, false is returned and centre and id stay as they were.
bool BoundaryPointIndex::FindBoundaryPoint(const AcGePoint2d& at, AcGePoint2d& centre, AcDbObjectId& id) const {
    const Point* p = boundary_.Find(at);
    if (p == nullptr)
        return false;
    centre = p->centre;
    id = p->id;
    return true;
}

// The same as FindBoundaryPoint, over the GD circles.
bool BoundaryPointIndex::FindSecondClassPoint(const AcGePoint2d& at, AcGePoint2d& centre, AcDbObjectId& id) const {
    const Point* p = secondClass_.Find(at);
    if (p == nullptr)
        return false;
    centre = p->centre;
    id = p->id;
    return true;
}

}  // namespace cadastral
