/*
 * Creates lines, circles and polylines tagged with a feature code. Each builder makes the entity
 * in memory and hands it to FinishCodedEntity, which takes ownership. FinishCodedEntity writes the
 * code as extended data under kFeatureCodeApp, sets the layer, appends the entity to model space
 * and adds it to the group when one is given. CreateCodedPolyline picks the lightweight polyline
 * or one of three 2D polyline kinds from the type code.
 */
#include "drawingutil/coded_entities.h"

#include <memory>

#include "platform/cad/db_2d_polyline.h"
#include "platform/cad/db_circle.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_group.h"
#include "platform/cad/db_line.h"
#include "platform/cad/db_polyline.h"

#include "drawingutil/blocks.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/layers.h"
#include "drawingutil/xdata_items.h"

namespace drawingutil {

void AttachFeatureCode(AcDbEntity* entity, const char* code) {
    if (entity == nullptr || code == nullptr || *code == '\0')
        return;
    // The application name must be registered in the drawing before extended data under it can be
    // set; without it no code is attached.
    if (!EnsureRegisteredApp(acdbHostApplicationServices()->workingDatabase(), kFeatureCodeApp))
        return;
    // The chain is the 1001 application name followed by the item NewItem builds from the code.
    // When that item cannot be built, setXData is skipped.
    Chain chain(acutBuildList(1001, kFeatureCodeApp, 0));
    if (chain && (chain->rbnext = NewItem(0, code)) != nullptr)
        entity->setXData(chain.get());
}

AcDbObjectId FinishCodedEntity(AcDbEntity* entity, const char* code, const char* layer, AcDbGroup* group) {
    // Owning the entity from the start deletes it on each early return, so the caller must not use
    // the pointer after this call.
    std::unique_ptr<AcDbEntity> owned(entity);
    if (!owned)
        return {};
    AttachFeatureCode(owned.get(), code);
    EnsureLayer(owned.get(), layer);
    AcDbObjectId id;
    if (!AppendToModelSpace(owned.get(), id))
        return {};
    // Once appended, the entity belongs to the database: ownership is released and the object
    // closed, not deleted.
    owned.release()->close();
    // The group receives the id only after the entity has been appended and closed.
    if (group != nullptr)
        group->append(id);
    return id;
}

}  // namespace drawingutil

using namespace drawingutil;

AcDbObjectId CreateCodedLine(const AcGePoint3d& start, const AcGePoint3d& end, const char* code, AcDbGroup* group,
                             const char* layer) {
    return FinishCodedEntity(new AcDbLine(start, end), code, layer, group);
}

AcDbObjectId CreateCodedCircle(const AcGePoint3d& centre, double radius, const char* code, AcDbGroup* group,
                               const char* layer) {
    // The centre's z is dropped and the normal is the z axis. The real radius is set afterwards,
    // so a radius setRadius refuses creates nothing and returns the null id.
    auto circle = std::make_unique<AcDbCircle>(AcGePoint3d(centre.x, centre.y, 0), AcGeVector3d(0, 0, 1), 1.0);
    if (circle->setRadius(radius) != Acad::eOk)
        return {};
    return FinishCodedEntity(circle.release(), code, layer, group);
}

namespace {

// A missing or short list gives a straight segment (bulge 0) for the remaining vertices. For
// example, 3 bulges for 5 points leave the last two segments straight.
double BulgeAt(const AcGeDoubleArray* bulges, int index) {
    return bulges != nullptr && index < bulges->length() ? (*bulges)[index] : 0.0;
}

AcDbEntity* NewLightweightPolyline(const AcGePoint2dArray& points, double elevation, bool closed, double width,
                                   const AcGeDoubleArray* bulges) {
    auto polyline = std::make_unique<AcDbPolyline>(static_cast<unsigned>(points.length()));
    for (int i = 0; i < points.length(); ++i) {
        auto index = static_cast<unsigned>(i);
        polyline->addVertexAt(index, points[i], BulgeAt(bulges, i), -1, -1);
        // Widths are set only when above 0, and then to the same value at both ends of every
        // vertex.
        if (width > 0)
            polyline->setWidthsAt(index, width, width);
    }
    polyline->setClosed(closed);
    polyline->setElevation(elevation);
    // With linetype generation on, the pattern runs on across vertices instead of restarting at
    // each one.
    polyline->setPlinegen(true);
    return polyline.release();
}

AcDbEntity* New2dPolyline(AcDb::Poly2dType kind, const AcGePoint2dArray& points, double elevation, bool closed,
                          double width, const AcGeDoubleArray* bulges) {
    AcGePoint3dArray vertices;
    AcGeDoubleArray vertexBulges;
    for (int i = 0; i < points.length(); ++i) {
        // Vertices are raised to 3D at the elevation, and the bulge list is padded to one bulge
        // per point.
        vertices.append(AcGePoint3d(points[i].x, points[i].y, elevation));
        vertexBulges.append(BulgeAt(bulges, i));
    }
    auto polyline = std::make_unique<AcDb2dPolyline>(kind, vertices, elevation, closed, width, width,
                                                     bulges != nullptr ? &vertexBulges : nullptr);
    polyline->setLinetypeGenerationOn();
    return polyline.release();
}

}  // namespace

AcDbObjectId CreateCodedPolyline(const AcGePoint2dArray& points, double elevation, int closed, const char* code,
                                 double width, int type, const char* layer, const AcGeDoubleArray* bulges,
                                 AcDbGroup* group) {
    // Only closed == 1 closes the polyline; any other value leaves it open.
    bool isClosed = closed == 1;
    switch (type) {
        case kLightweightPolyline:
            return FinishCodedEntity(NewLightweightPolyline(points, elevation, isClosed, width, bulges), code, layer,
                                     group);
        case kFitCurvePolyline:
            return FinishCodedEntity(New2dPolyline(AcDb::k2dFitCurvePoly, points, elevation, isClosed, width, bulges),
                                     code, layer, group);
        case kQuadSplinePolyline:
            return FinishCodedEntity(New2dPolyline(AcDb::k2dQuadSplinePoly, points, elevation, isClosed, width, bulges),
                                     code, layer, group);
        case kSimple2dPolyline:
            return FinishCodedEntity(New2dPolyline(AcDb::k2dSimplePoly, points, elevation, isClosed, width, bulges),
                                     code, layer, group);
        // An unknown type creates nothing and returns the null id.
        default:
            return {};
    }
}
