/*
 * Intersects two circles, or a line a·x + b·y + c = 0 with a circle, using an absolute tolerance
 * kZero. Each function writes its points to p and q and returns how many there are. When there is
 * one touching point, p and q are the same. CircleCircleIntersection returns -1 for two identical
 * circles and leaves p and q unchanged.
 */
#include "geometry/circle_intersection.h"

#include <cmath>

namespace geometry {

namespace {
constexpr double kZero = 1e-10;
}

int CircleCircleIntersection(const Point2d& centre1, double radius1, const Point2d& centre2, double radius2, Point2d& p,
                             Point2d& q) {
    const double dx = centre2.x - centre1.x;
    const double dy = centre2.y - centre1.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    // The circles are too far apart to meet.
    if (d - radius1 - radius2 > kZero)
        return 0;
    // Same centre and radius within tolerance: infinitely many common points.
    if (std::fabs(dx) < kZero && std::fabs(dy) < kZero && std::fabs(radius1 - radius2) < kZero)
        return -1;
    // One circle lies inside the other, or the centres match exactly; d == 0 also guards the
    // divisions below.
    if (std::fabs(radius1 - radius2) - d > kZero || d == 0.0)
        return 0;
    // along is the distance from centre1 to the chord's foot, found from r1² - along² = r2² - (d -
    // along)²; for d 10, radii 6 and 8: along 3.6 and h 4.8.
    const double along = (d * d + radius1 * radius1 - radius2 * radius2) / (2.0 * d);
    // fmax keeps rounding from passing a small negative value to sqrt.
    const double h = std::sqrt(std::fmax(0.0, radius1 * radius1 - along * along));
    const Point2d foot{centre1.x + along * dx / d, centre1.y + along * dy / d};
    // Only outer tangency is reported as one point.
    if (std::fabs(d - radius1 - radius2) <= kZero) {
        p = q = foot;
        return 1;
    }
    p = {foot.x - h * dy / d, foot.y + h * dx / d};
    q = {foot.x + h * dy / d, foot.y - h * dx / d};
    return 2;
}

int LineCircleIntersection(double centreX, double centreY, double radius, double a, double b, double c, Point2d& p,
                           Point2d& q) {
    // With both coefficients near zero there is no line.
    if (std::fabs(a) < kZero && std::fabs(b) < kZero)
        return 0;
    if (std::fabs(a) < kZero || std::fabs(b) < kZero) {
        // Axis-parallel lines are solved directly: the offset from the centre across the line.
        const bool horizontal = std::fabs(a) < kZero;
        // A horizontal line b·y + c = 0 lies at y = -c / b, and a vertical one at x = -c / a.
        const double level = horizontal ? -c / b : -c / a;
        const double offset = level - (horizontal ? centreY : centreX);
        const double across = std::fabs(offset);
        if (across > radius)
            return 0;
        const double h = across == radius ? 0.0 : std::sqrt(radius * radius - offset * offset);
        if (horizontal) {
            p = {centreX - h, level};
            q = {centreX + h, level};
        } else {
            p = {level, centreY - h};
            q = {level, centreY + h};
        }
        // The single-point case needs exact equality here, unlike the tolerance used for general
        // lines.
        return across == radius ? 1 : 2;
    }
    const double norm = std::sqrt(a * a + b * b);
    const double ua = a / norm;
    const double ub = b / norm;
    // The signed distance from the centre to the line; subtracting it along the unit normal gives
    // the foot of the perpendicular.
    const double distance = (a * centreX + b * centreY + c) / norm;
    const Point2d foot{centreX - distance * ua, centreY - distance * ub};
    const double disc = radius * radius - distance * distance;
    if (disc < -kZero)
        return 0;
    if (std::fabs(disc) <= kZero) {
        p = q = foot;
        return 1;
    }
    const double h = std::sqrt(disc);
    // (ub, -ua) runs along the line, so p and q lie h either side of the foot.
    p = {foot.x + h * ub, foot.y - h * ua};
    q = {foot.x - h * ub, foot.y + h * ua};
    return 2;
}

}  // namespace geometry
