/*
 * Reads the text configuration files into the shared ConfigTables and answers lookups on them.
 * Each loader reads a file from the search path into lines and passes them to a parser that
 * empties and refills its table; the lookups then scan those tables in order, the first match
 * winning. Parsing works on plain line lists, apart from file reading. Double-byte text is handled
 * by searching only for single-byte delimiters and cutting on character boundaries.
 */
#include "gisexchange/config_tables.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "drawingutil/feature_codes.h"
#include "drawingutil/index_ini.h"
#include "drawingutil/support_files.h"
#include "platform/cad/resbuf.h"
#include "platform/text/format.h"
#include "platform/text/gbk.h"
#include "platform/ui/afx_wnd.h"

namespace gisexchange {
namespace {

using ReadResult = drawingutil::SupportFileRead;

// The lines of a file found on the search path, line ends removed; a line of any length stays one
// line.
ReadResult ReadLines(const char* bareName, std::vector<std::string>& lines) {
    // Emptied first, so a failed read leaves no lines and the parsers then build empty tables.
    lines.clear();
    std::string content;
    if (const ReadResult read = drawingutil::ReadSupportFile(bareName, content); read != ReadResult::kRead)
        return read;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t feed = content.find('\n', start);
        std::size_t end = feed == std::string::npos ? content.size() : feed;
        std::size_t next = feed == std::string::npos ? content.size() : feed + 1;
        // Only a "\r" right before the line end is removed; a final line without "\n" is still
        // kept, and a trailing "\n" adds no empty line because the loop stops at the end.
        if (end > start && content[end - 1] == '\r')
            --end;
        lines.push_back(content.substr(start, end - start));
        start = next;
    }
    return ReadResult::kRead;
}

// Blanks and tabs are single bytes that never stand inside a double-byte character.
std::string WithoutBlanks(std::string_view line) {
    std::string out;
    for (char c : line)
        if (c != ' ' && c != '\t')
            out += c;
    return out;
}

// Tested after blanks are removed, so a line starting " //" is a comment too.
bool IsComment(std::string_view line) { return line.starts_with("//"); }

// Byte sizes of the code index's fixed fields, matching the limits listed for IndexRecord.
constexpr std::size_t kCodeBytes = 9, kSymbolBytes = 15, kNameBytes = 35, kMapgisCodeBytes = 11, kClassBytes = 15;

}  // namespace

ConfigTables& Config() {
    // Built on first call and kept for the life of the module, so every loader and lookup shares
    // one set of tables.
    static ConfigTables tables;
    return tables;
}

// Example: "a,,b" gives "a", "", "b" and "a," gives "a", "".
std::vector<std::string> SplitFields(std::string_view line) {
    std::vector<std::string> fields;
    if (line.empty())
        return fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = line.find(',', start);  // a comma is never a trail byte
        fields.emplace_back(line.substr(start, comma == std::string_view::npos ? line.npos : comma - start));
        if (comma == std::string_view::npos)
            return fields;
        start = comma + 1;
    }
}

// Blanks are removed before splitting, so no name or field can hold a blank. Attribute lines
// before the first "*" line belong to no template and are dropped.
bool ParseTemplates(const std::vector<std::string>& lines, std::vector<AttributeTemplate>& templates) {
    templates.clear();
    for (const std::string& raw : lines) {
        std::string line = WithoutBlanks(raw);
        if (IsComment(line) || line.empty())
            continue;
        if (line[0] == '*') {
            std::vector<std::string> f = SplitFields(std::string_view(line).substr(1));
            if (f.size() < 3) {
                AfxMessageBox(platform::text::Format("模板数据 %s 有错", line.substr(1)).c_str());
                return false;
            }
            AttributeTemplate& t = templates.emplace_back();
            t.name = f[0];
            t.type = f[1];
            t.category = f[2];
            // A "*" line of exactly four fields keeps neither the default code nor the pattern.
            if (f.size() >= 5) {
                t.defaultCode = f[3];
                t.filePattern = f[4];
            }
            continue;
        }
        std::vector<std::string> f = SplitFields(line);
        if (f.size() < 4 || templates.empty())
            continue;
        // Missing fields become empty and fields past the fifth are dropped.
        f.resize(5);  // a line of four fields has no application
        templates.back().entries.push_back({f[0], f[1], f[2], f[3], f[4]});
    }
    return true;
}

