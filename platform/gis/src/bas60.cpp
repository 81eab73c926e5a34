/*
 * An in-memory implementation of the bas60 calls. A process-wide State, guarded by one mutex, maps
 * 16-bit handles to workspaces and slots. Each slot holds one file as a GisDocument, parsed whole
 * on load and serialized on save. A workspace lists its slots and keeps a cursor: the workspace
 * calls act on its latest slot, GisNextObject moves the cursor, and the GisCurrent calls turn it
 * into an object number. Read calls copy into per-slot buffers, and attribute calls hand out
 * scratch records whose structure address is registered, so the set and put calls can recognise
 * and check them; fieldsVersion makes cached blanks and field lists be rebuilt after the fields
 * change.
 */
#include "platform/gis/bas60.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "attribute_values.h"
#include "platform/gis/gis_document.h"
#include "platform/text/gbk.h"

namespace platform::gis {
namespace {

// One file slot of a workspace. hasFile is false until a load or new-file call succeeds and again
// after a close, and every file call refuses the slot while it is false.
struct Slot {
    short workspace = 0;
    short kind = 0;
    bool hasFile = false;
    std::string name;
    GisDocument document;
    // Counts the changes of the document's fields: what was made from them is made again after one.
    std::uint64_t fieldsVersion = 1;
    GisValues blank;  // the values a new object starts with
    std::uint64_t blankVersion = 0;
    // What the read calls hand out.
    std::string pointText;
    std::vector<D_DOT> linePoints;
    // attributes serves GisGetAttribute and tableRow serves GisNewTableRow. The address of each
    // one's structure is registered in State::scratches for as long as the slot lives, and the
    // slot sits behind a unique_ptr, so that address does not move.
    AttributeScratch attributes;
    AttributeScratch tableRow;
};

// slots is in the order they were made, and its last entry is the file the workspace calls act on.
// cursor is the 0-based index of the current object; it is reset when a slot is added, a file is
// loaded or the file handle is asked for.
struct Workspace {
    std::vector<short> slots;
    LONG cursor = 0;
};

struct State {
    std::mutex mutex;
    std::map<short, Workspace> workspaces;
    std::map<short, std::unique_ptr<Slot>> slots;
    // The structure of every scratch record handed out, to its record: each field set asks.
    std::unordered_map<const CATT_STRU*, const AttributeScratch*> scratches;
    // The last handle given out; the search for the next one starts after it.
    short next = 0;

