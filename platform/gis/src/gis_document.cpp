/*
 * Reads and writes two checksummed binary formats: GIS documents (fields, points, lines, areas and
 * table rows, each carrying packed field values) and projects (a list of paths with raw records).
 * Writer gathers bytes and a running CRC-32, either whole for Finish or streamed to a ByteSink in
 * chunks, and WriteDocument lays out the document for both SerializeGisDocument forms. On the way
 * in, CheckFrame verifies magic, checksum and version, then Reader walks the body with every count
 * and length bounded by the bytes left. GisValues keeps a row's values as one string of
 * length-prefixed byte runs, and NormalizeFieldValue decides the text a field stores.
 */
#include "platform/gis/gis_document.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/text/gbk.h"

namespace platform::gis {

// Integers and the D_DOT and LONG arrays are copied byte for byte, so the bytes on disk are in the
// host's order; only a little-endian host matches the format.
static_assert(std::endian::native == std::endian::little, "the file format is little-endian");

namespace {

constexpr char kFileMagic[4] = {'D', 'G', 'I', 'S'};
constexpr char kProjectMagic[4] = {'D', 'P', 'R', 'J'};
constexpr std::uint16_t kVersion = 1;
// The most bytes one stored value may hold: NormalizeFieldValue cuts to it and GetValues refuses
// any longer value on read.
constexpr std::size_t kMaxValueBytes = 255;
constexpr std::size_t kMaxFields = 1024;

// Gathers a file's bytes and their check sum. With a sink, the bytes go out in chunks as they are
// made, so that a large file is never held whole in memory; without one they are kept for Finish.
class Writer {
public:
    Writer() = default;
    // Only the sink's address is kept, so the sink must outlive the Writer.
    explicit Writer(const ByteSink& sink) : sink_(&sink) { bytes_.reserve(kChunk); }

    template <typename T>
    void Put(T value) {
        Append(&value, sizeof value);
    }
    void Append(const void* data, std::size_t size) {
        if (size == 0)
            return;
        bytes_.append(static_cast<const char*>(data), size);
        // The flush happens after the bytes are in, so a chunk can exceed kChunk by up to one
        // Append.
        if (sink_ != nullptr && bytes_.size() >= kChunk)
            Flush();
    }
    void PutText(std::string_view text) {
        Put(static_cast<std::uint32_t>(text.size()));
        Append(text.data(), text.size());
    }
    void Reserve(std::size_t size) { bytes_.reserve(size); }
    // Used without a sink, where nothing was flushed earlier: the whole buffer is summed once and
    // returned with its check sum appended.
    std::string Finish() {
        PutCheckSum();
        return std::move(bytes_);
    }
    // The last bytes and the check sum go to the sink; false when the sink refused any chunk.
    bool FinishToSink() {
        PutCheckSum();
        Flush();
        return ok_;
    }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;

    // The chunk is summed before it is cleared so the CRC covers every byte sent; after the first
    // refusal ok_ stays false and later chunks are dropped without calling the sink.
    void Flush() {
        Sum();
        ok_ = ok_ && (*sink_)(bytes_);
        bytes_.clear();
    }
    void Sum() {
        // Continues the running CRC-32 over the bytes not yet summed, so chunks summed one after
        // another give the same value as one pass over the whole file.
        crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(bytes_.data()) + summed_, bytes_.size() - summed_);
        summed_ = 0;
    }
    void PutCheckSum() {
        Sum();
        const auto crc = static_cast<std::uint32_t>(crc_);
        bytes_.append(reinterpret_cast<const char*>(&crc), sizeof crc);
        // The check sum itself is marked as summed, so the Flush in FinishToSink sums nothing more
        // and sends it as written.
        summed_ = bytes_.size();
    }

