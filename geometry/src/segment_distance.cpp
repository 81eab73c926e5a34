/*
 * Finds the nearest point and squared distance from a point to straight segments and to a
 * polyline's straight sides, and tests whether a point lies on a segment. Each clamps through the
 * projection parameter along a to b: below 0 the answer is a, above 1 it is b, otherwise the
 * perpendicular foot.
 */
#include "geometry/segment_distance.h"

#include <cmath>

#include "geometry/line_primitives.h"

namespace geometry {

Point2d ClosestPointOnSegment(const Point2d& p, const Point2d& a, const Point2d& b) {
    const double t = ProjectionParameter(p, a, b);
    if (t < 0.0)
        return a;
    if (t > 1.0)
        return b;
    return ProjectPointOnLine(p, a, b);
}

double SegmentDistanceSquared(const Point2d& p, const Point2d& a, const Point2d& b) {
    const double t = ProjectionParameter(p, a, b);
    if (t < 0.0)
        return SquaredDistance(p, a);
    if (t > 1.0)
        return SquaredDistance(p, b);
    const double length2 = SquaredDistance(a, b);
    const double along = Dot2(p.x - a.x, p.y - a.y, b.x - a.x, b.y - a.y);
    // Squared distance to a less the squared projection length; rounding may leave it just below 0.
    const double d = SquaredDistance(p, a) - along * along / length2;
    return d < 0.0 ? 0.0 : d;
}

bool IsPointOnSegment(const Point2d& p, const Point2d& a, const Point2d& b) {
    const double d = Dot2(p.x - a.x, p.y - a.y, b.x - a.x, b.y - a.y);
    const double length2 = SquaredDistance(a, b);
    // Rejects points whose projection falls before a or past b, with slack that grows with the
    // segment length to absorb rounding.
    if (d < -1e-12 || d > length2 + std::sqrt(length2) * 2e-14 + 1e-12)
        return false;
    if (length2 < 1e-24)
        return SquaredDistance(p, a) < 1e-12;
    // cross squared over length squared is the squared distance to the line, so p must lie within
    // 1e-6 of it.
    const double cross = (p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x);
    return cross * cross / length2 < 1e-12;
}

double NearestPointOnPolyline(const PointList& points, const Point2d& p, Point2d& foot, std::size_t& segment,
                              double& parameter) {
    // With fewer than two points it returns 0 and leaves foot, segment and parameter unset.
    if (points.size() < 2)
        return 0.0;
    // -1 marks that no side has been measured yet; on a tie the earlier side is kept.
    double best = -1.0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Point2d& a = points[i];
        const Point2d& b = points[i + 1];
        const double d = SegmentDistanceSquared(p, a, b);
        if (best >= 0.0 && !(d < best))
            continue;
        best = d;
        foot = ClosestPointOnSegment(p, a, b);
        segment = i;
        // This parameter is not clamped, so it can fall outside 0..1 while foot sits at an end.
        parameter = ProjectionParameter(p, a, b);
    }
    return best;
}

}  // namespace geometry
