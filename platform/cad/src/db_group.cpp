/*
 * Keeps an ordered list of entity ids together with a description and selectable and anonymous
 * flags; the group's name is its key in the owning dictionary. Every insertion goes through add().
 * It checks the id and, when the group is in a drawing, attaches the group to the member as a
 * persistent reactor; removeAt() detaches it. Erased members stay in the list but are skipped when
 * counting, indexing, listing and writing DXF.
 */
#include "platform/cad/db_group.h"

#include "platform/cad/db_database.h"
#include "platform/cad/db_dictionary.h"
#include "platform/cad/db_entity.h"
#include "platform/cad/resbuf.h"

using platform::cad::PeekObject;

DERO_RX_DEFINE_MEMBERS(AcDbGroup, "GROUP", AcDbObject)

AcDbGroup::AcDbGroup(const char* description, bool selectable)
    : description_(description != nullptr ? description : ""), selectable_(selectable) {}

std::string AcDbGroup::name() const {
    std::string key;
    if (auto* dict = AcDbDictionary::cast(PeekObject(ownerId())))
        dict->nameAt(objectId(), key);
    return key;
}

Acad::ErrorStatus AcDbGroup::getName(char*& text) const {
    text = nullptr;
    std::string key = name();
    // An empty name means the group is not filed in a dictionary, and text stays null.
    if (key.empty())
        return Acad::eNotInDatabase;
    text = acutNewString(key.c_str());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::setDescription(const char* text) {
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    description_ = text != nullptr ? text : "";
    return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::setSelectable(bool selectable) {
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    selectable_ = selectable;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::setAnonymous() {
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    anonymous_ = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::add(Adesk::UInt32 index, AcDbObjectId id) {
    // Checks run in this order: null id, not an entity, another drawing (only once the group is in
    // one), already present, index past the end. An index equal to the size appends.
    if (id.isNull())
        return Acad::eNullObjectId;
    auto* entity = AcDbEntity::cast(PeekObject(id));
    if (entity == nullptr)
        return Acad::eNotAnEntity;
    if (isDatabaseResident() && id.database() != database())
        return Acad::eWrongDatabase;
    for (const auto& m : members_)
        if (m == id)
            return Acad::eAlreadyInGroup;
    if (index > members_.size())
        return Acad::eInvalidIndex;
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    members_.insert(members_.begin() + index, id);
    // Members know their groups through a persistent reactor, which the drawing file keeps.
    if (isDatabaseResident())
        entity->addPersistentReactor(objectId());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::append(AcDbObjectId id) { return add(static_cast<Adesk::UInt32>(members_.size()), id); }

// Stops at the first refusal; ids added before it stay in the group.
Acad::ErrorStatus AcDbGroup::append(const AcDbObjectIdArray& ids) {
    for (const auto& id : ids) {
        Acad::ErrorStatus es = append(id);
        if (es != Acad::eOk)
            return es;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::prepend(AcDbObjectId id) { return add(0, id); }

Acad::ErrorStatus AcDbGroup::insertAt(Adesk::UInt32 index, AcDbObjectId id) { return add(index, id); }

Acad::ErrorStatus AcDbGroup::remove(AcDbObjectId id) {
    // add refuses duplicates, so the first match is the only one.
    for (std::size_t i = 0; i < members_.size(); ++i)
        if (members_[i] == id)
            return removeAt(static_cast<Adesk::UInt32>(i));
    return Acad::eNotInGroup;
}

Acad::ErrorStatus AcDbGroup::removeAt(Adesk::UInt32 index) {
    // The index counts every stored member, erased ones included, unlike getIndex.
    if (index >= members_.size())
        return Acad::eInvalidIndex;
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    AcDbObjectId id = members_[index];
    members_.erase(members_.begin() + index);
    // The reactor is removed only if the id still resolves to an object.
    if (auto* entity = PeekObject(id))
        entity->removePersistentReactor(objectId());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::clear() {
    // Removes from the front until empty; an error stops it and the remaining members stay.
    while (!members_.empty()) {
        Acad::ErrorStatus es = removeAt(0);
        if (es != Acad::eOk)
            return es;
    }
    return Acad::eOk;
}

Adesk::UInt32 AcDbGroup::numEntities() const {
    Adesk::UInt32 n = 0;
    for (const auto& m : members_)
        if (!m.isErased())
            ++n;
    return n;
}

Adesk::UInt32 AcDbGroup::allEntityIds(AcDbObjectIdArray& ids) const {
    ids.removeAll();
    for (const auto& m : members_)
        if (!m.isErased())
            ids.append(m);
    return static_cast<Adesk::UInt32>(ids.length());
}

bool AcDbGroup::has(const AcDbEntity* entity) const { return entity != nullptr && has(entity->objectId()); }

bool AcDbGroup::has(AcDbObjectId id) const {
    // Null and erased ids are never reported as members.
    if (id.isNull() || id.isErased())
        return false;
    for (const auto& m : members_)
        if (m == id)
            return true;
    return false;
}

Acad::ErrorStatus AcDbGroup::getIndex(AcDbObjectId id, Adesk::UInt32& index) const {
    // Only non-erased members are counted: with A, erased B and C, C is at index 1, while
    // removeAt(1) would remove B.
    Adesk::UInt32 n = 0;
    for (const auto& m : members_) {
        if (m.isErased())
            continue;
        if (m == id) {
            index = n;
            return Acad::eOk;
        }
        ++n;
    }
    return Acad::eNotInGroup;
}

void AcDbGroup::objectAppended() {
    // Members gathered before the group was filed learn of it now.
    for (const auto& m : members_)
        if (auto* entity = PeekObject(m))
            entity->addPersistentReactor(objectId());
}

void AcDbGroup::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbObject::dxfOutFields(filer);
    filer->writeSubclass("AcDbGroup");
    filer->writeString(300, description_);
    filer->writeInt(70, anonymous_ ? 1 : 0);
    filer->writeInt(71, selectable_ ? 1 : 0);
    // Code 340 is written once per live member, in list order.
    for (const auto& m : members_)
        if (!m.isErased())
            filer->writeObjectId(340, m);
}

Acad::ErrorStatus AcDbGroup::dxfInFields(const AcDbDxfFiler* filer) {
    std::vector<AcDbObjectId> members;
    bool anyMember = false;
    // Every 340 tag must name an entity before anything changes, so one bad member refuses the
    // whole input.
    for (const auto& tag : filer->tags()) {
        if (tag.code != 340)
            continue;
        anyMember = true;
        if (AcDbEntity::cast(PeekObject(tag.id)) == nullptr)
            return Acad::eNotAnEntity;
        members.push_back(tag.id);
    }
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    if (const auto* t = filer->find(300))
        description_ = t->text;
    if (const auto* t = filer->find(70))
        anonymous_ = t->integer != 0;
    if (const auto* t = filer->find(71))
        selectable_ = t->integer != 0;
    // The list is replaced only when at least one 340 tag is present; rebuilding through clear and
    // add keeps the reactors in step, and ids that add refuses, such as repeats, are left out.
    if (anyMember) {
        clear();
        for (const auto& id : members)
            add(static_cast<Adesk::UInt32>(members_.size()), id);
    }
    return Acad::eOk;
}
