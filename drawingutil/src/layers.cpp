/*
 * Manages layers for entities: it adds a missing layer record, moves entities onto a layer, reads
 * an entity's layer name and unlocks all locked layers for a scope. UnlockedLayers unlocks every
 * locked layer when constructed and relocks just those it unlocked when destroyed.
 */
#include "drawingutil/layers.h"

#include <memory>

#include "platform/cad/db_database.h"
#include "platform/cad/db_entity.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/cad/db_symbol_table.h"

#include "drawingutil/host_objects.h"

using namespace drawingutil;

Acad::ErrorStatus EnsureLayerRecord(AcDbDatabase* db, const char* layer) {
    // An empty or null name is accepted as nothing to do.
    if (layer == nullptr || *layer == '\0')
        return Acad::eOk;
    if (db == nullptr)
        return Acad::eNullObjectPointer;
    AcDbLayerTable* table = nullptr;
    Acad::ErrorStatus es = db->getLayerTable(table, AcDb::kForWrite);
    if (es != Acad::eOk)
        return es;
    if (!table->has(layer)) {
        auto* record = new AcDbLayerTableRecord;
        es = record->setName(layer);
        // Once added, the record is owned by the table and only closed; if setName or add failed
        // it is still owned here and deleted.
        if (es == Acad::eOk)
            es = table->add(record);
        if (es == Acad::eOk)
            record->close();
        else
            delete record;
    }
    table->close();
    return es;
}

Acad::ErrorStatus EnsureLayer(AcDbEntity* entity, const char* layer) {
    if (layer == nullptr || *layer == '\0')
        return Acad::eOk;
    if (entity == nullptr)
        return Acad::eNullEntityPointer;
    // An entity not yet in a database gets the layer record in the working database.
    AcDbDatabase* db =
        entity->database() != nullptr ? entity->database() : acdbHostApplicationServices()->workingDatabase();
    if (const Acad::ErrorStatus es = EnsureLayerRecord(db, layer); es != Acad::eOk)
        return es;
    // The true argument also sets the layer of subentities.
    return entity->setLayer(layer, true);
}

void SetEntityLayer(const ads_name entity, const char* layer) {
    if (layer == nullptr || *layer == '\0')
        return;
    Opened<AcDbEntity> object(entity, AcDb::kForWrite);
    if (object)
        EnsureLayer(object.get(), layer);
}

std::string LayerNameOf(const AcDbEntity* entity) {
    if (entity == nullptr)
        return std::string();
    // The host returns a copy, which is freed after copying.
    char* name = entity->layer();
    std::string layer = name != nullptr ? name : "";
    acutDelString(name);
    return layer;
}

namespace drawingutil {

UnlockedLayers::UnlockedLayers(AcDbDatabase* db) {
    if (db == nullptr)
        db = acdbHostApplicationServices()->workingDatabase();
    AcDbLayerTable* table = nullptr;
    if (db == nullptr || db->getLayerTable(table, AcDb::kForRead) != Acad::eOk)
        return;
    AcDbLayerTableIterator* raw = nullptr;
    const Acad::ErrorStatus es = table->newIterator(raw);
    std::unique_ptr<AcDbLayerTableIterator> it(raw);
    std::vector<AcDbObjectId> locked;
    // Locked layers are only collected here; they are unlocked after the table is closed.
    for (; es == Acad::eOk && it && !it->done(); it->step()) {
        AcDbObjectId id;
        if (it->getRecordId(id) != Acad::eOk)
            continue;
        Opened<AcDbLayerTableRecord> layer(id, AcDb::kForRead);
        if (layer && layer->isLocked())
            locked.push_back(id);
    }
    table->close();
    for (AcDbObjectId id : locked) {
        Opened<AcDbLayerTableRecord> layer(id, AcDb::kForWrite);
        // Only layers actually unlocked are remembered, so the destructor relocks nothing that was
        // unlocked before.
        if (layer && layer->setIsLocked(false) == Acad::eOk)
            unlocked_.push_back(id);
    }
}

UnlockedLayers::~UnlockedLayers() {
    for (AcDbObjectId id : unlocked_) {
        Opened<AcDbLayerTableRecord> layer(id, AcDb::kForWrite);
        if (layer)
            layer->setIsLocked(true);
    }
}

}  // namespace drawingutil
