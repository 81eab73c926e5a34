/*
 * Edits vertices of lightweight polylines by index and of simple 2D polylines through their vertex
 * objects; VertexIds maps a read index to the vertex's id. For an insert, the segment's bulge is
 * split by SplitSegmentBulges; the new vertex takes the second part after the segment's start, and
 * the start keeps the first. For removals, RemovePicked reads the vertices, a picker chooses
 * ascending indexes, and RemoveVertices removes them. Lines take part only in MoveCurveVertex.
 */
#include "geometry_host/curve_vertex_editing.h"

#include <cmath>
#include <memory>
#include <vector>

#include "drawingutil/host_objects.h"
#include "geometry/bulge_polyline.h"
#include "geometry/vertex_cleanup.h"
#include "geometry_host/curve_vertex_readers.h"
#include "platform/cad/db_2d_polyline.h"
#include "platform/cad/db_line.h"
#include "platform/cad/db_object_iterator.h"
#include "platform/cad/db_polyline.h"
#include "platform/cad/db_vertex.h"

namespace geometry {
namespace {

// Passed to SplitSegmentBulges and PointParameterOnPolyline.
constexpr double kArcTolerance = 0.001;

// Every edit rejects NaN or infinite coordinates before writing.
bool Finite(const Point2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The vertex objects of a simple 2D polyline in the drawing, in order; false for a fitted one or
// one whose vertices are not drawing objects.
bool VertexIds(const AcDb2dPolyline* polyline, std::vector<AcDbObjectId>& ids) {
    if (polyline->polyType() != AcDb::k2dSimplePoly)
        return false;
    std::unique_ptr<AcDbObjectIterator> it(polyline->vertexIterator());
    if (!it)
        return false;
    for (it->start(); !it->done(); it->step()) {
        // A null id means the vertices are not drawing objects and cannot be opened by id.
        if (it->objectId().isNull())
            return false;
        ids.push_back(it->objectId());
    }
    return true;
}

// A null pointer leaves that value unchanged. The vertex keeps its old z.
bool SetVertex2d(AcDbObjectId id, const Point2d* position, const double* bulge) {
    drawingutil::Opened<AcDb2dVertex> vertex(id, AcDb::kForWrite);
    if (!vertex)
        return false;
    if (position != nullptr) {
        const AcGePoint3d old = vertex->position();
        if (vertex->setPosition(AcGePoint3d(position->x, position->y, old.z)) != Acad::eOk)
            return false;
    }
    return bulge == nullptr || vertex->setBulge(*bulge) == Acad::eOk;
}

// Stricter than the boolean code's check: a 2D polyline must also be simple. Lines are left to
// MoveCurveVertex.
bool IsHandled(const AcDbCurve* curve) {
    return curve->isA() == AcDbPolyline::desc() ||
           (curve->isA() == AcDb2dPolyline::desc() &&
            static_cast<const AcDb2dPolyline*>(curve)->polyType() == AcDb::k2dSimplePoly);
}

// Removes the vertices at the ascending indexes, the highest first so that the others keep theirs.
bool RemoveVertices(AcDbCurve* curve, const std::vector<std::size_t>& indexes) {
    if (curve->isA() == AcDbPolyline::desc()) {
        auto* lw = static_cast<AcDbPolyline*>(curve);
        for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
            if (lw->removeVertexAt(static_cast<unsigned>(*it)) != Acad::eOk)
                return false;
        return true;
    }
    std::vector<AcDbObjectId> ids;
    if (curve->isA() != AcDb2dPolyline::desc() || !VertexIds(static_cast<AcDb2dPolyline*>(curve), ids))
        return false;
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
        if (*it >= ids.size())
            return false;
        drawingutil::Opened<AcDb2dVertex> vertex(ids[*it], AcDb::kForWrite);
        if (!vertex || vertex->erase() != Acad::eOk)
            return false;
    }
    return true;
}

// Reads the curve open for write and removes what `pick` chooses from its vertices; the number
// removed, -1 when the curve cannot be read or edited.
template <typename Pick>
int RemovePicked(AcDbCurve* curve, Pick pick) {
    PointList points;
    DoubleList bulges;
    if (!IsHandled(curve) || !ReadCurveVertices(curve, points, bulges))
        return -1;
    const std::vector<std::size_t> indexes = pick(points, curve->isClosed());
    if (indexes.empty())
        return 0;
    return RemoveVertices(curve, indexes) ? static_cast<int>(indexes.size()) : -1;
}

}  // namespace

int InsertVertexOnSegment(AcDbCurve* curve, const PointList& points, const DoubleList& bulges, int segment,
                          const Point2d& p) {
    if (curve == nullptr || segment < 0 || !Finite(p) || !IsHandled(curve))
        return -1;
    const std::size_t i = static_cast<std::size_t>(segment);
    // Example: 4 points make segments 0 to 2 when open, and 0 to 3 when closed, where segment 3
    // runs from the last point back to the first. The empty check covers the open case, where size
    // - 1 wraps around.
    const std::size_t segments = curve->isClosed() ? points.size() : points.size() - 1;
    if (points.empty() || i >= segments)
        return -1;
    double first = 0.0, second = 0.0;
    // Fails, per the declaration, when p is at an end of the segment. For example, a half-circle
    // bulge of 1 split at its middle becomes two quarter arcs, each with bulge tan(pi/8), about
    // 0.414.
    if (!SplitSegmentBulges(points, bulges, i, p, kArcTolerance, first, second))
        return -1;
    // The new vertex goes right after the segment's start. On the closing segment this is index n,
    // the end of the list, which is still between the last and first vertices.
    const unsigned at = static_cast<unsigned>(i + 1);
    if (curve->isA() == AcDbPolyline::desc()) {
        auto* lw = static_cast<AcDbPolyline*>(curve);
        if (i >= lw->numVerts() || lw->addVertexAt(at, AcGePoint2d(p.x, p.y), second) != Acad::eOk)
            return -1;
        // The start vertex's bulge must now cover only the arc from the start to p.
        lw->setBulgeAt(static_cast<unsigned>(i), first);
        return static_cast<int>(at);
    }
    auto* polyline = static_cast<AcDb2dPolyline*>(curve);
    std::vector<AcDbObjectId> ids;
    if (!VertexIds(polyline, ids) || i >= ids.size())
        return -1;
    AcDbObjectId newId;
    // The new vertex takes the polyline's elevation as z. It is deleted if insertion fails and
    // closed once the polyline holds it.
    auto* vertex = new AcDb2dVertex(AcGePoint3d(p.x, p.y, polyline->elevation()), second);
    // The host inserts the new vertex after the vertex ids[i].
    if (polyline->insertVertexAt(newId, ids[i], vertex) != Acad::eOk) {
        delete vertex;
        return -1;
    }
    vertex->close();
    if (!SetVertex2d(ids[i], nullptr, &first))
        return -1;
    return static_cast<int>(at);
}

// The curve is opened for write here because InsertVertexOnSegment edits it in place and checks
// the type.
int InsertVertexAtPointOnCurve(AcDbObjectId id, const Point2d& p) {
    drawingutil::Opened<AcDbCurve> curve(id, AcDb::kForWrite);
    if (!curve || !Finite(p))
        return -1;
    PointList points;
    DoubleList bulges;
    double t = 0.0;
    if (!ReadCurveVertices(curve.get(), points, bulges) ||
        !PointParameterOnPolyline(points, bulges, p, curve->isClosed(), kArcTolerance, t))
        return -1;
    // The integer part of the parameter is the segment index; for example, t = 2.4 gives segment
    // 2.
    return InsertVertexOnSegment(curve.get(), points, bulges, static_cast<int>(t), p);
}

bool MoveCurveVertex(AcDbObjectId id, int index, const Point2d& p) {
    if (index < 0 || !Finite(p))
        return false;
    drawingutil::Opened<AcDbCurve> curve(id, AcDb::kForWrite);
    if (!curve)
        return false;
    if (curve->isA() == AcDbPolyline::desc()) {
        auto* lw = static_cast<AcDbPolyline*>(curve.get());
        // setPointAt changes only the position, so the vertex keeps its bulge.
        return static_cast<unsigned>(index) < lw->numVerts() &&
               lw->setPointAt(static_cast<unsigned>(index), AcGePoint2d(p.x, p.y)) == Acad::eOk;
    }
    if (curve->isA() == AcDb2dPolyline::desc()) {
        std::vector<AcDbObjectId> ids;
        return VertexIds(static_cast<AcDb2dPolyline*>(curve.get()), ids) &&
               static_cast<std::size_t>(index) < ids.size() &&
               SetVertex2d(ids[static_cast<std::size_t>(index)], &p, nullptr);
    }
    if (curve->isA() == AcDbLine::desc()) {
        auto* line = static_cast<AcDbLine*>(curve.get());
        // The moved end keeps its own z; any index other than 0 moves the end point.
        const double z = index == 0 ? line->startPoint().z : line->endPoint().z;
        const AcGePoint3d to(p.x, p.y, z);
        return (index == 0 ? line->setStartPoint(to) : line->setEndPoint(to)) == Acad::eOk;
    }
    return false;
}

// A tolerance that is not finite is refused. `removed` becomes 0 on failure.
bool RemoveCloseVertices(AcDbObjectId id, double tolerance, int* removed) {
    drawingutil::Opened<AcDbCurve> curve(id, AcDb::kForWrite);
    if (!curve || !std::isfinite(tolerance))
        return false;
    const int count = RemovePicked(curve.get(), [&](const PointList& points, bool closed) {
        return CloseVertexIndexes(points, closed, tolerance);
    });
    if (removed != nullptr)
        *removed = count < 0 ? 0 : count;
    return count >= 0;
}

bool RemoveCloseVertices(const ads_name name, double tolerance, int* removed) {
    AcDbObjectId id;
    return drawingutil::IdOfName(name, id) && RemoveCloseVertices(id, tolerance, removed);
}

// Two passes. The close-vertex pass opens and edits the curve on its own, then the curve is
// reopened so the spike pass reads the vertices left after the first pass.
int RemoveDegenerateVertices(const ads_name name, double angleTolerance, double distanceTolerance, bool collinear) {
    AcDbObjectId id;
    int close = 0;
    if (!drawingutil::IdOfName(name, id) || !std::isfinite(angleTolerance) || !std::isfinite(distanceTolerance) ||
        !RemoveCloseVertices(id, distanceTolerance, &close))
        return -1;
    drawingutil::Opened<AcDbCurve> curve(id, AcDb::kForWrite);
    if (!curve)
        return -1;
    const int spikes = RemovePicked(curve.get(), [&](const PointList& points, bool closed) {
        return DegenerateVertexIndexes(points, closed, angleTolerance, distanceTolerance, collinear);
    });
    return spikes < 0 ? -1 : close + spikes;
}

// Each curve's own closed flag is passed. The points are appended, not deduplicated, and a circle
// takes part as its two half arcs.
bool CurveIntersectionPoints(const AcDbCurve* first, const AcDbCurve* second, AcGePoint3dArray& points,
                             double arcTolerance) {
    PointList p1, p2;
    DoubleList b1, b2;
    if (first == nullptr || second == nullptr || !ReadCurveVertices(first, p1, b1) ||
        !ReadCurveVertices(second, p2, b2))
        return false;
    PointList meeting;
    IntersectBulgePolylines(p1, b1, p2, b2, first->isClosed(), second->isClosed(), arcTolerance, meeting);
    for (const Point2d& p : meeting)
        points.append(AcGePoint3d(p.x, p.y, 0.0));
    return true;
}

}  // namespace geometry