    // Workspaces and slots share one numbering, so every handle names one thing.
    short NewHandle() {
        // At most 32767 tries, so every positive short is checked once before giving up with 0.
        // For example, with next at 32767 the next candidate is 1, and the candidates then run 2,
        // 3 and so on.
        for (int tries = 0; tries < 32767; ++tries) {
            next = next == 32767 ? 1 : static_cast<short>(next + 1);
            if (!workspaces.contains(next) && !slots.contains(next))
                return next;
        }
        return 0;
    }
    Slot* FindSlot(short handle) {
        auto it = slots.find(handle);
        return it == slots.end() ? nullptr : it->second.get();
    }
    Workspace* FindWorkspace(short handle) {
        auto it = workspaces.find(handle);
        return it == workspaces.end() ? nullptr : &it->second;
    }
    // The file a workspace's calls act on: its latest slot.
    Slot* CurrentSlot(short workspace) {
        Workspace* found = FindWorkspace(workspace);
        return found == nullptr || found->slots.empty() ? nullptr : FindSlot(found->slots.back());
    }
    // The scratch structures are unregistered before the slot is destroyed, so Owner can no longer
    // map their addresses to freed records.
    void FreeSlot(short handle) {
        Slot* slot = FindSlot(handle);
        if (slot == nullptr)
            return;
        if (Workspace* owner = FindWorkspace(slot->workspace))
            std::erase(owner->slots, handle);
        scratches.erase(&slot->attributes.structure);
        scratches.erase(&slot->tableRow.structure);
        slots.erase(handle);
    }
    void FreeWorkspace(short handle) {
        Workspace* workspace = FindWorkspace(handle);
        if (workspace == nullptr)
            return;
        // Iterates over a copy, because FreeSlot erases from workspace->slots.
        for (short slot : std::vector<short>(workspace->slots))
            FreeSlot(slot);
        workspaces.erase(handle);
    }
};

// A function-local static, built on first use.
State& state() {
    static State instance;
    return instance;
}

// Unknown kinds count 0, and ValuesOf relies on that to refuse them.
LONG CountOfKind(const GisDocument& document, short kind) {
    switch (kind) {
        case GIS_KIND_POINT:
            return static_cast<LONG>(document.points.size());
        case GIS_KIND_LINE:
            return static_cast<LONG>(document.lines.size());
        case GIS_KIND_AREA:
            return static_cast<LONG>(document.areas.size());
        case GIS_KIND_TABLE:
            return static_cast<LONG>(document.rows.size());
        default:
            return 0;
    }
}

// The values of object `number` (from 1) of the kind; null when there is none.
GisValues* ValuesOf(GisDocument& document, short kind, LONG number) {
    // The default case below is reached only for tables: every other unknown kind counts 0 and is
    // refused here.
    if (number < 1 || number > CountOfKind(document, kind))
        return nullptr;
    const auto index = static_cast<std::size_t>(number - 1);
    switch (kind) {
        case GIS_KIND_POINT:
            return &document.points[index].values;
        case GIS_KIND_LINE:
            return &document.lines[index].values;
        case GIS_KIND_AREA:
            return &document.areas[index].values;
        default:
            return &document.rows[index];
    }
}

GisValues BlankValues(const std::vector<GisField>& fields) {
    GisValues values;
    for (const auto& field : fields)
        values.push_back(DefaultFieldValue(field));
    return values;
}

// The cached blank is rebuilt only when blankVersion lags fieldsVersion. The reference returned
// stays valid until the next change of fields.
const GisValues& BlankValues(Slot& slot) {
    if (slot.blankVersion != slot.fieldsVersion) {
        slot.blank = BlankValues(slot.document.fields);
        slot.blankVersion = slot.fieldsVersion;
    }
    return slot.blank;
}

// Null for a workspace handle, an unknown handle, or a slot with no file in it.
Slot* FileOf(State& s, short file) {
    Slot* slot = s.FindSlot(file);
    return slot != nullptr && slot->hasFile ? slot : nullptr;
}

// The structure must describe this file's fields: a record from another file cannot be stored.
bool Matches(const Slot& slot, const CATT_STRU* structure, const ATT_VALUES* values) {
    const AttributeScratch* owner = AttributeScratch::Owner(structure);
    if (owner == nullptr || values == nullptr || values->values.size() != slot.document.fields.size())
        return false;
    if (owner->fields.size() != slot.document.fields.size())
        return false;
    for (std::size_t i = 0; i < owner->fields.size(); ++i)
        if (owner->fields[i].name != slot.document.fields[i].name ||
            owner->fields[i].type != slot.document.fields[i].type)
            return false;
    return true;
}

}  // namespace

// With version 0 the fields are always copied again. When the version matches, only the values are
// refilled.
void AttributeScratch::Fill(const std::vector<GisField>& from, std::uint64_t version, const GisValues& record) {
    if (version != 0 && version == filledVersion) {
        FillValues(record);
        return;
    }
    filledVersion = version;
    fields = from;
    heads.assign(from.size(), CFIELD_HEAD{});
    for (std::size_t i = 0; i < from.size(); ++i) {
        // The heads were value-initialized, so the bytes after a name cut at 19 stay zero.
        std::memcpy(heads[i].name, from[i].name.data(), std::min<std::size_t>(from[i].name.size(), 19));
        heads[i].type = from[i].type;
        heads[i].width = from[i].width;
        heads[i].decimals = from[i].decimals;
        heads[i].flag = from[i].flag;
    }
    structure.fieldCount = static_cast<short>(heads.size());
    // Points into heads, which are reassigned only here, so it is set again each time they are.
    structure.fields = heads.data();
    FillValues(record);
}

void AttributeScratch::FillValues(const GisValues& record) {
    // Each value is copied into the string already there, so that filling one record after another
    // reuses their room.
    values.values.resize(record.size());
    const std::string_view packed = record.Packed();
    // Walks the packed form: a 16-bit length, then that many bytes. For the values "ab" and ""
    // that is a length of 2, then a and b, then a length of 0, and at ends at 6.
    for (std::size_t i = 0, at = 0; i < record.size(); ++i) {
        std::uint16_t size = 0;
        std::memcpy(&size, packed.data() + at, sizeof size);
        values.values[i].assign(packed.substr(at + sizeof size, size));
        at += sizeof size + size;
    }
}

const AttributeScratch* AttributeScratch::Owner(const CATT_STRU* structure) {
    // The structure is always the member of a scratch record this library handed out.
    const auto& scratches = state().scratches;
    const auto found = scratches.find(structure);
    return found == scratches.end() ? nullptr : found->second;
}

}  // namespace platform::gis

