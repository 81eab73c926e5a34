#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cadastral/attribute_data.h"
#include "cadastral/parcel_boundary.h"
#include "drawingutil/host_objects.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/db_text.h"
#include "platform/text/gbk.h"
#include "relation_table_parts.h"

namespace cadastral {
using namespace relation_parts;

namespace {

// A line note belongs to a line when the point it names lies this close to one of its vertices.
constexpr double kNotePointTolerance = 0.001;

double DistanceToPiece(const AcGePoint2d& p, const AcGePoint2dArray& piece) {
    double best = HUGE_VAL;
    for (int i = 0; i + 1 < piece.length(); ++i) {
        const AcGePoint2d& a = piece[i];
        const AcGePoint2d& b = piece[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length2 = dx * dx + dy * dy;
        double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, p.distanceTo(AcGePoint2d(a.x + t * dx, a.y + t * dy)));
    }
    return best;
}

}  // namespace

TableOutcome WriteJzxReJzd(CRelationExport& context, const BoundaryPointIndex& index) {
    static const DbfFieldDef kFields[] = {{"JZXDM", 10, 30, 0}, {"JZDDM", 20, 30, 0}};
    RelationTable table(context, "jzx_re_jzd", kFields, 2);
    if (const TableOutcome created = table.Create(static_cast<int>(context.parcels.size()));
        created != TableOutcome::Written)
        return created;
    // Codes compare without letter case; a line shared by two parcels is written under the first.
    TextSet written;
    HandleSet pairedLines, pairedNotes;
    struct Note {
        AcDbObjectId id;
        AcGePoint2d position;
        bool named = false;  // it names the first point of its line
        AcGePoint2d named_at;
    };
    // A boundary point's JZDDM as read on its first request: a point ends two lines at least.
    HandleTable<std::string> pointCodes;
    auto pointCode = [&](AcDbObjectId point) -> const std::string& {
        auto [at, added] = pointCodes.TryEmplace(Key(point));
        if (added)
            *at = Attribute(point, "JZDDM");
        return *at;
    };
    int item = 0;
    for (const CRelationExport::Parcel& parcel : context.parcels) {
        table.Step(item++);
        std::vector<Note> notes;
        for (AcDbObjectId member : ReadParcelNotes(context, parcel.id).lineNotes) {
            ads_name entity;
            if (!drawingutil::NameOf(member, entity))
                continue;
            Note note;
            note.id = member;
            // Its place and the point it names, read while it is open.
            AcDbText* text = nullptr;
            if (acdbOpenObject(text, member, AcDb::kForRead) == Acad::eOk) {
                note.position = AcGePoint2d(text->position().x, text->position().y);
                double x = 0, y = 0;
                note.named = GetXDataReal(*text, "JZX_ZJ_X", x) && GetXDataReal(*text, "JZX_ZJ_Y", y);
                note.named_at = AcGePoint2d(x, y);
                text->close();
            }
            notes.push_back(note);
        }
        if (notes.empty())
            continue;
        bool whole = false;
        const std::vector<ParcelLine>* lines = ReadParcelLines(context, parcel.id, index, whole);
        if (lines == nullptr || !whole)
            continue;
        for (const ParcelLine& line : *lines) {
            const std::string key = platform::text::GbkToUpper(line.code);
            if (written.Contains(key) || line.piece.isEmpty())
                continue;
            AcGePoint2d centre;
            AcDbObjectId start, end;
            if (index.FindBoundaryPoint(line.piece[0], centre, start) &&
                index.FindBoundaryPoint(line.piece[line.piece.length() - 1], centre, end)) {
                written.Insert(key);
                // The line's JZXDM is its code as the run read it; then the point's JZDDM.
                for (AcDbObjectId point : {start, end}) {
                    table.writer.SetFieldByName("JZXDM", line.code);
                    table.writer.SetFieldByName("JZDDM", pointCode(point));
                    table.writer.WriteRecord(true);
                }
            }
            // Of the notes naming a point of the line, the one lying nearest to it.
            if (pairedLines.Contains(Key(line.carrier)))
                continue;
            const Note* chosen = nullptr;
            double nearest = HUGE_VAL;
            for (const Note& note : notes) {
                if (!note.named)
                    continue;
                bool atVertex = false;
                for (int i = 0; i < line.piece.length(); ++i)
                    if (line.piece[i].distanceTo(note.named_at) <= kNotePointTolerance)
                        atVertex = true;
                if (!atVertex || pairedNotes.Contains(Key(note.id)))
                    continue;
                const double distance = DistanceToPiece(note.position, line.piece);
                if (distance < nearest) {
                    nearest = distance;
                    chosen = &note;
                }
            }
            if (chosen == nullptr)
                continue;
            pairedLines.Insert(Key(line.carrier));
            pairedNotes.Insert(Key(chosen->id));
            *context.parcelLines->notedLineCodes.TryEmplace(Key(line.carrier)).first = line.code;
            context.lineNoteLines.append(line.carrier);
            context.lineNoteTexts.append(chosen->id);
        }
    }
    return table.Close();
}

}  // namespace cadastral
