#include "drawingutil/point_rings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/cad/db_2d_polyline.h"
#include "platform/cad/db_polyline.h"

#include "drawingutil/curve_kinds.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/polyline_vertices.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
// Flatter segments than this count as straight.
constexpr double kMinBulge = 0.001;
constexpr double kTwoPi = 2 * M_PI;
// Vertices and bulges nearer than this are those of the same ring.
constexpr double kSameVertex = 1e-6;

AcGePoint2d Polar(const AcGePoint2d& from, double angle, double distance) {
    return AcGePoint2d(from.x + distance * std::cos(angle), from.y + distance * std::sin(angle));
}

double Direction(const AcGePoint2d& from, const AcGePoint2d& to) { return std::atan2(to.y - from.y, to.x - from.x); }

// The points strictly between a and b on the arc of the bulge, evenly spaced, none farther apart
// than the step.
void AppendArcInterior(const AcGePoint2d& a, const AcGePoint2d& b, double bulge, double step, AcGePoint2dArray& out) {
    double c = a.distanceTo(b) / 2;
    double s = std::fabs(bulge) * c;
    if (!(c > 0))
        return;
    double radius = (s * s + c * c) / (2 * s);
    double chord = Direction(a, b);
    AcGePoint2d mid((a.x + b.x) / 2, (a.y + b.y) / 2);
    AcGePoint2d centre = Polar(mid, bulge >= 0 ? chord - M_PI / 2 : chord + M_PI / 2, s - radius);
    double a1 = Direction(centre, a), a2 = Direction(centre, b);
    double sweep = bulge > 0 ? a2 - a1 : a1 - a2;
    if (sweep < 0)
        sweep += kTwoPi;
    int n = static_cast<int>(sweep / step) + 1;
    double d = sweep / n;
    for (int j = 1; j < n; ++j) {
        double angle = bulge > 0 ? a1 + j * d : a1 - j * d;
        if (angle > kTwoPi)
            angle -= kTwoPi;
        if (angle < 0)
            angle += kTwoPi;
        out.append(Polar(centre, angle, radius));
    }
}

}  // namespace

void AppendArcPoints(const AcGePoint2d& a, const AcGePoint2d& b, double bulge, double step, AcGePoint2dArray& points) {
    // A step of 0 would never leave the arc.
    if (!(step > 0) || !std::isfinite(step) || !(std::fabs(bulge) > kMinBulge))
        return;
    AppendArcInterior(a, b, bulge, step * kRadiansPerDegree, points);
}

bool ApproximateCurveArcs(const ads_name entity, AcGePoint2dArray& points, double step) {
    // A step of 0 would never leave the first arc.
    if (!(step > 0) || !std::isfinite(step))
        return false;
    AcGePoint2dArray vertices;
    if (!GetCurvePoints(entity, vertices, 1))
        return false;
    AcGeDoubleArray bulges;
    if (!GetCurveBulges(entity, bulges, 1))
        bulges.removeAll();
    bool arcs = bulges.length() == vertices.length();
    bool closed = GetCurveKind(entity, 1) >= kCurveClosedOffset;
    int first = points.length();
    int n = vertices.length();
    for (int i = 0; i < n; ++i) {
        points.append(vertices[i]);
        if (arcs && (i + 1 < n || closed))
            AppendArcPoints(vertices[i], vertices[(i + 1) % n], bulges[i], step, points);
    }
    if (closed && points.length() > first)
        points.append(AcGePoint2d(points[first]));
    return true;
}

bool OffsetPointRing(const AcGePoint2dArray& points, double distance, int closed, AcGePoint2dArray& result) {
    if (points.length() < 2 || distance == 0)
        return false;
    if (points.length() == 2) {
        double side = Direction(points[0], points[1]) + M_PI / 2;
        result.append(Polar(points[0], side, -distance));
        result.append(Polar(points[1], side, -distance));
        return true;
    }
    AcDbPolyline ring(static_cast<unsigned int>(points.length()));
    for (int i = 0; i < points.length(); ++i)
        ring.addVertexAt(static_cast<unsigned int>(i), points[i]);
    ring.setClosed(closed == 1);
    AcDbVoidPtrArray curves;
    if (ring.getOffsetCurves(-distance, curves) != Acad::eOk)
        curves.removeAll();
    bool made = false;
    if (!curves.isEmpty()) {
        AcGePoint2dArray offset;
        made = GetOpenCurvePoints(static_cast<AcDbEntity*>(curves[0]), offset, 0);
        if (made)
            result.append(offset);
    }
    for (int i = 0; i < curves.length(); ++i)
        delete static_cast<AcDbEntity*>(curves[i]);
    return made;
}