using namespace platform::gis;

// The argument is not read. The result is 0 when no handle is free.
short GisNewWorkspace(short) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    const short handle = s.NewHandle();
    if (handle > 0)
        s.workspaces[handle] = Workspace{};
    return handle;
}

// Refuses kinds IsGisKind rejects. The new slot starts without a file and becomes the workspace's
// latest, with its cursor rewound.
short GisGetFileSlot(short workspace, short kind) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Workspace* found = s.FindWorkspace(workspace);
    if (found == nullptr || !IsGisKind(kind))
        return 0;
    const short handle = s.NewHandle();
    if (handle <= 0)
        return 0;
    auto slot = std::make_unique<Slot>();
    slot->workspace = workspace;
    slot->kind = kind;
    s.scratches[&slot->attributes.structure] = &slot->attributes;
    s.scratches[&slot->tableRow.structure] = &slot->tableRow;
    s.slots[handle] = std::move(slot);
    found->slots.push_back(handle);
    found->cursor = 0;
    return handle;
}

// The read and the parse run before the lock is taken, so a large file does not hold up other
// calls; the slot is looked up only afterwards. Gives 0 or -1 from ReadFileBytes as they come, -1
// for bytes that do not parse or a kind other than the slot's, 0 for an unknown slot, and 1 on
// success.
LONG GisLoadFile(const char* path, short slot, LONG, LONG, LONG) {
    if (path == nullptr)
        return 0;
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    const int read = ReadFileBytes(path, &bytes, &size);
    if (read <= 0)
        return read;
    GisDocument document;
    std::string error;
    if (!ParseGisDocument(std::string_view(bytes.get(), size), &document, &error))
        return -1;
    // The raw bytes are freed before the lock is taken, so they and the parsed document are not
    // both held longer than the parse needs.
    bytes.reset();
    State& s = state();
    std::lock_guard lock(s.mutex);
    Slot* target = s.FindSlot(slot);
    if (target == nullptr)
        return 0;
    if (document.kind != target->kind)
        return -1;
    target->document = std::move(document);
    // The fields were replaced, so the cached blank and the field lists handed out must be
    // rebuilt.
    ++target->fieldsVersion;
    target->name = path;
    target->hasFile = true;
    if (Workspace* owner = s.FindWorkspace(target->workspace))
        owner->cursor = 0;
    return 1;
}

