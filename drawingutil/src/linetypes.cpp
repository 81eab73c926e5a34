/*
 * Gives an entity a named linetype, loading it from the ACAD.LIN file found on the host's search
 * path when the entity's database lacks it. Nothing changes when the name is empty, the entity has
 * no id, or the linetype cannot be found or loaded.
 */
#include "drawingutil/linetypes.h"

#include "platform/cad/db_database.h"
#include "platform/cad/db_entity.h"
#include "platform/cad/db_symbol_table.h"
#include "platform/cad/file_search.h"

#include "drawingutil/host_objects.h"

using namespace drawingutil;

namespace {

// The linetype's id in the database, loading it from the host's linetype file when missing.
AcDbObjectId FindOrLoadLinetype(AcDbDatabase* db, const char* linetype) {
    AcDbObjectId id;
    {
        // The table is closed at the end of this block, before the linetype file is loaded into
        // the same table.
        Opened<AcDbLinetypeTable> table(db->linetypeTableId(), AcDb::kForRead);
        if (!table)
            return {};
        if (table->getAt(linetype, id) == Acad::eOk)
            return id;
    }
    // The buffer receives the found path; the file must be found before loading is tried.
    char path[260] = {};
    if (acedFindFile("ACAD.LIN", path) != RTNORM || db->loadLineTypeFile(linetype, path) != Acad::eOk)
        return {};
    Opened<AcDbLinetypeTable> table(db->linetypeTableId(), AcDb::kForRead);
    if (!table || table->getAt(linetype, id) != Acad::eOk)
        return {};
    // The table is looked up again, since loading does not return the new id.
    return id;
}

}  // namespace

void EnsureLinetype(const ads_name entity, const char* linetype) {
    AcDbObjectId id;
    if (linetype == nullptr || *linetype == '\0' || !IdOfName(entity, id))
        return;
    AcDbObjectId linetypeId = FindOrLoadLinetype(id.database(), linetype);
    // A null id means the linetype could not be found or loaded, and the entity keeps its
    // linetype.
    if (linetypeId.isNull())
        return;
    Opened<AcDbEntity> object(id, AcDb::kForWrite);
    if (object)
        object->setLinetype(linetypeId, true);
}
