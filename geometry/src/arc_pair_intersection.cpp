/*
 * Intersects two circular arcs, each stored as centre, radius and start and end angles. It appends
 * the meeting points to a caller's list and returns how many it added. ArcFromBulgeSegment builds
 * such a record from a bulge segment. IntersectCircles gives the two candidate points of the full
 * circles, and AngleOnArc keeps a point only if its angle lies in an arc's range, with flags that
 * decide whether each end counts. Arcs sharing a centre take a separate path: the ends of each arc
 * are tested against the other arc, because their circles cannot cross.
 */
#include "geometry/arc_pair_intersection.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "geometry/bulge_arc.h"
#include "geometry/line_primitives.h"

namespace geometry {
namespace {

constexpr double kEps = 1e-6;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The tolerance is applied to each axis on its own, so points count as equal inside a kEps square
// rather than a circle.
bool Coincide(const Point2d& a, const Point2d& b) { return std::fabs(a.x - b.x) < kEps && std::fabs(a.y - b.y) < kEps; }

Point2d PointAt(const ArcRecord& arc, double angle) {
    return PolarPoint(arc.centre.x, arc.centre.y, angle, arc.radius);
}

// Only entries from index from onward are compared, so points already in the list before the
// current call are never treated as duplicates.
void AppendOnce(PointList& points, std::size_t from, const Point2d& p) {
    for (std::size_t i = from; i < points.size(); ++i)
        if (Coincide(points[i], p))
            return;
    points.push_back(p);
}

}  // namespace

ArcRecord ArcFromBulgeSegment(const Point2d& p1, const Point2d& p2, double bulge) {
    ArcRecord arc;
    ArcCentreFromBulge(p1, p2, bulge, arc.centre, arc.radius);
    arc.startAngle = SegmentAngle(arc.centre.x, arc.centre.y, p1.x, p1.y);
    arc.endAngle = SegmentAngle(arc.centre.x, arc.centre.y, p2.x, p2.y);
    // Swapping makes the arc run from startAngle up to endAngle for either sign of bulge, which is
    // the direction AngleOnArc assumes.
    if (bulge < 0.0)
        std::swap(arc.startAngle, arc.endAngle);
    return arc;
}

bool AngleOnArc(const ArcRecord& arc, const Point2d& p, bool includeStart, bool includeEnd) {
    double theta = SegmentAngle(arc.centre.x, arc.centre.y, p.x, p.y);
    double start = arc.startAngle;
    // When start is above end the arc wraps through angle 0, so start and any theta above end move
    // down by 2π to form one interval; for start 5.5, end 0.5 and theta 6.0 this gives start -0.78
    // and theta -0.28, which lies within [-0.78, 0.5].
    if (start > arc.endAngle) {
        if (theta > arc.endAngle + kEps)
            theta -= kTwoPi;
        start -= kTwoPi;
    }
    // A factor of +1 widens the range by kEps at that end so a point on the end counts; -1 narrows
    // it so a point within kEps of the end is rejected.
    const double ks = includeStart ? 1.0 : -1.0;
    const double ke = includeEnd ? 1.0 : -1.0;
    return theta >= start - ks * kEps && theta <= arc.endAngle + ke * kEps;
}

// With c1 taken as origin and d = c2 - c1, every common point x satisfies x·d = u, the chord line;
// the caller must already know that the circles meet and that the centres differ, because dx and
// dy both zero would divide by zero.
void IntersectCircles(const Point2d& c1, double r1, const Point2d& c2, double r2, Point2d& p, Point2d& q) {
    const double dx = c2.x - c1.x;
    const double dy = c2.y - c1.y;
    const double m = dx * dx + dy * dy;
    const double u = (m + r1 * r1 - r2 * r2) / 2.0;
    // Touching circles may leave a root argument just below 0 through rounding.
    auto root = [](double v) { return v > 0.0 ? std::sqrt(v) : 0.0; };
    if (dx == 0.0) {
        const double y = u / dy;
        const double x = root(r1 * r1 - y * y);
        p = {c1.x + x, c1.y + y};
        q = {c1.x - x, c1.y + y};
    } else if (dy == 0.0) {
        const double x = u / dx;
        const double y = root(r1 * r1 - x * x);
        p = {c1.x + x, c1.y + y};
        q = {c1.x + x, c1.y - y};
    } else {
        // along is the fraction of d from c1 to the chord's foot, and h scales the perpendicular
        // (-dy, dx) to half the chord; for c1 (0,0), r1 5, c2 (6,8), r2 5: m 100, u 50, along 0.5,
        // h 0, so both points are (3,4).
        const double along = u / m;
        const double h = root(r1 * r1 - u * u / m) / std::sqrt(m);
        p = {c1.x + along * dx - h * dy, c1.y + along * dy + h * dx};
        q = {c1.x + along * dx + h * dy, c1.y + along * dy - h * dx};
    }
}

int IntersectArcPair(const ArcRecord& arc1, const ArcRecord& arc2, PointList& points, bool includeStart1,
                     bool includeEnd1, bool includeStart2, bool includeEnd2) {
    const std::size_t before = points.size();
    // Concentric arcs of equal radius lie on one circle, so their meeting points can only be ends
    // of one arc that fall on the other; AppendOnce stops an end shared by both arcs from being
    // added twice.
    if (Coincide(arc1.centre, arc2.centre)) {
        // No crossing at the centre: concentric circles of different radii never meet, and arcs of
        // one circle meet where an end of one lies on the other.
        if (std::fabs(arc1.radius - arc2.radius) >= kEps)
            return 0;
        const Point2d ends2[] = {PointAt(arc2, arc2.startAngle), PointAt(arc2, arc2.endAngle)};
        if (includeStart2 && AngleOnArc(arc1, ends2[0], includeStart1, includeEnd1))
            AppendOnce(points, before, ends2[0]);
        if (includeEnd2 && AngleOnArc(arc1, ends2[1], includeStart1, includeEnd1))
            AppendOnce(points, before, ends2[1]);
        const Point2d ends1[] = {PointAt(arc1, arc1.startAngle), PointAt(arc1, arc1.endAngle)};
        if (includeStart1 && AngleOnArc(arc2, ends1[0], includeStart2, includeEnd2))
            AppendOnce(points, before, ends1[0]);
        if (includeEnd1 && AngleOnArc(arc2, ends1[1], includeStart2, includeEnd2))
            AppendOnce(points, before, ends1[1]);
        // The count is the growth of the list during this call, not its total size.
        return static_cast<int>(points.size() - before);
    }
    const double d = std::hypot(arc2.centre.x - arc1.centre.x, arc2.centre.y - arc1.centre.y);
    // Rejects centres too far apart and circles nested one inside the other; the test has no
    // tolerance, so near-tangent cases depend on rounding.
    if (d > arc1.radius + arc2.radius || d < std::fabs(arc1.radius - arc2.radius))
        return 0;
    Point2d candidates[2];
    IntersectCircles(arc1.centre, arc1.radius, arc2.centre, arc2.radius, candidates[0], candidates[1]);
    // Each candidate must lie on both arcs, tested with that arc's own end flags.
    for (const Point2d& p : candidates)
        if (AngleOnArc(arc1, p, includeStart1, includeEnd1) && AngleOnArc(arc2, p, includeStart2, includeEnd2))
            points.push_back(p);
    return static_cast<int>(points.size() - before);
}

}  // namespace geometry
