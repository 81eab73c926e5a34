// Between the host's entity names and object ids, as every command family needs them.
#pragma once

#include "drawingutil/host_objects.h"
#include "platform/cad/ads_entity.h"

namespace gisexchange {

// The object id of an entity name; the null id for a name the host does not know.
inline AcDbObjectId IdOf(const ads_name entity) {
    AcDbObjectId id;
    drawingutil::IdOfName(entity, id);
    return id;
}

// The entity name of an object id; false when the host gives none.
inline bool NameOf(AcDbObjectId id, ads_name name) { return acdbGetAdsName(name, id) == Acad::eOk; }

}  // namespace gisexchange