// A blank document of the slot's kind. Unlike the load, it leaves the workspace cursor where it
// was.
LONG GisNewFile(const char* name, short slot, LONG, LONG, LONG) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Slot* target = s.FindSlot(slot);
    if (target == nullptr || name == nullptr)
        return 0;
    target->document = NewGisDocument(target->kind);
    ++target->fieldsVersion;
    target->name = name;
    target->hasFile = true;
    return 1;
}

short GisGetFileHandle(short workspace) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Workspace* found = s.FindWorkspace(workspace);
    if (found == nullptr || found->slots.empty())
        return 0;
    // Rewinds the stepping, so the GisCurrent calls start again at object 1.
    found->cursor = 0;
    return found->slots.back();
}

LONG GisGetObjectCount(short workspace) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Slot* slot = s.CurrentSlot(workspace);
    return slot == nullptr || !slot->hasFile ? 0 : CountOfKind(slot->document, slot->kind);
}

short GisNextObject(short workspace) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Workspace* found = s.FindWorkspace(workspace);
    if (found == nullptr || found->slots.empty())
        return 0;
    // Grows without bound; CurrentOfKind gives 0 once it runs past the objects.
    ++found->cursor;
    return found->slots.back();
}

namespace {

LONG CurrentOfKind(short file, short kind) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Slot* slot = FileOf(s, file);
    if (slot == nullptr)
        return 0;
    Workspace* owner = s.FindWorkspace(slot->workspace);
    if (owner == nullptr)
        return 0;
    // The cursor is 0-based and objects are numbered from 1. After the handle call the cursor is
    // 0, giving object 1; after two GisNextObject calls it is 2, giving 3, which in a file of two
    // points becomes 0.
    const LONG number = owner->cursor + 1;
    return number <= CountOfKind(slot->document, kind) ? number : 0;
}

}  // namespace

LONG GisCurrentPoint(short file) { return CurrentOfKind(file, GIS_KIND_POINT); }
LONG GisCurrentLine(short file) { return CurrentOfKind(file, GIS_KIND_LINE); }
LONG GisCurrentArea(short file) { return CurrentOfKind(file, GIS_KIND_AREA); }

LONG GisGetPoint(short file, LONG number, D_DOT* position, const char** text, BYTE* params) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Slot* slot = FileOf(s, file);
    if (slot == nullptr || number < 1 || number > CountOfKind(slot->document, GIS_KIND_POINT))
        return 0;
    const GisPoint& point = slot->document.points[static_cast<std::size_t>(number - 1)];
    if (position)
        *position = point.position;
    // The text is copied into the slot, so the pointer handed out survives until the next
    // GisGetPoint on this file or until its document is replaced.
    slot->pointText = point.text;
    if (text)
        *text = slot->pointText.c_str();
    // Always copies the whole 94-byte block, so the caller's buffer must hold that much.
    if (params)
        std::memcpy(params, point.params.data(), point.params.size());
    return 1;
}

LONG GisGetLine(short file, LONG number, const D_DOT** points, LONG* count, BYTE* params) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Slot* slot = FileOf(s, file);
    if (slot == nullptr || number < 1 || number > CountOfKind(slot->document, GIS_KIND_LINE))
        return 0;
    const GisLine& line = slot->document.lines[static_cast<std::size_t>(number - 1)];
    // A copy, so the pointer handed out does not follow later writes to the document.
    slot->linePoints = line.points;
    if (points)
        *points = slot->linePoints.data();
    if (count)
        *count = static_cast<LONG>(line.points.size());
    if (params)
        std::memcpy(params, line.params.data(), line.params.size());
    return 1;
}

LONG GisGetArea(short file, LONG number, const LONG** lineList, LONG* length, BYTE* params) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Slot* slot = FileOf(s, file);
    if (slot == nullptr || number < 1 || number > CountOfKind(slot->document, GIS_KIND_AREA))
        return 0;
    const GisArea& area = slot->document.areas[static_cast<std::size_t>(number - 1)];
    // Points into the stored area itself. The deque does not move it as more areas are appended,
    // but a load, new file or close replaces it.
    if (lineList)
        *lineList = area.lines.data();
    if (length)
        *length = static_cast<LONG>(area.lines.size());
    if (params)
        std::memcpy(params, area.params.data(), area.params.size());
    return 1;
}

