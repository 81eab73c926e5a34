#include "geometry/gap_distances.h"

#include <cmath>

#include "geometry/cell_grid.h"
#include "geometry/flat_key_map.h"
#include "geometry/segment_distance.h"

namespace geometry {

double SquaredDistance2d(const Point2d& a, const Point2d& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool AnyPointWithin(const PointList& points, const Point2d& p, double d) {
    const double limit = d * d;
    for (const Point2d& q : points)
        if (SquaredDistance2d(q, p) <= limit)
            return true;
    return false;
}

double NearestPointDistance(const PointList& points, const Point2d& p, Point2d& nearest) {
    if (points.empty())
        return 0.0;
    double best = SquaredDistance2d(points[0], p);
    std::size_t bestIndex = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double d = SquaredDistance2d(points[i], p);
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    nearest = points[bestIndex];
    return std::sqrt(best);
}

double DistanceToPolyline(const PointList& points, const Point2d& p) {
    if (points.empty())
        return 0.0;
    if (points.size() == 1)
        return std::sqrt(SquaredDistance2d(points[0], p));
    Point2d foot;
    std::size_t segment = 0;
    double parameter = 0.0;
    return std::sqrt(NearestPointOnPolyline(points, p, foot, segment, parameter));
}

class PointGrid::Cells : public FlatKeyMap {};

namespace {
// More cells than this around one point and the points are tested one by one.
constexpr std::int64_t kMostCells = 64;
// Cells this many distances wide: the square round a point then meets 2.25 cells on average
// instead of 9, each a probe that misses the cache once the grid is large, while points as far
// apart as a parcel's corners still mostly have a cell to themselves.
constexpr double kCellsPerDistance = 4.0;
}  // namespace

PointGrid::PointGrid(double distance)
    : distance_(std::isfinite(distance) && distance > 0.0 ? distance : 0.0),
      cell_(distance_ > 0.0 ? kCellsPerDistance * distance_ : 1.0),
      heads_(std::make_unique<Cells>()) {}

PointGrid::~PointGrid() = default;

// Far-off or huge coordinates (and NaN) share an edge cell instead of overflowing; the distance
// test that follows keeps the answers right.
std::int64_t PointGrid::CellIndex(double coordinate) const { return geometry::CellIndex(coordinate, cell_); }

void PointGrid::Add(const Point2d& p) {
    const std::uint64_t key = geometry::CellKey(CellIndex(p.x), CellIndex(p.y));
    const auto index = static_cast<std::uint32_t>(points_.size());
    points_.push_back(p);
    next_.push_back(heads_->Find(key));
    heads_->Set(key, index);
    ++size_;
}

bool PointGrid::AnyWithin(const Point2d& p) const {
    if (size_ == 0)
        return false;
    // The cells the square p ± d touches. Rounding keeps order, so the cells of p ± reach hold
    // every point within reach whatever the coordinates; the reach only covers a squared distance
    // that rounds to at most d² (or that underflows, for a tiny d). A margin growing with the
    // coordinates would walk up to every cell between the edge cells and p.
    const double reach = distance_ * (1.0 + 1e-6) + 1e-150;
    const std::int64_t x0 = CellIndex(p.x - reach), x1 = CellIndex(p.x + reach);
    const std::int64_t y0 = CellIndex(p.y - reach), y1 = CellIndex(p.y + reach);
    const double limit = distance_ * distance_;
    // A few cells at most; should rounding ever make more, every point is tested instead.
    const std::int64_t across = x1 - x0 + 1, up = y1 - y0 + 1;
    if (across > kMostCells || up > kMostCells / across) {
        for (const Point2d& q : points_)
            if (SquaredDistance2d(q, p) <= limit)
                return true;
        return false;
    }
    for (std::int64_t x = x0; x <= x1; ++x)
        for (std::int64_t y = y0; y <= y1; ++y) {
            for (std::uint32_t i = heads_->Find(geometry::CellKey(x, y)); i != Cells::kNone; i = next_[i])
                if (SquaredDistance2d(points_[i], p) <= limit)
                    return true;
        }
    return false;
}

bool PointGrid::Places(const Point2d& p) const {
    const double unit = distance_ > 0.0 ? distance_ : 1.0;
    return geometry::HasOwnCell(p.x, unit) && geometry::HasOwnCell(p.y, unit);
}

bool PointGrid::TestAndAdd(const Point2d& p) {
    if (AnyWithin(p))
        return true;
    Add(p);
    return false;
}

}  // namespace geometry
