/*
 * Models a path of straight and circular segments, each holding its own span of the curve
 * parameter, and answers curve queries over it: points, derivatives and distances at a parameter,
 * closest points, area, extents, intersections, sub-pieces and offsets. Segments are appended by
 * AddLine, AddBulge or AddArc, and FromEcs can then move them from an entity coordinate system
 * into world coordinates. Keep caches the magnitude and the cumulative segment lengths in kept_.
 * Magnitude uses that cache whenever it is set, and DistAtParam uses it while its count still
 * matches the segments. Intersections solve each pair of segments as lines or circles and filter
 * the hits by a tolerance scaled to the size of the coordinates; Offset uses them to join its
 * offset segments.
 */
#include "platform/cad/curve_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::cad {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Brings an angle into 0..2π: fmod keeps the sign of its argument, so a negative remainder is
// shifted up, and -π/2 becomes 3π/2.
double NormalizeAngle(double a) {
    a = std::fmod(a, kTwoPi);
    if (a < 0)
        a += kTwoPi;
    return a;
}

// Where an angle falls along an arc, as a fraction of its sweep (may be outside 0..1).
double ArcFraction(const PathSegment& s, double angle) {
    // A zero sweep has no fraction to give, so every angle maps to its start.
    if (s.sweep == 0)
        return 0;
    // Delta is measured in the arc's own direction: counter-clockwise from the start for a
    // positive sweep, clockwise for a negative one.
    double delta = s.sweep > 0 ? NormalizeAngle(angle - s.startAngle) : NormalizeAngle(s.startAngle - angle);
    double t = delta / std::abs(s.sweep);
    // Past the end: measure backwards from the start if that is closer.
    if (t > 1) {
        // For start 0 and sweep π/2, angle -0.1 gives delta ≈ 6.18 and t ≈ 3.94; back ≈ 0.064 is
        // below t - 1, so -0.064 is returned, just before the start.
        double back = (kTwoPi - delta) / std::abs(s.sweep);
        if (back < t - 1)
            return -back;
    }
    return t;
}

// Drops z, because the planar intersection code below works in x and y only.
AcGePoint2d P2(const AcGePoint3d& p) { return {p.x, p.y}; }
}  // namespace

// A point tolerance that grows with the size of the coordinates: the larger of the drawing's
// equal-point tolerance and 1e-12 of the magnitude, so near 1e9 the relative term is 1e-3.
double ScaledTolerance(double magnitude) {
    return std::max(AcGeContext::gTol.equalPoint(), std::abs(magnitude) * 1e-12);
}

// An arc's length is its radius times the absolute sweep in radians; a line's is its chord
// measured in 3D.
double PathSegment::length() const {
    if (!arc)
        return start.distanceTo(end);
    return radius * std::abs(sweep);
}

// A line is interpolated without clamping, so a t outside 0..1 extrapolates. An arc clamps t and
// returns its stored ends exactly, so neighbouring segments meet without rounding; its inner
// points take the start's z.
AcGePoint3d PathSegment::pointAt(double t) const {
    if (!arc)
        return AcGePoint3d(start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t,
                           start.z + (end.z - start.z) * t);
    if (t <= 0)
        return start;
    if (t >= 1)
        return end;
    double a = startAngle + sweep * t;
    return AcGePoint3d(center.x + radius * std::cos(a), center.y + radius * std::sin(a), start.z);
}

// The derivative is taken with respect to the path parameter, not t: the rate along the segment is
// divided by its parameter span, and a zero span counts as one. For an arc, differentiating center
// + radius (cos a, sin a) with a = startAngle + sweep t gives radius sweep (-sin a, cos a).
AcGeVector3d PathSegment::derivative(double t) const {
    double span = param1 - param0;
    if (span == 0)
        span = 1;
    if (!arc)
        return (end - start) / span;
    double a = startAngle + sweep * t;
    return AcGeVector3d(-std::sin(a), std::cos(a), 0) * (radius * sweep / span);
}

// For a line, p is projected onto the segment and clamped to its ends, and a zero-length line
// gives 0. For an arc, the result is the fraction of p's angle about the centre; an angle outside
// the sweep falls back to whichever end is nearer p.
double PathSegment::closestT(const AcGePoint3d& p) const {
    if (!arc) {
        AcGeVector3d d = end - start;
        double len2 = d.dotProduct(d);
        if (len2 == 0)
            return 0;
        return std::clamp((p - start).dotProduct(d) / len2, 0.0, 1.0);
    }
    double angle = std::atan2(p.y - center.y, p.x - center.x);
    double t = ArcFraction(*this, angle);
    if (t >= 0 && t <= 1)
        return t;
    return pointAt(0).distanceTo(p) <= pointAt(1).distanceTo(p) ? 0.0 : 1.0;
}

// The bulge is the tangent of a quarter of the sweep, so a counter-clockwise half circle (sweep π)
// has bulge 1 and a clockwise one has -1.
double PathSegment::bulge() const { return arc ? std::tan(sweep / 4) : 0.0; }

