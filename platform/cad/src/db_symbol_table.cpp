/*
 * Provides the shared symbol table machinery: the base record's name and flags, an iterator over a
 * snapshot of record ids, and the base table that holds record ids and finds them by name. A macro
 * stamps out the typed getAt, newIterator and acceptsRecord for each concrete table. A table keeps
 * records_ in insertion order and byName_, a multimap keyed by the GBK upper-cased name, so name
 * lookups ignore case. recent_ is a small ring of exact-spelling hits checked before byName_. add,
 * adoptRecord and recordRenamed each update byName_ and clear that cache together; any new path
 * that changes names or membership must do both.
 */
#include "platform/cad/db_symbol_table.h"

#include <cctype>
#include <cstring>
#include <iterator>

#include "platform/cad/db_block_table_record.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_kept_symbol_records.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/cad/db_view_record.h"
#include "platform/cad/resbuf.h"
#include "platform/text/gbk.h"
#include "symbol_name_rules.h"

using platform::cad::PeekObject;

// Abstract bases get an empty DXF name, and every concrete table uses "TABLE".
DERO_RX_DEFINE_MEMBERS(AcDbSymbolTableRecord, "", AcDbObject)
DERO_RX_DEFINE_MEMBERS(AcDbSymbolTable, "", AcDbObject)
DERO_RX_DEFINE_MEMBERS(AcDbBlockTable, "TABLE", AcDbSymbolTable)
DERO_RX_DEFINE_MEMBERS(AcDbLayerTable, "TABLE", AcDbSymbolTable)
DERO_RX_DEFINE_MEMBERS(AcDbLinetypeTable, "TABLE", AcDbSymbolTable)
DERO_RX_DEFINE_MEMBERS(AcDbRegAppTable, "TABLE", AcDbSymbolTable)
DERO_RX_DEFINE_MEMBERS(AcDbTextStyleTable, "TABLE", AcDbSymbolTable)
DERO_RX_DEFINE_MEMBERS(AcDbDimStyleTable, "TABLE", AcDbSymbolTable)
DERO_RX_DEFINE_MEMBERS(AcDbViewportTable, "TABLE", AcDbSymbolTable)
DERO_RX_DEFINE_MEMBERS(AcDbViewTable, "TABLE", AcDbSymbolTable)
DERO_RX_DEFINE_MEMBERS(AcDbUCSTable, "TABLE", AcDbSymbolTable)

namespace {
// Symbol names may not hold the characters the host reserves for wild cards and list syntax;
// block names may start with '*' (layout and anonymous blocks).
bool IsValidSymbolName(const std::string& name) {
    // The limit is in bytes, so a name of 128 double-byte characters (256 bytes) is refused.
    if (name.size() > 255)
        return false;
    for (std::size_t i = 0; i < name.size();) {
        // Each step covers a whole character as measured by SymbolNameCharLength, so a double-byte
        // character is tested as one unit.
        std::size_t length = platform::cad::SymbolNameCharLength(name, i);
        if (platform::cad::IsRefusedSymbolNameChar(name, i, length))
            return false;
        i += length;
    }
    return true;
}
}  // namespace

