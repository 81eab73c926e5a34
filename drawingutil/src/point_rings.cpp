#include "drawingutil/point_rings.h"

#include <cmath>
#include <memory>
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

AcGePoint2d Polar(const AcGePoint2d& from, double angle, double distance)
{
    return AcGePoint2d(from.x + distance * std::cos(angle), from.y + distance * std::sin(angle));
}

double Direction(const AcGePoint2d& from, const AcGePoint2d& to) { return std::atan2(to.y - from.y, to.x - from.x); }

// The points strictly between a and b on the arc of the bulge, evenly spaced, none farther apart
// than the step.
void AppendArcInterior(const AcGePoint2d& a, const AcGePoint2d& b, double bulge, double step, AcGePoint2dArray& out)
{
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

void AppendArcPoints(const AcGePoint2d& a, const AcGePoint2d& b, double bulge, double step, AcGePoint2dArray& points)
{
    // A step of 0 would never leave the arc.
    if (!(step > 0) || !std::isfinite(step) || !(std::fabs(bulge) > kMinBulge))
        return;
    AppendArcInterior(a, b, bulge, step * kRadiansPerDegree, points);
}

bool ApproximateCurveArcs(const ads_name entity, AcGePoint2dArray& points, double step)
{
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

bool OffsetPointRing(const AcGePoint2dArray& points, double distance, int closed, AcGePoint2dArray& result)
{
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

bool IsRingClockwise(const AcGePoint2dArray& points)
{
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

bool Same(const AcGePoint2d& a, const AcGePoint2d& b) { return a.distanceTo(b) < kSameVertex; }

}  // namespace

RingRounds ReadRingRounds(const AcGePoint2dArray& points, const AcGeDoubleArray* bulges, bool closed)
{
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

// The rounds of the curve's vertices, read as points.
RingRounds RoundsOf(AcDbCurve* curve, const AcGePoint2dArray& points)
{
    if (curve->isA() != AcDbPolyline::desc() && curve->isA() != AcDb2dPolyline::desc())
        return {};
    // Vertices that do not repeat go round once whatever their arcs.
    if (ReadRingRounds(points, nullptr, curve->isClosed()).rounds == 1)
        return {};
    AcGeDoubleArray bulges;
    if (!GetPolylineBulges(curve, bulges, 0) || bulges.length() != points.length())
        return {};
    return ReadRingRounds(points, &bulges, curve->isClosed());
}

}  // namespace

RingRounds CurveRingRounds(const ads_name entity)
{
    drawingutil::Opened<AcDbCurve> curve(entity, AcDb::kForRead);
    AcGePoint2dArray points;
    if (!curve || !GetOpenCurvePoints(curve.get(), points, 0))
        return {};
    return RoundsOf(curve.get(), points);
}

bool GetRingPoints(const ads_name entity, AcGePoint2dArray& points)
{
    points.removeAll();
    drawingutil::Opened<AcDbEntity> object(entity, AcDb::kForRead);
    if (!object || !GetOpenCurvePoints(object.get(), points, 0))
        return false;
    AcDbCurve* curve = AcDbCurve::cast(object.get());
    const RingRounds rounds = curve != nullptr ? RoundsOf(curve, points) : RingRounds();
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