// Only the ends and the parameter span are set here; every other field keeps PathSegment's
// defaults.
void CurvePath::AddLine(const AcGePoint3d& a, const AcGePoint3d& b, double p0, double p1) {
    PathSegment s;
    s.start = a;
    s.end = b;
    s.param0 = p0;
    s.param1 = p1;
    segments.push_back(s);
}

// Builds the arc that a polyline bulge describes between a and b. The end always takes a's z, so
// the segment is flat, even when degenerate input (a zero or non-finite bulge, or coincident x-y
// ends) turns it into a line.
void CurvePath::AddBulge(const AcGePoint3d& a, const AcGePoint3d& b, double bulge, double p0, double p1) {
    // A straight span is known by its bulge alone, without measuring the chord.
    if (bulge == 0 || !std::isfinite(bulge) || std::hypot(b.x - a.x, b.y - a.y) == 0) {
        AddLine(a, AcGePoint3d(b.x, b.y, a.z), p0, p1);
        return;
    }
    // The centre lies off the chord's midpoint, to the left for a counter-clockwise arc.
    double k = (1 - bulge * bulge) / (4 * bulge);
    // k is the centre's offset in chord lengths. Bulge 1 gives k 0, the centre at the midpoint of
    // a half circle; bulge 0.5 gives 0.375. A negative bulge gives a negative k, which puts the
    // centre to the right for a clockwise arc.
    AcGePoint2d mid((a.x + b.x) / 2, (a.y + b.y) / 2);
    AcGeVector2d left(-(b.y - a.y), b.x - a.x);  // chord length times the left unit normal
    PathSegment s;
    s.arc = true;
    s.center = AcGePoint2d(mid.x + left.x * k, mid.y + left.y * k);
    // The radius is measured from a rather than worked out from the bulge, so the circle passes
    // through the start that pointAt will return.
    s.radius = std::hypot(a.x - s.center.x, a.y - s.center.y);
    s.startAngle = std::atan2(a.y - s.center.y, a.x - s.center.x);
    // 4 atan(bulge) is the inverse of bulge(), and its sign is the bulge's, so a negative bulge
    // runs clockwise.
    s.sweep = 4 * std::atan(bulge);
    s.start = a;
    s.end = AcGePoint3d(b.x, b.y, a.z);
    s.param0 = p0;
    s.param1 = p1;
    segments.push_back(s);
}

// Both ends are computed from the angles at height z, so they lie on the circle where the arc
// formula in pointAt places them.
void CurvePath::AddArc(const AcGePoint2d& center, double radius, double startAngle, double sweep, double z, double p0,
                       double p1) {
    PathSegment s;
    s.arc = true;
    s.center = center;
    s.radius = radius;
    s.startAngle = startAngle;
    s.sweep = sweep;
    s.start = AcGePoint3d(center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle), z);
    s.end = AcGePoint3d(center.x + radius * std::cos(startAngle + sweep),
                        center.y + radius * std::sin(startAngle + sweep), z);
    s.param0 = p0;
    s.param1 = p1;
    segments.push_back(s);
}

// Maps segments given in the entity coordinate system of normal into world coordinates. A zero
// normal, or one already along +z, leaves the path unchanged.
void CurvePath::FromEcs(const AcGeVector3d& normal) {
    AcGeVector3d n = normal.normal();
    if (n.isZeroLength() || (std::abs(n.x) < 1e-12 && std::abs(n.y) < 1e-12 && n.z > 0))
        return;
    // The arbitrary-axis rule gives the system's x and y axes.
    AcGeVector3d ax = (std::abs(n.x) < 1.0 / 64 && std::abs(n.y) < 1.0 / 64) ? AcGeVector3d(0, 1, 0).crossProduct(n)
                                                                             : AcGeVector3d(0, 0, 1).crossProduct(n);
    // ax and ay complete a right-handed frame with n. For a normal near the z axis (both x and y
    // below 1/64), x comes from the world y axis crossed with n; otherwise it comes from the world
    // z axis.
    ax.normalize();
    AcGeVector3d ay = n.crossProduct(ax);
    auto toWorld = [&](const AcGePoint3d& p) {
        AcGeVector3d v = ax * p.x + ay * p.y + n * p.z;
        return AcGePoint3d(v.x, v.y, v.z);
    };
    // For n = (0, 0, -1) the frame is ax = (-1, 0, 0) and ay = (0, 1, 0): x is negated, so an
    // angle θ becomes π - θ and the sweep reverses, and the arc stays an arc.
    bool flat = std::abs(n.x) < 1e-12 && std::abs(n.y) < 1e-12;  // straight down: a mirror image
    std::vector<PathSegment> out;
    for (const PathSegment& s : segments) {
        if (!s.arc) {
            PathSegment w = s;
            w.start = toWorld(s.start);
            w.end = toWorld(s.end);
            out.push_back(w);
        } else if (flat) {
            PathSegment w = s;
            w.start = toWorld(s.start);
            w.end = toWorld(s.end);
            // The centre is mapped at the start's height, and only its x and y are kept.
            AcGePoint3d c = toWorld(AcGePoint3d(s.center.x, s.center.y, s.start.z));
            w.center = AcGePoint2d(c.x, c.y);
            w.startAngle = kPi - s.startAngle;
            w.sweep = -s.sweep;
            out.push_back(w);
        } else {
            // Under any other tilt the circle is no longer a circle in world x-y, so the arc is
            // replaced by chords of at most 2 degrees each and no fewer than four; a quarter
            // circle gives 45.
            int steps = std::max(4, static_cast<int>(std::ceil(std::abs(s.sweep) / (kPi / 90))));
            AcGePoint3d prev = toWorld(s.start);
            for (int i = 1; i <= steps; ++i) {
                PathSegment w;
                w.start = prev;
                w.end = toWorld(s.pointAt(static_cast<double>(i) / steps));
                // Each chord takes an equal share of the arc's parameter span, so parameters stay
                // continuous with the neighbouring segments.
                w.param0 = s.param0 + (s.param1 - s.param0) * (i - 1) / steps;
                w.param1 = s.param0 + (s.param1 - s.param0) * i / steps;
                out.push_back(w);
                prev = w.end;
            }
        }
    }
    segments = std::move(out);
}

