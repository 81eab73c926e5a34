/*
 * Implements the ADS entity-name calls (entget, entmod, entnext, entlast, entdel, handent, regapp)
 * over a database's object table. An ads_name is two integers, a database serial and an object
 * slot plus one; acdbGetObjectId and acdbGetAdsName convert between that and AcDbObjectId, and the
 * other calls go through them. Reads write an object's DXF fields through a filer into a tag list,
 * reused per thread, and turn it into a resbuf chain. Writes go the other way: tags are split into
 * fields and extended data and checked before the object is opened for write. Walks visit main
 * entities in slot order and step into an entity's sub-objects before moving on.
 */
#include "platform/cad/ads_entity.h"

#include <cstring>

#include "platform/cad/db_block_table_record.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_entity.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/cad/xdata_rules.h"
#include "platform/text/gbk.h"

using platform::cad::DxfTag;
using platform::cad::DxfTagList;
using platform::cad::ObjectStub;
using platform::cad::PeekObject;

// Entity names hold the database's serial and the object's slot number plus one, so that a name
// that outlived its drawing, or was made up, is refused rather than followed.
Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name name) {
    // The id is cleared first, so every failing return leaves a null id rather than the caller's
    // old one.
    id.setNull();
    // Slots are stored plus one, so 0 or below never names an object; this also refuses the nil
    // name.
    if (name == nullptr || name[1] <= 0)
        return Acad::eInvalidAdsName;
    AcDbDatabase* db = AcDbDatabase::fromSerial(name[0]);
    if (db == nullptr)
        return Acad::eInvalidAdsName;
    // Example: the name {7, 12} looks in the database with serial 7 at slot 11. A slot whose
    // object is gone gives the same error as an unknown serial.
    ObjectStub* stub = db->objects().At(static_cast<std::uint64_t>(name[1] - 1));
    if (stub == nullptr || stub->object == nullptr)
        return Acad::eInvalidAdsName;
    id = AcDbObjectId(stub);
    return Acad::eOk;
}

Acad::ErrorStatus acdbGetAdsName(ads_name name, AcDbObjectId id) {
    if (name == nullptr)
        return Acad::eInvalidInput;
    // Cleared before the checks, so a failure leaves a nil name in the caller's buffer.
    ads_name_clear(name);
    if (id.isNull() || id.database() == nullptr)
        return Acad::eNullObjectId;
    name[0] = id.database()->serial();
    // Slot 0 becomes 1, which keeps 0 free for the nil name that acdbGetObjectId refuses.
    name[1] = static_cast<std::int64_t>(id.stub()->index) + 1;
    return Acad::eOk;
}

namespace {
AcDbObject* LiveObject(const ads_name name, AcDbObjectId& id) {
    // An erased object counts as absent here, even though its name still resolves.
    if (acdbGetObjectId(id, name) != Acad::eOk || id.isErased())
        return nullptr;
    return PeekObject(id);
}

bool MatchesApp(const resbuf* apps, std::string_view app) {
    for (const resbuf* rb = apps; rb != nullptr; rb = rb->rbnext) {
        // Only string items (RTSTR or the xdata application code 1001) that carry text are
        // considered; any other item in the caller's list is skipped rather than treated as an
        // error.
        if ((rb->restype != RTSTR && rb->restype != 1001) || rb->resval.rstring == nullptr)
            continue;
        // "*" matches every application; otherwise names are compared case-insensitively as GBK
        // text.
        if (std::strcmp(rb->resval.rstring, "*") == 0 || platform::text::GbkEqualNoCase(rb->resval.rstring, app))
            return true;
    }
    return false;
}

// The list an entity's fields are written to on their way to a chain. Reads come one after another
// by the million, so the list of the last read, emptied, takes the next one: room for a usual
// entity's fields is a block the size the heap hands out from its general lists, dearer than
// writing the fields. A list grown for a very long entity is not kept.
constexpr std::size_t kUsualTags = 40;
constexpr std::size_t kMostTagsKept = 1024;

DxfTagList& SpareTags() {
    // Each thread has its own spare list, so no locking is needed when lists are taken and given
    // back.
    thread_local DxfTagList spare __attribute__((tls_model("initial-exec")));
    return spare;
}

DxfTagList TakeSpareTags() {
    // Moving the list out leaves the thread's spare empty until KeepSpareTags returns one, so a
    // nested read made during this one gets a fresh list instead of sharing it.
    DxfTagList tags = std::move(SpareTags());
    tags.clear();
    // Capacity only grows here; a kept list that once held 200 tags keeps that room.
    if (tags.capacity() < kUsualTags)
        tags.reserve(kUsualTags);
    return tags;
}

void KeepSpareTags(DxfTagList&& tags) {
    // A list with room for more than 1024 entries is dropped and freed when tags goes out of
    // scope, so one very long entity does not pin that memory for the thread.
    if (tags.capacity() > kMostTagsKept)
        return;
    tags.clear();
    SpareTags() = std::move(tags);
}
}  // namespace

