/*
 * Works out the intersection, union and difference of two closed curves and adds the results to
 * model space. CurveBoolean sets the tolerance and clears the result list in the shared State(),
 * then CurveBooleanDispatch opens both curves and runs one kernel. Each kernel first runs Open,
 * which checks the curves and can finish early when their extents are apart. It then finds the
 * crossings and either takes a containment shortcut or hands working rings to OverlayCrossingRings
 * through Overlay. Every new entity goes through Append, which records its id for CurveBoolean to
 * copy out; CurveBooleanStatus reads the status a kernel left. PointInCurve tells where a point
 * lies against a closed curve.
 */
#include "geometry_host/curve_boolean.h"

#include <cmath>
#include <memory>

#include "drawingutil/blocks.h"
#include "drawingutil/entity_extents.h"
#include "drawingutil/host_objects.h"
#include "geometry/bulge_polygon.h"
#include "geometry/bulge_polyline.h"
#include "geometry/point_in_arc_ring.h"
#include "geometry/ring_overlay.h"
#include "geometry_host/curve_vertex_readers.h"
#include "platform/cad/db_2d_polyline.h"
#include "platform/cad/db_circle.h"
#include "platform/cad/db_ellipse.h"
#include "platform/cad/db_polyline.h"
#include "platform/cad/prompts.h"