// The largest absolute coordinate over all segment ends, widened by each arc's radius about its
// centre, used to scale tolerances. A non-negative kept_.magnitude set by Keep is returned
// instead, and an empty path without a cache gives 0.
double CurvePath::Magnitude() const {
    if (kept_.magnitude >= 0)
        return kept_.magnitude;
    double m = 0;
    for (const auto& s : segments) {
        m = std::max({m, std::abs(s.start.x), std::abs(s.start.y), std::abs(s.start.z), std::abs(s.end.x),
                      std::abs(s.end.y), std::abs(s.end.z)});
        if (s.arc)
            m = std::max({m, std::abs(s.center.x) + s.radius, std::abs(s.center.y) + s.radius});
    }
    return m;
}

void CurvePath::Keep() {
    // Clearing the cache first makes Magnitude recompute, rather than return a value from an
    // earlier Keep.
    kept_.magnitude = -1;
    const double magnitude = Magnitude();
    // Summed in the order DistAtParam sums them, so that the distances stay the same.
    kept_.starts.assign(1, 0.0);
    // starts[i] is the total length of all segments before i, so it has one more entry than there
    // are segments; lengths 3 and 4 give 0, 3, 7.
    double total = 0;
    for (const auto& s : segments) {
        total += s.length();
        kept_.starts.push_back(total);
    }
    kept_.magnitude = magnitude;
}

double CurvePath::Length() const {
    double total = 0;
    for (const auto& s : segments)
        total += s.length();
    return total;
}

// Returns the index of the segment whose parameter span holds param, or -1 for an empty path or a
// param outside StartParam..EndParam by more than a relative 1e-12. At a boundary shared by two
// segments the earlier one wins: with spans 0..1 and 1..2, param 1 gives index 0.
int CurvePath::SegmentAt(double param) const {
    if (segments.empty())
        return -1;
    double tol = 1e-12 * std::max(1.0, std::abs(EndParam()));
    if (param < StartParam() - tol || param > EndParam() + tol)
        return -1;
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (param <= segments[i].param1 + tol)
            return static_cast<int>(i);
    return static_cast<int>(segments.size()) - 1;
}

// The fraction along the segment is clamped, so a param just outside the range, within tolerance,
// gives an end point; a zero-span segment answers with its start.
bool CurvePath::PointAtParam(double param, AcGePoint3d& point) const {
    int i = SegmentAt(param);
    if (i < 0)
        return false;
    const PathSegment& s = segments[static_cast<std::size_t>(i)];
    double span = s.param1 - s.param0;
    double t = span == 0 ? 0 : std::clamp((param - s.param0) / span, 0.0, 1.0);
    point = s.pointAt(t);
    return true;
}

// Uses the same choice of segment and fraction as PointAtParam, so the point and the derivative
// agree at shared boundaries.
bool CurvePath::DerivativeAtParam(double param, AcGeVector3d& deriv) const {
    int i = SegmentAt(param);
    if (i < 0)
        return false;
    const PathSegment& s = segments[static_cast<std::size_t>(i)];
    double span = s.param1 - s.param0;
    deriv = s.derivative(span == 0 ? 0 : std::clamp((param - s.param0) / span, 0.0, 1.0));
    return true;
}

// Finds the nearest point over all segments and writes its path parameter to param when one is
// given. On a tie the earlier segment is kept, because only a strictly smaller distance replaces
// the best. An empty path returns a default point and parameter 0.
AcGePoint3d CurvePath::ClosestPoint(const AcGePoint3d& point, double* param) const {
    AcGePoint3d best;
    double bestDist = -1;
    double bestSquare = 0;
    double bestParam = 0;
    for (const auto& s : segments) {
        double t = 0;
        AcGePoint3d q;
        if (!s.arc) {
            // A straight segment's closest point worked out here, as closestT and pointAt would.
            const double ex = s.end.x - s.start.x, ey = s.end.y - s.start.y, ez = s.end.z - s.start.z;
            const double len2 = ex * ex + ey * ey + ez * ez;
            if (len2 != 0)
                t = std::clamp(
                    ((point.x - s.start.x) * ex + (point.y - s.start.y) * ey + (point.z - s.start.z) * ez) / len2, 0.0,
                    1.0);
            q = AcGePoint3d(s.start.x + ex * t, s.start.y + ey * t, s.start.z + ez * t);
        } else {
            t = s.closestT(point);
            q = s.pointAt(t);
        }
        // A point clearly farther than the best by its squared distance needs no root: the slack
        // covers the rounding of either way of working it out.
        const double dx = q.x - point.x, dy = q.y - point.y, dz = q.z - point.z;
        const double square = dx * dx + dy * dy + dz * dz;
        if (bestDist >= 0 && square > bestSquare * (1 + 1e-9))
            continue;
        double d = q.distanceTo(point);
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            bestSquare = square;
            best = q;
            bestParam = s.paramAt(t);
        }
    }
    if (param != nullptr)
        *param = bestParam;
    return best;
}