resbuf* acdbEntGet(const ads_name entity) { return acdbEntGetX(entity, nullptr); }

resbuf* acdbEntGetX(const ads_name entity, const resbuf* apps) {
    AcDbObjectId id;
    AcDbObject* object = LiveObject(entity, id);
    if (object == nullptr)
        return nullptr;
    AcDbDxfFiler filer(TakeSpareTags());
    // The chain always starts with -1 (the entity's name) and 0 (its type name), ahead of the
    // object's own fields.
    filer.writeObjectId(-1, id);
    filer.writeString(0, object->dxfTypeName());
    object->dxfOutFields(&filer);
    resbuf* list = platform::cad::TagsToResbuf(filer.tags());
    // TagsToResbuf has already built the chain, so the tags can be handed back for the next read.
    KeepSpareTags(std::move(filer.tags()));
    // With no application list, or an empty result, no extended data is added.
    if (list == nullptr || apps == nullptr)
        return list;
    // The applications asked for follow a -3 marker, their items straight from the packed data.
    resbuf** link = &list;
    // Walks to the last item's link so the extended data is appended at the end of the chain.
    while (*link != nullptr)
        link = &(*link)->rbnext;
    bool any = false;
    for (const auto& app : object->xdataApps()) {
        if (!MatchesApp(apps, app.app))
            continue;
        // The -3 marker is written once, and only when at least one application matches; with no
        // match the chain has no -3.
        if (!any) {
            if ((*link = acutNewRb(-3)) == nullptr) {
                // On a failed allocation the whole chain is released and null returned, never a
                // partial list.
                acutRelRb(list);
                return nullptr;
            }
            link = &(*link)->rbnext;
            any = true;
        }
        if (!platform::cad::AppendXDataResbufs(app, link)) {
            acutRelRb(list);
            return nullptr;
        }
    }
    return list;
}

int acdbEntMod(const resbuf* list) {
    DxfTagList tags;
    if (!platform::cad::ResbufToTags(list, tags))
        return RTERROR;
    AcDbObjectId id;
    DxfTagList fields, xdata;
    bool inXData = false;
    fields.reserve(tags.size());
    for (auto& tag : tags) {
        // Only the first -1 names the entity; any later -1 tag is kept as a field.
        if (tag.code == -1 && id.isNull()) {
            id = tag.id;
            continue;
        }
        // Everything after the -3 marker is extended data; the marker itself is dropped.
        if (tag.code == -3) {
            inXData = true;
            continue;
        }
        (inXData ? xdata : fields).push_back(std::move(tag));
    }
    if (id.isNull() || id.isErased())
        return RTERROR;
    AcDbObject* peeked = PeekObject(id);
    if (peeked == nullptr)
        return RTERROR;
    // A 0 tag, where present, must match the object's type name, so entmod cannot change what kind
    // of entity it is.
    for (const auto& tag : fields)
        if (tag.code == 0 && !platform::text::GbkEqualNoCase(tag.text, peeked->dxfTypeName()))
            return RTERROR;
    std::vector<platform::cad::XDataApp> apps;
    // The extended data is parsed and its merged size checked before any write, so malformed or
    // oversized data leaves the object untouched.
    if (inXData && platform::cad::ParseXData(id.database(), xdata, apps) != Acad::eOk)
        return RTERROR;
    if (!peeked->xdataApps().MergedFits(apps))
        return RTERROR;
    AcDbObject* object = nullptr;
    if (acdbOpenAcDbObject(object, id, AcDb::kForWrite) != Acad::eOk)
        return RTERROR;
    AcDbDxfFiler filer(std::move(fields));
    Acad::ErrorStatus es = object->dxfInFields(&filer);
    // The new extended data is set only when the fields were read back without error.
    if (es == Acad::eOk && !apps.empty())
        es = object->setXDataApps(std::move(apps));
    object->close();
    return es == Acad::eOk ? RTNORM : RTERROR;
}

namespace {
// A main entity is one whose owner is a layout block record; vertices, attributes and entities
// inside ordinary blocks are not main.
bool IsMainEntity(const ObjectStub* stub) {
    if (stub == nullptr || stub->object == nullptr || AcDbEntity::cast(stub->object.get()) == nullptr)
        return false;
    auto* owner = AcDbBlockTableRecord::cast(PeekObject(stub->object->ownerId()));
    return owner != nullptr && owner->isLayout();
}

bool NextMain(AcDbDatabase* db, std::uint64_t from, ads_name result) {
    for (std::uint64_t i = from; i < db->objects().Size(); ++i) {
        ObjectStub* stub = db->objects().At(i);
        if (!stub->erased && IsMainEntity(stub))
            return acdbGetAdsName(result, AcDbObjectId(stub)) == Acad::eOk;
    }
    return false;
}

// The first live sub-entity of an owner after position 'after' (-1: from the start).
bool NextSub(const AcDbObject* owner, AcDbObjectId after, ads_name result) {
    AcDbObjectIdArray subs;
    owner->subObjectIds(subs);
    // find gives -1 when 'after' is not among the sub-entities. Example: subs {A, B, C} with after
    // B gives start 2, so only C is checked.
    int start = after.isNull() ? 0 : subs.find(after) + 1;
    // An 'after' that is not in the list leaves start at 0; returning false stops the walk from
    // restarting at the first sub-entity.
    if (!after.isNull() && start == 0)
        return false;
    for (int i = start; i < subs.length(); ++i)
        if (!subs[i].isErased())
            return acdbGetAdsName(result, subs[i]) == Acad::eOk;
    return false;
}
}  // namespace

