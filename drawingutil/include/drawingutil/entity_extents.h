// An entity's extents as the host measures them.
#pragma once

#include "platform/cad/db_entity.h"

namespace drawingutil {

// The entity's box; false when the host cannot measure one or hands back empty extents (the host
// keeps those with their minimum point above their maximum).
inline bool GeomExtentsOf(const AcDbEntity& entity, AcDbExtents& extents) {
    return entity.getGeomExtents(extents) == Acad::eOk && !(extents.minPoint().x > extents.maxPoint().x);
}

}  // namespace drawingutil