// Succeeds only if the closest point lies within the larger of the drawing's point tolerance and
// ScaledTolerance, scaled by the path's size or the point's x-y size, whichever is larger.
bool CurvePath::ParamAtPoint(const AcGePoint3d& point, double& param) const {
    if (segments.empty())
        return false;
    double p = 0;
    AcGePoint3d q = ClosestPoint(point, &p);
    // No tolerance of any size is below the drawing's own: a point as near as that needs no
    // measure of the path.
    const double off = q.distanceTo(point);
    if (off > AcGeContext::gTol.equalPoint() &&
        off > ScaledTolerance(std::max(Magnitude(), std::max(std::abs(point.x), std::abs(point.y)))))
        return false;
    // The closing vertex of a closed curve is its start.
    if (closed && std::abs(p - EndParam()) <= 1e-12 * std::max(1.0, std::abs(EndParam())))
        p = StartParam();
    param = p;
    return true;
}

// Arc length from the start of the path to param. The length before the segment comes from Keep's
// cumulative starts while their count matches the segments, and is summed afresh otherwise; then
// the segment's length times the clamped fraction is added.
bool CurvePath::DistAtParam(double param, double& dist) const {
    int i = SegmentAt(param);
    if (i < 0)
        return false;
    double total = 0;
    if (kept_.starts.size() == segments.size() + 1) {
        total = kept_.starts[static_cast<std::size_t>(i)];
    } else {
        for (int k = 0; k < i; ++k)
            total += segments[static_cast<std::size_t>(k)].length();
    }
    const PathSegment& s = segments[static_cast<std::size_t>(i)];
    double span = s.param1 - s.param0;
    double t = span == 0 ? 0 : std::clamp((param - s.param0) / span, 0.0, 1.0);
    dist = total + s.length() * t;
    return true;
}

// Inverse of DistAtParam: it walks the segments, subtracting each length until the rest fits. For
// lengths 3 and 4 and dist 5, the first leaves 2 and the second gives t = 0.5. A distance past
// either end by up to the scaled tolerance lands on that end through the clamp.
bool CurvePath::ParamAtDist(double dist, double& param) const {
    if (segments.empty())
        return false;
    double total = Length();
    double tol = ScaledTolerance(total);
    if (dist < -tol || dist > total + tol)
        return false;
    for (const auto& s : segments) {
        double len = s.length();
        if (dist <= len || &s == &segments.back()) {
            double t = len == 0 ? 0 : std::clamp(dist / len, 0.0, 1.0);
            param = s.paramAt(t);
            return true;
        }
        dist -= len;
    }
    return false;
}

// A shoelace sum of each segment's chord plus, for arcs, the circular segment between chord and
// arc, r²/2 (sweep - sin sweep), whose sign follows the sweep. Because the origin is the first
// point, a chord closing an open path back to it adds nothing, so an open path is measured as if
// it were closed by a straight line.
double CurvePath::SignedArea() const {
    if (segments.empty())
        return 0;
    // Relative to the first point, so that survey-sized coordinates keep their precision.
    const AcGePoint3d& o = segments.front().start;
    double area = 0;
    for (const auto& s : segments) {
        double x0 = s.start.x - o.x, y0 = s.start.y - o.y, x1 = s.end.x - o.x, y1 = s.end.y - o.y;
        area += (x0 * y1 - x1 * y0) / 2;
        if (s.arc)
            area += s.radius * s.radius / 2 * (s.sweep - std::sin(s.sweep));
    }
    return area;
}

// The box of all segment ends, plus each arc's points at 0, 90, 180 and 270 degrees that fall
// within its sweep, since a circle reaches its extremes in x and y only there.
AcDbExtents CurvePath::Extents() const {
    AcDbExtents ext;
    for (const auto& s : segments) {
        ext.addPoint(s.start);
        ext.addPoint(s.end);
        if (!s.arc)
            continue;
        for (int k = 0; k < 4; ++k) {
            double angle = k * kPi / 2;
            double t = ArcFraction(s, angle);
            if (t >= 0 && t <= 1)
                ext.addPoint(AcGePoint3d(s.center.x + s.radius * std::cos(angle),
                                         s.center.y + s.radius * std::sin(angle), s.start.z));
        }
    }
    return ext;
}

