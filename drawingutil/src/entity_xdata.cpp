/*
 * Reads and writes extended data items of one registered application on an entity, either by
 * ads_name or by object id. Every function opens the object itself through Opened. Items are
 * addressed by kind, which GroupOfKind maps to a group code, and by position counted after the
 * 1001 application head. Writes go either through a one-item replacement chain or by editing the
 * existing chain in place. A first write of a new chain registers an unknown application on
 * demand.
 */
#include "drawingutil/entity_xdata.h"

#include <cstdlib>

#include "platform/cad/db_database.h"
#include "platform/text/format.h"

#include "command_line.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/xdata_items.h"

using namespace drawingutil;
using platform::text::Format;

namespace {

// Kinds are limited to 0 through 4, and the application must be a non-empty string.
bool ValidArguments(const char* application, int kind) {
    return application != nullptr && *application != '\0' && kind >= 0 && kind <= 4;
}

// An object not yet added to a database is written against the working database.
AcDbDatabase* DatabaseOf(const AcDbObject* object) {
    return object->database() != nullptr ? object->database() : acdbHostApplicationServices()->workingDatabase();
}

// The object's chain under the application, or null.
Chain ReadChain(AcDbObjectId id, const char* application) {
    Opened<AcDbObject> object(id, AcDb::kForRead);
    if (!object)
        return nullptr;
    return Chain(object->xData(application));
}

// Item `index` of a chain counted from 0 after the head; for -1 the last element (the head when
// there are no items); null past the end.
const resbuf* ItemAt(const resbuf* head, int index) {
    // For example, with head→A→B: index 0 gives A, 1 gives B, 2 gives null, and -1 gives B.
    const resbuf* item = head->rbnext;
    const resbuf* last = head;
    for (int i = 0; item != nullptr; ++i, item = item->rbnext) {
        if (i == index)
            return item;
        last = item;
    }
    return index == -1 ? last : nullptr;
}

// Writes a chain to the object; an application the drawing has not registered yet is registered,
// and the chain written again (most writes find it registered, so it is not looked up first).
bool SetXDataRegistering(AcDbObject* object, const resbuf* chain, const char* application) {
    Acad::ErrorStatus es = object->setXData(chain);
    // The second attempt is made only when registration succeeded; otherwise the first failure
    // stands.
    if (es == Acad::eRegappIdNotFound && EnsureRegisteredApp(DatabaseOf(object), application))
        es = object->setXData(chain);
    return es == Acad::eOk;
}

// Writes a one-item chain to the entity named.
bool ReplaceChain(const ads_name entity, const char* application, int kind, const char* value) {
    // Every item already stored under the application is discarded, so only the one new item
    // remains.
    if (application == nullptr || *application == '\0')
        return false;
    Opened<AcDbObject> object(entity, AcDb::kForWrite);
    if (!object)
        return false;
    Chain chain(acutBuildList(1001, application, 0));
    // NewItem failing leaves the head alone in the chain, and the call returns false without
    // writing.
    if (!chain || (chain->rbnext = NewItem(kind, value)) == nullptr)
        return false;
    return SetXDataRegistering(object.get(), chain.get(), application);
}

}  // namespace

bool GetXDataAsText(const ads_name entity, const char* application, int kind, std::string& text) {
    text.clear();
    AcDbObjectId id;
    // GroupOfKind returning 0 marks an unusable kind, and the read fails once the chain is
    // fetched.
    int group = GroupOfKind(kind);
    if (application == nullptr || *application == '\0' || !IdOfName(entity, id))
        return false;
    Chain chain = ReadChain(id, application);
    if (!chain || group == 0)
        return false;
    // Takes the first item whose group matches, with reals formatted as "%f".
    for (const resbuf* item = chain->rbnext; item != nullptr; item = item->rbnext) {
        if (item->restype == group) {
            text = ItemText(item, "%f");
            return true;
        }
    }
    return false;
}

bool GetXDataLong(const ads_name entity, const char* application, long& value) {
    std::string text;
    if (!GetXDataAsText(entity, application, kXDataLong, text))
        return false;
    // Text that is not a number converts to 0, and the call still succeeds.
    value = std::atol(text.c_str());
    return true;
}

