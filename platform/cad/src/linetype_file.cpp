/*
 * Loads linetype definitions from a linetype file into the database's linetype table. The whole
 * file is read first: a "*name,description" line starts a definition, and the next "A," line gives
 * its dash lengths. Bracketed shape and text elements and other non-numeric items are dropped.
 * loadLineTypeFile then adds the one named definition, or every one when the name is "*", skipping
 * names the table already holds.
 */
#include <fstream>
#include <string>
#include <vector>

#include "platform/cad/db_database.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/text/gbk.h"
#include "platform/win/path_mapping.h"

namespace {
struct LinetypeDefinition {
    std::string name;
    std::string description;
    std::vector<double> dashes;
};

// A line of only whitespace becomes empty.
std::string Trim(const std::string& text) {
    std::size_t a = text.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return {};
    std::size_t b = text.find_last_not_of(" \t\r\n");
    return text.substr(a, b - a + 1);
}

// "A,.5,-.25,[...],0": the numbers; bracketed shape and text elements are left out.
std::vector<double> ParsePattern(const std::string& line) {
    std::vector<double> dashes;
    // Drops the "A," prefix; the caller has checked that line[1] is a comma.
    std::string body = line.size() > 2 ? line.substr(2) : std::string();
    std::string item;
    int depth = 0;
    // An item counts only when stod consumes all of it, so "0.5x" is dropped, not read as 0.5.
    auto flush = [&] {
        std::string t = Trim(item);
        item.clear();
        if (t.empty())
            return;
        try {
            std::size_t used = 0;
            double v = std::stod(t, &used);
            if (used == t.size())
                dashes.push_back(v);
        } catch (...) {
            // Not a number: an element the stand-in does not draw.
        }
    };
    // "A,.5,-.25,[X,Y],0" gives .5, -.25 and 0: commas inside brackets do not split.
    for (char c : body) {
        if (c == '[')
            ++depth;
        else if (c == ']')
            depth = depth > 0 ? depth - 1 : 0;
        else if (c == ',' && depth == 0)
            flush();
        else if (depth == 0)
            item += c;
    }
    // The last item has no comma after it.
    flush();
    return dashes;
}

bool ReadDefinitions(const char* fileName, std::vector<LinetypeDefinition>& out) {
    // The file search answers in Windows form ("C:\\support\\acad.lin"), so names go through the
    // machine's path mapping like every other file the host opens.
    const std::string path = platform::win::MapToLinux(std::string_view(fileName));
    // An unmappable name is reported as not found.
    if (path.empty())
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    LinetypeDefinition* current = nullptr;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '*') {
            std::size_t comma = platform::text::GbkFind(line, ',');
            LinetypeDefinition def;
            // The name is the text between '*' and the first comma; with no comma there is no
            // description.
            def.name = Trim(line.substr(1, comma == std::string::npos ? std::string::npos : comma - 1));
            if (comma != std::string::npos)
                def.description = Trim(line.substr(comma + 1));
            out.push_back(def);
            // The pointer is taken after the push_back that could move the vector, and is replaced
            // at the next header.
            current = &out.back();
        } else if (current != nullptr && (line[0] == 'A' || line[0] == 'a') && line.size() > 1 && line[1] == ',') {
            current->dashes = ParsePattern(line);
            // Only the first pattern line after a header is kept. A pattern line with no header
            // before it, or a second one, is ignored.
            current = nullptr;
        }
    }
    return true;
}
}  // namespace

Acad::ErrorStatus AcDbDatabase::loadLineTypeFile(const char* name, const char* fileName) {
    if (name == nullptr || *name == '\0' || fileName == nullptr)
        return Acad::eInvalidInput;
    std::vector<LinetypeDefinition> defs;
    if (!ReadDefinitions(fileName, defs))
        return Acad::eFileNotFound;
    // "*" loads every definition. A single name is matched without regard to case.
    bool all = std::string(name) == "*";
    AcDbLinetypeTable* table = nullptr;
    Acad::ErrorStatus es = getLinetypeTable(table, AcDb::kForWrite);
    if (es != Acad::eOk)
        return es;
    // For a single name, the status stays eKeyNotFound when no definition matches.
    es = all ? Acad::eOk : Acad::eKeyNotFound;
    for (const auto& def : defs) {
        if (!all && !platform::text::GbkEqualNoCase(def.name, name))
            continue;
        // Names already in the table are skipped, silently for "*".
        if (table->has(def.name.c_str())) {
            if (!all)
                es = Acad::eDuplicateRecordName;
            continue;
        }
        auto* record = new AcDbLinetypeTableRecord;
        Acad::ErrorStatus added = record->setName(def.name.c_str());
        record->setComments(def.description.c_str());
        // At most 12 dash lengths are kept; any beyond are dropped.
        record->setNumDashes(static_cast<int>(std::min<std::size_t>(def.dashes.size(), 12)));
        for (int i = 0; i < record->numDashes(); ++i)
            record->setDashLengthAt(i, def.dashes[static_cast<std::size_t>(i)]);
        // The record is added only if its name was accepted. Otherwise, or if the add fails, it is
        // deleted, since the table did not take it.
        if (added == Acad::eOk)
            added = table->add(record);
        if (added == Acad::eOk)
            record->close();
        else
            delete record;
        if (!all)
            es = added;
    }
    // Every path that opened the table closes it here.
    table->close();
    return es;
}