namespace {
// One crossing: its point, with tA the fraction along the caller's first segment and tB along the
// second.
struct Hit {
    AcGePoint2d p;
    double tA;
    double tB;
};

// The crossing points of two segments: four at most, where two runs of one line overlap.
class Hits {
public:
    void push_back(const Hit& hit) { items_[count_++] = hit; }
    void clear() { count_ = 0; }
    const Hit* begin() const { return items_; }
    const Hit* end() const { return items_ + count_; }

private:
    // Each solver below pushes at most four hits between clears: LineLine four, LineCircle two,
    // CircleCircle four.
    Hit items_[4];
    int count_ = 0;
};

// Line a0 + t (a1 - a0) against line b0 + u (b1 - b0), in coordinates relative to a0.
void LineLine(const PathSegment& a, const PathSegment& b, double tol, Hits& hits) {
    // Working relative to a.start keeps precision at large coordinates. t and u are fractions
    // along a and b and are not limited to 0..1; Within decides later whether a hit counts. A
    // zero-length segment on either side gives no hit.
    AcGePoint2d o = P2(a.start);
    AcGeVector2d r(a.end.x - o.x, a.end.y - o.y);
    AcGeVector2d q0(b.start.x - o.x, b.start.y - o.y);
    AcGeVector2d s(b.end.x - b.start.x, b.end.y - b.start.y);
    double cross = r.x * s.y - r.y * s.x;
    if ((r.x == 0 && r.y == 0) || (s.x == 0 && s.y == 0))
        return;
    // The sums of the sides bound the lengths from above: lines clearly across each other by them
    // need no lengths.
    const double bound = (std::abs(r.x) + std::abs(r.y)) * (std::abs(s.x) + std::abs(s.y));
    // Since |r| |s| never exceeds bound, passing this test means the cross product also exceeds
    // 1e-12 |r| |s|, the parallel test further down.
    if (std::abs(cross) > 1e-12 * bound * (1 + 1e-9)) {
        // Cramer's rule for a0 + t r = b0 + u s gives t = (q0 × s)/(r × s) and u = (q0 × r)/(r ×
        // s).
        double t = (q0.x * s.y - q0.y * s.x) / cross;
        double u = (q0.x * r.y - q0.y * r.x) / cross;
        hits.push_back({AcGePoint2d(o.x + r.x * t, o.y + r.y * t), t, u});
        return;
    }
    double lr = r.length(), ls = s.length();
    if (lr == 0 || ls == 0)
        return;
    if (std::abs(cross) <= 1e-12 * lr * ls) {
        // Parallel: when they run on one line, the ends of the overlap are the crossing points.
        double dist = std::abs(q0.x * r.y - q0.y * r.x) / lr;
        if (dist > tol)
            return;
        // For a from (0,0) to (4,0) and b from (2,0) to (6,0), a.end (t 1, u 0.5) and b.start (t
        // 0.5, u 0) are kept, while a.start (u -0.5) and b.end (t 1.5) are not.
        auto addIfOn = [&](const AcGePoint2d& p) {
            double t = ((p.x - o.x) * r.x + (p.y - o.y) * r.y) / (lr * lr);
            double u = ((p.x - o.x - q0.x) * s.x + (p.y - o.y - q0.y) * s.y) / (ls * ls);
            // The point tolerance is converted into a fraction of each segment's length.
            double tt = tol / lr, tu = tol / ls;
            if (t >= -tt && t <= 1 + tt && u >= -tu && u <= 1 + tu)
                hits.push_back({p, std::clamp(t, 0.0, 1.0), std::clamp(u, 0.0, 1.0)});
        };
        addIfOn(P2(a.start));
        addIfOn(P2(a.end));
        addIfOn(P2(b.start));
        addIfOn(P2(b.end));
        return;
    }
    // Nearly parallel but beyond the relative 1e-12, so the pair is solved as a true crossing.
    double t = (q0.x * s.y - q0.y * s.x) / cross;
    double u = (q0.x * r.y - q0.y * r.x) / cross;
    hits.push_back({AcGePoint2d(o.x + r.x * t, o.y + r.y * t), t, u});
}

// Line against the circle of an arc; t along the line, u as the arc's fraction.
void LineCircle(const PathSegment& line, const PathSegment& arc, bool lineFirst, double tol, Hits& hits) {
    // Solves |p0 + t d|² = r² relative to the centre, that is a t² + b t + c = 0 with a = d·d, b =
    // 2 p0·d and c = p0·p0 - r².
    AcGePoint2d o = arc.center;
    AcGeVector2d p0(line.start.x - o.x, line.start.y - o.y);
    AcGeVector2d d(line.end.x - line.start.x, line.end.y - line.start.y);
    double a = d.dotProduct(d);
    if (a == 0)
        return;
    double b = 2 * p0.dotProduct(d);
    double c = p0.dotProduct(p0) - arc.radius * arc.radius;
    double disc = b * b - 4 * a * c;
    // A tangent line within tolerance touches once.
    double distToCenter = std::abs(p0.x * d.y - p0.y * d.x) / std::sqrt(a);
    std::vector<double> ts;
    // The centre's distance from the infinite line is |p0 × d| / |d|. When it is within tol of the
    // radius, the single touch point is the foot of the perpendicular, t = -b/(2a), which avoids
    // rounding giving two near-equal roots or none.
    if (std::abs(distToCenter - arc.radius) <= tol) {
        ts.push_back(-b / (2 * a));
    } else if (disc >= 0) {
        double sq = std::sqrt(disc);
        ts.push_back((-b - sq) / (2 * a));
        ts.push_back((-b + sq) / (2 * a));
    }
    for (double t : ts) {
        AcGePoint2d p(o.x + p0.x + d.x * t, o.y + p0.y + d.y * t);
        double u = ArcFraction(arc, std::atan2(p.y - o.y, p.x - o.x));
        // lineFirst keeps tA with the caller's first segment, whichever of the two is the line.
        if (lineFirst)
            hits.push_back({p, t, u});
        else
            hits.push_back({p, u, t});
    }
}

// Crossings of the full circles under two arcs, each with its fraction along both arcs.
void CircleCircle(const PathSegment& a, const PathSegment& b, double tol, Hits& hits) {
    AcGeVector2d d(b.center.x - a.center.x, b.center.y - a.center.y);
    double dist = d.length();
    // For the same centre and radius within tol, fractions outside 0..1 are pushed too; Within
    // rejects them later.
    if (dist <= tol && std::abs(a.radius - b.radius) <= tol) {
        // One circle: the ends of each arc lying on the other are the crossing points.
        auto addIfOn = [&](const AcGePoint3d& p) {
            double angle = std::atan2(p.y - a.center.y, p.x - a.center.x);
            double tA = ArcFraction(a, angle), tB = ArcFraction(b, angle);
            hits.push_back({P2(p), tA, tB});
        };
        addIfOn(a.start);
        addIfOn(a.end);
        addIfOn(b.start);
        addIfOn(b.end);
        return;
    }
    // There is no crossing for concentric circles of different radii, for circles too far apart,
    // or for one circle inside the other, each by more than tol.
    if (dist == 0 || dist > a.radius + b.radius + tol || dist < std::abs(a.radius - b.radius) - tol)
        return;
    // x is the distance from a's centre, along the line of centres, to the common chord, and h is
    // half that chord. Radii 5 and 5 at distance 6 give x 3 and h 4, so the points lie 4 to either
    // side of (3, 0) from a's centre.
    double x = (dist * dist + a.radius * a.radius - b.radius * b.radius) / (2 * dist);
    double h2 = a.radius * a.radius - x * x;
    // h2 can only fall below zero for circles that touch within tolerance; it is taken as 0.
    double h = h2 > 0 ? std::sqrt(h2) : 0;
    AcGeVector2d e = d / dist;
    AcGePoint2d base(a.center.x + e.x * x, a.center.y + e.y * x);
    std::vector<AcGePoint2d> points{AcGePoint2d(base.x - e.y * h, base.y + e.x * h)};
    // A second point is added only when the two lie more than tol apart, so touching circles give
    // one.
    if (h > tol)
        points.push_back(AcGePoint2d(base.x + e.y * h, base.y - e.x * h));
    for (const auto& p : points)
        hits.push_back({p, ArcFraction(a, std::atan2(p.y - a.center.y, p.x - a.center.x)),
                        ArcFraction(b, std::atan2(p.y - b.center.y, p.x - b.center.x))});
}

// Whether fraction t lies on s. It always does when extended; otherwise 0..1 is widened by tol as
// a fraction of the length, 1e-5 for tol 1e-3 on a length of 100. A zero-length segment gets no
// slack.
bool Within(const PathSegment& s, double t, bool extended, double tol) {
    // Inside the segment, it is within it whatever the slack: the length is not needed.
    if (extended || (t >= 0 && t <= 1))
        return true;
    double len = s.length();
    double slack = len > 0 ? tol / len : 0;
    return t >= -slack && t <= 1 + slack;
}
}  // namespace

