/*
 * Writes the package's relation tables in a fixed order, and fills a boundary line's row fields
 * from the line and one of its end points. WriteRelationTables runs each table writer in turn and
 * prints a message for any table not written. A Failed outcome stops the run, while other outcomes
 * let the next table run. Row fields are read through an AttributeReader, which keeps each
 * attribute after its first read, so one reader shared over many rows opens each entity's data
 * only once.
 */
#include "cadastral/relation_tables.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/cad/prompts.h"
#include "relation_table_parts.h"

namespace cadastral {
using namespace relation_parts;

namespace {

// Attributes as read on their first request within one table, which changes none of them: a
// boundary point ends two lines, and each line gives two rows.
class AttributeReader {
public:
    const std::string& Read(AcDbObjectId id, const std::string& application) {
        // The key is the handle key as decimal text joined to the application by a NUL, so id 12
        // with "AB" and id 1 with "2AB" cannot collide. A new key is read once, and later calls
        // reuse the stored text, even an empty one.
        auto [at, added] = read_.try_emplace(std::to_string(Key(id)) + '\0' + application);
        if (added)
            at->second = Attribute(id, application.c_str());
        // The reference stays valid while the reader lives, because unordered_map does not move
        // its elements when it rehashes.
        return at->second;
    }

private:
    std::unordered_map<std::string, std::string> read_;
};

void BuildBoundaryLineCodesWith(AttributeReader& reader, DbfTableWriter& writer, const DbfFieldDef* fields, int count,
                                AcDbObjectId line, AcDbObjectId start, AcDbObjectId end, int number) {
    // Number 1 takes point attributes from the start point; any other number takes them from the
    // end point.
    const AcDbObjectId point = number == 1 ? start : end;
    for (int i = 0; i < count; ++i) {
        const DbfFieldDef& field = fields[i];
        // Field names are fixed-size arrays that need not end in a NUL, so strnlen bounds the read
        // to the array.
        const std::string name(field.name, strnlen(field.name, sizeof(field.name)));
        // JZXDM is tested first, so it always comes from the line whatever its kind. Kinds 0 and
        // 20 read the chosen point, and kind 10 reads the line, each using the field's own name as
        // the application. Other kinds leave the field as it was.
        if (name == "JZXDM") {
            writer.SetFieldByName(name, reader.Read(line, "JZXDM"));
        } else if (field.kind == 0 || field.kind == 20) {
            writer.SetFieldByName(name, reader.Read(point, name));
        } else if (field.kind == 10) {
            writer.SetFieldByName(name, reader.Read(line, name));
        }
    }
}

}  // namespace

void BuildBoundaryLineCodes(DbfTableWriter& writer, const DbfFieldDef* fields, int count, AcDbObjectId line,
                            AcDbObjectId start, AcDbObjectId end, int number) {
    // A fresh reader is made for each call, so this entry point keeps nothing between rows.
    AttributeReader reader;
    BuildBoundaryLineCodesWith(reader, writer, fields, count, line, start, end, number);
}

bool WriteRelationTables(CRelationExport& context, const BoundaryPointIndex& index) {
    struct Step {
        const char* name;
        TableOutcome (*write)(CRelationExport&, const BoundaryPointIndex&);
    };
    static const Step kSteps[] = {{"jzx_re_gd", WriteJzxReGd},   {"zd_re_jzx", WriteZdReJzx},
                                  {"jzx_re_jzd", WriteJzxReJzd}, {"zd_re_zj", WriteZdReZj},
                                  {"jzd_re_zj", WriteJzdReZj},   {"jzx_re_zj", WriteJzxReZj},
                                  {"fw_re_zj", WriteFwReZj}};
    for (const Step& step : kSteps) {
        const TableOutcome outcome = step.write(context, index);
        if (outcome == TableOutcome::Written)
            continue;
        acutPrintf("\n生成%s失败", step.name);
        // The run returns true unless a table Failed, even when some other table was not written.
        if (outcome == TableOutcome::Failed)
            return false;
    }
    return true;
}

}  // namespace cadastral
