/*
 * Holds a block's definition: its entity ids in order, a base point, comments, insertion units, a
 * path, and the record tags kept for writing back. Entities join in two ways. appendAcDbEntity
 * adds a new entity to this record's database, and adoptEntity takes one that is already there;
 * both make this record the owner. Iterators are built from a copy of the ids that includes erased
 * ones, and they skip erased ids on request. DXF input sorts the 70 codes by the subclass they
 * follow.
 */
#include "platform/cad/db_block_table_record.h"

#include "platform/cad/db_database.h"
#include "platform/cad/db_text.h"
#include "platform/text/gbk.h"

using platform::cad::PeekObject;

DERO_RX_DEFINE_MEMBERS(AcDbBlockTableRecord, "BLOCK_RECORD", AcDbSymbolTableRecord)

AcDbBlockTableRecord::AcDbBlockTableRecord(const AcDbBlockTableRecord& other)
    : AcDbSymbolTableRecord(other),
      origin_(other.origin_),
      comments_(other.comments_),
      units_(other.units_),
      path_(other.path_) {
    // A copied block starts empty: its entities belong to the original.
}

// The new id is dropped, so the caller gets only the status.
Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbEntity* entity) {
    AcDbObjectId id;
    return appendAcDbEntity(id, entity);
}

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity) {
    // The id is nulled first, so each early refusal leaves it null. The checks run in this order:
    // null entity, this record outside a database, entity already resident, not open for write,
    // layer from another database.
    id.setNull();
    if (entity == nullptr)
        return Acad::eNullEntityPointer;
    if (!isDatabaseResident())
        return Acad::eNotInDatabase;
    if (entity->isDatabaseResident())
        return Acad::eAlreadyInDb;
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    // Entity properties refer to records of one drawing; a foreign layer would dangle.
    if (!entity->layerId().isNull() && entity->layerId().database() != database())
        return Acad::eWrongDatabase;
    // The owner is set before the database adds the entity, so the entity already names this
    // record while it is being added.
    entity->setOwnerId(objectId());
    Acad::ErrorStatus es = database()->addAcDbObject(id, entity);
    if (es != Acad::eOk)
        return es;
    // The id is listed only after the database has accepted the entity.
    entities_.push_back(id);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::adoptEntity(AcDbObjectId entity) {
    auto* ent = AcDbEntity::cast(PeekObject(entity));
    if (ent == nullptr)
        return Acad::eNotAnEntity;
    // Unlike appending, adoption requires the entity to be in this record's database already.
    if (entity.database() != database())
        return Acad::eWrongDatabase;
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    ent->setOwnerId(objectId());
    entities_.push_back(entity);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::newIterator(AcDbBlockTableRecordIterator*& iterator, bool atBeginning,
                                                    bool skipDeleted) const {
    // Erased ids are included, so skipDeleted decides whether they are passed over during
    // iteration.
    iterator = new AcDbBlockTableRecordIterator(entityIds(true));
    iterator->start(atBeginning, skipDeleted);
    return Acad::eOk;
}

AcDbObjectIdArray AcDbBlockTableRecord::entityIds(bool withErased) const {
    AcDbObjectIdArray ids;
    for (const auto& id : entities_)
        if (withErased || !id.isErased())
            ids.append(id);
    return ids;
}

Acad::ErrorStatus AcDbBlockTableRecord::setOrigin(const AcGePoint3d& origin) {
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    origin_ = origin;
    return Acad::eOk;
}

bool AcDbBlockTableRecord::isLayout() const {
    // Model space must match the whole name without case. Paper space matches any name whose first
    // 12 characters equal ACDB_PAPER_SPACE without case, and both comparisons are GBK-aware.
    return platform::text::GbkEqualNoCase(name(), ACDB_MODEL_SPACE) ||
           platform::text::GbkCompareNoCase(name().substr(0, 12), ACDB_PAPER_SPACE) == 0;
}

bool AcDbBlockTableRecord::hasAttributeDefinitions() const {
    for (const auto& id : entities_)
        if (!id.isErased() && AcDbAttributeDefinition::cast(PeekObject(id)) != nullptr)
            return true;
    return false;
}

Acad::ErrorStatus AcDbBlockTableRecord::setComments(const char* text) {
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    // A null pointer clears the comments.
    comments_ = text != nullptr ? text : "";
    return Acad::eOk;
}

void AcDbBlockTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbSymbolTableRecord::dxfOutFields(filer);
    filer->writeSubclass("AcDbBlockTableRecord");
    // The layout id is written only when set and the units only when non-zero; the kept tags come
    // before the origin.
    if (!layout_.isNull())
        filer->writeObjectId(340, layout_);
    if (units_ != 0)
        filer->writeInt(70, units_);
    for (const auto& tag : kept_)
        filer->writeTag(tag);
    filer->writePoint(10, origin_);
    if (!comments_.empty())
        filer->writeString(4, comments_);
}

Acad::ErrorStatus AcDbBlockTableRecord::dxfInFields(const AcDbDxfFiler* filer) {
    // The 70 of the record's own subclass (a BLOCK_RECORD's) is the block's insertion units; one
    // outside it (a BLOCK's, or a record without subclasses) is the block's flags.
    const int flags = this->flags();
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    const platform::cad::DxfTag* flagsTag = nullptr;
    const platform::cad::DxfTag* unitsTag = nullptr;
    platform::cad::DxfTagList kept;
    bool own = false, sawOwn = false;
    // Each 100 marker switches own on or off, so every tag is sorted by the subclass it follows.
    // Only the first 70 on each side counts.
    for (const auto& tag : filer->tags()) {
        if (tag.code == 100) {
            own = tag.text == "AcDbBlockTableRecord";
            sawOwn = sawOwn || own;
        } else if (!own) {
            if (tag.code == 70 && flagsTag == nullptr)
                flagsTag = &tag;
        } else if (tag.code == 70 && unitsTag == nullptr) {
            unitsTag = &tag;
        } else if (tag.code > 0 && tag.code != 2 && tag.code != 4 && tag.code != 10 && tag.code != 340) {
            kept.push_back(tag);
        }
    }
    setFlags(flagsTag != nullptr ? static_cast<int>(flagsTag->integer) : flags);
    // The units and kept tags change only when the record subclass was present; otherwise the old
    // values stay.
    if (sawOwn) {
        units_ = unitsTag != nullptr ? static_cast<int>(unitsTag->integer) : 0;
        kept_ = std::move(kept);
    }
    if (const auto* t = filer->find(10))
        origin_ = t->point;
    if (const auto* t = filer->find(4))
        comments_ = t->text;
    if (const auto* t = filer->find(340))
        layout_ = t->id;
    // Code 1 is taken as the path only when there was no record subclass.
    if (const auto* t = filer->find(1); t != nullptr && !sawOwn)
        path_ = t->text;
    return Acad::eOk;
}

void AcDbBlockTableRecord::subObjectIds(AcDbObjectIdArray& ids) const {
    for (const auto& id : entities_)
        ids.append(id);
}

void AcDbBlockTableRecordIterator::skip() {
    // Moves forward past erased ids and stops at the end.
    while (index_ < ids_.length() && ids_[index_].isErased())
        ++index_;
}

void AcDbBlockTableRecordIterator::start(bool atBeginning, bool skipDeleted) {
    // Starting at the end puts index_ one past the last id.
    index_ = atBeginning ? 0 : ids_.length();
    if (skipDeleted)
        skip();
}

// The direction flag is ignored, so stepping always moves forward.
void AcDbBlockTableRecordIterator::step(bool /*forward*/, bool skipDeleted) {
    ++index_;
    if (skipDeleted)
        skip();
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntityId(AcDbObjectId& id) const {
    // When the iterator is done, the result is eInvalidIndex and id is left unchanged.
    if (done())
        return Acad::eInvalidIndex;
    id = ids_[index_];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntity(AcDbEntity*& entity, AcDb::OpenMode mode,
                                                          bool openErased) const {
    // entity stays null when no id is available.
    entity = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = getEntityId(id);
    return es == Acad::eOk ? acdbOpenObject(entity, id, mode, openErased) : es;
}