namespace {

// Visits the planar intersections of two paths until the visitor answers false.
template <typename Visit>
void VisitIntersections(const CurvePath& self, const CurvePath& other, bool extendThis, bool extendOther,
                        Visit&& visit) {
    const std::vector<PathSegment>& segments = self.segments;
    // One tolerance serves all pairs, taken from the larger of the two paths' magnitudes.
    double tol = ScaledTolerance(std::max(self.Magnitude(), other.Magnitude()));
    // Extension applies only to a path of a single segment: a line then counts along its whole
    // infinite length, and an arc counts as its whole circle.
    bool extA = extendThis && segments.size() == 1;
    bool extB = extendOther && other.segments.size() == 1;
    // Lines far apart cannot meet: most pairs of a long outline and a selection polygon are
    // turned away by their boxes before any solving.
    auto apart = [tol](const PathSegment& a, const PathSegment& b) {
        // Only pairs of lines are boxed, since a line's box is that of its ends; an arc can reach
        // past its ends, and an extended line has no box.
        double slack = 4 * tol;
        return std::max(a.start.x, a.end.x) + slack < std::min(b.start.x, b.end.x) ||
               std::max(b.start.x, b.end.x) + slack < std::min(a.start.x, a.end.x) ||
               std::max(a.start.y, a.end.y) + slack < std::min(b.start.y, b.end.y) ||
               std::max(b.start.y, b.end.y) + slack < std::min(a.start.y, a.end.y);
    };
    Hits hits;
    for (const auto& a : segments) {
        for (const auto& b : other.segments) {
            hits.clear();
            if (!a.arc && !b.arc && !extA && !extB && apart(a, b))
                continue;
            if (!a.arc && !b.arc)
                LineLine(a, b, tol, hits);
            else if (!a.arc)
                LineCircle(a, b, true, tol, hits);
            else if (!b.arc)
                LineCircle(b, a, false, tol, hits);
            else
                CircleCircle(a, b, tol, hits);
            for (const Hit& h : hits) {
                // An extended arc is its whole circle.
                bool onA = a.arc ? (extA || Within(a, h.tA, false, tol)) : Within(a, h.tA, extA, tol);
                bool onB = b.arc ? (extB || Within(b, h.tB, false, tol)) : Within(b, h.tB, extB, tol);
                if (!onA || !onB)
                    continue;
                // The hit's z comes from the first path: an arc's height, or a line's height
                // interpolated at the clamped fraction.
                double z = a.arc ? a.start.z : a.start.z + (a.end.z - a.start.z) * std::clamp(h.tA, 0.0, 1.0);
                // A false answer from visit ends the whole walk, not just the current pair.
                if (!visit(AcGePoint3d(h.p.x, h.p.y, z), tol))
                    return;
            }
        }
    }
}

}  // namespace