// Replaces the whole chain: earlier items under the application are lost.
bool SetXData(const ads_name entity, const char* application, int kind, const char* value) {
    return ReplaceChain(entity, application, kind, value);
}

bool SetXDataLong(const ads_name entity, const char* application, long value) {
    return SetXData(entity, application, kXDataLong, std::to_string(value).c_str());
}

bool ClearXData(const ads_name entity, const char* application) {
    if (application == nullptr || *application == '\0')
        return false;
    Opened<AcDbObject> object(entity, AcDb::kForWrite);
    if (!object)
        return false;
    // No data under the application counts as already cleared.
    Chain chain(object->xData(application));
    if (!chain)
        return true;
    // Frees the items after the head and writes the head back alone.
    acutRelRb(chain->rbnext);
    chain->rbnext = nullptr;
    return object->setXData(chain.get()) == Acad::eOk;
}

// Returns -1 for a bad argument or when there is no data, and 0 when only the head is stored.
int CountXDataItems(const ads_name entity, const char* application) {
    AcDbObjectId id;
    if (application == nullptr || *application == '\0' || !IdOfName(entity, id))
        return -1;
    Chain chain = ReadChain(id, application);
    if (!chain)
        return -1;
    int count = 0;
    for (const resbuf* item = chain->rbnext; item != nullptr; item = item->rbnext)
        ++count;
    return count;
}

bool ReadEntityXData(AcDbObjectId id, const char* application, std::string& text, int kind, int index, bool force,
                     bool verbose) {
    if (!ValidArguments(application, kind)) {
        if (verbose)
            PrintOnCommandLine("AppName,或者szData为空，或者nType不对");
        return false;
    }
    text.clear();
    Chain chain = ReadChain(id, application);
    if (!chain)
        return false;
    // On a chain with no items, index -1 yields the 1001 head itself.
    const resbuf* item = ItemAt(chain.get(), index);
    if (item == nullptr)
        return false;
    // Reals are formatted as "%.3f". A type mismatch without force still returns true, with empty
    // text.
    if (item->restype == GroupOfKind(kind)) {
        text = ItemText(item, "%.3f");
    } else if (force) {
        text = ItemText(item, "%.3f");
        if (verbose)
            PrintOnCommandLine(Format("\n强制输出类形不对的信息，原类型%d,要输出类型%d", item->restype, kind));
    }
    return true;
}

bool WriteEntityXData(AcDbObjectId id, const char* application, const char* value, int kind, int index, bool insert,
                      bool force, bool verbose) {
    if (!ValidArguments(application, kind) || value == nullptr) {
        if (verbose)
            PrintOnCommandLine("AppName,或者csData为空，或者nType不对");
        return false;
    }
    Opened<AcDbObject> object(id, AcDb::kForWrite);
    if (!object)
        return false;
    Chain chain(object->xData(application));
    // With no existing data, a fresh one-item chain is written and index and insert are ignored.
    if (!chain) {
        chain.reset(acutBuildList(1001, application, 0));
        if (!chain || (chain->rbnext = NewItem(kind, value)) == nullptr)
            return false;
        return SetXDataRegistering(object.get(), chain.get(), application);
    }

    // The item before the place and the item at it (null past the end).
    resbuf* before = chain.get();
    resbuf* at = chain->rbnext;
    // For example, with items A and B and index 1, before=A and at=B. Past the end, at becomes
    // null.
    for (int i = 0; at != nullptr && i != index; ++i) {
        before = at;
        at = at->rbnext;
    }
    // A negative index or one past the end appends after the last item.
    if (index < 0 || at == nullptr) {
        while (before->rbnext != nullptr)
            before = before->rbnext;
        if ((before->rbnext = NewItem(kind, value)) == nullptr)
            return false;
    } else if (insert) {
        resbuf* item = NewItem(kind, value);
        if (item == nullptr)
            return false;
        item->rbnext = at;
        before->rbnext = item;
    } else if (at->restype == GroupOfKind(kind)) {
        if (!SetItemValue(at, kind, value))
            return false;
    } else if (force) {
        if (verbose)
            PrintOnCommandLine(Format("\n实体的扩展数据类型由%d修改成%d", at->restype, kind));
        if (!SetItemValue(at, kind, value))
            return false;
    }
    return object->setXData(chain.get()) == Acad::eOk;
}
