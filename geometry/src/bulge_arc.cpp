/*
 * Derives arc geometry from bulge segments. The centre and radius come from the chord and the
 * sagitta, which is |bulge| times half the chord. For an arc given by centre, ends and direction,
 * the code also finds the sweep, a point's fraction along the arc, and the arc length. Sweep
 * normalises angle differences into [0, 2π), so all three share one convention.
 */
#include "geometry/bulge_arc.h"

#include <cmath>
#include <numbers>

namespace geometry {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

double Normalize(double angle) {
    angle = std::fmod(angle, kTwoPi);
    if (angle < 0.0)
        angle += kTwoPi;
    // Adding 2π to a tiny negative remainder can round to exactly 2π, which is mapped back to 0.
    return angle >= kTwoPi ? 0.0 : angle;
}

double DirectionAngle(const Point2d& from, const Point2d& to) { return std::atan2(to.y - from.y, to.x - from.x); }

double Sweep(const Point2d& centre, const Point2d& start, const Point2d& end, bool clockwise) {
    const double turn = DirectionAngle(centre, end) - DirectionAngle(centre, start);
    return Normalize(clockwise ? -turn : turn);
}

}  // namespace

void ArcCentreFromBulge(const Point2d& p1, const Point2d& p2, double bulge, Point2d& centre, double& radius) {
    const Point2d mid{0.5 * (p1.x + p2.x), 0.5 * (p1.y + p2.y)};
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    const double chord = std::sqrt(dx * dx + dy * dy);
    // A zero bulge or coincident ends give radius 0 at the midpoint rather than an arc.
    if (bulge == 0.0 || chord == 0.0) {
        centre = mid;
        radius = 0.0;
        return;
    }
    const double halfChord = 0.5 * chord;
    const double sagitta = std::fabs(bulge) * halfChord;
    // The radius follows from r = (s² + c²) / (2s); for a chord of 2 and bulge 1, the half chord
    // and sagitta are both 1, so the radius is 1 and side is 0, which puts the centre on the
    // midpoint: a semicircle.
    radius = (sagitta * sagitta + halfChord * halfChord) / (2.0 * sagitta);
    // Left normal of the chord (its angle plus pi/2); the centre lies on the side away from the arc.
    const double side = (bulge > 0.0 ? 1.0 : -1.0) * (radius - sagitta) / chord;
    centre = {mid.x - dy * side, mid.y + dx * side};
}

double ArcParameter(const Point2d& p, const Point2d& centre, const Point2d& start, const Point2d& end, bool clockwise) {
    const double sweep = Sweep(centre, start, end, clockwise);
    double angle = Sweep(centre, start, p, clockwise);
    // A point outside the arc is measured backward from the start when it is nearer that way; with
    // sweep π/2, a point 0.1 before the start has angle 2π - 0.1, which exceeds π/4 + π and so
    // becomes -0.1, a fraction of about -0.064.
    if (angle > 0.5 * sweep + std::numbers::pi)
        angle -= kTwoPi;
    return angle / sweep;
}

double ArcLength(const Point2d& centre, double radius, const Point2d& start, const Point2d& end, bool clockwise) {
    return radius * Sweep(centre, start, end, clockwise);
}

}  // namespace geometry