bool IsRingClockwise(const AcGePoint2dArray& points) {
    double sum = 0;
    int n = points.length();
    for (int i = 0; i < n; ++i) {
        const AcGePoint2d& p = points[i];
        const AcGePoint2d& q = points[(i + 1) % n];
        sum += (q.x - p.x) * (q.y + p.y) / 2;
    }
    return sum >= 0;
}

namespace {

// A side of a ring about an origin near it, as a straight stretch, with how far the curve it
// stands for may lie from it: the chord of an arc, roughly followed, keeps within its arc's rise.
struct Stretch {
    AcGePoint2d a, b;
    double rise = 0;
    double low() const { return std::min(a.y, b.y); }
    double high() const { return std::max(a.y, b.y); }
};

// Arcs are followed by chords no farther from them than this while parts enclosed twice are
// measured, and such parts count from this area: less is no area to the export either.
constexpr double kChordGap = 1e-5;
constexpr double kOverlapArea = 0.001;
// Arcs are followed by at most this many chords, and roughly by chords of this angle.
constexpr int kMostChords = 1024;
constexpr double kRoughStep = 0.16;
// Ends of stretches nearer than this to another stretch touch it.
constexpr double kTouch = 1e-7;

bool Same(const AcGePoint2d& a, const AcGePoint2d& b) { return a.distanceTo(b) < kSameVertex; }

double Cross(const AcGePoint2d& o, const AcGePoint2d& a, const AcGePoint2d& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The ring's sides from vertex to vertex, arcs by their chords (roughly: a few, each with its rise),
// about the first vertex: the questions below are then asked of small numbers.
std::vector<Stretch> Stretches(const std::vector<AcGePoint2d>& corners, const std::vector<double>& bulges, bool rough) {
    const AcGePoint2d origin = corners.front();
    std::vector<Stretch> stretches;
    const std::size_t n = corners.size();
    stretches.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const AcGePoint2d a(corners[i].x - origin.x, corners[i].y - origin.y);
        const AcGePoint2d b(corners[(i + 1) % n].x - origin.x, corners[(i + 1) % n].y - origin.y);
        const double c = a.distanceTo(b) / 2, s = std::fabs(bulges[i]) * c;
        if (!(s > 0 && c > 0)) {
            stretches.push_back({a, b, 0});
            continue;
        }
        const double radius = (s * s + c * c) / (2 * s);
        const double sweep = 4 * std::atan(std::fabs(bulges[i]));
        double step = radius > kChordGap ? 2 * std::acos(1 - kChordGap / radius) : sweep;
        double rise = 0;
        if (rough) {
            step = std::min(kRoughStep, sweep);
            rise = radius * (1 - std::cos(step / 2));
        }
        AcGePoint2dArray path;
        path.append(a);
        AppendArcInterior(a, b, bulges[i], std::max(step, sweep / kMostChords), path);
        path.append(b);
        for (int k = 0; k + 1 < path.length(); ++k)
            stretches.push_back({path[k], path[k + 1], rise});
    }
    return stretches;
}

// Whether the point lies within the reach of the stretch.
bool Reaches(const AcGePoint2d& p, const Stretch& s, double reach) {
    const AcGeVector2d along = s.b - s.a;
    const double length2 = along.x * along.x + along.y * along.y;
    double t = length2 > 0 ? ((p.x - s.a.x) * along.x + (p.y - s.a.y) * along.y) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = p.x - (s.a.x + t * along.x), dy = p.y - (s.a.y + t * along.y);
    return dx * dx + dy * dy <= reach * reach;
}

// Whether two stretches that are not neighbours on the ring meet (may meet, for rough ones); the
// height of a point where they cross is added to the heights.
bool Meet(const Stretch& p, const Stretch& q, std::vector<double>& heights) {
    const double d1 = Cross(p.a, p.b, q.a), d2 = Cross(p.a, p.b, q.b);
    const double d3 = Cross(q.a, q.b, p.a), d4 = Cross(q.a, q.b, p.b);
    const bool cross = (d1 > 0) != (d2 > 0) && (d3 > 0) != (d4 > 0) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
    // An end on (or next to) the other stretch touches it.
    const double reach = p.rise + q.rise + kTouch;
    if (Reaches(q.a, p, reach) || Reaches(q.b, p, reach) || Reaches(p.a, q, reach) || Reaches(p.b, q, reach))
        return true;
    if (cross)
        heights.push_back(q.a.y + (q.b.y - q.a.y) * (d1 / (d1 - d2)));
    return cross;
}

// Whether the stretches meet anywhere but where one runs on into the next (may meet, for rough
// ones), with the heights of the points where they cross.
bool MeetsItself(const std::vector<Stretch>& stretches, std::vector<double>& heights) {
    const std::size_t n = stretches.size();
    // Each stretch by the left end of its reach.
    std::vector<std::pair<double, std::size_t>> byLeft(n);
    for (std::size_t i = 0; i < n; ++i)
        byLeft[i] = {std::min(stretches[i].a.x, stretches[i].b.x) - stretches[i].rise, i};
    std::sort(byLeft.begin(), byLeft.end());
    bool meets = false;
    for (std::size_t at = 0; at < n; ++at) {
        const std::size_t i = byLeft[at].second;
        const Stretch& p = stretches[i];
        const double right = std::max(p.a.x, p.b.x) + p.rise + kTouch;
        for (std::size_t next = at + 1; next < n && byLeft[next].first <= right; ++next) {
            const std::size_t j = byLeft[next].second;
            const Stretch& q = stretches[j];
            const double reach = p.rise + q.rise + kTouch;
            if (q.low() > p.high() + reach || q.high() < p.low() - reach)
                continue;
            const bool follows = (i + 1) % n == j, precedes = (j + 1) % n == i;
            if (follows || precedes) {
                // Neighbours share an end; they meet beyond it only when the ring turns back on
                // itself there (or, for rough ones, so nearly that an arc could reach the other).
                const Stretch& first = follows ? p : q;
                const Stretch& second = follows ? q : p;
                const AcGeVector2d u = first.a - first.b, v = second.b - second.a;
                const double across = std::fabs(u.x * v.y - u.y * v.x);
                const double bend =
                    first.rise + second.rise > 0 ? 4 * (first.rise * v.length() + second.rise * u.length()) : 0;
                meets = meets || (u.x * v.x + u.y * v.y > 0 && across <= bend) || (follows && precedes);
                continue;
            }
            meets = Meet(p, q, heights) || meets;
        }
    }
    return meets;
}

// The area the stretches enclose other than once in the ring's own sense (more than once, or the
// other way round). Between two heights where stretches begin, end or cross, each part lies
// between two stretches and is a trapezium: its width halfway up times its height is its area.
double AreaEnclosedOtherThanOnce(const std::vector<Stretch>& stretches, std::vector<double> heights) {
    // Level stretches lie along the heights and cross no part.
    std::vector<std::size_t> slanted;
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        heights.push_back(stretches[i].a.y);
        if (stretches[i].low() < stretches[i].high())
            slanted.push_back(i);
    }
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    std::sort(slanted.begin(), slanted.end(),
              [&](std::size_t i, std::size_t j) { return stretches[i].low() < stretches[j].low(); });
    // The area enclosed by each winding number.
    std::map<int, double> areas;
    std::vector<std::size_t> across;
    std::vector<std::pair<double, int>> crossings;
    std::size_t taken = 0;
    for (std::size_t k = 0; k + 1 < heights.size(); ++k) {
        const double y0 = heights[k], y1 = heights[k + 1], middle = (y0 + y1) / 2;
        while (taken < slanted.size() && stretches[slanted[taken]].low() <= y0)
            across.push_back(slanted[taken++]);
        std::erase_if(across, [&](std::size_t i) { return stretches[i].high() <= y0; });
        crossings.clear();
        for (std::size_t i : across) {
            const Stretch& s = stretches[i];
            if (!(s.low() < middle && s.high() > middle))
                continue;
            const double x = s.a.x + (s.b.x - s.a.x) * (middle - s.a.y) / (s.b.y - s.a.y);
            // Passing a stretch that runs down, left to right, goes one more time round.
            crossings.push_back({x, s.b.y < s.a.y ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        for (std::size_t c = 0; c + 1 < crossings.size(); ++c) {
            winding += crossings[c].second;
            areas[winding] += (crossings[c + 1].first - crossings[c].first) * (y1 - y0);
        }
    }
    double signedArea = 0;
    for (const auto& [winding, area] : areas)
        signedArea += winding * area;
    const int once = signedArea >= 0 ? 1 : -1;
    double other = 0;
    for (const auto& [winding, area] : areas)
        if (winding != 0 && winding != once)
            other += area;
    return other;
}

// Whether the ring encloses parts of the plane other than once, more than a sliver of them.
bool OverlapsItself(const std::vector<AcGePoint2d>& corners, const std::vector<double>& bulges) {
    // A ring that nowhere meets itself encloses everything once: most rings are seen to be such
    // with their arcs roughly followed.
    std::vector<double> heights;
    const bool arcs = std::any_of(bulges.begin(), bulges.end(), [](double bulge) { return bulge != 0; });
    if (arcs && !MeetsItself(Stretches(corners, bulges, true), heights))
        return false;
    heights.clear();
    const std::vector<Stretch> stretches = Stretches(corners, bulges, false);
    if (!MeetsItself(stretches, heights))
        return false;
    return AreaEnclosedOtherThanOnce(stretches, std::move(heights)) > kOverlapArea;
}

}  // namespace

RingRounds ReadRingRounds(const AcGePoint2dArray& points, const AcGeDoubleArray* bulges, bool closed,
                          bool lookForOverlaps) {
    RingRounds result;
    const int n = points.length();
    const bool arcs = bulges != nullptr && bulges->length() == n;
    // An open list is a ring only when it ends where it began; its last vertex starts no side.
    if (n < 2 || (!closed && !Same(points[0], points[n - 1])))
        return result;
    const int sides = closed ? n : n - 1;
    std::vector<int> kept;
    kept.reserve(static_cast<std::size_t>(sides));
    for (int j = 0; j < sides; ++j)
        if (!Same(points[j], points[(j + 1) % n]))
            kept.push_back(j);
    const int count = static_cast<int>(kept.size());
    if (count == 0)
        return result;
    auto bulge = [&](int j) { return arcs ? (*bulges)[j] : 0.0; };
    const int round = RoundLength(count, [&](int i, int k) {
        const int a = kept[static_cast<std::size_t>(i)], b = kept[static_cast<std::size_t>(k)];
        return Same(points[a], points[b]) && std::fabs(bulge(a) - bulge(b)) < kSameVertex;
    });
    if (lookForOverlaps) {
        std::vector<AcGePoint2d> corners;
        std::vector<double> bends;
        corners.reserve(static_cast<std::size_t>(round));
        bends.reserve(static_cast<std::size_t>(round));
        for (int i = 0; i < round; ++i) {
            corners.push_back(points[kept[static_cast<std::size_t>(i)]]);
            bends.push_back(bulge(kept[static_cast<std::size_t>(i)]));
        }
        if (OverlapsItself(corners, bends)) {
            result.rounds = 0;
            return result;
        }
    }
    if (round == count)
        return result;
    result.rounds = count / round;
    result.sideOf.assign(static_cast<std::size_t>(n), -1);
    for (int i = 0; i < count; ++i)
        result.sideOf[static_cast<std::size_t>(kept[static_cast<std::size_t>(i)])] =
            kept[static_cast<std::size_t>(i % round)];
    return result;
}

namespace {

// The rounds of the curve's vertices, read as points; overlaps are looked for in a curve drawn
// along its vertices when asked.
RingRounds RoundsOf(AcDbCurve* curve, const AcGePoint2dArray& points, bool lookForOverlaps) {
    const bool lightweight = curve->isA() == AcDbPolyline::desc();
    AcDb2dPolyline* old = curve->isA() == AcDb2dPolyline::desc() ? static_cast<AcDb2dPolyline*>(curve) : nullptr;
    if (!lightweight && old == nullptr)
        return {};
    lookForOverlaps = lookForOverlaps && (lightweight || old->polyType() == AcDb::k2dSimplePoly);
    // Vertices that do not repeat go round once whatever their arcs.
    if (!lookForOverlaps && ReadRingRounds(points, nullptr, curve->isClosed(), false).rounds == 1)
        return {};
    AcGeDoubleArray bulges;
    if (!GetPolylineBulges(curve, bulges, 0) || bulges.length() != points.length())
        return {};
    return ReadRingRounds(points, &bulges, curve->isClosed(), lookForOverlaps);
}

}  // namespace

RingRounds CurveRingRounds(const ads_name entity, bool lookForOverlaps) {
    drawingutil::Opened<AcDbCurve> curve(entity, AcDb::kForRead);
    AcGePoint2dArray points;
    if (!curve || !GetOpenCurvePoints(curve.get(), points, 0))
        return {};
    return RoundsOf(curve.get(), points, lookForOverlaps);
}

bool GetRingPoints(const ads_name entity, AcGePoint2dArray& points) {
    points.removeAll();
    drawingutil::Opened<AcDbEntity> object(entity, AcDb::kForRead);
    if (!object || !GetOpenCurvePoints(object.get(), points, 0))
        return false;
    AcDbCurve* curve = AcDbCurve::cast(object.get());
    const RingRounds rounds = curve != nullptr ? RoundsOf(curve, points, false) : RingRounds();
    if (rounds.sideOf.empty())
        return true;
    AcGePoint2dArray once;
    for (int j = 0; j < points.length(); ++j)
        if (rounds.IsFirstRound(j))
            once.append(points[j]);
    if (!curve->isClosed())
        once.append(AcGePoint2d(once.first()));
    points = once;
    return true;
}