    const ByteSink* sink_ = nullptr;
    std::string bytes_;
    uLong crc_ = 0;
    std::size_t summed_ = 0;  // bytes at the start of bytes_ already in crc_
    bool ok_ = true;
};

// Every read is checked against what is left, so no count or length can reach past the end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    template <typename T>
    bool Get(T* value) {
        if (left() < sizeof(T))
            return false;
        std::memcpy(value, bytes_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }
    bool GetBytes(void* out, std::size_t size) {
        if (left() < size)
            return false;
        if (size == 0)
            return true;
        std::memcpy(out, bytes_.data() + pos_, size);
        pos_ += size;
        return true;
    }
    // A four-byte length, then that many bytes; a length above maxSize or past the end fails.
    bool GetText(std::string* text, std::size_t maxSize) {
        std::uint32_t size = 0;
        if (!Get(&size) || size > maxSize || size > left())
            return false;
        text->assign(bytes_.data() + pos_, size);
        pos_ += size;
        return true;
    }
    // A count of items of at least minSize bytes each that can still be in the file.
    bool GetCount(std::uint32_t* count, std::size_t minSize) {
        // The product is taken in 64 bits so a huge count cannot wrap; a count of 1,000,000 with
        // minSize 11 and 100 bytes left is refused before any vector is sized from it.
        return Get(count) && static_cast<std::uint64_t>(*count) * minSize <= left();
    }
    bool Skip(std::size_t size) {
        if (left() < size)
            return false;
        pos_ += size;
        return true;
    }
    std::size_t left() const { return bytes_.size() - pos_; }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// The body between the magic and the checksum, or false when the checksum does not match.
bool CheckFrame(std::string_view bytes, const char (&magic)[4], std::string_view* body, std::string* error) {
    // Ten bytes is the smallest frame: four of magic, two of version and four of check sum.
    if (bytes.size() < 4 + 2 + 4 || std::memcmp(bytes.data(), magic, 4) != 0) {
        *error = "not a file of this kind";
        return false;
    }
    std::uint32_t stored = 0;
    std::memcpy(&stored, bytes.data() + bytes.size() - 4, 4);
    // The CRC covers everything before the last four bytes, magic and version included, as Writer
    // sums them; it is checked before the version so a damaged file reports damage rather than an
    // odd version.
    const auto crc =
        static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size() - 4));
    if (crc != stored) {
        *error = "checksum mismatch: the file is damaged or cut short";
        return false;
    }
    // The body starts after magic and version and ends before the check sum, so a 10-byte file has
    // an empty body.
    std::uint16_t version = 0;
    std::memcpy(&version, bytes.data() + 4, 2);
    if (version != kVersion) {
        *error = "unknown format version " + std::to_string(version);
        return false;
    }
    *body = bytes.substr(6, bytes.size() - 10);
    return true;
}

// No count is written: the reader takes the count from the field list.
void PutValues(Writer& out, const GisValues& values) { out.Append(values.Packed().data(), values.Packed().size()); }

// The values are checked in place and taken as one block.
bool GetValues(Reader& in, std::string_view body, std::size_t count, GisValues* values) {
    // The reader's position within body, since Reader does not expose its own; in must be reading
    // this same body.
    const std::size_t begin = body.size() - in.left();
    for (std::size_t i = 0; i < count; ++i) {
        std::uint16_t size = 0;
        // Only when every length is within kMaxValueBytes and the bytes left is the whole run,
        // lengths included, copied into one packed string.
        if (!in.Get(&size) || size > kMaxValueBytes || size > in.left())
            return false;
        if (!in.Skip(size))
            return false;
    }
    *values = GisValues::FromPacked(body.substr(begin, body.size() - in.left() - begin), count);
    return true;
}

}  // namespace

// Reserves the exact packed size first; each value costs two bytes plus at most 65535 of its
// bytes, the most a two-byte length describes.
GisValues::GisValues(const std::vector<std::string>& values) {
    std::size_t size = 0;
    for (const auto& value : values)
        size += sizeof(std::uint16_t) + std::min<std::size_t>(value.size(), UINT16_MAX);
    packed_.reserve(size);
    for (const auto& value : values)
        push_back(value);
}

GisValues::GisValues(std::initializer_list<std::string_view> values) {
    for (std::string_view value : values)
        push_back(value);
}

// count must match the number of length-prefixed runs in packed, as GetValues ensures; nothing is
// checked here.
GisValues GisValues::FromPacked(std::string_view packed, std::size_t count) {
    GisValues values;
    values.packed_.assign(packed);
    values.count_ = static_cast<std::uint32_t>(count);
    return values;
}