namespace {
// Lines of exactly `fields` fields: the last is the value, the ones before it, joined by commas,
// the key. Other lines and comments are passed over.
void ParseKeyedValues(const std::vector<std::string>& lines, std::size_t fields, std::vector<std::string>& keys,
                      std::vector<std::string>& values) {
    // Example with four fields: "12,200,7,5" gives key "12,200,7" and value "5". An empty line
    // splits into no fields and is skipped.
    keys.clear();
    values.clear();
    for (const std::string& raw : lines) {
        std::string line = WithoutBlanks(raw);
        if (IsComment(line))
            continue;
        std::vector<std::string> f = SplitFields(line);
        if (f.size() != fields)
            continue;
        std::string key = f[0];
        for (std::size_t i = 1; i + 1 < fields; ++i)
            key += "," + f[i];
        keys.push_back(std::move(key));
        values.push_back(f.back());
    }
}
}  // namespace

void ParseTextStyles(const std::vector<std::string>& lines, std::vector<std::string>& keys,
                     std::vector<std::string>& values) {
    // Two fields, so "Arial,3" gives key "Arial" and value "3".
    ParseKeyedValues(lines, 2, keys, values);
}

void ParseColors(const std::vector<std::string>& lines, std::vector<std::string>& keys,
                 std::vector<std::string>& values) {
    ParseKeyedValues(lines, 4, keys, values);
}

std::vector<IndexRecord> ParseIndex(const std::vector<std::string>& lines) {
    std::vector<IndexRecord> records;
    for (drawingutil::IndexLine& line : drawingutil::ReadIndexLines(lines, drawingutil::IndexBlanks::kSpacesAndTabs)) {
        // Longer codes are skipped rather than cut; the other texts below are cut to their field
        // sizes.
        if (line.code.size() > kCodeBytes)
            continue;
        IndexRecord& r = records.emplace_back();
        r.code = std::move(line.code);
        r.symbol = platform::text::TruncateGbk(line.column2, kSymbolBytes);
        // Text that is not a number gives 0.
        r.factor = std::strtod(line.numberText.c_str(), nullptr);
        r.name = platform::text::TruncateGbk(line.column4, kNameBytes);
        r.mapgisCode = platform::text::TruncateGbk(line.mapgisCode, kMapgisCodeBytes);
        r.featureClass = platform::text::TruncateGbk(line.featureClass, kClassBytes);
    }
    return records;
}

std::vector<WorkRecord> ParseWork(const std::vector<std::string>& lines) {
    std::vector<WorkRecord> records;
    for (const std::string& line : lines) {
        std::vector<std::string> f = SplitFields(line);
        if (f.size() < 5)
            continue;
        // The third field is skipped; fields after the fifth are ignored.
        records.push_back(WorkRecord{f[0], f[1], f[3], std::strtod(f[4].c_str(), nullptr)});
    }
    // Sorted once, in file order within a key, so that the first line of a key is the one kept.
    // Byte order is the order of the host's multibyte comparison: a lead byte sorts after every
    // single-byte character.
    auto byKey = [](const WorkRecord& a, const WorkRecord& b) { return a.key < b.key; };
    std::stable_sort(records.begin(), records.end(), byKey);
    auto sameKey = [](const WorkRecord& a, const WorkRecord& b) { return a.key == b.key; };
    // After the stable sort equal keys are adjacent and in file order, so unique keeps each key's
    // first line.
    records.erase(std::unique(records.begin(), records.end(), sameKey), records.end());
    return records;
}

bool LoadTemplateData() {
    std::vector<std::string> lines;
    // Cleared before reading, so a missing file leaves no templates and still returns true; false
    // comes only from a bad "*" line.
    Config().templates.clear();
    if (ReadLines("cvtMapGisAttr.def", lines) != ReadResult::kRead)
        return true;
    return ParseTemplates(lines, Config().templates);
}

void LoadTextStyleTable() {
    std::vector<std::string> lines;
    // The read result is not needed: lines are empty on failure, giving an empty table.
    ReadLines("cvtTextStyle.def", lines);
    ParseTextStyles(lines, Config().styleKeys, Config().styleValues);
}

void LoadColorTable() {
    std::vector<std::string> lines;
    ReadLines("cvtColor.def", lines);
    ParseColors(lines, Config().colorKeys, Config().colorValues);
}