namespace geometry {
namespace {

// Distance tolerance used for dropping repeated crossings and for the boundary band in
// PointInCurve.
constexpr double kPointTolerance = 0.001;
// Colour index given to each ring the overlay produces; copies keep their source's colour.
constexpr int kResultColour = 1;

// What one CurveBoolean call shares with its kernels; the host runs commands one at a time.
struct OverlayState {
    // Set by CurveBoolean. AreaBelowTolerance compares an area against it, and Overlay passes it
    // to OverlayCrossingRings.
    double tolerance = 0.0;
    // Ids of every entity Append added during the current call; CurveBoolean empties it first.
    AcDbObjectIdArray results;
    // Open resets it to 0 and sets 3 when the extents are apart. The containment shortcuts set 2
    // when B is the inner curve and 1 when A is; otherwise Overlay copies the overlay's status,
    // for intersection and union only.
    int status = 0;
};
// A function-local static, so there is one instance. Kernels called directly, not through
// CurveBoolean, keep the previous call's tolerance and add to its result list.
OverlayState& State() {
    static OverlayState state;
    return state;
}

// The class must match exactly, so classes derived from these types are not handled.
bool IsLightweight(const AcDbCurve* c) { return c->isA() == AcDbPolyline::desc(); }
bool Is2d(const AcDbCurve* c) { return c->isA() == AcDb2dPolyline::desc(); }
bool IsCircle(const AcDbCurve* c) { return c->isA() == AcDbCircle::desc(); }
bool IsHandled(const AcDbCurve* c) { return IsLightweight(c) || Is2d(c) || IsCircle(c); }

// Prints the host message for a curve type the overlay cannot cut.
void SayTypeNotHandled() { acutPrintf("\n该类型目前不能处理。"); }

// Ownership passes to the drawing only on success. On failure the entity is deleted here; on
// success it is closed and its id recorded.
bool Append(AcDbEntity* entity) {
    AcDbObjectId id;
    if (!AppendToModelSpace(entity, id)) {
        delete entity;
        return false;
    }
    entity->close();
    State().results.append(id);
    return true;
}

// False when the area cannot be read, so such a curve is still copied.
bool AreaBelowTolerance(const AcDbCurve* curve) {
    double area = 0.0;
    return curve->getArea(area) == Acad::eOk && area < State().tolerance;
}

// A copy of the same type with the same layer and colour (not its feature data: the copy is no
// second feature).
void EmitCurveCopy(const AcDbCurve* curve) {
    // Any type other than circle, lightweight or 2D polyline returns without emitting anything.
    std::unique_ptr<AcDbCurve> copy;
    if (IsCircle(curve)) {
        const auto* circle = static_cast<const AcDbCircle*>(curve);
        copy = std::make_unique<AcDbCircle>(circle->center(), circle->normal(), circle->radius());
    } else if (IsLightweight(curve) || Is2d(curve)) {
        // Only polylines face the area threshold; circles are always copied.
        if (AreaBelowTolerance(curve))
            return;
        PointList points;
        DoubleList bulges;
        // The equal-size check protects the bulges[i] reads below.
        if (!ReadCurveVertices(curve, points, bulges) || points.size() != bulges.size())
            return;
        if (IsLightweight(curve)) {
            const auto* source = static_cast<const AcDbPolyline*>(curve);
            auto lw = std::make_unique<AcDbPolyline>(static_cast<unsigned>(points.size()));
            for (unsigned i = 0; i < points.size(); ++i)
                lw->addVertexAt(i, AcGePoint2d(points[i].x, points[i].y), bulges[i]);
            lw->setElevation(source->elevation());
            // The copy is always closed; Open has already refused open curves before any kernel
            // gets here.
            lw->setClosed(true);
            copy = std::move(lw);
        } else {
            AcGePoint3dArray vertices;
            AcGeDoubleArray arcs;
            // Every vertex takes the polyline's elevation as its z.
            const double z = static_cast<const AcDb2dPolyline*>(curve)->elevation();
            for (std::size_t i = 0; i < points.size(); ++i) {
                vertices.append(AcGePoint3d(points[i].x, points[i].y, z));
                arcs.append(bulges[i]);
            }
            // A simple, closed polyline at elevation z with zero start and end widths, carrying
            // the bulges.
            copy = std::make_unique<AcDb2dPolyline>(AcDb::k2dSimplePoly, vertices, z, true, 0, 0, &arcs);
        }
    } else {
        return;
    }
    // Copies the source's common entity properties, such as layer and colour.
    copy->setPropertiesFrom(curve);
    // Append takes ownership and deletes the copy if it cannot be added.
    Append(copy.release());
}

// Turns one overlay ring into a closed lightweight polyline. It needs a bulge for every point.
void EmitRing(const BulgeRing& ring) {
    auto lw = std::make_unique<AcDbPolyline>(static_cast<unsigned>(ring.points.size()));
    for (unsigned i = 0; i < ring.points.size(); ++i)
        lw->addVertexAt(i, AcGePoint2d(ring.points[i].x, ring.points[i].y), ring.bulges[i]);
    lw->setClosed(true);
    lw->setColorIndex(kResultColour);
    Append(lw.release());
}

// Strictly apart on an axis: the centres further apart than half the two sizes together.
bool ApartOnAxis(double min1, double max1, double min2, double max2) {
    return std::fabs((min1 + max1) - (min2 + max2)) / 2.0 > ((max1 - min1) + (max2 - min2)) / 2.0;
}

enum class Kernel { kIntersection, kUnion, kDifference };

// The opening every kernel shares: 0 to go on, or the kernel's result.
int Open(Kernel kernel, const AcDbCurve* a, const AcDbCurve* b, AcDbExtents& ea, AcDbExtents& eb) {
    // Reset first, so every status a caller sees comes from this call.
    State().status = 0;
    if (a == nullptr || b == nullptr)
        return -100;
    if (!a->isClosed() || !b->isClosed())
        return -101;
    if (!drawingutil::GeomExtentsOf(*a, ea))
        return -200;
    if (!drawingutil::GeomExtentsOf(*b, eb))
        return -300;
    const AcGePoint3d &a0 = ea.minPoint(), &a1 = ea.maxPoint(), &b0 = eb.minPoint(), &b1 = eb.maxPoint();
    const bool apartX = ApartOnAxis(a0.x, a1.x, b0.x, b1.x);
    // Y is tested only when X is not apart, so -2 means apart on y alone.
    const bool apartY = !apartX && ApartOnAxis(a0.y, a1.y, b0.y, b1.y);
    if (!apartX && !apartY)
        return 0;
    if (kernel == Kernel::kDifference)
        EmitCurveCopy(a);  // nothing of B reaches A
    else
        State().status = 3;
    return apartX ? -1 : -2;
}

// The curve as the overlay cuts it; false for a type it does not handle or too few vertices.
bool WorkingRing(const AcDbCurve* curve, BulgeRing& ring) {
    if (!IsHandled(curve))
        return false;
    PointList points;
    DoubleList bulges;
    if (!ReadCurveVertices(curve, points, bulges))
        return false;
    ring = OverlayWorkingRing(points, bulges);
    return ring.points.size() >= 3;
}

// The crossing points, each once (within 0.001); false when they cannot be had. Curves the
// overlay can cut are met as their working copies, so that every crossing lies on the copies
// it is inserted into (a dropped repeat can move an arc); others through the host.
bool Crossings(const AcDbCurve* a, const AcDbCurve* b, PointList& crossings) {
    PointList found;
    BulgeRing ra, rb;
    // Both closed flags are passed as true because only closed curves get past Open. If either
    // curve is not handled or cannot be read, the host's intersectWith is used instead, for
    // example for an ellipse.
    if (WorkingRing(a, ra) && WorkingRing(b, rb)) {
        IntersectBulgePolylines(ra.points, ra.bulges, rb.points, rb.bulges, true, true, kPointTolerance, found);
    } else {
        AcGePoint3dArray points;
        // Projected onto the XY plane, with points only where both curves are actually met. A host
        // error makes the union and difference return -400.
        if (a->intersectWith(b, AcDb::kOnBothOperands, AcGePlane::kXYPlane, points) != Acad::eOk)
            return false;
        for (int i = 0; i < points.length(); ++i)
            found.push_back({points[i].x, points[i].y});
    }
    for (const Point2d& p : found)
        if (IndexOfPoint(crossings, p) < 0)
            crossings.push_back(p);
    return true;
}

// True when A's extents reach beyond B's on some side: then B is the one that may lie inside.
bool ReachesBeyond(const AcDbExtents& ea, const AcDbExtents& eb) {
    return ea.maxPoint().x > eb.maxPoint().x || ea.minPoint().x < eb.minPoint().x ||
           ea.maxPoint().y > eb.maxPoint().y || ea.minPoint().y < eb.minPoint().y;
}

// Only a vertex strictly inside (code 1) counts; a vertex on the boundary does not. False also
// when the inner curve's vertices cannot be read.
bool SomeVertexInsideCurve(const AcDbCurve* inner, const AcDbCurve* outer) {
    PointList points;
    DoubleList bulges;
    if (!ReadCurveVertices(inner, points, bulges))
        return false;
    for (const Point2d& p : points)
        if (PointInCurve(outer, p) == 1)
            return true;
    return false;
}

// The overlay of the working copies at two or more crossings (one for the difference).
int Overlay(OverlayOperation operation, const AcDbCurve* a, const AcDbCurve* b, const PointList& crossings) {
    BulgeRing ra, rb;
    if (!IsHandled(a) || !IsHandled(b)) {
        SayTypeNotHandled();
        return -1000;
    }
    if (!WorkingRing(a, ra) || !WorkingRing(b, rb))
        return -1000;
    const OverlayOutcome outcome =
        OverlayCrossingRings(operation, std::move(ra), std::move(rb), crossings, State().tolerance);
    if (outcome.copy == 1)
        EmitCurveCopy(a);
    if (outcome.copy == 2)
        EmitCurveCopy(b);
    for (const BulgeRing& ring : outcome.rings)
        EmitRing(ring);
    if (operation != OverlayOperation::kDifference)
        State().status = outcome.status;
    return outcome.result;
}

}  // namespace

// The status of the most recent kernel run.
int CurveBooleanStatus() { return State().status; }

// -1000 when a type is not handled, the crossings cannot be had, or the curves only share extents
// without overlapping.
int CurveIntersection(const AcDbCurve* a, const AcDbCurve* b) {
    AcDbExtents ea, eb;
    if (const int opened = Open(Kernel::kIntersection, a, b, ea, eb); opened != 0)
        return opened;
    PointList crossings;
    if (!IsHandled(a) || !IsHandled(b) || !Crossings(a, b, crossings)) {
        SayTypeNotHandled();
        return -1000;
    }
    // With at most one crossing, no piece can be cut, so the curves are either nested or apart.
    // The first vertex of the inner curve strictly inside the outer one decides, and the inner
    // curve is then the whole intersection.
    if (crossings.size() <= 1) {
        const bool second = ReachesBeyond(ea, eb);
        const AcDbCurve* inner = second ? b : a;
        BulgeRing outer;
        PointList points;
        DoubleList bulges;
        if (!WorkingRing(second ? a : b, outer) || !ReadCurveVertices(inner, points, bulges))
            return -1000;
        for (const Point2d& p : points) {
            if (PointInBulgePolygon(outer.points, outer.bulges, p.x, p.y) != 1)
                continue;
            EmitCurveCopy(inner);
            State().status = second ? 2 : 1;
            return 1;
        }
        return -1000;
    }
    return Overlay(OverlayOperation::kIntersection, a, b, crossings);
}

// With at most one crossing, nested curves give the outer curve as the union. Curves apart inside
// overlapping extents give -1000 and emit nothing.
int CurveUnion(const AcDbCurve* a, const AcDbCurve* b) {
    AcDbExtents ea, eb;
    if (const int opened = Open(Kernel::kUnion, a, b, ea, eb); opened != 0)
        return opened;
    PointList crossings;
    if (!Crossings(a, b, crossings))
        return -400;
    if (crossings.size() <= 1) {
        const bool second = ReachesBeyond(ea, eb);
        const AcDbCurve* inner = second ? b : a;
        const AcDbCurve* outer = second ? a : b;
        if (!SomeVertexInsideCurve(inner, outer))
            return -1000;
        EmitCurveCopy(outer);
        State().status = second ? 2 : 1;
        return 1;
    }
    return Overlay(OverlayOperation::kUnion, a, b, crossings);
}

// Only zero crossings takes the shortcut; a single crossing still goes to Overlay, unlike in the
// other two kernels.
int CurveDifference(const AcDbCurve* a, const AcDbCurve* b) {
    AcDbExtents ea, eb;
    if (const int opened = Open(Kernel::kDifference, a, b, ea, eb); opened != 0)
        return opened;
    PointList crossings;
    if (!Crossings(a, b, crossings))
        return -400;
    if (crossings.empty()) {
        // B inside A would leave a hole, which one closed polyline cannot hold; A inside B leaves
        // nothing; apart, A stays whole.
        if (SomeVertexInsideCurve(b, a))
            return 2;
        // A inside B: the result is empty, so 1 is returned with nothing emitted.
        if (SomeVertexInsideCurve(a, b))
            return 1;
        // Neither inside the other: A is copied unchanged.
        EmitCurveCopy(a);
        return 1;
    }
    return Overlay(OverlayOperation::kDifference, a, b, crossings);
}

// Codes 1 to 3 are intersection, union and A minus B; any other code gives B minus A. The kernel's
// result is not returned; true means only that both curves opened and differ.
bool CurveBooleanDispatch(AcDbObjectId first, AcDbObjectId second, int operation) {
    if (first == second)
        return false;
    drawingutil::Opened<AcDbCurve> a(first, AcDb::kForRead);
    if (!a)
        return false;
    drawingutil::Opened<AcDbCurve> b(second, AcDb::kForRead);
    if (!b)
        return false;
    switch (operation) {
        case 1:
            CurveIntersection(a.get(), b.get());
            break;
        case 2:
            CurveUnion(a.get(), b.get());
            break;
        case 3:
            CurveDifference(a.get(), b.get());
            break;
        default:
            CurveDifference(b.get(), a.get());
            break;
    }
    return true;
}

// An out-of-range code falls back to intersection. The ids are appended to resultIds without
// clearing it, and true can come with no new entity.
bool CurveBoolean(AcDbObjectId first, AcDbObjectId second, AcDbObjectIdArray& resultIds, int operation,
                  double tolerance) {
    if (operation < 1 || operation > 4)
        operation = 1;
    State().tolerance = tolerance;
    State().results.setLogicalLength(0);
    if (!CurveBooleanDispatch(first, second, operation))
        return false;
    for (int i = 0; i < State().results.length(); ++i)
        resultIds.append(State().results[i]);
    return true;
}

// Codes: -100 for null or a type not listed below, -4 for an open curve, -300 for unreadable
// extents or a zero-length ellipse axis, 0 outside, 1 inside, 2 on the boundary within 0.001, -7
// for unreadable vertices, -5 for fewer than 3 ring points.
int PointInCurve(const AcDbCurve* curve, const Point2d& p) {
    if (curve == nullptr)
        return -100;
    if (!curve->isClosed())
        return -4;
    AcDbExtents extents;
    if (!drawingutil::GeomExtentsOf(*curve, extents))
        return -300;
    const AcGePoint3d &lo = extents.minPoint(), &hi = extents.maxPoint();
    // A point beyond the extents, widened by the tolerance, is outside without further work.
    if (p.x < lo.x - kPointTolerance || p.x > hi.x + kPointTolerance || p.y < lo.y - kPointTolerance ||
        p.y > hi.y + kPointTolerance)
        return 0;
    if (IsCircle(curve)) {
        const auto* circle = static_cast<const AcDbCircle*>(curve);
        const double d = std::hypot(p.x - circle->center().x, p.y - circle->center().y);
        const double r = circle->radius();
        // Example: centre (0,0), radius 5 and point (3,4) give d = 5, so the result is 2.
        if (d < r - kPointTolerance)
            return 1;
        return std::fabs(d - r) <= kPointTolerance ? 2 : 0;
    }
    if (curve->isA() == AcDbEllipse::desc()) {
        // The foci lie on the major axis, c = sqrt(a^2 - b^2) from the centre either way; the sum
        // of a point's distances to them is 2a on the ellipse.
        const auto* ellipse = static_cast<const AcDbEllipse*>(curve);
        const AcGeVector3d major = ellipse->majorAxis();
        const double a = std::hypot(major.x, major.y);
        if (!(a > 0.0))
            return -300;
        // Example: a = 5 and b = 3 give c = 4. The point (0,3), with the centre at the origin and
        // the major axis along x, lies 5 from each focus; the sum is 10 = 2a, so the result is 2.
        const double b = a * ellipse->radiusRatio();
        const double c = std::sqrt(std::max(0.0, a * a - b * b));
        const double ux = major.x / a, uy = major.y / a;
        const AcGePoint3d o = ellipse->center();
        const double sum = std::hypot(p.x - (o.x + c * ux), p.y - (o.y + c * uy)) +
                           std::hypot(p.x - (o.x - c * ux), p.y - (o.y - c * uy));
        if (sum < 2.0 * a - kPointTolerance)
            return 1;
        return std::fabs(sum - 2.0 * a) <= kPointTolerance ? 2 : 0;
    }
    if (!IsLightweight(curve) && !Is2d(curve))
        return -100;
    PointList points;
    DoubleList bulges;
    if (!ReadCurveVertices(curve, points, bulges))
        return -7;
    // The working ring is used so that points are judged against the same shape the overlay cuts.
    const BulgeRing ring = OverlayWorkingRing(points, bulges);
    if (ring.points.size() < 3)
        return -5;
    double param = 0.0;
    // A point the host can place on the curve counts as on the boundary before the ring test runs.
    if (curve->getParamAtPoint(AcGePoint3d(p.x, p.y, 0.0), param) == Acad::eOk)
        return 2;
    return PointInRing(ring, p);
}

// -4 for null or unreadable vertices. The raw vertex list is used, not the working ring, so
// circles pass here too.
int PointInPolyline(const AcDbCurve* curve, const Point2d& p) {
    PointList points;
    DoubleList bulges;
    if (curve == nullptr || !ReadCurveVertices(curve, points, bulges))
        return -4;
    return PointInArcRing(points, bulges, p);
}

}  // namespace geometry
