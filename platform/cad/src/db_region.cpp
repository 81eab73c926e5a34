/*
 * Keeps a region as closed boundary loops, each a curve path, alongside a body held as raw DXF
 * tags. Loops come from closed curves or from a boolean with another region, and they give area,
 * perimeter and extents; the tag body is only read and written back. dxfInFields fills only the
 * body, so a region built from a file alone has no loops and booleanOper refuses it.
 */
#include "platform/cad/db_region.h"

#include <cmath>

#include "modify_guard.h"
#include "platform/cad/db_curve.h"
#include "region_loops.h"

DERO_RX_DEFINE_MEMBERS(AcDbRegion, "REGION", AcDbEntity)

Acad::ErrorStatus AcDbRegion::createFromCurves(const AcDbVoidPtrArray& curves, AcDbVoidPtrArray& regions) {
    // All items are checked first, so a non-curve anywhere returns eNotThatKindOfClass before any
    // region is made.
    for (void* item : curves) {
        auto* curve = AcDbCurve::cast(static_cast<AcRxObject*>(item));
        if (curve == nullptr)
            return Acad::eNotThatKindOfClass;
    }
    for (void* item : curves) {
        auto* curve = AcDbCurve::cast(static_cast<AcRxObject*>(item));
        platform::cad::CurvePath path;
        // A closed curve that encloses no area bounds no region.
        if (!curve->buildPath(path) || !curve->isClosed() || !platform::cad::OrientAsOuterLoop(path))
            continue;
        // Each qualifying curve yields its own one-loop region, which the caller receives; open
        // curves and curves without a path are skipped.
        auto* region = new AcDbRegion;
        region->loops_.push_back(path);
        region->setPropertiesFrom(curve);
        regions.append(region);
    }
    // eInvalidInput means regions ended up empty, e.g. with no curves given.
    return regions.isEmpty() ? Acad::eInvalidInput : Acad::eOk;
}

Acad::ErrorStatus AcDbRegion::booleanOper(AcDb::BoolOperType operation, AcDbRegion* otherRegion) {
    using platform::cad::RegionOperation;
    // A region cannot be combined with itself.
    if (otherRegion == nullptr || otherRegion == this)
        return Acad::eInvalidInput;
    RegionOperation op;
    switch (operation) {
        case AcDb::kBoolUnite:
            op = RegionOperation::kUnite;
            break;
        case AcDb::kBoolIntersect:
            op = RegionOperation::kIntersect;
            break;
        case AcDb::kBoolSubtract:
            op = RegionOperation::kSubtract;
            break;
        default:
            return Acad::eInvalidInput;
    }
    if (!isWriteEnabled() || !otherRegion->isWriteEnabled())
        return Acad::eNotOpenForWrite;
    // A body read from a file is kept as text only; its shape is unknown here, so it cannot be
    // combined without losing it.
    if ((loops_.empty() && !body_.empty()) || (otherRegion->loops_.empty() && !otherRegion->body_.empty()))
        return Acad::eNotImplementedYet;
    std::vector<platform::cad::CurvePath> result;
    // The combine runs before either object is changed, so a failure leaves both regions as they
    // were.
    if (!platform::cad::CombineRegionLoops(loops_, otherRegion->loops_, op, result))
        return Acad::eInvalidInput;
    if (!beginModify() || !otherRegion->beginModify())
        return Acad::eNotOpenForWrite;
    // This region takes the result and drops its old body; the other region is left with no loops
    // and no body.
    loops_ = std::move(result);
    body_.clear();
    otherRegion->loops_.clear();
    otherRegion->body_.clear();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRegion::getArea(double& area) const {
    // Outer loops run counter-clockwise and holes clockwise, so the signed areas add up.
    area = 0;
    for (const auto& loop : loops_)
        area += loop.SignedArea();
    // abs makes the area positive whichever way the loops turn overall.
    area = std::abs(area);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRegion::getPerimeter(double& perimeter) const {
    perimeter = 0;
    // Hole boundaries add to the perimeter as well.
    for (const auto& loop : loops_)
        perimeter += loop.Length();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRegion::getGeomExtents(AcDbExtents& extents) const {
    extents = AcDbExtents();
    for (const auto& loop : loops_)
        extents.addExt(loop.Extents());
    return extents.isEmpty() ? Acad::eInvalidExtents : Acad::eOk;
}

void AcDbRegion::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbModelerGeometry");
    // 70 is always 1, then the body tags go out as read; a region made only from curves writes no
    // body.
    filer->writeInt(70, 1);
    for (const auto& tag : body_)
        filer->writeTag(tag);
}

Acad::ErrorStatus AcDbRegion::dxfInFields(const AcDbDxfFiler* filer) {
    platform::cad::DxfTagList body;
    // The body's text (1 and 3) up to R2010; from R2013 its flag and id (290, 2), the body being
    // in the ACDSDATA section.
    for (const auto& tag : filer->tags())
        if (tag.code == 1 || tag.code == 3 || tag.code == 290 || tag.code == 2)
            body.push_back(tag);
    Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    // When the record has none of these tags the old body stays.
    if (!body.empty())
        body_ = std::move(body);
    return Acad::eOk;
}