IndexLoad LoadIndexTable() {
    Config().index.clear();
    std::vector<std::string> lines;
    ReadResult read = ReadLines("cvtIndex.ini", lines);
    // The fallback is tried only when the first file is not found; one found but not opened is
    // reported as kNotOpened.
    if (read == ReadResult::kNotFound)
        read = ReadLines("index.ini", lines);
    if (read == ReadResult::kNotFound)
        return IndexLoad::kNotFound;
    if (read == ReadResult::kNotOpened)
        return IndexLoad::kNotOpened;
    Config().index = ParseIndex(lines);
    return IndexLoad::kLoaded;
}

void LoadWorkTable() {
    Config().work.clear();
    std::vector<std::string> lines;
    ReadResult read = ReadLines("cvtWork.DEF", lines);
    if (read == ReadResult::kNotFound)
        read = ReadLines("Work.def", lines);
    if (read == ReadResult::kRead)
        Config().work = ParseWork(lines);
}

int LookupNamedValue(std::string_view key) {
    if (key.empty())
        return 0;
    const ConfigTables& c = Config();
    for (std::size_t i = 0; i < c.colorKeys.size(); ++i)
        if (platform::text::GbkEqualNoCase(c.colorKeys[i], key))
            return std::atoi(c.colorValues[i].c_str());
    return 0;
}

int LookupPrefixValue(std::string_view fontName) {
    if (fontName.empty())
        return 0;
    const ConfigTables& c = Config();
    for (std::size_t i = 0; i < c.styleKeys.size(); ++i) {
        const std::string& key = c.styleKeys[i];
        // The name's beginning must end on a character boundary to equal a key.
        if (key.size() <= fontName.size() && platform::text::IsGbkCharBoundary(fontName, key.size()) &&
            platform::text::GbkEqualNoCase(fontName.substr(0, key.size()), key))
            return std::atoi(c.styleValues[i].c_str());
    }
    return 0;
}

bool LookupIndexRecord(std::string_view code, std::string& mapgisCode, std::string& featureClass) {
    // Cleared first, so a false result leaves both empty. Codes are compared exactly, case
    // included.
    mapgisCode.clear();
    featureClass.clear();
    if (code.empty())
        return false;
    for (const IndexRecord& r : Config().index)
        if (r.code == code) {
            mapgisCode = r.mapgisCode;
            featureClass = r.featureClass;
            return true;
        }
    return false;
}

bool LookupIndexRecordOfEntity(const ads_name entity, std::string& code, std::string& featureClass) {
    featureClass.clear();
    // code is left as GetEntityCode set it, even when no record matches; the MapGIS code is looked
    // up but discarded.
    GetEntityCode(entity, code);
    std::string mapgisCode;
    return LookupIndexRecord(code, mapgisCode, featureClass);
}

namespace {

// GbkToLower(a) == GbkToLower(b): the mapping keeps every length, and the same bytes map alike, so
// only names of the same length and different bytes are mapped.
bool SameLowered(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    return a == b || platform::text::GbkToLower(a) == platform::text::GbkToLower(b);
}

}  // namespace

bool FindTemplateNumber(std::string_view text, int& number) {
    for (const AttributeTemplate& t : Config().templates) {
        // Templates after one without a name are never checked.
        if (t.name.empty())
            return false;
        const std::string_view name = t.name;
        const std::size_t bar = platform::text::GbkFind(name, '|');
        // Only the part before "|" is compared: text "road" matches a template named "ROAD|x".
        if (SameLowered(bar == std::string_view::npos ? name : name.substr(0, bar), text)) {
            number = std::atoi(t.type.c_str());
            return true;
        }
    }
    return false;
}

int LookupSignedValue(const std::vector<int>& keys, const std::vector<int>& values, int key) {
    // Stops at the shorter list. Example: keys {3, -5}, values {10, 20}, key 5: 3 matches neither,
    // -5 equals -5, so -20 is returned.
    for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) {
        if (keys[i] == key)
            return values[i];
        // Negated as long long, so a key of INT_MIN does not overflow; a key of 0 always matches
        // the first test first.
        if (keys[i] == -static_cast<long long>(key))
            return -values[i];
    }
    return 0;
}

}  // namespace gisexchange
