/*
 * Holds a dictionary's key/id entries in insertion order, with a lazily built case-insensitive
 * index from the GBK-uppercased key to the entry's position. Erased objects keep their entries:
 * key lookups, numEntries, iterators and DXF output skip them, while lookups by id and
 * subObjectIds do not. setAt replaces an object already under a key by erasing it, gives "*" keys
 * fresh anonymous numbers, and adds a value that is not yet resident to the database. Removal and
 * renaming shift or change entries, so they reset the anonymous scan and call forgetKeys.
 */
#include "platform/cad/db_dictionary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/cad/db_database.h"
#include "platform/cad/db_group.h"
#include "platform/cad/resbuf.h"
#include "platform/text/gbk.h"

using platform::cad::PeekObject;

DERO_RX_DEFINE_MEMBERS(AcDbDictionary, "DICTIONARY", AcDbObject)

AcDbDictionary::AcDbDictionary(const AcDbDictionary& other) : AcDbObject(other) {
    // A copied dictionary starts empty: it owns no entries of the original.
}

// Builds the index on first use. It is a multimap because an erased entry keeps its key while a
// live one may be added under the same key. For example, with [0: "Foo" erased, 1: "FOO" live],
// looking up "foo" returns 1. A null key returns -1.
int AcDbDictionary::find(const char* key) const {
    if (key == nullptr)
        return -1;
    if (!byKeyBuilt_) {
        byKey_.clear();
        byKey_.reserve(entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i)
            byKey_.emplace(platform::text::GbkToUpper(entries_[i].key), i);
        byKeyBuilt_ = true;
    }
    // Erased entries stay filed under their key: the first one of the key still there is found.
    std::size_t found = entries_.size();
    auto [first, last] = byKey_.equal_range(platform::text::GbkToUpper(key));
    for (auto it = first; it != last; ++it)
        if (it->second < found && !entries_[it->second].id.isErased())
            found = it->second;
    return found < entries_.size() ? static_cast<int>(found) : -1;
}

// A linear search that also matches erased entries.
int AcDbDictionary::find(AcDbObjectId id) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].id == id)
            return static_cast<int>(i);
    return -1;
}

Acad::ErrorStatus AcDbDictionary::getAt(const char* key, AcDbObject*& object, AcDb::OpenMode mode) const {
    object = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = getAt(key, id);
    return es == Acad::eOk ? acdbOpenAcDbObject(object, id, mode) : es;
}

Acad::ErrorStatus AcDbDictionary::getAt(const char* key, AcDbObjectId& id) const {
    int i = find(key);
    if (i < 0) {
        id.setNull();
        return Acad::eKeyNotFound;
    }
    id = entries_[static_cast<std::size_t>(i)].id;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::nameAt(AcDbObjectId id, char*& key) const {
    key = nullptr;
    std::string text;
    Acad::ErrorStatus es = nameAt(id, text);
    if (es == Acad::eOk)
        key = acutNewString(text.c_str());
    return es;
}

Acad::ErrorStatus AcDbDictionary::nameAt(AcDbObjectId id, std::string& key) const {
    int i = find(id);
    if (i < 0)
        return Acad::eKeyNotFound;
    key = entries_[static_cast<std::size_t>(i)].key;
    return Acad::eOk;
}

bool AcDbDictionary::has(const char* key) const { return find(key) >= 0; }

// Unlike find(id), this also requires that the object is not erased.
bool AcDbDictionary::has(AcDbObjectId id) const {
    int i = find(id);
    return i >= 0 && !id.isErased();
}

Adesk::UInt32 AcDbDictionary::numEntries() const {
    return static_cast<Adesk::UInt32>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.id.isErased(); }));
}