Acad::ErrorStatus AcDbSymbolTableRecord::getName(char*& name) const {
    // The caller owns the copy made by acutNewString.
    name = acutNewString(name_.c_str());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::getName(const char*& name) const {
    // The pointer points into name_ and is invalidated by any rename.
    name = name_.c_str();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::setName(const char* name) {
    // A null name is treated as empty. The character check comes here, and the table rules come in
    // rename.
    std::string text = name != nullptr ? name : "";
    if (!IsValidSymbolName(text))
        return Acad::eInvalidSymbolTableName;
    return rename(std::move(text));
}

// Names taken as read skip the character check but still face the table's emptiness and duplicate
// rules.
Acad::ErrorStatus AcDbSymbolTableRecord::setNameAsRead(const char* name) { return rename(name != nullptr ? name : ""); }

Acad::ErrorStatus AcDbSymbolTableRecord::rename(std::string text) {
    // Table rules apply only when the record is resident and its owner peeks to a table; a record
    // not yet added is checked by add instead.
    if (isDatabaseResident()) {
        auto* table = AcDbSymbolTable::cast(PeekObject(ownerId()));
        if (table != nullptr) {
            if (text.empty() && !table->allowsEmptyNames())
                return Acad::eInvalidSymbolTableName;
            AcDbObjectId other;
            // getErased is true, so a name held by an erased record also counts as taken. Finding
            // the record itself, as when renaming "abc" to "ABC", is not a clash.
            if (!text.empty() && table->getAt(text.c_str(), other, true) == Acad::eOk && other != objectId() &&
                !table->allowsDuplicateNames())
                return Acad::eDuplicateRecordName;
        }
    }
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    // The index is updated before name_ changes, because recordRenamed needs the old name to find
    // the record's entry.
    if (auto* table = AcDbSymbolTable::cast(PeekObject(ownerId())); table != nullptr && isDatabaseResident())
        table->recordRenamed(objectId(), name_, text);
    name_ = std::move(text);
    return Acad::eOk;
}

// For example, flags 5 with setFlagBit(4, false) gives 1, and flags 1 with setFlagBit(4, true)
// gives 5.
void AcDbSymbolTableRecord::setFlagBit(int bit, bool on) { flags_ = on ? (flags_ | bit) : (flags_ & ~bit); }

void AcDbSymbolTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbObject::dxfOutFields(filer);
    filer->writeSubclass("AcDbSymbolTableRecord");
    filer->writeString(2, name_);
    filer->writeInt(70, flags_);
}

Acad::ErrorStatus AcDbSymbolTableRecord::dxfInFields(const AcDbDxfFiler* filer) {
    const auto* name = filer->find(2);
    // The name is applied only when it differs, and it goes through setName so invalid characters
    // fail the read before the object fields are taken.
    if (name != nullptr && name->text != name_) {
        Acad::ErrorStatus es = setName(name->text.c_str());
        if (es != Acad::eOk)
            return es;
    }
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    if (const auto* flags = filer->find(70))
        flags_ = static_cast<int>(flags->integer);
    return Acad::eOk;
}

void AcDbSymbolTableIterator::skip() {
    // Erased ids are passed over, up to the end of the snapshot.
    while (index_ < ids_.length() && ids_[index_].isErased())
        ++index_;
}

void AcDbSymbolTableIterator::start(bool atBeginning, bool skipDeleted) {
    // Starting at the end puts the index at the length, so done() holds at once.
    index_ = atBeginning ? 0 : ids_.length();
    if (skipDeleted)
        skip();
}

void AcDbSymbolTableIterator::step(bool /*forward*/, bool skipDeleted) {
    // Each step moves the index by one, then optionally passes erased ids.
    ++index_;
    if (skipDeleted)
        skip();
}

Acad::ErrorStatus AcDbSymbolTableIterator::getRecordId(AcDbObjectId& id) const {
    // Past the end, the id is left untouched and eInvalidIndex is returned.
    if (done())
        return Acad::eInvalidIndex;
    id = ids_[index_];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableIterator::getRecord(AcDbSymbolTableRecord*& record, AcDb::OpenMode mode,
                                                     bool openErased) const {
    // The pointer is cleared first, so every failure leaves it null.
    record = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = getRecordId(id);
    return es == Acad::eOk ? acdbOpenObject(record, id, mode, openErased) : es;
}

bool AcDbSymbolTable::has(const char* name) const {
    AcDbObjectId id;
    // This uses getAt without erased records, so a name held only by erased records reports false.
    return getAt(name, id) == Acad::eOk;
}

bool AcDbSymbolTable::has(AcDbObjectId id) const {
    // True only if the id is listed in this table and not erased.
    for (const auto& r : records_)
        if (r == id)
            return !id.isErased();
    return false;
}

Acad::ErrorStatus AcDbSymbolTable::getAt(const char* name, AcDbObjectId& id, bool getErased) const {
    // The id is cleared first, so it is null whenever the key is not found.
    id.setNull();
    // A null or empty name is never found.
    if (name == nullptr || *name == '\0')
        return Acad::eKeyNotFound;
    const std::size_t length = std::strlen(name);
    // The cache compares exact bytes, so a cached "Layer1" does not answer "LAYER1". Cleared slots
    // (null id) and erased records are skipped, and those lookups fall through to byName_.
    for (const RecentName& recent : recent_)
        if (recent.name.size() == length && !recent.id.isNull() && std::memcmp(recent.name.data(), name, length) == 0 &&
            !recent.id.isErased()) {
            id = recent.id;
            return Acad::eOk;
        }
    AcDbObjectId erasedMatch;
    // Keys are upper-cased with GBK rules, so lookups ignore case for both single-byte and
    // double-byte letters.
    auto range = byName_.equal_range(platform::text::GbkToUpper(name));
    std::size_t matches = 0;
    // Among entries sharing a key, the smallest live id and the smallest erased id are both
    // tracked.
    for (auto it = range.first; it != range.second; ++it, ++matches) {
        // The earliest live record wins, as in the table's own order.
        if (!it->second.isErased()) {
            if (id.isNull() || it->second < id)
                id = it->second;
        } else if (erasedMatch.isNull() || it->second < erasedMatch) {
            erasedMatch = it->second;
        }
    }
    if (!id.isNull()) {
        // Only a key with exactly one entry is cached. For example, with records "A" and "a" in a
        // table that allows duplicates, matches is 2 and nothing is cached.
        if (matches == 1) {
            // Slots are overwritten round-robin across the std::size(recent_) entries.
            RecentName& recent = recent_[nextRecent_++ % std::size(recent_)];
            recent.name = name;
            recent.id = id;
        }
        return Acad::eOk;
    }
    // An erased record is returned only when asked for and when no live one exists.
    if (getErased && !erasedMatch.isNull()) {
        id = erasedMatch;
        return Acad::eOk;
    }
    return Acad::eKeyNotFound;
}

void AcDbSymbolTable::forgetRecentNames() {
    // Clearing ids rather than names is enough, because getAt skips slots with a null id.
    for (RecentName& recent : recent_)
        recent.id.setNull();
}

void AcDbSymbolTable::recordRenamed(AcDbObjectId record, const std::string& oldName, const std::string& newName) {
    // The cache is cleared first, since a slot may still map the old spelling to this record.
    forgetRecentNames();
    auto range = byName_.equal_range(platform::text::GbkToUpper(oldName));
    // Only this record's entry is removed, leaving other records that share the upper-cased key.
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == record) {
            byName_.erase(it);
            break;
        }
    // A record renamed to an empty name drops out of the index and can no longer be found by name.
    if (!newName.empty())
        byName_.emplace(platform::text::GbkToUpper(newName), record);
}

Acad::ErrorStatus AcDbSymbolTable::getAt(const char* name, AcDbSymbolTableRecord*& record, AcDb::OpenMode mode,
                                         bool openErased) const {
    record = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = getAt(name, id, openErased);
    // openErased serves both as getAt's getErased and as the open flag.
    return es == Acad::eOk ? acdbOpenObject(record, id, mode, openErased) : es;
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbSymbolTableRecord* record) {
    AcDbObjectId id;
    return add(id, record);
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbObjectId& id, AcDbSymbolTableRecord* record) {
    // The id is null on every failure path.
    id.setNull();
    if (record == nullptr)
        return Acad::eNullObjectPointer;
    if (!isDatabaseResident())
        return Acad::eNotInDatabase;
    if (record->isDatabaseResident())
        return Acad::eAlreadyInDb;
    if (!acceptsRecord(record))
        return Acad::eWrongObjectType;
    // An empty name is refused unless the table allows empty names. A non-empty name already held
    // by a live record, compared without case, is refused unless duplicates are allowed. An erased
    // record with the same name does not block.
    if (record->name().empty() ? !allowsEmptyNames() : has(record->name().c_str()) && !allowsDuplicateNames())
        return record->name().empty() ? Acad::eInvalidSymbolTableName : Acad::eDuplicateRecordName;
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    // The owner is set before the database adds the record.
    record->setOwnerId(objectId());
    Acad::ErrorStatus es = database()->addAcDbObject(id, record);
    if (es != Acad::eOk)
        return es;
    // The id joins records_ and byName_ only after the database has accepted the object.
    records_.push_back(id);
    forgetRecentNames();
    if (!record->name().empty())
        byName_.emplace(platform::text::GbkToUpper(record->name()), id);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::adoptRecord(AcDbObjectId id) {
    // Unlike add, this takes a record already in a database, which must be this table's database.
    auto* record = AcDbSymbolTableRecord::cast(PeekObject(id));
    if (record == nullptr || !acceptsRecord(record))
        return Acad::eWrongObjectType;
    if (id.database() != database())
        return Acad::eWrongDatabase;
    if (!record->name().empty() && has(record->name().c_str()) && !allowsDuplicateNames())
        return Acad::eDuplicateRecordName;
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    record->setOwnerId(objectId());
    records_.push_back(id);
    forgetRecentNames();
    if (!record->name().empty())
        byName_.emplace(platform::text::GbkToUpper(record->name()), id);
    return Acad::eOk;
}

AcDbObjectIdArray AcDbSymbolTable::recordIds(bool withErased) const {
    AcDbObjectIdArray ids;
    for (const auto& r : records_)
        if (withErased || !r.isErased())
            ids.append(r);
    return ids;
}

AcDbSymbolTableIterator* AcDbSymbolTable::newIterator(bool atBeginning, bool skipDeleted) const {
    // The iterator works on a snapshot that includes erased ids, so records added later are not
    // seen. The caller owns and deletes it.
    auto* it = new AcDbSymbolTableIterator(recordIds(true));
    it->start(atBeginning, skipDeleted);
    return it;
}

void AcDbSymbolTable::subObjectIds(AcDbObjectIdArray& ids) const {
    // Erased records are included.
    for (const auto& r : records_)
        ids.append(r);
}

// The typed getAt opens the result as RECORD. acceptsRecord uses RECORD::cast, so a table takes
// only its own record class and classes derived from it.
#define DERO_DEFINE_TYPED_TABLE(TABLE, RECORD, ITERATOR)                                                            \
    Acad::ErrorStatus TABLE::getAt(const char* name, RECORD*& record, AcDb::OpenMode mode, bool openErased) const { \
        record = nullptr;                                                                                           \
        AcDbObjectId id;                                                                                            \
        Acad::ErrorStatus es = AcDbSymbolTable::getAt(name, id, openErased);                                        \
        return es == Acad::eOk ? acdbOpenObject(record, id, mode, openErased) : es;                                 \
    }                                                                                                               \
    Acad::ErrorStatus TABLE::newIterator(ITERATOR*& iterator, bool atBeginning, bool skipDeleted) const {           \
        iterator = new ITERATOR(recordIds(true));                                                                   \
        iterator->start(atBeginning, skipDeleted);                                                                  \
        return Acad::eOk;                                                                                           \
    }                                                                                                               \
    bool TABLE::acceptsRecord(const AcDbSymbolTableRecord* record) const { return RECORD::cast(record) != nullptr; }

DERO_DEFINE_TYPED_TABLE(AcDbBlockTable, AcDbBlockTableRecord, AcDbBlockTableIterator)
DERO_DEFINE_TYPED_TABLE(AcDbLayerTable, AcDbLayerTableRecord, AcDbLayerTableIterator)
DERO_DEFINE_TYPED_TABLE(AcDbLinetypeTable, AcDbLinetypeTableRecord, AcDbLinetypeTableIterator)
DERO_DEFINE_TYPED_TABLE(AcDbRegAppTable, AcDbRegAppTableRecord, AcDbRegAppTableIterator)
DERO_DEFINE_TYPED_TABLE(AcDbTextStyleTable, AcDbTextStyleTableRecord, AcDbTextStyleTableIterator)
DERO_DEFINE_TYPED_TABLE(AcDbDimStyleTable, AcDbDimStyleTableRecord, AcDbDimStyleTableIterator)
DERO_DEFINE_TYPED_TABLE(AcDbViewportTable, AcDbViewportTableRecord, AcDbViewportTableIterator)
DERO_DEFINE_TYPED_TABLE(AcDbViewTable, AcDbViewTableRecord, AcDbViewTableIterator)
DERO_DEFINE_TYPED_TABLE(AcDbUCSTable, AcDbUCSTableRecord, AcDbUCSTableIterator)
