/*
 * Checks extended-data input and splits it into one XDataApp per registered application; the input
 * is either a list of tags or a chain of result buffers. It also turns a stored application back
 * into a chain. Both inputs go through one template by way of two cursor classes with the same
 * small interface, so each rule is written once for both sources. Each application must open with
 * a 1001 item that names an application the database's table knows, and the name kept is the
 * table's, not the caller's text. On failure the caller's list never keeps a partial result.
 */
#include "platform/cad/xdata_rules.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/cad/ads_entity.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/cad/resbuf.h"
#include "platform/text/gbk.h"
#include "resbuf_blocks.h"

namespace platform::cad {

namespace {
// The bytes an item takes in a drawing; length is that of a string or binary chunk.
std::size_t ItemSize(GroupValueKind kind, std::size_t length) {
    // Worked per kind: a 6-byte string counts 9, a point 26, a real 10 and a 32-bit integer 6.
    // Each kind not listed, such as a 16-bit integer or a brace marker, counts 4.
    switch (kind) {
        case GroupValueKind::String:
        case GroupValueKind::Binary:
            return length + 3;
        case GroupValueKind::Point:
            return 26;
        case GroupValueKind::Real:
            return 10;
        case GroupValueKind::Int32:
            return 6;
        default:
            return 4;
    }
}

}  // namespace

// Links a 1001 buffer holding the application's name at *link, then the item buffers after it, and
// leaves link on the last rbnext so the caller can keep chaining. Returns false when a buffer or
// the name string cannot be had.
bool AppendXDataResbufs(const XDataAppView& app, resbuf**& link) {
    resbuf* name = acutNewRb(1001);
    if (name == nullptr)
        return false;
    *link = name;
    link = &name->rbnext;
    name->resval.rstring = NewChainString(app.app.size() + 1);
    if (name->resval.rstring == nullptr)
        return false;
    // The name is copied by size rather than as a C string, because the view need not end in a
    // zero; the zero is written after it.
    std::memcpy(name->resval.rstring, app.app.data(), app.app.size());
    name->resval.rstring[app.app.size()] = '\0';
    return app.items.AppendResbufs(link);
}

namespace {
// The items being parsed, read in turn: from a list of tags or from a chain of result buffers.
class TagCursor {
public:
    // Cursors are small values: copying one and walking the copy leaves the original where it was,
    // and this is how the parse reads an application's items twice.
    TagCursor(const DxfTag* at, const DxfTag* end) : at_(at), end_(end) {}
    bool Done() const { return at_ == end_; }
    void Next() { ++at_; }
    int Code() const { return at_->code; }
    const char* CText() const { return at_->text.c_str(); }
    std::string_view Text() const { return at_->text; }
    std::size_t BinaryLength() const { return at_->bytes.size(); }
    void PackInto(XDataItemList::Packer& packer) const { packer.Tag(*at_); }

private:
    const DxfTag* at_;
    const DxfTag* end_;
};

// Walks a chain by rbnext until null. The resbuf overload of ParseXData checks each buffer with
// ResbufHoldsValue before using this cursor.
class ResbufCursor {
public:
    explicit ResbufCursor(const resbuf* at) : at_(at) {}
    bool Done() const { return at_ == nullptr; }
    void Next() { at_ = at_->rbnext; }
    int Code() const { return at_->restype; }
    const char* CText() const { return at_->resval.rstring; }
    std::string_view Text() const { return at_->resval.rstring; }
    std::size_t BinaryLength() const { return static_cast<std::size_t>(at_->resval.rbinary.clen); }
    void PackInto(XDataItemList::Packer& packer) const {
        const ads_u_val& v = at_->resval;
        // Each buffer is packed by the kind of value its code carries. A string's length comes
        // from strlen, so it stops at the first zero, while a binary chunk takes its stated clen.
        switch (GroupKindOf(at_->restype)) {
            case GroupValueKind::None:
                packer.Marker(at_->restype);
                break;
            case GroupValueKind::String:
                packer.String(at_->restype, v.rstring, std::strlen(v.rstring));
                break;
            case GroupValueKind::Binary:
                packer.Binary(at_->restype, reinterpret_cast<const unsigned char*>(v.rbinary.buf), BinaryLength());
                break;
            case GroupValueKind::Real:
                packer.Real(at_->restype, v.rreal);
                break;
            case GroupValueKind::Point:
                packer.Point(at_->restype, v.rpoint[0], v.rpoint[1], v.rpoint[2], false);
                break;
            case GroupValueKind::Int16:
            case GroupValueKind::Bool:
                packer.Integer(at_->restype, v.rint);
                break;
            case GroupValueKind::Int32:
                // rlong is narrowed to std::int32_t, the width this kind keeps.
                packer.Integer(at_->restype, static_cast<std::int32_t>(v.rlong));
                break;
            case GroupValueKind::Int64:
                packer.Integer(at_->restype, v.mnInt64);
                break;
            case GroupValueKind::Name: {
                AcDbObjectId id;
                // A nil entity name is packed as a null id, without asking the database.
                if (!ads_name_nil(v.rlname))
                    acdbGetObjectId(id, v.rlname);
                packer.Id(at_->restype, id);
                break;
            }
        }
    }

private:
    const resbuf* at_;
};

// Returns false for a null database, a null or empty name, or a name the application table lacks.
// Otherwise registered takes the record's own name, which can differ in case from app.
bool FindRegisteredApp(AcDbDatabase* database, const char* app, std::string& registered) {
    if (database == nullptr || app == nullptr || *app == '\0')
        return false;
    auto* table = AcDbRegAppTable::cast(PeekObject(database->regAppTableId()));
    if (table == nullptr)
        return false;
    // Every change of extended data asks this: the table's look-up by folded name.
    AcDbObjectId id;
    if (table->getAt(app, id) != Acad::eOk)
        return false;
    auto* record = AcDbRegAppTableRecord::cast(PeekObject(id));
    if (record == nullptr)
        return false;
    registered = record->name();
    return true;
}

// Appends one entry to apps for each 1001 item and returns at the first rule broken. On failure
// apps can already hold some of the new entries, which ParseXDataFrom discards. size keeps the
// drawing bytes of everything seen, for the limit checked at the end.
template <typename Cursor>
Acad::ErrorStatus AppendParsedXData(AcDbDatabase* database, Cursor cursor, std::vector<XDataApp>& apps) {
    // A first pass counts the applications so that apps grows at most once.
    std::size_t heads = 0;
    for (Cursor item = cursor; !item.Done(); item.Next())
        heads += item.Code() == 1001 ? 1 : 0;
    if (apps.capacity() < apps.size() + heads)
        apps.reserve(apps.size() + heads);
    std::size_t size = 0;
    while (!cursor.Done()) {
        // The first item, and the one after each application's items, must be a 1001 name.
        if (cursor.Code() != 1001)
            return Acad::eInvalidInput;
        std::string registered;
        if (!FindRegisteredApp(database, cursor.CText(), registered))
            return Acad::eRegappIdNotFound;
        // Each name counts its length plus 3. For "MIRET" with one 1000 string "444400" the total
        // is 5 + 3 + 6 + 3 = 17.
        size += registered.size() + 3;
        cursor.Next();
        // Kept so that the packing loop below can walk the same items again once they have passed
        // every check.
        const Cursor items = cursor;
        std::size_t packed = 0, count = 0;
        int depth = 0;
        for (; !cursor.Done() && cursor.Code() != 1001; cursor.Next()) {
            int code = cursor.Code();
            if (!IsXDataItemCode(code))
                return Acad::eInvalidInput;
            GroupValueKind kind = GroupKindOf(code);
            std::size_t length = 0;
            if (kind == GroupValueKind::String)
                length = cursor.Text().size();
            else if (kind == GroupValueKind::Binary)
                length = cursor.BinaryLength();
            if (code == 1000 && length > kMaxXDataString)
                return Acad::eXdataSizeExceeded;
            if (code == 1004 && length > kMaxXDataChunk)
                return Acad::eXdataSizeExceeded;
            // A 1002 item must read "{" or "}" and must nest. For example, "{ } }" is refused at
            // the second close, where depth is already 0.
            if (code == 1002) {
                std::string_view brace = cursor.Text();
                if (brace == "{")
                    ++depth;
                else if (brace == "}" && depth > 0)
                    --depth;
                else
                    return Acad::eInvalidInput;
            }
            size += ItemSize(kind, length);
            // packed and count give the item list its exact size, so the packer never has to grow.
            packed += XDataItemList::PackedSize(kind, length);
            ++count;
        }
        // Braces open at the next application, or at the end, are refused alike.
        if (depth != 0)
            return Acad::eInvalidInput;
        // apps.back() is the entry the packer below fills.
        apps.push_back(XDataApp{std::move(registered), {}});
        // Past the limit the whole is refused below, once the later items have been checked too.
        if (size > kMaxXDataBytes)
            continue;
        XDataItemList::Packer packer(apps.back().items, packed, count);
        for (Cursor item = items; !item.Done() && item.Code() != 1001; item.Next())
            item.PackInto(packer);
    }
    if (size > kMaxXDataBytes)
        return Acad::eXdataSizeExceeded;
    return Acad::eOk;
}

// Splits the items into applications, checking every rule in the order the items come; each
// application's items are checked and measured first, then packed into a list of their exact size.
// An empty out is filled in place, so that a caller's list keeps its room from call to call.
template <typename Cursor>
Acad::ErrorStatus ParseXDataFrom(AcDbDatabase* database, Cursor cursor, std::vector<XDataApp>& out) {
    // With an empty out the parse writes straight into it and clears it on failure. clear keeps
    // out's capacity, so the caller's room survives.
    if (out.empty()) {
        Acad::ErrorStatus es = AppendParsedXData(database, cursor, out);
        if (es != Acad::eOk)
            out.clear();
        return es;
    }
    // A non-empty out is left untouched unless the whole parse succeeds, and is then replaced by
    // the new list.
    std::vector<XDataApp> apps;
    Acad::ErrorStatus es = AppendParsedXData(database, cursor, apps);
    if (es == Acad::eOk)
        out = std::move(apps);
    return es;
}

}  // namespace

// The view is copied into a std::string to get the terminating zero the table look-up needs.
bool FindRegisteredApp(AcDbDatabase* database, std::string_view app, std::string& registered) {
    return FindRegisteredApp(database, std::string(app).c_str(), registered);
}

Acad::ErrorStatus ParseXData(AcDbDatabase* database, const DxfTagList& tags, std::vector<XDataApp>& out) {
    return ParseXDataFrom(database, TagCursor(tags.data(), tags.data() + tags.size()), out);
}

// The moved-in list is only read here; nothing is moved out of it.
Acad::ErrorStatus ParseXData(AcDbDatabase* database, DxfTagList&& tags, std::vector<XDataApp>& out) {
    return ParseXData(database, static_cast<const DxfTagList&>(tags), out);
}

Acad::ErrorStatus ParseXData(AcDbDatabase* database, const resbuf* chain, std::vector<XDataApp>& out) {
    // Every buffer is checked before parsing starts, so a buffer without a valid value gives
    // eInvalidResBuf even when an earlier item breaks another rule. A null chain parses to no
    // applications and eOk.
    for (const resbuf* rb = chain; rb != nullptr; rb = rb->rbnext)
        if (!ResbufHoldsValue(rb))
            return Acad::eInvalidResBuf;
    return ParseXDataFrom(database, ResbufCursor(chain), out);
}

}  // namespace platform::cad