int acdbEntNext(const ads_name entity, ads_name result) {
    if (result == nullptr)
        return RTERROR;
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    // A null or nil name starts the walk at the first main entity of the working database.
    if (entity == nullptr || ads_name_nil(entity)) {
        return NextMain(db, 0, result) ? RTNORM : RTERROR;
    }
    AcDbObjectId id;
    if (acdbGetObjectId(id, entity) != Acad::eOk)
        return RTERROR;
    AcDbObject* object = PeekObject(id);
    // From here on the walk uses the entity's own database, which need not be the working one.
    db = id.database();
    if (IsMainEntity(id.stub())) {
        // A main entity is followed by its first live sub-entity, if it has one.
        if (NextSub(object, AcDbObjectId(), result))
            return RTNORM;
        // With no live sub-entity, the walk continues from the slot after the entity.
        return NextMain(db, id.stub()->index + 1, result) ? RTNORM : RTERROR;
    }
    // A vertex, attribute or end marker: its next sibling, or the entity after its owner.
    AcDbObject* owner = PeekObject(object->ownerId());
    if (owner == nullptr || AcDbEntity::cast(object) == nullptr)
        return RTERROR;
    if (NextSub(owner, id, result))
        return RTNORM;
    // After the last sibling, the walk resumes from the slot after the owner, not the slot after
    // the sub-entity.
    return NextMain(db, object->ownerId().stub()->index + 1, result) ? RTNORM : RTERROR;
}

int acdbEntLast(ads_name result) {
    if (result == nullptr)
        return RTERROR;
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    // i-- > 0 counts from Size()-1 down to 0 without the unsigned index wrapping.
    for (std::uint64_t i = db->objects().Size(); i-- > 0;) {
        ObjectStub* stub = db->objects().At(i);
        if (!stub->erased && IsMainEntity(stub))
            return acdbGetAdsName(result, AcDbObjectId(stub)) == Acad::eOk ? RTNORM : RTERROR;
    }
    return RTERROR;
}

int acdbEntDel(const ads_name entity) {
    AcDbObjectId id;
    if (acdbGetObjectId(id, entity) != Acad::eOk || !IsMainEntity(id.stub()))
        return RTERROR;
    AcDbObject* object = nullptr;
    // The final true opens erased objects as well, which lets the same call restore them.
    if (acdbOpenAcDbObject(object, id, AcDb::kForWrite, true) != Acad::eOk)
        return RTERROR;
    // Toggles: a live entity is erased and an erased one is restored, so a second entdel undoes
    // the first.
    Acad::ErrorStatus es = object->erase(!object->isErased());
    object->close();
    return es == Acad::eOk ? RTNORM : RTERROR;
}

int acdbEntUpd(const ads_name entity) {
    AcDbObjectId id;
    return acdbGetObjectId(id, entity) == Acad::eOk ? RTNORM : RTERROR;
}

int acdbHandEnt(const char* handle, ads_name result) {
    if (handle == nullptr || result == nullptr)
        return RTERROR;
    AcDbHandle h(handle);
    if (h.isNull())
        return RTERROR;
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    // Looks only in the working database; a slot marked erased still resolves as long as its
    // object is present.
    ObjectStub* stub = db->objects().FindHandle(h.value());
    if (stub == nullptr || stub->object == nullptr)
        return RTERROR;
    return acdbGetAdsName(result, AcDbObjectId(stub)) == Acad::eOk ? RTNORM : RTERROR;
}

int acdbRegApp(const char* application) {
    if (application == nullptr)
        return RTERROR;
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbRegAppTable* table = nullptr;
    if (db->getRegAppTable(table, AcDb::kForWrite) != Acad::eOk)
        return RTERROR;
    int result = RTERROR;
    // An empty name, or one already registered, returns RTERROR without changing the table.
    if (*application != '\0' && !table->has(application)) {
        auto* record = new AcDbRegAppTableRecord;
        if (record->setName(application) == Acad::eOk && table->add(record) == Acad::eOk) {
            record->close();
            result = RTNORM;
        } else {
            // The record was never added, so it is deleted here; after a successful add it is
            // closed instead.
            delete record;
        }
    }
    table->close();
    return result;
}
