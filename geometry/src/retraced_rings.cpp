#include "geometry/retraced_rings.h"

#include <cmath>
#include <cstddef>

namespace geometry {
namespace {

// Below it a side is straight, as everywhere in the engine.
constexpr double kArcTolerance = 0.001;
// Two arcs on the same chord are one when their bulges differ by less.
constexpr double kBulgeTolerance = 1e-6;

bool Straight(double bulge) { return !(std::fabs(bulge) >= kArcTolerance); }

bool Coincide(const Point2d& a, const Point2d& b, double tolerance) {
    return SquaredDistance(a, b) <= tolerance * tolerance;
}

// The side p->i (bulge bp) and the side i->q (bulge bi) run along each other from i: straight
// sides where q lies on the line back through p, arcs where the second is the first backwards.
bool IsSpikeTip(const Point2d& p, const Point2d& i, const Point2d& q, double bp, double bi, double tolerance) {
    if (Straight(bp) && Straight(bi)) {
        const double dx = i.x - p.x, dy = i.y - p.y;
        const double length2 = dx * dx + dy * dy;
        if (!(length2 > 0.0) || !(dx * (q.x - i.x) + dy * (q.y - i.y) < 0.0))
            return false;
        const double cross = dx * (q.y - p.y) - dy * (q.x - p.x);
        return cross * cross <= tolerance * tolerance * length2;
    }
    return !Straight(bp) && !Straight(bi) && std::fabs(bp + bi) <= kBulgeTolerance && Coincide(p, q, tolerance);
}

void Erase(PointList& points, DoubleList& bulges, std::size_t k) {
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(k));
    bulges.erase(bulges.begin() + static_cast<std::ptrdiff_t>(k));
}

// Takes out spike tips until a whole round finds none; each tip may leave its neighbour one.
bool RemoveSpikes(PointList& points, DoubleList& bulges, double tolerance) {
    bool removed = false;
    std::size_t i = 0;
    std::size_t quiet = 0;  // vertices looked at since the last change
    while (points.size() >= 2 && quiet < points.size()) {
        const std::size_t n = points.size();
        if (n == 2) {
            // Out and back on the same side: all spike.
            if (IsSpikeTip(points[0], points[1], points[0], bulges[0], bulges[1], tolerance)) {
                points.clear();
                bulges.clear();
                removed = true;
            }
            break;
        }
        i %= n;
        const std::size_t p = (i + n - 1) % n;
        const std::size_t q = (i + 1) % n;
        if (!IsSpikeTip(points[p], points[i], points[q], bulges[p], bulges[i], tolerance)) {
            ++i;
            ++quiet;
            continue;
        }
        removed = true;
        quiet = 0;
        std::size_t kept = p;
        if (Coincide(points[p], points[q], tolerance)) {
            // Back where it left: the tip and the return go; p goes on along the side leaving q.
            bulges[p] = bulges[q];
            Erase(points, bulges, i > q ? i : q);
            Erase(points, bulges, i > q ? q : i);
            kept -= (i < p ? 1 : 0) + (q < p ? 1 : 0);
        } else {
            // Back part of the way, or further along the same line: p runs straight to q.
            bulges[p] = 0.0;
            Erase(points, bulges, i);
            kept -= i < p ? 1 : 0;
        }
        // The side from p changed: p, and the vertex after it, are looked at again.
        i = kept;
    }
    if (removed && points.size() == 1) {
        points.clear();
        bulges.clear();
    }
    return removed;
}

// The shortest round that the whole list repeats, kept alone.
bool KeepOneRound(PointList& points, DoubleList& bulges, double tolerance) {
    const std::size_t n = points.size();
    for (std::size_t m = 2; 2 * m <= n; ++m) {
        if (!Coincide(points[m], points[0], tolerance) || n % m != 0)
            continue;
        bool repeats = true;
        for (std::size_t k = m; k < n && repeats; ++k)
            repeats = Coincide(points[k], points[k - m], tolerance) &&
                      std::fabs(bulges[k] - bulges[k - m]) <= kBulgeTolerance;
        if (!repeats)
            continue;
        points.resize(m);
        bulges.resize(m);
        return true;
    }
    return false;
}

}  // namespace

bool RemoveRetracing(PointList& points, DoubleList& bulges, double tolerance) {
    const std::size_t n = points.size();
    if (n != bulges.size() || n < 2)
        return false;
    // One pass answers for nearly every ring: no vertex turns back the way it came, and the first
    // vertex does not come round again.
    bool tip = false;
    bool again = false;
    for (std::size_t i = 0, p = n - 1; i < n && !tip; p = i++) {
        const Point2d& from = points[p];
        const Point2d& at = points[i];
        const Point2d& to = points[i + 1 < n ? i + 1 : 0];
        // A tip turns back: its chords run against each other, arcs or not.
        tip = (at.x - from.x) * (to.x - at.x) + (at.y - from.y) * (to.y - at.y) < 0.0 &&
              IsSpikeTip(from, at, to, bulges[p], bulges[i], tolerance);
        again = again || (i >= 2 && 2 * i <= n && Coincide(at, points[0], tolerance));
    }
    const bool spikes = tip && RemoveSpikes(points, bulges, tolerance);
    const bool rounds = (spikes || again) && KeepOneRound(points, bulges, tolerance);
    return spikes || rounds;
}

}  // namespace geometry
