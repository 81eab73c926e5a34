/*
 * Reads vertex lists from drawing entities. A circle becomes two half-circle arcs, and a
 * lightweight polyline is read by index. 2D and 3D polylines are walked by EachVertex, which opens
 * each vertex by id, or uses the iterator's own entity when the polyline is not in a drawing.
 * ReadPolyline serves both the point-and-bulge and points-only readers through an optional bulge
 * list. The id and name readers go through WithEntity, which opens the entity for reading and
 * closes it after the read.
 */
#include "geometry_host/curve_vertex_readers.h"

#include <memory>

#include "platform/cad/ads_entity.h"
#include "platform/cad/db_2d_polyline.h"
#include "platform/cad/db_circle.h"
#include "platform/cad/db_object.h"
#include "platform/cad/db_object_iterator.h"
#include "platform/cad/db_polyline.h"
#include "platform/cad/db_vertex.h"

#include "drawingutil/host_objects.h"

namespace geometry {
namespace {

// Calls visit(vertex entity) for each vertex of a 2D or 3D polyline; false when one cannot be opened.
template <typename Polyline, typename Visit>
bool EachVertex(const Polyline* polyline, Visit visit) {
    std::unique_ptr<AcDbObjectIterator> it(polyline->vertexIterator());
    if (!it)
        return false;
    for (it->start(); !it->done(); it->step()) {
        const AcDbObjectId id = it->objectId();
        if (id.isNull()) {
            // A polyline not yet in a drawing holds its vertices itself.
            if (it->entity() == nullptr)
                return false;
            visit(it->entity());
            continue;
        }
        AcDbEntity* vertex = nullptr;
        if (acdbOpenObject(vertex, id, AcDb::kForRead) != Acad::eOk)
            return false;
        visit(vertex);
        vertex->close();
    }
    return true;
}

bool ReadPolyline(const AcDbEntity* entity, PointList& vertices, DoubleList* bulges) {
    if (entity->isA() == AcDbPolyline::desc()) {
        const auto* lw = static_cast<const AcDbPolyline*>(entity);
        // resize followed by writes from index 0 replaces any earlier contents, unlike the other
        // branches, which append.
        vertices.resize(lw->numVerts());
        if (bulges != nullptr)
            bulges->resize(lw->numVerts());
        for (unsigned i = 0; i < lw->numVerts(); ++i) {
            AcGePoint2d p;
            lw->getPointAt(i, p);
            vertices[i] = {p.x, p.y};
            if (bulges != nullptr)
                lw->getBulgeAt(i, (*bulges)[i]);
        }
        return true;
    }
    // Spline control vertices are skipped, and a bulge is pushed with each kept point so the two
    // lists stay the same length.
    if (entity->isA() == AcDb2dPolyline::desc()) {
        return EachVertex(static_cast<const AcDb2dPolyline*>(entity), [&](AcDbEntity* v) {
            const AcDb2dVertex* vertex = AcDb2dVertex::cast(v);
            if (vertex == nullptr || vertex->vertexType() == AcDb::k2dSplineCtlVertex)
                return;
            vertices.push_back({vertex->position().x, vertex->position().y});
            if (bulges != nullptr)
                bulges->push_back(vertex->bulge());
        });
    }
    // Only an exact 3D polyline matches here, although As3dPolyline accepts derived classes. Every
    // segment is straight, so each bulge is 0.
    if (entity->isA() == AcDb3dPolyline::desc()) {
        return EachVertex(As3dPolyline(entity), [&](AcDbEntity* v) {
            const AcDb3dPolylineVertex* vertex = AcDb3dPolylineVertex::cast(v);
            if (vertex == nullptr || vertex->vertexType() == AcDb::k3dControlVertex)
                return;
            vertices.push_back({vertex->position().x, vertex->position().y});
            if (bulges != nullptr)
                bulges->push_back(0.0);
        });
    }
    // Any other class is refused, including lines and splines.
    return false;
}

template <typename Read>
bool WithEntity(AcDbObjectId id, Read read) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk)
        return false;
    const bool ok = read(entity);
    entity->close();
    return ok;
}

}  // namespace

AcDb3dPolyline* As3dPolyline(AcRxObject* object) { return AcDb3dPolyline::cast(object); }
const AcDb3dPolyline* As3dPolyline(const AcRxObject* object) { return AcDb3dPolyline::cast(object); }

bool ReadCurveVertices(const AcDbEntity* entity, PointList& vertices, DoubleList& bulges) {
    if (entity == nullptr)
        return false;
    // Example: centre (0,0) and radius 2 give (2,0) and (-2,0) with bulge 1 each. That is two
    // counter-clockwise half circles, through (0,2) and then (0,-2). The circle's z and normal are
    // dropped.
    if (entity->isA() == AcDbCircle::desc()) {
        const auto* circle = static_cast<const AcDbCircle*>(entity);
        const AcGePoint3d c = circle->center();
        vertices.push_back({c.x + circle->radius(), c.y});
        vertices.push_back({c.x - circle->radius(), c.y});
        bulges.push_back(1.0);
        bulges.push_back(1.0);
        return true;
    }
    return ReadPolyline(entity, vertices, &bulges);
}

// No bulge list is passed, so a circle is refused here.
bool ReadCurvePoints(const AcDbEntity* entity, PointList& vertices) {
    return entity != nullptr && ReadPolyline(entity, vertices, nullptr);
}

bool ReadEntityVertices(AcDbObjectId id, PointList& vertices, DoubleList& bulges) {
    return WithEntity(id, [&](AcDbEntity* e) { return ReadCurveVertices(e, vertices, bulges); });
}

bool ReadEntityPoints(AcDbObjectId id, PointList& vertices) {
    return WithEntity(id, [&](AcDbEntity* e) { return ReadCurvePoints(e, vertices); });
}

bool ReadEntityVerticesByName(const ads_name entity, PointList& vertices, DoubleList& bulges) {
    AcDbObjectId id;
    return drawingutil::IdOfName(entity, id) && ReadEntityVertices(id, vertices, bulges);
}

bool ReadEntityPointsByName(const ads_name entity, PointList& vertices) {
    AcDbObjectId id;
    return drawingutil::IdOfName(entity, id) && ReadEntityPoints(id, vertices);
}

}  // namespace geometry
