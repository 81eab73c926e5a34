/*
 * Arc helpers for bulged segments. One function turns a bulge segment into its centre, radius and
 * start and end angles; the other two use such an arc to find where a point lies on it as a
 * fraction of the sweep, and the nearest point of the arc to a given point. Both arc functions
 * first run UnwrappedAngles so that an arc passing angle 0 can be tested with plain comparisons.
 * Angles and distances are tested with the tolerance kEps.
 */
#include "geometry/arc_geometry.h"

#include <cmath>
#include <numbers>

#include "geometry/arc_pair_intersection.h"
#include "geometry/line_primitives.h"
#include "geometry/point_segment_tests.h"

namespace geometry {
namespace {

constexpr double kEps = 1e-6;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// p's direction from the centre, and the start angle, both brought onto one turn with the end
// angle when the arc passes angle 0.
void UnwrappedAngles(const Point2d& p, const Point2d& centre, double& start, double end, double& theta) {
    theta = SegmentAngle(centre.x, centre.y, p.x, p.y);
    // Start above end means the arc passes angle 0. For example, with start 350° and end 10°,
    // start becomes -10°, a point at 355° becomes -5° and one at 5° stays, so both fall between
    // start and end.
    if (start > end) {
        if (theta > end + kEps)
            theta -= kTwoPi;
        start -= kTwoPi;
    }
}

}  // namespace

bool SegmentPolarGeometry(const Point2d& p1, const Point2d& p2, double bulge, Point2d& centre, double& radius,
                          double& startAngle, double& endAngle) {
    // A zero or non-finite bulge, or coincident ends, gives no arc: false is returned and the
    // outputs are left unchanged.
    if (bulge == 0.0 || !std::isfinite(bulge) || PointsCoincide(p1.x, p1.y, p2.x, p2.y))
        return false;
    const ArcRecord arc = ArcFromBulgeSegment(p1, p2, bulge);
    centre = arc.centre;
    radius = arc.radius;
    startAngle = arc.startAngle;
    endAngle = arc.endAngle;
    return true;
}

bool PointOnArcParameter(const Point2d& p, const Point2d& centre, double startAngle, double endAngle, double radius,
                         double& t) {
    double start = startAngle;
    double theta = 0.0;
    UnwrappedAngles(p, centre, start, endAngle, theta);
    // The angle must lie in the arc's range widened by kEps at each end.
    if (theta < start - kEps || theta > endAngle + kEps)
        return false;
    const Point2d q = PolarPoint(centre.x, centre.y, theta, radius);
    // The point must also lie on the circle: the circle point at the same angle has to pass
    // PointsWithin with p at kEps.
    if (!PointsWithin(q, p, kEps))
        return false;
    const double sweep = endAngle - start;
    // For example, start 0, end pi/2 and p at pi/4 give t = 0.5; a zero sweep gives 0.
    t = sweep == 0.0 ? 0.0 : (theta - start) / sweep;
    return true;
}

double NearestPointOnArc(const Point2d& p, const Point2d& centre, double startAngle, double endAngle, double radius,
                         Point2d& nearest) {
    double start = startAngle;
    double theta = 0.0;
    UnwrappedAngles(p, centre, start, endAngle, theta);
    const Point2d q = PolarPoint(centre.x, centre.y, theta, radius);
    // Inside the angle range the answer is the radial projection of p onto the circle.
    if (theta >= start - kEps && theta <= endAngle + kEps) {
        nearest = q;
    } else {
        const Point2d first = PolarPoint(centre.x, centre.y, startAngle, radius);
        const Point2d last = PolarPoint(centre.x, centre.y, endAngle, radius);
        // Outside the range the nearer arc end to the projection is taken; on a tie the end point
        // wins.
        nearest = SquaredDistance(q, first) < SquaredDistance(q, last) ? first : last;
    }
    return std::sqrt(SquaredDistance(p, nearest));
}

}  // namespace geometry