// Checks run in order: value, key, this dictionary's residence, the value's database, then open
// for write. Every failure leaves id null.
Acad::ErrorStatus AcDbDictionary::setAt(const char* key, AcDbObject* value, AcDbObjectId& id) {
    id.setNull();
    if (value == nullptr)
        return Acad::eNullObjectPointer;
    if (key == nullptr || *key == '\0')
        return Acad::eInvalidKey;
    if (!isDatabaseResident())
        return Acad::eNotInDatabase;
    if (value->isDatabaseResident() && value->database() != database())
        return Acad::eWrongDatabase;
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    std::string name = key;
    bool anonymous = name == "*";
    // A fresh anonymous number names no entry yet, in any letter case.
    if (anonymous)
        name = "*A" + std::to_string(nextAnonymousNumber());
    // An anonymous key is new by construction, so no lookup is needed.
    int existing = anonymous ? -1 : find(name.c_str());
    if (existing >= 0) {
        // The old entry's object is erased and replaced.
        AcDbObjectId old = entries_[static_cast<std::size_t>(existing)].id;
        // The same object under the same key changes nothing.
        if (old == value->objectId())
            return Acad::eOk;
        AcDbObject* oldObject = nullptr;
        if (acdbOpenAcDbObject(oldObject, old, AcDb::kForWrite) == Acad::eOk) {
            oldObject->erase();
            oldObject->close();
        } else {
            // The old object could not be opened for write, so the dictionary is left unchanged.
            return Acad::eWasOpenForWrite;
        }
        // Erasing shifts every later index, so neither the key index nor the anonymous scan
        // position can stay as it was.
        entries_.erase(entries_.begin() + existing);
        anonymousCounted_ = 0;
        forgetKeys();
    }
    value->setOwnerId(objectId());
    if (value->isDatabaseResident()) {
        id = value->objectId();
    } else {
        Acad::ErrorStatus es = database()->addAcDbObject(id, value);
        if (es != Acad::eOk)
            return es;
    }
    if (anonymous)
        if (auto* group = AcDbGroup::cast(value))
            group->anonymous_ = true;
    entries_.push_back(Entry{name, id});
    // An append shifts nothing, so a built index is extended in place rather than rebuilt.
    if (byKeyBuilt_)
        byKey_.emplace(platform::text::GbkToUpper(name), entries_.size() - 1);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::remove(const char* key) {
    AcDbObjectId removed;
    return remove(key, removed);
}

Acad::ErrorStatus AcDbDictionary::remove(const char* key, AcDbObjectId& removed) {
    removed.setNull();
    int i = find(key);
    if (i < 0)
        return Acad::eKeyNotFound;
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    removed = entries_[static_cast<std::size_t>(i)].id;
    entries_.erase(entries_.begin() + i);
    anonymousCounted_ = 0;
    forgetKeys();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::remove(AcDbObjectId id) {
    int i = find(id);
    if (i < 0)
        return Acad::eKeyNotFound;
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    entries_.erase(entries_.begin() + i);
    anonymousCounted_ = 0;
    forgetKeys();
    return Acad::eOk;
}

bool AcDbDictionary::setName(const char* oldKey, const char* newKey) {
    int i = find(oldKey);
    if (i < 0 || newKey == nullptr || *newKey == '\0')
        return false;
    int clash = find(newKey);
    if (clash >= 0 && clash != i)
        return false;
    if (!beginModify())
        return false;
    entries_[static_cast<std::size_t>(i)].key = newKey;
    anonymousCounted_ = 0;
    forgetKeys();
    return true;
}

// Anonymous entries are numbered after the highest number in use: "*A1", "*A2" ...
long AcDbDictionary::nextAnonymousNumber() {
    // anonymousCounted_ is how many entries have already been scanned. Appends only extend that
    // scan, while removals and renames reset the counter to 0, which forces a full rescan. For
    // example, with keys "*A1", "*A7", "*Abc" and "X", the highest number is 7 and the result is
    // 8. Erased entries are still scanned, so their numbers are not reused.
    if (anonymousCounted_ == 0 || anonymousCounted_ > entries_.size()) {
        anonymousHighest_ = 0;
        anonymousCounted_ = 0;
    }
    for (; anonymousCounted_ < entries_.size(); ++anonymousCounted_) {
        const std::string& key = entries_[anonymousCounted_].key;
        if (key.size() > 2 && (key[1] == 'A' || key[1] == 'a') && key[0] == '*') {
            char* end = nullptr;
            long n = std::strtol(key.c_str() + 2, &end, 10);
            if (end != nullptr && *end == '\0' && n > anonymousHighest_)
                anonymousHighest_ = n;
        }
    }
    return anonymousHighest_ + 1;
}

// The iterator works on a snapshot of the live entries, so later changes to the dictionary do not
// show in it. The sort is stable, so keys that compare equal without case keep their insertion
// order.
AcDbDictionaryIterator* AcDbDictionary::newIterator(AcRx::DictIterType type) const {
    std::vector<AcDbDictionaryIterator::Entry> list;
    for (const Entry& e : entries_)
        if (!e.id.isErased())
            list.push_back({e.key, e.id});
    if (type == AcRx::kDictSorted)
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return platform::text::GbkCompareNoCase(a.key, b.key) < 0;
        });
    return new AcDbDictionaryIterator(std::move(list));
}

void AcDbDictionary::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbObject::dxfOutFields(filer);
    filer->writeSubclass("AcDbDictionary");
    filer->writeInt(281, 1);
    // Each live entry is written as its key under code 3 followed by its id under code 350.
    for (const Entry& e : entries_) {
        if (e.id.isErased())
            continue;
        filer->writeString(3, e.key);
        filer->writeObjectId(350, e.id);
    }
}

// Includes the ids of erased entries.
void AcDbDictionary::subObjectIds(AcDbObjectIdArray& ids) const {
    for (const Entry& e : entries_)
        ids.append(e.id);
}

const char* AcDbDictionaryIterator::name() const { return done() ? nullptr : entries_[index_].key.c_str(); }

AcDbObjectId AcDbDictionaryIterator::objectId() const { return done() ? AcDbObjectId() : entries_[index_].id; }

Acad::ErrorStatus AcDbDictionaryIterator::getObject(AcDbObject*& object, AcDb::OpenMode mode) const {
    object = nullptr;
    if (done())
        return Acad::eInvalidIndex;
    return acdbOpenAcDbObject(object, entries_[index_].id, mode);
}

// Returns whether the new position still names an entry. Once past the end it stays there.
bool AcDbDictionaryIterator::next() {
    if (!done())
        ++index_;
    return !done();
}

// Moves to the first entry with this id. If none has it, the position is unchanged.
bool AcDbDictionaryIterator::setPosition(AcDbObjectId id) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].id == id) {
            index_ = i;
            return true;
        }
    return false;
}