// Returns all crossings with other in visiting order, this path's segments outermost. A point
// within 10 tol of one already found is merged into it, as when a line crosses the other path at a
// vertex shared by two of its segments.
std::vector<AcGePoint3d> CurvePath::Intersect(const CurvePath& other, bool extendThis, bool extendOther) const {
    std::vector<AcGePoint3d> result;
    VisitIntersections(*this, other, extendThis, extendOther, [&result](const AcGePoint3d& p, double tol) {
        bool dup = false;
        // The distance is at least the larger difference of the coordinates.
        for (const auto& q : result)
            if (std::abs(q.x - p.x) <= tol * 10 && std::abs(q.y - p.y) <= tol * 10 &&
                std::hypot(q.x - p.x, q.y - p.y) <= tol * 10)
                dup = true;
        if (!dup)
            result.push_back(p);
        return true;
    });
    return result;
}

// Stops at the first crossing, and neither path is extended.
bool CurvePath::Meets(const CurvePath& other) const {
    bool met = false;
    VisitIntersections(*this, other, false, false, [&met](const AcGePoint3d&, double) {
        met = true;
        return false;
    });
    return met;
}

// The part of the path between p0 and p1, with segments cut at the ends and their parameters kept.
// On a closed path a p1 past EndParam wraps: with parameters 0..4, Piece(3, 5) is Piece(3, 4)
// followed by Piece(0, 1) shifted up by 4 to 4..5.
CurvePath CurvePath::Piece(double p0, double p1) const {
    CurvePath piece;
    if (segments.empty())
        return piece;
    double start = StartParam(), end = EndParam();
    if (closed && p1 > end) {
        CurvePath first = Piece(p0, end);
        CurvePath second = Piece(start, p1 - (end - start));
        for (auto s : second.segments) {
            s.param0 += end - start;
            s.param1 += end - start;
            first.segments.push_back(s);
        }
        return first;
    }
    for (const auto& s : segments) {
        double a = std::max(p0, s.param0), b = std::min(p1, s.param1);
        // A segment whose span only touches the range at one point is skipped, unless the segment
        // itself has zero span or the request is a single point with p0 == p1.
        if (b < a || (b == a && s.param1 > s.param0 && !(p0 == p1)))
            continue;
        double span = s.param1 - s.param0;
        // A zero-span segment is taken whole, from fraction 0 to 1.
        double ta = span == 0 ? 0 : (a - s.param0) / span;
        double tb = span == 0 ? 1 : (b - s.param0) / span;
        if (tb - ta <= 0 && span != 0)
            continue;
        PathSegment cut = s;
        cut.start = s.pointAt(ta);
        cut.end = s.pointAt(tb);
        // The arc's start angle and sweep are scaled to the covered fraction, so the cut stays
        // consistent with its new ends.
        if (s.arc) {
            cut.startAngle = s.startAngle + s.sweep * ta;
            cut.sweep = s.sweep * (tb - ta);
        }
        cut.param0 = a;
        cut.param1 = b;
        piece.segments.push_back(cut);
    }
    return piece;
}

