/*
 * Stores a point entity with a thickness and a unit normal, and writes and reads it as DXF tags
 * after the base entity's fields; its extents are the point itself.
 */
#include "platform/cad/db_point.h"

#include "dxf_direction.h"
#include "modify_guard.h"

DERO_RX_DEFINE_MEMBERS(AcDbPoint, "POINT", AcDbEntity)

Acad::ErrorStatus AcDbPoint::setPosition(const AcGePoint3d& position) { DERO_MODIFY(position_ = position); }
Acad::ErrorStatus AcDbPoint::setThickness(double thickness) { DERO_MODIFY(thickness_ = thickness); }

Acad::ErrorStatus AcDbPoint::setNormal(const AcGeVector3d& normal) {
    if (normal.isZeroLength())
        return Acad::eInvalidInput;
    DERO_MODIFY(normal_ = normal.normal());
}

Acad::ErrorStatus AcDbPoint::getGeomExtents(AcDbExtents& extents) const {
    extents.set(position_, position_);
    return Acad::eOk;
}

void AcDbPoint::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclass("AcDbPoint");
    filer->writePoint(10, position_);
    // Code 39 is left out when the thickness is 0, and the reader then keeps the value it has.
    if (thickness_ != 0)
        filer->writeReal(39, thickness_);
    filer->writeVector(210, normal_);
}

Acad::ErrorStatus AcDbPoint::dxfInFields(const AcDbDxfFiler* filer) {
    // The normal is checked before the base fields are read, so a bad 210 rejects the record with
    // this object untouched; a zero-length 210 passes and leaves the old normal.
    const auto* normal = filer->find(210);
    if (!platform::cad::IsFiniteDirection(normal))
        return Acad::eInvalidInput;
    Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    if (const auto* t = filer->find(10))
        position_ = t->point;
    if (const auto* t = filer->find(39))
        thickness_ = t->real;
    if (normal != nullptr && !AcGeVector3d(normal->point.x, normal->point.y, normal->point.z).isZeroLength())
        normal_ = AcGeVector3d(normal->point.x, normal->point.y, normal->point.z).normal();
    return Acad::eOk;
}
