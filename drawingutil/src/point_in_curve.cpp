/*
 * Decides whether a 2D point lies inside, on or outside a closed curve by casting a vertical line
 * through it that reaches past the curve's extents. The line is split at its crossings with the
 * curve, and the pieces are walked from the line's bottom end up to the piece holding the point.
 * Each crossing passed toggles inside, unless sampling the curve just beside it shows the curve
 * only touches the line there. Results are 1 inside, 0 on the curve, -1 outside, and -2 when the
 * curve is not closed or a query fails.
 */
#include "drawingutil/point_in_curve.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/cad/db_line.h"

#include "drawingutil/host_objects.h"

using namespace drawingutil;

namespace {

constexpr double kOnCurve = 0.0001;     // an intersection this close to the curve counts
constexpr double kOnLine = 0.001;       // an intersection this close to the test line is on it
constexpr double kSamePoint = 0.0001;   // ordered points closer than this are one
constexpr double kParamStep = 0.00001;  // how far to look along the curve on either side

// Owns the pieces from getSplitCurves and deletes them on every return path of the test.
struct Pieces {
    AcDbVoidPtrArray curves;
    ~Pieces() {
        for (int i = 0; i < curves.length(); ++i)
            delete static_cast<AcDbEntity*>(curves[i]);
    }
    const AcDbCurve* at(int i) const { return static_cast<const AcDbCurve*>(curves[i]); }
};

// A successful getParamAtPoint is taken as the point lying on the curve; its parameter is reported
// only when asked.
bool Contains(const AcDbCurve* curve, const AcGePoint3d& point, double* param = nullptr) {
    double t = 0;
    if (curve->getParamAtPoint(point, t) != Acad::eOk)
        return false;
    if (param != nullptr)
        *param = t;
    return true;
}

// A point near the parameter; a closed curve wraps past its ends, so that a crossing at the
// curve's start looks at both of its sides.
AcGePoint3d PointNear(const AcDbCurve* curve, double param) {
    double start = 0, end = 0;
    curve->getStartParam(start);
    curve->getEndParam(end);
    double span = end - start;
    // Only a positive span wraps: for start 0 and end 4, a parameter of -0.00001 becomes 3.99999.
    if (span > 0) {
        if (param < start)
            param += span;
        else if (param > end)
            param -= span;
    }
    AcGePoint3d point;
    curve->getPointAtParam(std::clamp(param, start, end), point);
    return point;
}

}  // namespace

// Keeps points within kOnLine of the line, snaps each to the line, and inserts it sorted by
// distance along the line; equal distances keep their input order.
void OrderPointsAlongCurve(const AcDbCurve* line, const AcGePoint3dArray& points, AcGePoint3dArray& ordered) {
    std::vector<std::pair<double, AcGePoint3d>> placed;
    for (int i = 0; i < points.length(); ++i) {
        const AcGePoint3d& p = points[i];
        AcGePoint3d onLine;
        double distance = 0;
        if (line->getClosestPointTo(p, onLine) != Acad::eOk || onLine.distanceTo(p) > kOnLine ||
            line->getDistAtPoint(onLine, distance) != Acad::eOk)
            continue;
        auto at = std::upper_bound(placed.begin(), placed.end(), distance,
                                   [](double d, const auto& item) { return d < item.first; });
        placed.insert(at, {distance, onLine});
    }
    std::vector<AcGePoint3d> list;
    for (const auto& item : placed)
        list.push_back(item.second);
    // Then one point near either neighbour is dropped per pass, treating the list as circular; for
    // distances 0, 0.00005 and 5, the first is dropped.
    bool removed = true;
    while (removed && list.size() >= 2) {
        removed = false;
        std::size_t n = list.size();
        for (std::size_t i = 0; i < n; ++i) {
            const AcGePoint3d& before = list[(i + n - 1) % n];
            const AcGePoint3d& after = list[(i + 1) % n];
            if (list[i].distanceTo(before) <= kSamePoint || list[i].distanceTo(after) <= kSamePoint) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
                break;
            }
        }
    }
    for (const AcGePoint3d& p : list)
        ordered.append(p);
}