LONG GisWritePoint(short file, const D_DOT* position, const char* text, short textLength, const BYTE* params,
                   short mode) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Slot* slot = FileOf(s, file);
    // Refuses a negative length, a length with no text, a non-finite position and any mode other
    // than the two known ones.
    if (slot == nullptr || position == nullptr || !IsFinite(*position) || textLength < 0 ||
        (textLength > 0 && text == nullptr) || (mode != GIS_POINT_GIVEN_PARAMS && mode != GIS_POINT_DEFAULT_PARAMS))
        return 0;
    GisPoint point;
    point.position = *position;
    // Exactly textLength bytes are kept, embedded zeros included.
    if (textLength > 0)
        point.text.assign(text, static_cast<std::size_t>(textLength));
    // With the defaults asked for, the block given is not read.
    if (params && mode == GIS_POINT_GIVEN_PARAMS)
        std::memcpy(point.params.data(), params, point.params.size());
    // The new object gets one default value per current field.
    point.values = BlankValues(*slot);
    slot->document.points.push_back(std::move(point));
    // The new object's number counts from 1, so it equals the new count.
    return static_cast<LONG>(slot->document.points.size());
}

// The mode is not read. A line needs at least two points, all finite.
LONG GisWriteLine(short file, const D_DOT* points, LONG count, const BYTE* params, short) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Slot* slot = FileOf(s, file);
    if (slot == nullptr || points == nullptr || count < 2 || !std::all_of(points, points + count, IsFinite))
        return 0;
    GisLine line;
    line.points.assign(points, points + count);
    if (params)
        std::memcpy(line.params.data(), params, line.params.size());
    line.values = BlankValues(*slot);
    slot->document.lines.push_back(std::move(line));
    return static_cast<LONG>(slot->document.lines.size());
}

LONG GisBuildArea(short file, const LONG* lineList, LONG length, const BYTE* params) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Slot* slot = FileOf(s, file);
    // At least two entries: the count in entry 0 and one line.
    if (slot == nullptr || lineList == nullptr || length < 2)
        return 0;
    GisArea area;
    area.lines.assign(lineList, lineList + length);
    // Checked on the copy against the lines already written, so an area can name only lines that
    // exist.
    if (!IsValidLineList(area.lines, slot->document.lines.size()))
        return 0;
    if (params)
        std::memcpy(area.params.data(), params, area.params.size());
    area.values = BlankValues(*slot);
    slot->document.areas.push_back(std::move(area));
    return static_cast<LONG>(slot->document.areas.size());
}

LONG GisSaveFile(short file, const char* path, LONG, LONG, LONG, LONG) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Slot* slot = FileOf(s, file);
    if (slot == nullptr || path == nullptr)
        return 0;
    // The bytes go to the file as they are made, so that a large file is never held whole.
    const GisDocument& document = slot->document;
    // Runs under the lock, so the document cannot change while it is streamed out. The three
    // trailing arguments are not read.
    return WriteFileAtomically(path, [&document](const ByteSink& sink) { return SerializeGisDocument(document, sink); })
               ? 1
               : 0;
}

LONG GisIsEmpty(short file) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Slot* slot = FileOf(s, file);
    if (slot == nullptr)
        return 0;
    const GisDocument& d = slot->document;
    // Fields are not counted: a file with fields but no objects or rows counts as empty.
    return d.points.empty() && d.lines.empty() && d.areas.empty() && d.rows.empty() ? 1 : 0;
}