// Walks the length prefixes from the start, so the cost grows with index; index must not exceed
// the count.
std::size_t GisValues::Offset(std::size_t index) const {
    std::size_t at = 0;
    for (std::size_t i = 0; i < index; ++i) {
        std::uint16_t size = 0;
        std::memcpy(&size, packed_.data() + at, sizeof size);
        at += sizeof size + size;
    }
    return at;
}

// index must be below the count, and each call rescans from the first value.
std::string_view GisValues::operator[](std::size_t index) const {
    const std::size_t at = Offset(index);
    std::uint16_t size = 0;
    std::memcpy(&size, packed_.data() + at, sizeof size);
    return std::string_view(packed_).substr(at + sizeof size, size);
}

namespace {

// A value as it is packed: its length in two bytes, then as many of its bytes.
std::string PackedValue(std::string_view value) {
    // Values longer than 65535 bytes are cut to that size, the same cast push_back uses.
    const auto size = static_cast<std::uint16_t>(value.size());
    std::string packed(sizeof size, '\0');
    std::memcpy(packed.data(), &size, sizeof size);
    packed.append(value.data(), size);
    return packed;
}

}  // namespace

void GisValues::push_back(std::string_view value) {
    // A value taken from these values is copied before the room it lies in can move.
    if (!value.empty() && value.data() >= packed_.data() && value.data() < packed_.data() + packed_.size()) {
        const std::string copy(value);
        push_back(copy);
        return;
    }
    // Example: "ab" appends the bytes 02 00 'a' 'b' and raises the count by one.
    const auto size = static_cast<std::uint16_t>(value.size());
    char length[sizeof size];
    std::memcpy(length, &size, sizeof size);
    packed_.append(length, sizeof size);
    packed_.append(value.data(), size);
    ++count_;
}

// index must be below the count; the old entry, length and bytes, is swapped for the new one and
// the count is unchanged. PackedValue builds the new entry as its own string first, so a value
// taken from these values is already copied.
void GisValues::Set(std::size_t index, std::string_view value) {
    const std::size_t at = Offset(index);
    std::uint16_t size = 0;
    std::memcpy(&size, packed_.data() + at, sizeof size);
    packed_.replace(at, sizeof size + size, PackedValue(value));
}

std::vector<std::string> GisValues::ToVector() const {
    std::vector<std::string> values;
    values.reserve(count_);
    // One pass with a running offset, instead of an Offset walk for each index.
    for (std::size_t i = 0, at = 0; i < count_; ++i) {
        std::uint16_t size = 0;
        std::memcpy(&size, packed_.data() + at, sizeof size);
        values.emplace_back(packed_.data() + at + sizeof size, size);
        at += sizeof size + size;
    }
    return values;
}

bool IsFinite(const D_DOT& point) { return std::isfinite(point.x) && std::isfinite(point.y); }

// The four kinds ParseGisDocument accepts.
bool IsGisKind(int kind) {
    return kind == GIS_KIND_LINE || kind == GIS_KIND_POINT || kind == GIS_KIND_AREA || kind == GIS_KIND_TABLE;
}

// A parsed document needs at least one field; this one starts with the single "ID" field.
GisDocument NewGisDocument(short kind) {
    GisDocument document;
    document.kind = kind;
    document.fields.push_back(GisField{"ID", GIS_FIELD_LONG, 10, 0, 1});
    return document;
}

// Text, date and time fields get an empty value and every other type "0", the same text
// NormalizeFieldValue stores for a blank numeric field.
std::string DefaultFieldValue(const GisField& field) {
    switch (field.type) {
        case GIS_FIELD_TEXT:
        case GIS_FIELD_DATE:
        case GIS_FIELD_TIME:
            return {};
        default:
            return "0";
    }
}