namespace {
// An offset segment before joining: its carrier (line or circle) and its current ends.
struct Carrier {
    bool arc;
    AcGePoint2d center;
    double radius;
    // The direction of an arc carrier; it is not used for lines.
    bool ccw;
    AcGePoint3d start;
    AcGePoint3d end;
    AcGePoint3d corner;  // the original vertex at the segment's end, to choose between joins
};

// Rebuilds a segment from a carrier's ends, with the sweep measured between them in the carrier's
// direction. Equal start and end angles mean a whole circle, not an empty arc. The parameters are
// not set here.
PathSegment AsSegment(const Carrier& c) {
    PathSegment s;
    s.start = c.start;
    s.end = c.end;
    if (c.arc) {
        s.arc = true;
        s.center = c.center;
        s.radius = c.radius;
        s.startAngle = std::atan2(c.start.y - c.center.y, c.start.x - c.center.x);
        double endAngle = std::atan2(c.end.y - c.center.y, c.end.x - c.center.x);
        s.sweep = c.ccw ? NormalizeAngle(endAngle - s.startAngle) : -NormalizeAngle(s.startAngle - endAngle);
        if (s.sweep == 0)
            s.sweep = c.ccw ? kTwoPi : -kTwoPi;
    }
    return s;
}

// Scratch paths of one segment each, kept by the caller across the joins of one offset.
struct JoinPaths {
    CurvePath a, b;
};

// Moves a's end and b's start to a point where their extended carriers cross, so consecutive
// offset segments meet. Ends already within tol are left alone. Of several crossings, such as a
// line and a circle give, the one nearest the original vertex is used, so the join stays at the
// corner.
void Join(Carrier& a, Carrier& b, double tol, JoinPaths& scratch) {
    if (a.end.distanceTo(b.start) <= tol)
        return;
    CurvePath& pa = scratch.a;
    CurvePath& pb = scratch.b;
    pa.segments.assign(1, AsSegment(a));
    pb.segments.assign(1, AsSegment(b));
    std::vector<AcGePoint3d> hits = pa.Intersect(pb, true, true);
    if (hits.empty())
        return;  // the gap stays and is bridged by a straight piece
    AcGePoint3d best = hits.front();
    for (const auto& h : hits)
        if (h.distanceTo(a.corner) < best.distanceTo(a.corner))
            best = h;
    // The joint takes the height of a's end.
    best.z = a.end.z;
    a.end = best;
    b.start = best;
}
}  // namespace

// Offsets to the left of the direction of travel by distance; a negative distance goes right. Each
// segment becomes a carrier, consecutive carriers are joined where they cross, and any gaps left
// are bridged by lines. Result parameters run 0, 1, 2, one unit per output segment. Returns false
// for an empty path or when every segment collapses.
bool CurvePath::Offset(double distance, CurvePath& result) const {
    result = CurvePath();
    result.closed = closed;
    if (segments.empty())
        return false;
    double tol = Tolerance();
    std::vector<Carrier> carriers;
    carriers.reserve(segments.size());
    for (const auto& s : segments) {
        Carrier c{};
        c.arc = s.arc;
        c.corner = s.end;
        if (!s.arc) {
            AcGeVector2d dir(s.end.x - s.start.x, s.end.y - s.start.y);
            double len = dir.length();
            // Lines no longer than tol have no usable direction and are dropped.
            if (len <= tol)
                continue;
            AcGeVector2d left(-dir.y / len * distance, dir.x / len * distance);
            c.start = AcGePoint3d(s.start.x + left.x, s.start.y + left.y, s.start.z);
            c.end = AcGePoint3d(s.end.x + left.x, s.end.y + left.y, s.end.z);
        } else {
            // Left of a counter-clockwise arc is its centre.
            c.ccw = s.sweep > 0;
            c.center = s.center;
            // A counter-clockwise arc of radius 10 offset by 2 becomes radius 8, and a clockwise
            // one becomes 12.
            c.radius = s.radius + (c.ccw ? -distance : distance);
            // An arc that shrinks to tol or less is dropped, so its neighbours are joined
            // directly.
            if (c.radius <= tol)
                continue;
            double a0 = s.startAngle, a1 = s.startAngle + s.sweep;
            c.start =
                AcGePoint3d(s.center.x + c.radius * std::cos(a0), s.center.y + c.radius * std::sin(a0), s.start.z);
            c.end = AcGePoint3d(s.center.x + c.radius * std::cos(a1), s.center.y + c.radius * std::sin(a1), s.start.z);
        }
        carriers.push_back(c);
    }
    if (carriers.empty())
        return false;
    JoinPaths scratch;
    for (std::size_t i = 0; i + 1 < carriers.size(); ++i)
        Join(carriers[i], carriers[i + 1], tol, scratch);
    if (closed && carriers.size() > 1)
        Join(carriers.back(), carriers.front(), tol, scratch);
    // Each carrier may be followed by a bridging line, and a closed path by its closing one.
    result.segments.reserve(2 * carriers.size() + 1);
    double param = 0;
    for (std::size_t i = 0; i < carriers.size(); ++i) {
        PathSegment s = AsSegment(carriers[i]);
        s.param0 = param;
        s.param1 = param + 1;
        result.segments.push_back(s);
        param += 1;
        // A gap to the next carrier, or from the last back to the first on a closed path, is
        // bridged by a straight line.
        const AcGePoint3d& next = (i + 1 < carriers.size()) ? carriers[i + 1].start : carriers.front().start;
        bool last = i + 1 == carriers.size();
        if ((!last || closed) && s.end.distanceTo(next) > tol) {
            result.AddLine(s.end, next, param, param + 1);
            param += 1;
        }
    }
    if (closed && !result.segments.empty()) {
        // The closing segment of a closed path is part of the path already.
        PathSegment& tail = result.segments.back();
        if (tail.end.distanceTo(result.segments.front().start) > tol)
            result.AddLine(tail.end, result.segments.front().start, param, param + 1);
    }
    return true;
}

}  // namespace platform::cad