LONG GisGetAttribute(short file, short kind, LONG number, CATT_STRU** structure, ATT_VALUES** values) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Slot* slot = FileOf(s, file);
    if (slot == nullptr)
        return 0;
    GisValues blank;
    const GisValues* record = nullptr;
    // Number 0 is a table's blank record only when both the kind asked for and the slot's kind are
    // tables; anywhere else 0 is refused by ValuesOf.
    if (kind == GIS_KIND_TABLE && number == 0 && slot->kind == GIS_KIND_TABLE) {
        // Record 0 of a table is its blank record.
        blank = BlankValues(*slot);
        record = &blank;
    } else {
        record = ValuesOf(slot->document, kind, number);
    }
    if (record == nullptr)
        return 0;
    // Fill copies the record, so the local blank may go once this returns. The structure and
    // values stay valid until the next GisGetAttribute on this file.
    slot->attributes.Fill(slot->document.fields, slot->fieldsVersion, *record);
    if (structure)
        *structure = &slot->attributes.structure;
    if (values)
        *values = &slot->attributes.values;
    return 1;
}

namespace {

LONG SetField(const AttributeScratch* owner, ATT_VALUES* values, std::size_t position, std::string_view text) {
    // The values must still have one entry per field of the structure's owner, or nothing is set.
    if (owner == nullptr || values == nullptr || position >= owner->fields.size() ||
        values->values.size() != owner->fields.size())
        return 0;
    // Written into the value already there (left alone when the text is refused), reusing its room.
    return NormalizeFieldValue(owner->fields[position], text, &values->values[position]) ? 1 : 0;
}

}  // namespace

LONG GisSetFieldText(CATT_STRU* structure, ATT_VALUES* values, const char* fieldName, const char* text) {
    if (fieldName == nullptr || text == nullptr)
        return 0;
    State& s = state();
    std::lock_guard lock(s.mutex);
    const AttributeScratch* owner = AttributeScratch::Owner(structure);
    if (owner == nullptr)
        return 0;
    // Lengths are compared first: most fields differ from the name in length.
    const std::string_view name(fieldName);
    // The first field whose name matches exactly is set. GisAddField refuses duplicate names, so
    // there is at most one.
    for (std::size_t i = 0; i < owner->fields.size(); ++i)
        if (owner->fields[i].name == name)
            return SetField(owner, values, i, text);
    return 0;
}

LONG GisSetFieldValue(CATT_STRU* structure, ATT_VALUES* values, short position, const char* text) {
    if (text == nullptr || position < 0)
        return 0;
    State& s = state();
    std::lock_guard lock(s.mutex);
    return SetField(AttributeScratch::Owner(structure), values, static_cast<std::size_t>(position), text);
}

LONG GisSetFieldNumber(CATT_STRU* structure, ATT_VALUES* values, short position, double number) {
    if (position < 0)
        return 0;
    char text[64];
    // At 15 significant digits 0.1 becomes "0.1" and 1e20 becomes "1e+20"; the field's type then
    // decides whether that text is taken.
    std::snprintf(text, sizeof text, "%.15g", number);
    State& s = state();
    std::lock_guard lock(s.mutex);
    return SetField(AttributeScratch::Owner(structure), values, static_cast<std::size_t>(position), text);
}

LONG GisPutAttribute(short file, short kind, LONG number, CATT_STRU* structure, ATT_VALUES* values) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Slot* slot = FileOf(s, file);
    // Matches ties the structure and values to this file's current fields, so a record taken from
    // another file, or before a field was added, is refused.
    if (slot == nullptr || !Matches(*slot, structure, values))
        return 0;
    GisValues* record = ValuesOf(slot->document, kind, number);
    if (record == nullptr)
        return 0;
    *record = GisValues(values->values);
    return 1;
}

