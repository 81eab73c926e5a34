/*
 * Parses the lines of an index file into six-field records, stopping at an END line. Fields are
 * separated by commas, and leading and trailing blanks are trimmed.
 */
#include "drawingutil/index_ini.h"

namespace drawingutil {
namespace {

// Matches the upper-case letter or its lower-case form.
bool IsLetter(char c, char upper) { return c == upper || c == static_cast<char>(upper - 'A' + 'a'); }

// Commas, blanks, tabs and line feeds are below every GBK trail byte, so a byte search cannot
// stop inside a character.
bool IsBlank(char c, IndexBlanks blanks) { return c == ' ' || (c == '\t' && blanks == IndexBlanks::kSpacesAndTabs); }

// Skips leading blanks, then stops at a comma, a line feed or a blank.
std::string FieldAt(std::string_view line, std::size_t pos, IndexBlanks blanks) {
    while (pos < line.size() && IsBlank(line[pos], blanks))
        ++pos;
    std::size_t end = pos;
    while (end < line.size() && line[end] != ',' && line[end] != '\n' && !IsBlank(line[end], blanks))
        ++end;
    return std::string(line.substr(pos, end - pos));
}

}  // namespace

bool IsIndexEndLine(std::string_view line) {
    // Any line starting with END in any letter case ends the index, so ENDING does too.
    return line.size() >= 3 && IsLetter(line[0], 'E') && IsLetter(line[1], 'N') && IsLetter(line[2], 'D');
}

std::vector<IndexLine> ReadIndexLines(const std::vector<std::string>& lines, IndexBlanks blanks) {
    std::vector<IndexLine> records;
    for (const std::string& line : lines) {
        if (IsIndexEndLine(line))
            break;
        std::size_t starts[6] = {0};
        std::size_t found = 1;
        // Records where each of the first six fields starts; a line with fewer than 5 commas is
        // skipped.
        for (std::size_t i = 0; i < line.size() && found < 6; ++i)
            if (line[i] == ',')
                starts[found++] = i + 1;
        if (found < 6)
            continue;
        IndexLine& record = records.emplace_back();
        record.code = FieldAt(line, starts[0], blanks);
        record.column2 = FieldAt(line, starts[1], blanks);
        // The third field keeps the rest of the line untouched. For example, "A, b ,12,x,y,z"
        // gives code A, column2 b and numberText "12,x,y,z".
        record.numberText = line.substr(starts[2]);
        record.column4 = FieldAt(line, starts[3], blanks);
        record.mapgisCode = FieldAt(line, starts[4], blanks);
        record.featureClass = FieldAt(line, starts[5], blanks);
    }
    return records;
}

}  // namespace drawingutil