int PointInCurveTest(const AcDbCurve* curve, const AcGePoint2d& point) {
    if (curve == nullptr || !curve->isClosed())
        return -2;
    AcGePoint3d start;
    if (curve->getStartPoint(start) != Acad::eOk)
        return -2;
    // The point takes the curve's start z so that on-curve queries work for a curve lying at a
    // height.
    AcGePoint3d p(point.x, point.y, start.z);
    if (Contains(curve, p))
        return 0;
    AcDbExtents extents;
    if (curve->getGeomExtents(extents) != Acad::eOk)
        return -2;
    double low = extents.minPoint().y, high = extents.maxPoint().y;
    // The line reaches half the height beyond each side: extents y 10 to 30 give e 10 and a line
    // from 0 to 40.
    double e = (high - low) / 2;
    if (p.y < low - e || p.y > high + e)
        return -1;

    AcDbLine line(AcGePoint3d(p.x, low - e, p.z), AcGePoint3d(p.x, high + e, p.z));
    AcGePoint3dArray hits, kept, ordered;
    curve->intersectWith(&line, AcDb::kOnBothOperands, hits);
    // Only hits within kOnCurve of the curve count; fewer than two means the point is outside.
    for (int i = 0; i < hits.length(); ++i) {
        const AcGePoint3d& hit = hits[i];
        AcGePoint3d closest;
        if (curve->getClosestPointTo(hit, closest) == Acad::eOk && closest.distanceTo(hit) <= kOnCurve)
            kept.append(hit);
    }
    if (kept.length() < 2)
        return -1;
    OrderPointsAlongCurve(&line, kept, ordered);
    Pieces pieces;
    if (line.getSplitCurves(ordered, pieces.curves) != Acad::eOk)
        return -2;

    // The walk starts at the line's bottom end, below the curve, with inside false.
    AcGePoint3d a = line.startPoint();
    std::vector<bool> visited(static_cast<std::size_t>(pieces.curves.length()), false);
    bool inside = false, placed = false;
    for (;;) {
        int found = -1;
        // With no unvisited piece at the current end, the walk stops and the point was never
        // reached.
        for (int i = 0; i < pieces.curves.length() && found < 0; ++i) {
            if (!visited[static_cast<std::size_t>(i)] && Contains(pieces.at(i), a))
                found = i;
        }
        if (found < 0)
            break;
        visited[static_cast<std::size_t>(found)] = true;
        const AcDbCurve* piece = pieces.at(found);
        if (Contains(piece, p)) {
            placed = true;
            break;
        }
        AcGePoint3d s, t;
        piece->getStartPoint(s);
        piece->getEndPoint(t);
        // The walk moves on to the piece's far end.
        a = s.distanceTo(a) <= t.distanceTo(a) ? t : s;
        double t1 = 0, t2 = 0, ta = 0;
        bool sideTest = false;
        AcGePoint3d x1, x2;
        // When both ends lie on the curve and the curve's parameter midpoint lies on the piece,
        // the curve runs along the line; its sides are then sampled just beyond both ends, and a
        // true crossing has samples on opposite sides of the point's x.
        if (Contains(curve, s, &t1) && Contains(curve, t, &t2)) {
            AcGePoint3d mid;
            curve->getPointAtParam((t1 + t2) / 2, mid);
            if (Contains(piece, mid)) {  // the curve runs along the line here
                x1 = PointNear(curve, std::min(t1, t2) - kParamStep);
                x2 = PointNear(curve, std::max(t1, t2) + kParamStep);
                sideTest = true;
            } else {
                inside = !inside;
            }
        } else if (Contains(curve, a, &ta)) {
            x1 = PointNear(curve, ta + kParamStep);
            x2 = PointNear(curve, ta - kParamStep);
            sideTest = true;
        } else {
            inside = !inside;
        }
        // A curve that stays on one side of the line only touches it.
        if (sideTest && !((x2.x - p.x) * (x1.x - p.x) > 0))
            inside = !inside;
    }
    // Never reaching the point's piece gives -2, not outside.
    if (!placed)
        return -2;
    return inside ? 1 : -1;
}

int PointInClosedCurve(const ads_name entity, const AcGePoint2d& point) {
    // An entity that cannot be opened as a curve gives -2.
    Opened<AcDbCurve> curve(entity, AcDb::kForRead);
    if (!curve)
        return -2;
    return PointInCurveTest(curve.get(), point);
}