LONG GisAddField(short file, const CFIELD_HEAD* field) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Slot* slot = FileOf(s, file);
    if (slot == nullptr || field == nullptr || field->type > GIS_FIELD_INT64)
        return 0;
    GisField added;
    // The name may fill the whole array with no terminator, so its length is bounded by the
    // array's size.
    added.name.assign(field->name, strnlen(field->name, sizeof field->name));
    added.name = platform::text::TruncateGbk(added.name, 19);
    // Empty and duplicate names are refused.
    if (added.name.empty())
        return 0;
    for (const auto& existing : slot->document.fields)
        if (existing.name == added.name)
            return 0;
    added.type = field->type;
    added.width = field->width;
    added.decimals = field->decimals;
    added.flag = field->flag;
    // Objects already written take the new field's blank value.
    GisDocument& d = slot->document;
    const std::string blank = DefaultFieldValue(added);
    // Every existing object and row gets the new field's default value, so each record keeps one
    // value per field.
    for (auto& point : d.points)
        point.values.push_back(blank);
    for (auto& line : d.lines)
        line.values.push_back(blank);
    for (auto& area : d.areas)
        area.values.push_back(blank);
    for (auto& row : d.rows)
        row.push_back(blank);
    d.fields.push_back(std::move(added));
    ++slot->fieldsVersion;
    // The 0-based position of the new field. A new document already holds "ID", so the first field
    // added there gives 1.
    return static_cast<LONG>(d.fields.size() - 1);
}

// The blank row lives in tableRow, apart from the GisGetAttribute record, so reading an attribute
// in between does not overwrite a row being filled.
LONG GisNewTableRow(short table, short kind, CATT_STRU** structure, ATT_VALUES** values) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Slot* slot = FileOf(s, table);
    if (slot == nullptr || kind != GIS_KIND_TABLE || slot->kind != GIS_KIND_TABLE)
        return 0;
    slot->tableRow.Fill(slot->document.fields, slot->fieldsVersion, BlankValues(*slot));
    if (structure)
        *structure = &slot->tableRow.structure;
    if (values)
        *values = &slot->tableRow.values;
    return 1;
}

LONG GisAppendTableRow(short table, CATT_STRU* structure, ATT_VALUES* values) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Slot* slot = FileOf(s, table);
    // Any of this file's structures with matching fields is accepted, including the one
    // GisGetAttribute handed out.
    if (slot == nullptr || slot->kind != GIS_KIND_TABLE || !Matches(*slot, structure, values))
        return 0;
    slot->document.rows.emplace_back(values->values);
    // The row's number counts from 1.
    return static_cast<LONG>(slot->document.rows.size());
}

LONG GisSlotHasFile(short slot) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return FileOf(s, slot) != nullptr ? 1 : 0;
}

LONG GisCloseFile(short slot, LONG) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    Slot* found = FileOf(s, slot);
    if (found == nullptr)
        return 0;
    // The slot itself stays and can load or start another file; only its contents go.
    found->hasFile = false;
    found->document = GisDocument{};
    ++found->fieldsVersion;
    found->name.clear();
    return 1;
}

LONG GisFreeSlot(short slotOrWorkspace) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // A slot handle frees just that slot. A workspace handle frees all its slots but keeps the
    // workspace and its handle.
    if (s.FindSlot(slotOrWorkspace) != nullptr) {
        s.FreeSlot(slotOrWorkspace);
        return 1;
    }
    Workspace* workspace = s.FindWorkspace(slotOrWorkspace);
    if (workspace == nullptr)
        return 0;
    // Iterates over a copy, because FreeSlot erases from the workspace's list.
    for (short slot : std::vector<short>(workspace->slots))
        s.FreeSlot(slot);
    return 1;
}

LONG GisFreeRecords(short workspace) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.FindWorkspace(workspace) == nullptr)
        return 0;
    // Frees the workspace and every slot it holds; both handles can then be given out again.
    s.FreeWorkspace(workspace);
    return 1;
}

// The same as GisFreeRecords.
LONG GisFreeWorkspace(short workspace) { return GisFreeRecords(workspace); }
