/*
 * Lists the entities of the drawing with their type names and fetches each entity's code only when
 * it is first asked for. EntityTypeOf opens an entity read-only for the DXF name of its class, and
 * falls back to GetEntityTypeName when that name is empty. SelectAll runs an all-entity selection
 * and stores each name with its type through Kept. CodeOf fills an entity's code on its first call
 * and reuses it afterwards.
 */
#include "drawing_entities.h"

#include "drawingutil/entity_types.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/selection_set.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/db_entity.h"
#include "platform/cad/selection.h"

namespace gisexchange {

std::string EntityTypeOf(const ads_name entity) {
    AcDbObjectId id;
    AcDbEntity* object = nullptr;
    // An unresolved name, a failed open or a null object returns an empty string without trying
    // the fallback.
    if (!drawingutil::IdOfName(entity, id) || acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk ||
        object == nullptr)
        return {};
    const char* name = object->isA() != nullptr ? object->isA()->dxfName() : nullptr;
    std::string type = name != nullptr ? name : "";
    object->close();
    if (type.empty())
        GetEntityTypeName(entity, type);
    return type;
}

DrawingEntities DrawingEntities::SelectAll() {
    DrawingEntities all;
    drawingutil::SelectionSet selection;
    // "X" selects every entity in the database; if the call fails, the set is dropped and the list
    // stays empty.
    if (acedSSGet("X", nullptr, nullptr, nullptr, selection.Fill()) != RTNORM) {
        selection.Drop();
        return all;
    }
    const int count = selection.Length();
    // This holds the selection length, so it can exceed entities_.size() when At fails for some
    // index.
    all.selected_ = count;
    all.entities_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        DrawingEntity entity;
        if (!selection.At(i, entity.name))
            continue;
        entity.type = all.Kept(EntityTypeOf(entity.name));
        all.entities_.push_back(std::move(entity));
    }
    return all;
}

const std::string& DrawingEntities::CodeOf(DrawingEntity& entity) {
    // A null code means the code was never fetched. An empty result from GetEntityCode is stored
    // as well, so it is not asked for again.
    if (entity.code == nullptr) {
        std::string code;
        GetEntityCode(entity.name, code);
        entity.code = Kept(std::move(code));
    }
    return *entity.code;
}

}  // namespace gisexchange
