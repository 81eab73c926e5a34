/*
 * Turns a GIS document or project into a line-per-record text dump, reads such a dump back into
 * the same structures, and writes a document's geometry as WKT. DumpDocument and DumpProject write
 * keyword lines (GISFILE, FIELD, POINT, LINE with its XY lines, AREA, ROW, PARAMS, VALUES; or
 * GISPROJECT, ENTRY, RECORD). ParseDump reads them with Tokenize, which splits a line on blanks
 * and turns quoted UTF-8 back into GBK. AppendQuoted and Tokenize are paired through \xHH escapes,
 * so that text bytes survive the round trip. While parsing, the last object read and a pointer to
 * its values let PARAMS and VALUES lines attach to the object just above them.
 */
#include "gisdump/gis_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/text/encoding.h"

namespace gisdump {
namespace {

using platform::gis::GisArea;
using platform::gis::GisDocument;
using platform::gis::GisField;
using platform::gis::GisLine;
using platform::gis::GisPoint;
using platform::gis::GisProject;

// Every kind other than point, line and area is named "table"; the name only appears in the dump's
// '#' summary line, which the parser skips.
const char* KindName(short kind) {
    switch (kind) {
        case GIS_KIND_POINT:
            return "point";
        case GIS_KIND_LINE:
            return "line";
        case GIS_KIND_AREA:
            return "area";
        default:
            return "table";
    }
}

// std::to_chars without a format gives the shortest text that reads back as the same double, so
// ParseDouble restores the exact coordinate; 32 bytes are more than that text needs.
void AppendNumber(std::string& out, double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Two lowercase digits, high half first: 0x5C becomes "5c".
void AppendHexByte(std::string& out, unsigned char byte) {
    static const char digits[] = "0123456789abcdef";
    out += digits[byte >> 4];
    out += digits[byte & 15];
}

// Bytes go out in memory order, so ParseHex with the same size writes them back byte for byte.
void AppendHex(std::string& out, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        AppendHexByte(out, bytes[i]);
}

// GBK text as a quoted UTF-8 string; bytes that are no character of their own come out as \xHH,
// so that every byte comes back unchanged.
void AppendQuoted(std::string& out, std::string_view gbk) {
    out += '"';
    std::size_t i = 0;
    while (i < gbk.size()) {
        const auto c = static_cast<unsigned char>(gbk[i]);
        // Quote and backslash are escaped so Tokenize can tell the closing quote from text.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // Control bytes and 0x7F get length 0 and fall through to \xHH; for a byte of 0x80 or more
        // the library gives the length of the defined GBK character starting there.
        const std::size_t length = c < 0x80 ? 0 : platform::text::GbkDefinedCharLength(gbk, i);
        if (length > 0) {
            const std::string_view character = gbk.substr(i, length);
            const std::string utf8 = platform::text::GbkToUtf8(character);
            // A character is written as UTF-8 only when converting it back gives the same bytes;
            // otherwise just this one byte is escaped and the next byte is tried on its own.
            if (platform::text::Utf8ToGbk(utf8) == character) {
                out += utf8;
                i += length;
                continue;
            }
        }
        out += "\\x";
        AppendHexByte(out, c);
        ++i;
    }
    out += '"';
}

// One quoted token per value, in field order; ParseDump refuses a VALUES line whose count differs
// from the number of FIELD lines.
void AppendValues(std::string& out, const platform::gis::GisValues& values) {
    out += "  VALUES";
    for (const auto& value : values.ToVector()) {
        out += ' ';
        AppendQuoted(out, value);
    }
    out += '\n';
}

// The quoted flag keeps quoted text from being taken as a keyword, a comment, a key=value or hex;
// ParseKeyed and ParseHex refuse quoted tokens.
struct Token {
    bool quoted = false;
    std::string text;  // GBK for a quoted token
};

// Returns -1 for anything that is not a hex digit, upper or lower case; every caller checks for
// it.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Splits on space, tab and carriage return, so CRLF lines tokenize like LF ones. A bare token runs
// to the next blank and may hold quotes; a quoted one collects UTF-8 in run and converts it to
// GBK, flushing before each \xHH so the escaped byte is added unconverted: "a\x81b" gives the
// bytes 'a', 0x81, 'b'.
bool Tokenize(std::string_view line, std::vector<Token>* tokens, std::string* error) {
    tokens->clear();
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        Token token;
        if (line[i] != '"') {
            const std::size_t end = line.find_first_of(" \t\r", i);
            token.text = std::string(line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
            i = end == std::string_view::npos ? line.size() : end;
            tokens->push_back(std::move(token));
            continue;
        }
        token.quoted = true;
        ++i;
        std::string run;  // UTF-8 waiting to be converted
        auto flush = [&] {
            token.text += platform::text::Utf8ToGbk(run);
            run.clear();
        };
        bool closed = false;
        while (i < line.size()) {
            const char c = line[i];
            if (c == '"') {
                closed = true;
                ++i;
                break;
            }
            if (c != '\\') {
                run += c;
                ++i;
                continue;
            }
            // A backslash ending the line leaves closed false, so this is reported as
            // unterminated.
            if (i + 1 >= line.size())
                break;
            const char next = line[i + 1];
            if (next == '\\' || next == '"') {
                run += next;
                i += 2;
            } else if (next == 'x' && i + 3 < line.size() && HexDigit(line[i + 2]) >= 0 && HexDigit(line[i + 3]) >= 0) {
                flush();
                token.text += static_cast<char>(HexDigit(line[i + 2]) * 16 + HexDigit(line[i + 3]));
                i += 4;
            } else {
                *error = "unknown escape in a quoted text";
                return false;
            }
        }
        if (!closed) {
            *error = "unterminated quoted text";
            return false;
        }
        // Converts whatever UTF-8 follows the last escape, or the whole text when there was none.
        flush();
        tokens->push_back(std::move(token));
    }
    return true;
}

// The whole token must be a finite number: trailing text, an empty quoted token and values out of
// double's range all give false.
bool ParseDouble(const std::string& text, double* value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, *value);
    return result.ec == std::errc{} && result.ptr == end && std::isfinite(*value);
}

// The whole text must be read; a value that overflows T is reported out of range by from_chars and
// refused, so an AREA entry too large for LONG fails.
template <typename T>
bool ParseInteger(std::string_view text, T* value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, *value);
    return result.ec == std::errc{} && result.ptr == end;
}

// "key=value" with the expected key.
bool ParseKeyed(const Token& token, std::string_view key, long long* value) {
    const std::string_view text = token.text;
    return !token.quoted && text.size() > key.size() + 1 && text.substr(0, key.size()) == key &&
           text[key.size()] == '=' && ParseInteger(text.substr(key.size() + 1), value);
}

// The token must be exactly two digits per byte; bytes are written as they are read, so a bad
// digit midway leaves the earlier bytes already changed.
bool ParseHex(const Token& token, void* out, std::size_t size) {
    if (token.quoted || token.text.size() != size * 2)
        return false;
    auto* bytes = static_cast<unsigned char*>(out);
    for (std::size_t i = 0; i < size; ++i) {
        const int high = HexDigit(token.text[2 * i]), low = HexDigit(token.text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return true;
}

// Whether a value can stand in a field of its type: a number field holds a number its type can
// hold (blank counting as 0, as the library stores it); text, dates and times hold any text.
bool FitsField(const GisField& field, const std::string& value) {
    // The library decides whether the text is acceptable and gives its stored form; only number
    // fields are then checked against their type's range.
    std::string stored;
    if (!platform::gis::NormalizeFieldValue(field, value, &stored))
        return false;
    switch (field.type) {
        case GIS_FIELD_BYTE:
        case GIS_FIELD_SHORT:
        case GIS_FIELD_LONG:
        case GIS_FIELD_FLOAT:
            break;
        default:
            return true;
    }
    const double number = std::strtod(stored.c_str(), nullptr);  // a number: the library took it
    switch (field.type) {
        case GIS_FIELD_BYTE:
            // "256" in a byte field is refused here even though the library accepted the text as a
            // number.
            return number >= 0 && number <= 255;
        case GIS_FIELD_SHORT:
            return number >= -32768 && number <= 32767;
        case GIS_FIELD_LONG:
            // The bounds are those of a 32-bit signed integer, compared as doubles.
            return number >= -2147483648.0 && number <= 2147483647.0;
        default:
            // A float field takes any number whose magnitude a float can hold.
            return std::fabs(number) <= std::numeric_limits<float>::max();
    }
}

// Appends the points of a ring's line, backwards for a negative number, without repeating the joint.
bool AppendRingLine(const GisDocument& document, LONG entry, std::vector<D_DOT>* ring) {
    // entry is a 1-based line number, negative for the line walked backwards; negating as long
    // long avoids overflow at LONG's minimum.
    const auto index = static_cast<std::size_t>(entry < 0 ? -static_cast<long long>(entry) : entry);
    // Zero and numbers past the file's lines are refused; -3 in a file of two lines fails here.
    if (index < 1 || index > document.lines.size())
        return false;
    std::vector<D_DOT> points = document.lines[index - 1].points;
    if (entry < 0)
        std::reverse(points.begin(), points.end());
    for (const D_DOT& point : points) {
        // A point within 1e-9 of the ring's last point is dropped: a line ending at (5,0) followed
        // by one starting at (5,0) keeps one (5,0). Repeats inside one line are dropped too.
        if (!ring->empty() && std::fabs(ring->back().x - point.x) < 1e-9 && std::fabs(ring->back().y - point.y) < 1e-9)
            continue;
        ring->push_back(point);
    }
    return true;
}

// Writes "x y, x y" pairs, the coordinate list form WKT uses.
void AppendCoordinates(std::string& out, const std::vector<D_DOT>& points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            out += ", ";
        AppendNumber(out, points[i].x);
        out += ' ';
        AppendNumber(out, points[i].y);
    }
}

}  // namespace

// Writes fields, points, lines, areas and rows in that order, which ParseDump needs, since FIELD
// lines must precede every object.
std::string DumpDocument(const GisDocument& document) {
    std::string out;
    out += "GISFILE kind=" + std::to_string(document.kind) + "\n";
    out += "# " + std::string(KindName(document.kind)) + " file: " + std::to_string(document.fields.size()) +
           " fields, " + std::to_string(document.points.size()) + " points, " + std::to_string(document.lines.size()) +
           " lines, " + std::to_string(document.areas.size()) + " areas, " + std::to_string(document.rows.size()) +
           " records\n";
    for (const GisField& field : document.fields) {
        out += "FIELD ";
        AppendQuoted(out, field.name);
        out += " type=" + std::to_string(field.type) + " width=" + std::to_string(field.width) +
               " decimals=" + std::to_string(field.decimals) + " flag=" + std::to_string(field.flag) + "\n";
    }
    for (std::size_t i = 0; i < document.points.size(); ++i) {
        const GisPoint& point = document.points[i];
        out += "POINT ";
        AppendNumber(out, point.position.x);
        out += ' ';
        AppendNumber(out, point.position.y);
        out += ' ';
        AppendQuoted(out, point.text);
        out += "\n  PARAMS ";
        AppendHex(out, point.params.data(), point.params.size());
        out += '\n';
        AppendValues(out, point.values);
    }
    for (const GisLine& line : document.lines) {
        // The announced count is checked at the end of parsing against the XY lines that follow.
        out += "LINE " + std::to_string(line.points.size()) + "\n";
        for (const D_DOT& point : line.points) {
            out += "  XY ";
            AppendNumber(out, point.x);
            out += ' ';
            AppendNumber(out, point.y);
            out += '\n';
        }
        out += "  PARAMS ";
        AppendHex(out, line.params.data(), line.params.size());
        out += '\n';
        AppendValues(out, line.values);
    }
    for (const GisArea& area : document.areas) {
        out += "AREA";
        // The list is written as stored, its first entry included.
        for (LONG entry : area.lines)
            out += ' ' + std::to_string(entry);
        out += "\n  PARAMS ";
        AppendHex(out, area.params.data(), area.params.size());
        out += '\n';
        AppendValues(out, area.values);
    }
    // A row has no geometry and no parameters, only values.
    for (const auto& row : document.rows) {
        out += "ROW\n";
        AppendValues(out, row);
    }
    return out;
}

// Each entry gives its path, its title cut at the first NUL of the fixed title array, and then the
// whole record in hex, title bytes included.
std::string DumpProject(const GisProject& project) {
    std::string out = "GISPROJECT\n# " + std::to_string(project.entries.size()) + " entries\n";
    for (const auto& entry : project.entries) {
        out += "ENTRY ";
        AppendQuoted(out, entry.path);
        out += ' ';
        // strnlen stops at the array's end when the title has no terminating NUL.
        AppendQuoted(out, std::string(entry.record.title, strnlen(entry.record.title, sizeof entry.record.title)));
        out += "\n  RECORD ";
        AppendHex(out, &entry.record, sizeof entry.record);
        out += '\n';
    }
    return out;
}

// Points become POINT, lines LINESTRING, areas POLYGON; text is set only when every area's lines
// exist.
bool DumpWkt(const GisDocument& document, std::string* text, std::string* error) {
    std::string out;
    for (const GisPoint& point : document.points) {
        out += "POINT (";
        AppendCoordinates(out, {point.position});
        out += ")\n";
    }
    for (const GisLine& line : document.lines) {
        out += "LINESTRING (";
        AppendCoordinates(out, line.points);
        out += ")\n";
    }
    for (std::size_t a = 0; a < document.areas.size(); ++a) {
        const auto& list = document.areas[a].lines;
        // The first entry of the list is skipped, as it counts the rest; each 0 after it starts a
        // new ring.
        std::vector<std::vector<D_DOT>> rings(1);
        for (std::size_t i = 1; i < list.size(); ++i) {
            if (list[i] == 0) {
                rings.emplace_back();
                continue;
            }
            if (!AppendRingLine(document, list[i], &rings.back())) {
                *error = "area " + std::to_string(a + 1) + " names line " + std::to_string(list[i]) +
                         ", which the file does not hold";
                return false;
            }
        }
        out += "POLYGON (";
        bool first = true;
        for (auto& ring : rings) {
            // An empty ring, such as from two zeros in a row, is not written; an area with no
            // points at all comes out as "POLYGON ()".
            if (ring.empty())
                continue;
            // WKT rings must end at their start, so the first point is repeated when the ends
            // differ exactly.
            if (ring.front().x != ring.back().x || ring.front().y != ring.back().y)
                ring.push_back(ring.front());
            out += first ? "(" : ", (";
            first = false;
            AppendCoordinates(out, ring);
            out += ')';
        }
        out += ")\n";
    }
    *text = std::move(out);
    return true;
}

// Builds into local file and list and moves them out only on success, so on failure document and
// project are left as they were.
bool ParseDump(std::string_view text, GisDocument* document, GisProject* project, bool* isProject, std::string* error) {
    enum class Last { None, Point, Line, Area, Row, Entry } last = Last::None;
    bool started = false;
    GisDocument file;
    GisProject list;
    std::vector<Token> tokens;
    std::size_t lineNumber = 0;
    auto fail = [&](const std::string& message) {
        *error = "line " + std::to_string(lineNumber) + ": " + message;
        return false;
    };
    platform::gis::GisValues* values = nullptr;
    std::vector<long long> lineCounts;  // as each LINE announced it
    std::size_t start = 0;
    // Using <= reads a last line with no newline; a trailing newline yields an empty last line,
    // which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        std::string tokenError;
        if (!Tokenize(line, &tokens, &tokenError))
            return fail(tokenError);
        // A bare token is never empty, so text[0] is safe; '#' lines are comments.
        if (tokens.empty() || (!tokens[0].quoted && tokens[0].text[0] == '#'))
            continue;
        // A quoted first word leaves word empty, which matches no keyword and fails.
        const std::string& word = tokens[0].quoted ? std::string() : tokens[0].text;
        // The first line that is not a comment decides between project and file; the kind must fit
        // a short and be one the library knows.
        if (!started) {
            long long kind = 0;
            if (word == "GISPROJECT" && tokens.size() == 1) {
                *isProject = true;
            } else if (word == "GISFILE" && tokens.size() == 2 && ParseKeyed(tokens[1], "kind", &kind) && kind >= 0 &&
                       kind <= 32767 && platform::gis::IsGisKind(static_cast<int>(kind))) {
                *isProject = false;
                file.kind = static_cast<short>(kind);
            } else {
                return fail("expected GISFILE kind=N or GISPROJECT");
            }
            started = true;
            continue;
        }
        if (*isProject) {
            if (word == "ENTRY" && tokens.size() == 3 && tokens[1].quoted && tokens[2].quoted) {
                platform::gis::GisProjectEntry entry;
                entry.path = tokens[1].text;
                // The path may have 259 bytes; the title must be shorter than its array so a NUL
                // can follow it.
                if (entry.path.size() > 259 || tokens[2].text.size() >= sizeof entry.record.title)
                    return fail("path or title too long");
                std::memcpy(entry.record.title, tokens[2].text.data(), tokens[2].text.size());
                list.entries.push_back(entry);
                last = Last::Entry;
            } else if (word == "RECORD" && tokens.size() == 2 && last == Last::Entry) {
                auto& entry = list.entries.back();
                const std::string title(entry.record.title, strnlen(entry.record.title, sizeof entry.record.title));
                // RECORD overwrites the whole record, title included, so the record's own title
                // must match the ENTRY line.
                if (!ParseHex(tokens[1], &entry.record, sizeof(PRJ_ENTRY)))
                    return fail("a record is 256 bytes in hex");
                if (std::string_view(entry.record.title, strnlen(entry.record.title, sizeof entry.record.title)) !=
                    title)
                    return fail("the record does not begin with the entry's title");
            } else {
                return fail("expected ENTRY \"path\" \"title\" or RECORD hex");
            }
            continue;
        }
        if (word == "FIELD") {
            long long type = 0, width = 0, decimals = 0, flag = 0;
            if (tokens.size() != 6 || !tokens[1].quoted || !ParseKeyed(tokens[2], "type", &type) ||
                !ParseKeyed(tokens[3], "width", &width) || !ParseKeyed(tokens[4], "decimals", &decimals) ||
                !ParseKeyed(tokens[5], "flag", &flag))
                return fail("expected FIELD \"name\" type=N width=N decimals=N flag=N");
            // Fields must all come first, as each object's default values are built from the
            // fields read so far.
            if (last != Last::None)
                return fail("fields come before every object");
            // The name takes 1 to 19 bytes; width, decimals and flag must fit 16 bits.
            if (tokens[1].text.empty() || tokens[1].text.size() > 19 || type < 0 || type > GIS_FIELD_INT64 ||
                width < -32768 || width > 32767 || decimals < -32768 || decimals > 32767 || flag < -32768 ||
                flag > 32767)
                return fail("field name or numbers out of range");
            file.fields.push_back(GisField{tokens[1].text, static_cast<std::uint8_t>(type),
                                           static_cast<std::int16_t>(width), static_cast<std::int16_t>(decimals),
                                           static_cast<std::int16_t>(flag)});
            continue;
        }
        // Every new object starts with each field's default value, so a VALUES line may be left
        // out.
        auto blank = [&] {
            std::vector<std::string> result;
            for (const auto& field : file.fields)
                result.push_back(platform::gis::DefaultFieldValue(field));
            return result;
        };
        if (word == "POINT") {
            GisPoint point;
            if (tokens.size() != 4 || !ParseDouble(tokens[1].text, &point.position.x) ||
                !ParseDouble(tokens[2].text, &point.position.y) || !tokens[3].quoted || tokens[3].text.size() > 65535)
                return fail("expected POINT x y \"text\" (at most 65535 bytes)");
            point.text = tokens[3].text;
            point.values = blank();
            file.points.push_back(std::move(point));
            // The pointer is taken after push_back and renewed for each new object, since pushing
            // onto a vector may move its earlier elements.
            values = &file.points.back().values;
            last = Last::Point;
        } else if (word == "LINE") {
            long long count = 0;
            if (tokens.size() != 2 || !ParseInteger(std::string_view(tokens[1].text), &count) || count < 0)
                return fail("expected LINE count");
            GisLine added;
            added.values = blank();
            // Kept beside file.lines, one per line, for the check at the end.
            lineCounts.push_back(count);
            file.lines.push_back(std::move(added));
            values = &file.lines.back().values;
            last = Last::Line;
        } else if (word == "XY") {
            D_DOT point{};
            // XY is taken only while the last object is a line, even after its PARAMS or VALUES.
            if (last != Last::Line || tokens.size() != 3 || !ParseDouble(tokens[1].text, &point.x) ||
                !ParseDouble(tokens[2].text, &point.y))
                return fail("expected XY x y after LINE");
            file.lines.back().points.push_back(point);
        } else if (word == "AREA") {
            GisArea area;
            // Entries are only checked to be integers here; the list's shape is checked after the
            // whole text is read.
            for (std::size_t i = 1; i < tokens.size(); ++i) {
                LONG entry = 0;
                if (tokens[i].quoted || !ParseInteger(std::string_view(tokens[i].text), &entry))
                    return fail("expected AREA followed by line numbers");
                area.lines.push_back(entry);
            }
            area.values = blank();
            file.areas.push_back(std::move(area));
            values = &file.areas.back().values;
            last = Last::Area;
        } else if (word == "ROW" && tokens.size() == 1) {
            file.rows.push_back(blank());
            values = &file.rows.back();
            last = Last::Row;
        } else if (word == "PARAMS" && tokens.size() == 2) {
            // PARAMS after a row, or before any object, leaves ok false.
            bool ok = false;
            if (last == Last::Point)
                ok = ParseHex(tokens[1], file.points.back().params.data(), GIS_POINT_PARAM_SIZE);
            if (last == Last::Line)
                ok = ParseHex(tokens[1], file.lines.back().params.data(), GIS_LINE_PARAM_SIZE);
            if (last == Last::Area)
                ok = ParseHex(tokens[1], file.areas.back().params.data(), GIS_AREA_PARAM_SIZE);
            if (!ok)
                return fail("parameters follow a point (94 bytes), line (67) or area (24), in hex");
        } else if (word == "VALUES") {
            // values is null before the first object, so a VALUES line there fails.
            if (values == nullptr || tokens.size() - 1 != file.fields.size())
                return fail("expected one quoted value per field after an object");
            for (std::size_t i = 1; i < tokens.size(); ++i) {
                if (!tokens[i].quoted || tokens[i].text.size() > 255)
                    return fail("values are quoted, at most 255 bytes");
                // "300" for a byte field fails here, naming the field in UTF-8.
                if (!FitsField(file.fields[i - 1], tokens[i].text))
                    return fail("the value of field " + platform::text::GbkToUtf8(file.fields[i - 1].name) +
                                " does not fit its type");
                values->Set(i - 1, tokens[i].text);
            }
        } else {
            return fail("unknown line");
        }
    }
    // Text that is empty or holds only comments and blank lines never starts a dump.
    if (!started) {
        *error = "line 1: the text is empty";
        return false;
    }
    if (*isProject) {
        *project = std::move(list);
        return true;
    }
    // A file needs at least one field.
    if (file.fields.empty())
        return fail("a file has at least its ID field");
    // Each line needs two points or more and exactly the number its LINE announced.
    for (std::size_t i = 0; i < file.lines.size(); ++i)
        if (file.lines[i].points.size() < 2 || static_cast<long long>(file.lines[i].points.size()) != lineCounts[i])
            return fail("line " + std::to_string(i + 1) + " has fewer than 2 points or not the number it announced");
    // Each area's list must have a first entry that counts the rest, with every other entry naming
    // a line of the file.
    for (std::size_t i = 0; i < file.areas.size(); ++i)
        if (!platform::gis::IsValidLineList(file.areas[i].lines, file.lines.size()))
            return fail("area " + std::to_string(i + 1) +
                        ": the first entry counts the rest, and every other names a line of the file");
    *document = std::move(file);
    return true;
}

}  // namespace gisdump