namespace {

// A sign, at most 19 digits and a point among or after them ("-12.340", "7"): the numbers written
// into most fields. Such a number neither overflows nor underflows, and std::from_chars reads it
// as strtod does (both round to the nearest double), without the C library's locale and parsing.
bool IsPlainDecimal(std::string_view text) {
    if (text.size() > 20)
        return false;
    // Only a leading minus is allowed; "+5", exponents and spaces fail here and go to strtod, and
    // "-." or "." fail for want of a digit.
    std::size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    std::size_t digits = 0;
    bool point = false;
    for (; at < text.size(); ++at) {
        if (text[at] >= '0' && text[at] <= '9') {
            ++digits;
        } else if (text[at] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits > 0;
}

// The number the whole text reads as, as strtod reads it; false when it is none, or not finite.
bool ReadNumber(const std::string& number, double& value) {
    const char* const last = number.data() + number.size();
    // The fast path; if from_chars does not take the whole text, strtod still gets a try.
    if (IsPlainDecimal(number)) {
        const std::from_chars_result read = std::from_chars(number.data(), last, value);
        if (read.ec == std::errc() && read.ptr == last)
            return true;
    }
    char* stop = nullptr;
    // errno is cleared so that ERANGE reports this call only; the text must be read to its end, so
    // "12abc" fails, and "inf" or "nan" fail the finiteness test.
    errno = 0;
    value = std::strtod(number.c_str(), &stop);
    return stop != number.c_str() && *stop == '\0' && errno != ERANGE && std::isfinite(value);
}

}  // namespace

bool NormalizeFieldValue(const GisField& field, std::string_view text, std::string* stored) {
    switch (field.type) {
        case GIS_FIELD_TEXT:
        case GIS_FIELD_DATE:
        case GIS_FIELD_TIME: {
            // Text is cut to the field's width (or the value limit) on a character boundary.
            const std::size_t limit =
                field.width > 0 ? std::min<std::size_t>(field.width, kMaxValueBytes) : kMaxValueBytes;
            // Assigned in place (the text may be the stored value itself), so that its room is reused.
            stored->assign(text.substr(0, platform::text::GbkFitLength(text, limit)));
            return true;
        }
        default:
            break;
    }
    // Numeric types: leading and trailing spaces are trimmed, and empty or all-space text stores
    // "0".
    std::size_t begin = text.find_first_not_of(' ');
    std::size_t end = text.find_last_not_of(' ');
    if (begin == std::string_view::npos) {
        *stored = "0";
        return true;
    }
    // A std::string, since strtod needs a terminating null.
    const std::string number(text.substr(begin, end - begin + 1));
    double value = 0;
    if (!ReadNumber(number, value))
        return false;
    // Floating types keep the trimmed text as typed, cut to kMaxValueBytes, rather than a
    // reformatted number.
    const bool integral = field.type == GIS_FIELD_BYTE || field.type == GIS_FIELD_SHORT ||
                          field.type == GIS_FIELD_LONG || field.type == GIS_FIELD_INT64;
    if (integral) {
        // Only whole numbers within about 9.2e18 either way, which a long long holds: "  42.0 "
        // stores "42", "4.5" fails.
        if (value != std::trunc(value) || std::fabs(value) > 9.2e18)
            return false;
        *stored = std::to_string(static_cast<long long>(value));
    } else {
        *stored = platform::text::TruncateGbk(number, kMaxValueBytes);
    }
    return true;
}

// list[0] holds the count of entries after it; zeros are passed over and each other entry names a
// line by its magnitude, 1 to lineCount, with either sign. {3, 1, 0, -2} with two lines is valid;
// {2, 0, 1} fails as its first entry is zero.
bool IsValidLineList(const std::vector<LONG>& list, std::size_t lineCount) {
    if (list.size() < 2 || list[0] != static_cast<LONG>(list.size() - 1))
        return false;
    for (std::size_t i = 1; i < list.size(); ++i) {
        const LONG entry = list[i];
        if (entry == 0)
            continue;
        // INT32_MIN is refused before negation, since its magnitude does not fit a LONG.
        if (entry == INT32_MIN || static_cast<std::size_t>(entry < 0 ? -entry : entry) > lineCount)
            return false;
    }
    return list[1] != 0;
}

namespace {

// The bytes PutValues writes.
std::size_t ValuesSize(const GisValues& values) { return values.Packed().size(); }

// The size of the serialized document, so that its bytes are gathered without moving them again.
std::size_t SerializedSize(const GisDocument& document) {
    // Magic, version, kind and field count; each term below must match what WriteDocument writes
    // for the reserve to be exact.
    std::size_t size = 4 + 2 + 2 + 4;
    for (const auto& field : document.fields)
        size +=
            4 + field.name.size() + sizeof field.type + sizeof field.width + sizeof field.decimals + sizeof field.flag;
    size += 4;
    for (const auto& point : document.points)
        size += sizeof point.position + 4 + point.text.size() + point.params.size() + ValuesSize(point.values);
    size += 4;
    for (const auto& line : document.lines)
        size += 4 + line.points.size() * sizeof(D_DOT) + line.params.size() + ValuesSize(line.values);
    size += 4;
    for (const auto& area : document.areas)
        size += 4 + area.lines.size() * sizeof(LONG) + area.params.size() + ValuesSize(area.values);
    size += 4;
    for (const auto& row : document.rows)
        size += ValuesSize(row);
    return size + 4;  // the check sum
}

}  // namespace

namespace {

// Header, fields, points, lines, areas, rows, each list a four-byte count then its items;
// ParseGisDocument reads back exactly this order.
void WriteDocument(Writer& out, const GisDocument& document) {
    out.Append(kFileMagic, 4);
    out.Put(kVersion);
    out.Put(static_cast<std::uint16_t>(document.kind));
    out.Put(static_cast<std::uint32_t>(document.fields.size()));
    for (const auto& field : document.fields) {
        out.PutText(field.name);
        out.Put(field.type);
        out.Put(field.width);
        out.Put(field.decimals);
        out.Put(field.flag);
    }
    out.Put(static_cast<std::uint32_t>(document.points.size()));
    for (const auto& point : document.points) {
        out.Put(point.position);
        out.PutText(point.text);
        out.Append(point.params.data(), point.params.size());
        PutValues(out, point.values);
    }
    out.Put(static_cast<std::uint32_t>(document.lines.size()));
    for (const auto& line : document.lines) {
        out.Put(static_cast<std::uint32_t>(line.points.size()));
        out.Append(line.points.data(), line.points.size() * sizeof(D_DOT));
        out.Append(line.params.data(), line.params.size());
        PutValues(out, line.values);
    }
    out.Put(static_cast<std::uint32_t>(document.areas.size()));
    for (const auto& area : document.areas) {
        out.Put(static_cast<std::uint32_t>(area.lines.size()));
        out.Append(area.lines.data(), area.lines.size() * sizeof(LONG));
        out.Append(area.params.data(), area.params.size());
        PutValues(out, area.values);
    }
    out.Put(static_cast<std::uint32_t>(document.rows.size()));
    for (const auto& row : document.rows)
        PutValues(out, row);
}

}  // namespace

std::string SerializeGisDocument(const GisDocument& document) {
    Writer out;
    out.Reserve(SerializedSize(document));
    WriteDocument(out, document);
    return out.Finish();
}

bool SerializeGisDocument(const GisDocument& document, const ByteSink& sink) {
    // Chunks of about 1 MiB go to the sink as they fill, so with WriteFileAtomically's sink the
    // document never sits whole in memory.
    Writer out(sink);
    WriteDocument(out, document);
    return out.FinishToSink();
}

bool ParseGisDocument(std::string_view bytes, GisDocument* document, std::string* error) {
    std::string_view body;
    if (!CheckFrame(bytes, kFileMagic, &body, error))
        return false;
    Reader in(body);
    GisDocument result;
    std::uint16_t kind = 0;
    std::uint32_t count = 0;
    auto fail = [&](const char* what) {
        *error = std::string("damaged ") + what;
        return false;
    };
    if (!in.Get(&kind) || !IsGisKind(kind))
        return fail("file kind");
    result.kind = static_cast<short>(kind);
    // 11 is taken as the least bytes one field occupies, bounding the count by what is left; one
    // to kMaxFields fields.
    if (!in.GetCount(&count, 11) || count == 0 || count > kMaxFields)
        return fail("field list");
    result.fields.resize(count);
    for (auto& field : result.fields) {
        // Names of 1 to 19 bytes; the type must not exceed GIS_FIELD_INT64.
        if (!in.GetText(&field.name, 19) || field.name.empty() || !in.Get(&field.type) ||
            field.type > GIS_FIELD_INT64 || !in.Get(&field.width) || !in.Get(&field.decimals) || !in.Get(&field.flag))
            return fail("field");
    }
    const std::size_t fieldCount = result.fields.size();
    // Each value takes at least its two-byte length, so every item's minimum below adds two bytes
    // per field.
    const std::size_t valuesSize = fieldCount * 2;
    if (!in.GetCount(&count, 16 + 4 + GIS_POINT_PARAM_SIZE + valuesSize))
        return fail("point count");
    // Built one by one rather than cleared in a pass first: large files touch each element once.
    for (std::uint32_t i = 0; i < count; ++i) {
        GisPoint& point = result.points.emplace_back();
        if (!in.Get(&point.position) || !IsFinite(point.position) || !in.GetText(&point.text, 65535) ||
            !in.GetBytes(point.params.data(), point.params.size()) || !GetValues(in, body, fieldCount, &point.values))
            return fail("point");
    }
    if (!in.GetCount(&count, 4 + GIS_LINE_PARAM_SIZE + valuesSize))
        return fail("line count");
    for (std::uint32_t i = 0; i < count; ++i) {
        GisLine& line = result.lines.emplace_back();
        std::uint32_t points = 0;
        // A line needs at least two points, all of whose bytes must be present.
        if (!in.GetCount(&points, sizeof(D_DOT)) || points < 2)
            return fail("line");
        line.points.resize(points);
        if (!in.GetBytes(line.points.data(), points * sizeof(D_DOT)) ||
            !std::all_of(line.points.begin(), line.points.end(), IsFinite) ||
            !in.GetBytes(line.params.data(), line.params.size()) || !GetValues(in, body, fieldCount, &line.values))
            return fail("line");
    }
    if (!in.GetCount(&count, 4 + GIS_AREA_PARAM_SIZE + valuesSize))
        return fail("area count");
    for (std::uint32_t i = 0; i < count; ++i) {
        GisArea& area = result.areas.emplace_back();
        std::uint32_t entries = 0;
        // A zero count passes here; IsValidLineList then refuses lists shorter than two.
        if (!in.GetCount(&entries, sizeof(LONG)))
            return fail("area");
        area.lines.resize(entries);
        // Line numbers are checked against the lines already read, which all precede the areas.
        if (!in.GetBytes(area.lines.data(), entries * sizeof(LONG)) ||
            !IsValidLineList(area.lines, result.lines.size()) || !in.GetBytes(area.params.data(), area.params.size()) ||
            !GetValues(in, body, fieldCount, &area.values))
            return fail("area");
    }
    if (!in.GetCount(&count, valuesSize))
        return fail("record count");
    result.rows.resize(count);
    for (auto& row : result.rows)
        if (!GetValues(in, body, fieldCount, &row))
            return fail("record");
    // Trailing bytes count as damage; *document is replaced only after this, so any failure leaves
    // the caller's document as it was.
    if (in.left() != 0)
        return fail("file end");
    *document = std::move(result);
    return true;
}

// The same frame with its own magic and no kind: a count, then each entry's path and its record
// copied as raw bytes.
std::string SerializeGisProject(const GisProject& project) {
    Writer out;
    out.Append(kProjectMagic, 4);
    out.Put(kVersion);
    out.Put(static_cast<std::uint32_t>(project.entries.size()));
    for (const auto& entry : project.entries) {
        out.PutText(entry.path);
        out.Append(&entry.record, sizeof entry.record);
    }
    return out.Finish();
}

bool ParseGisProject(std::string_view bytes, GisProject* project, std::string* error) {
    std::string_view body;
    if (!CheckFrame(bytes, kProjectMagic, &body, error))
        return false;
    Reader in(body);
    GisProject result;
    std::uint32_t count = 0;
    if (!in.GetCount(&count, 4 + sizeof(PRJ_ENTRY))) {
        *error = "damaged entry count";
        return false;
    }
    result.entries.resize(count);
    for (auto& entry : result.entries) {
        // Paths are at most 259 bytes.
        if (!in.GetText(&entry.path, 259) || !in.GetBytes(&entry.record, sizeof entry.record)) {
            *error = "damaged entry";
            return false;
        }
    }
    // As with documents, trailing bytes fail and *project is replaced only on success.
    if (in.left() != 0) {
        *error = "damaged file end";
        return false;
    }
    *project = std::move(result);
    return true;
}

// Only the magic is checked, not version or check sum; ParseGisProject does the full check.
bool LooksLikeGisProject(std::string_view bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), kProjectMagic, 4) == 0;
}

}  // namespace platform::gis
