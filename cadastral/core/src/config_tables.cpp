/*
 * Loads the cadastral configuration tables from support files into one process-wide ConfigTables
 * and answers code lookups against it. LoadConfigTables resets the tables and the parcel layer
 * name, then reads index.ini, Dilei.def, work.def, attribute.def and attributeCheck.def in that
 * order. The work pass must follow the land class pass, since it writes work names into land class
 * records already read. Each parser checks the comma count, cuts fields at commas and fits each
 * text to its capacity. The attribute and check files group their field lines under '*' lines.
 */
#include "cadastral/config_tables.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <unordered_map>

#include "cadastral/config_file.h"
#include "cadastral/settings.h"
#include "drawingutil/index_ini.h"
#include "drawingutil/text_fields.h"
#include "platform/cad/prompts.h"
#include "platform/text/gbk.h"

namespace cadastral {
namespace {

// Capacities of the text fields, terminator included.
constexpr std::size_t kCodeCap = 10;
constexpr std::size_t kCodeNameCap = 22;
constexpr std::size_t kText4Cap = 36;
constexpr std::size_t kText5Cap = 12;
constexpr std::size_t kClassCap = 16;
constexpr std::size_t kLandCodeCap = 8;
constexpr std::size_t kLandNameCap = 24;
constexpr std::size_t kWorkCodeCap = 10;
constexpr std::size_t kWorkNameCap = 12;
constexpr std::size_t kWorkTextCap = 18;
constexpr std::size_t kWorkRecordNameCap = 14;
constexpr std::size_t kGroupNameCap = 24;
constexpr std::size_t kGroupLabelCap = 24;
constexpr std::size_t kFieldNameCap = 16;
constexpr std::size_t kFieldLabelCap = 24;
constexpr std::size_t kFieldTrailingCap = 24;
constexpr std::size_t kCheckTextCap = 27;

// Keeps at most capacity - 1 bytes, leaving room for the terminator; a 30-byte name with
// kCodeNameCap 22 is handed to TruncateGbk with a 21-byte limit.
std::string Fit(std::string text, std::size_t capacity) {
    if (text.size() > capacity - 1)
        text = platform::text::TruncateGbk(text, capacity - 1);
    return text;
}

// Unlike Fit, this rejects rather than trims: with kCodeCap 10 a 9-byte code fits and a 10-byte
// one does not.
bool Fits(const std::string& text, std::size_t capacity) { return text.size() <= capacity - 1; }

// The text after the n-th comma (n >= 1), or npos when the line has fewer commas. Commas and blanks
// are below every GBK trail byte, so a byte search cannot stop inside a character.
std::size_t AfterComma(const std::string& line, int n) {
    std::size_t pos = 0;
    // For "a,b,c" and n = 2 the loop passes the commas at 1 and 3 and returns 4, the start of "c".
    for (int i = 0; i < n; ++i) {
        std::size_t comma = line.find(',', pos);
        if (comma == std::string::npos)
            return std::string::npos;
        pos = comma + 1;
    }
    return pos;
}

// Field k (from 1): the first field of the text after comma k - 1; empty when there is none.
std::string Field(const std::string& line, int k) {
    // Field 1 starts at the head of the line; for "A,B,C" and k = 3 it starts at the 'C', and
    // CopyFirstField takes the first field of what remains.
    std::size_t start = k <= 1 ? 0 : AfterComma(line, k - 1);
    std::string field;
    if (start != std::string::npos)
        CopyFirstField(line.c_str() + start, field);
    return field;
}

// A decimal integer as the C runtime's atoi reads it (leading white space, a sign, digits), held
// to the 32-bit range; 0 when there are no digits.
std::int32_t ParseInteger(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f')
        ++text;
    char* end = nullptr;
    // strtoll stops at the first non-digit, so "12abc" gives 12; an overlarge value saturates and
    // is clamped below, so "3000000000" gives INT_MAX.
    long long value = std::strtoll(text, &end, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<std::int32_t>(value);
}

std::int32_t IntegerField(const std::string& line, int k) {
    std::size_t start = k <= 1 ? 0 : AfterComma(line, k - 1);
    // A missing field reads as 0, the same as a field with no digits.
    return start == std::string::npos ? 0 : ParseInteger(line.c_str() + start);
}

// A decimal real: digits with an optional sign, point and exponent; 0 for anything else (no
// hexadecimal, no infinity), whatever the locale.
double ParseDecimal(const std::string& field) {
    std::string_view text = field;
    bool negative = false;
    // The sign is taken off here because from_chars does not accept a leading '+'; "+2.5" gives
    // 2.5.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // from_chars would read "inf" and "nan"; requiring a digit or point first turns those, and
    // leading blanks, into 0, while ".5" is still read.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.'))
        return 0.0;
    double value = 0.0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Only the error code is checked, so trailing text is ignored ("1.5m" gives 1.5); an
    // out-of-range value sets the code and gives 0.
    if (result.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

bool StartsWithNoCaseN(const std::string& text, std::size_t from) {
    // A from of npos, as from a missing comma, finds nothing and gives false.
    std::size_t pos = text.find_first_not_of(' ', from);
    return pos != std::string::npos && (text[pos] == 'N' || text[pos] == 'n');
}

// Opens a group from a "*" line; false when the reading of the file has to stop there.
template <typename Group>
bool OpenGroup(const std::string& line, std::vector<Group>& groups, std::size_t& read) {
    // Reaching kMaxGroupsRead, or a '*' line with fewer than two commas, ends the whole file,
    // because the callers return on false.
    if (read >= kMaxGroupsRead || CountCommas(line.c_str()) < 2)
        return false;
    Group group;
    // The '*' is dropped before the fields are cut, so "*pts,1,Points" gives name "pts", kind 1
    // and label "Points".
    const std::string rest = line.substr(1);
    group.name = Fit(Field(rest, 1), kGroupNameCap);
    group.kind = IntegerField(rest, 2);
    group.label = Fit(Field(rest, 3), kGroupLabelCap);
    groups.push_back(std::move(group));
    ++read;
    return true;
}

// A file that cannot be read is skipped without a message, leaving its table empty.
void LoadFile(const char* name, void (*parse)(const std::vector<std::string>&, ConfigTables&), ConfigTables& tables) {
    std::vector<std::string> lines;
    if (ReadConfigFile(name, lines))
        parse(lines, tables);
}

}  // namespace

// A function-local static, built on first call; every loader and lookup shares this one instance.
ConfigTables& Tables() {
    static ConfigTables tables;
    return tables;
}

// Starts as "JZD" and may be replaced from work.def by the line whose code is "300000".
std::string& ParcelLayerName() {
    static std::string name = "JZD";
    return name;
}

void ParseIndexLines(const std::vector<std::string>& lines, ConfigTables& tables) {
    // Index lines with a code too long for kCodeCap, or with no feature class, are dropped; the
    // other texts are trimmed to fit.
    for (drawingutil::IndexLine& line : drawingutil::ReadIndexLines(lines, drawingutil::IndexBlanks::kSpaces)) {
        if (!Fits(line.code, kCodeCap) || line.featureClass.empty())
            continue;
        CodeRecord record;
        record.code = std::move(line.code);
        record.name = Fit(line.column2, kCodeNameCap);
        std::string number;
        CopyFirstField(line.numberText.c_str(), number);
        // Only the first field of the number column is parsed, and a non-numeric entry gives 0.
        record.number = ParseDecimal(number);
        record.text4 = Fit(line.column4, kText4Cap);
        record.text5 = Fit(line.mapgisCode, kText5Cap);
        record.featureClass = Fit(line.featureClass, kClassCap);
        tables.codes.push_back(std::move(record));
    }
}

void ParseLandClassLines(const std::vector<std::string>& lines, ConfigTables& tables) {
    for (const std::string& line : lines) {
        // Layout: code, name, an optional enable flag, number, work code; a line with no comma is
        // skipped.
        const int commas = CountCommas(line.c_str());
        if (commas < 1)
            continue;
        LandClassRecord record;
        record.code = Field(line, 1);
        if (!Fits(record.code, kLandCodeCap))
            continue;
        record.name = Fit(Field(line, 2), kLandNameCap);
        if (commas >= 2) {
            // A third field whose first non-blank is N or n disables the record; anything else
            // keeps the default.
            if (StartsWithNoCaseN(line, AfterComma(line, 2)))
                record.enabled = false;
            if (commas >= 3)
                record.number = static_cast<std::int16_t>(IntegerField(line, 4));
            if (commas >= 4) {
                record.workCode = Field(line, 5);
                // An over-long work code drops the whole record, not just that field.
                if (!Fits(record.workCode, kWorkCodeCap))
                    continue;
            }
        }
        // A one-byte code is always enabled, whatever its flag field says.
        if (record.code.size() == 1)
            record.enabled = true;
        tables.landClasses.push_back(std::move(record));
    }
}

void ParseWorkLines(const std::vector<std::string>& lines, ConfigTables& tables, std::string& parcelLayer) {
    // Both tables run to tens of thousands of lines: each work line finds its land classes by key.
    std::unordered_map<std::string, std::vector<LandClassRecord*>> byWorkCode;
    // These pointers into tables.landClasses stay valid only while that vector is not resized;
    // nothing is added to it during this pass.
    for (LandClassRecord& land : tables.landClasses)
        byWorkCode[land.workCode].push_back(&land);
    for (const std::string& line : lines) {
        // Work lines need at least five commas, because the fifth field supplies the work text.
        if (CountCommas(line.c_str()) < 5)
            continue;
        WorkRecord record;
        record.code = Field(line, 1);
        if (!Fits(record.code, kCodeCap))
            continue;
        const std::string name = Field(line, 2);
        record.name = Fit(name, kWorkRecordNameCap);
        // This code sets the parcel layer name instead of linking land classes, yet the line is
        // still kept as a work record.
        if (record.code == "300000") {
            parcelLayer = Fit(name, kParcelLayerCapacity);
        } else {
            const auto found = byWorkCode.find(record.code);
            if (found != byWorkCode.end()) {
                const std::string text = Field(line, 5);
                // Every land class that shares the code gets the name and text; a later work line
                // with the same code overwrites an earlier one.
                for (LandClassRecord* land : found->second) {
                    land->workName = Fit(name, kWorkNameCap);
                    land->workText = Fit(text, kWorkTextCap);
                }
            }
        }
        tables.works.push_back(std::move(record));
    }
}

void ParseAttributeLines(const std::vector<std::string>& lines, ConfigTables& tables) {
    for (const std::string& line : lines) {
        // A '*' line opens a group; field lines before the first group are ignored by the check
        // below.
        if (!line.empty() && line[0] == '*') {
            if (!OpenGroup(line, tables.attributeGroups, tables.attributeGroupsRead))
                return;
            continue;
        }
        if (tables.attributeGroupsRead == 0 || CountCommas(line.c_str()) < 4)
            continue;
        AttributeField field;
        field.name = Fit(Field(line, 1), kFieldNameCap);
        field.first = IntegerField(line, 2);
        field.second = IntegerField(line, 3);
        field.third = IntegerField(line, 4);
        // The label runs, blanks and all, from the fourth comma to the next one.
        std::size_t start = AfterComma(line, 4);
        std::size_t comma = line.find(',', start);
        std::string label = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!label.empty() && label[0] == '$')
            label.erase(0, 1);
        field.label = Fit(label, kFieldLabelCap);
        if (comma != std::string::npos)
            field.trailing = Fit(line.substr(comma + 1), kFieldTrailingCap);
        // back() is the group opened most recently, which exists because attributeGroupsRead is
        // nonzero.
        tables.attributeGroups.back().fields.push_back(std::move(field));
    }
}

void ParseCheckLines(const std::vector<std::string>& lines, ConfigTables& tables) {
    for (const std::string& line : lines) {
        // Lines starting with '/' are comments in the check file only.
        if (!line.empty() && line[0] == '/')
            continue;
        if (!line.empty() && line[0] == '*') {
            if (!OpenGroup(line, tables.checkGroups, tables.checkGroupsRead))
                return;
            continue;
        }
        if (tables.checkGroupsRead == 0 || CountCommas(line.c_str()) < 3)
            continue;
        CheckField field;
        field.name = Fit(Field(line, 1), kFieldNameCap);
        field.kind = IntegerField(line, 2);
        // The type is the single byte right after the second comma; it may be a blank or the third
        // comma itself when the field is empty, and the three-comma minimum keeps the index inside
        // the string.
        field.type = line[AfterComma(line, 2)];
        // The text runs from the third comma to the end of the line, further commas included.
        field.text = Fit(line.substr(AfterComma(line, 3)), kCheckTextCap);
        tables.checkGroups.back().fields.push_back(std::move(field));
    }
}

// The four fixed groups, kinds 1 to 4, are appended after any read from attribute.def and are not
// counted in attributeGroupsRead.
void AddBuiltinAttributeGroups(ConfigTables& tables) {
    const AttributeField code{"CODE", 10, 6, 0, "要素代码", ""};
    const AttributeField text{"TEXT", 20, 80, 0, "文字内容", ""};
    tables.attributeGroups.push_back({"default_point", 1, "无属性点", {code}});
    tables.attributeGroups.push_back({"default_line", 2, "无属性线", {code}});
    tables.attributeGroups.push_back({"default_poly", 3, "无属性面", {code}});
    tables.attributeGroups.push_back({"default_text", 4, "无属性文字", {code, text}});
}

void LoadConfigTables() {
    ConfigTables& tables = Tables();
    // Reassigning the static clears an earlier load, so calling this again reloads instead of
    // appending.
    tables = ConfigTables{};
    ParcelLayerName() = "JZD";
    {
        std::vector<std::string> lines;
        bool ended = false;
        if (ReadConfigFile("index.ini", lines, &ended)) {
            ParseIndexLines(lines, tables);
            // index.ini counts as damaged when it lacked the END line or gave no usable code; a
            // missing file shows no message.
            tables.codesDamaged = !ended || tables.codes.empty();
            if (tables.codesDamaged)
                SayCodeTableDamaged();
        }
    }
    LoadFile("Dilei.def", ParseLandClassLines, tables);
    std::vector<std::string> lines;
    if (ReadConfigFile("work.def", lines))
        ParseWorkLines(lines, tables, ParcelLayerName());
    LoadFile("attribute.def", ParseAttributeLines, tables);
    AddBuiltinAttributeGroups(tables);
    LoadFile("attributeCheck.def", ParseCheckLines, tables);
    ReadHostSettings();
}

void SayCodeTableDamaged() { acutPrintf("\n模板数据 %s 有错", "index.ini"); }

// Linear scan in which the first exact match wins; the outputs are cleared first, so a miss or an
// empty code leaves them empty.
bool FindCodeRecord2(std::string_view code, std::string& text5, std::string& featureClass) {
    text5.clear();
    featureClass.clear();
    if (code.empty())
        return false;
    for (const CodeRecord& record : Tables().codes)
        if (record.code == code) {
            text5 = record.text5;
            featureClass = record.featureClass;
            return true;
        }
    return false;
}

bool FindCodeRecord(std::string_view code, std::string& featureClass) {
    std::string text5;
    // The same lookup, with text5 discarded.
    return FindCodeRecord2(code, text5, featureClass);
}

}  // namespace cadastral
