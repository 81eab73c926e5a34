/*
 * Writes four relation tables that pair annotation texts with parcels, boundary points, boundary
 * lines and houses, each through a RelationTable built on the shared CRelationExport context.
 * Every writer follows the same order: Create sized by the number of items it will Step through,
 * one Step per item, a Row for each matched pair, then Close. When Create reports anything but
 * Written, that outcome is returned unchanged. Matched entities are also appended to
 * context.exportList, which the later shape export of a partial package selects from.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cadastral/attribute_data.h"
#include "cadastral/entity_selection.h"
#include "cadastral/feature_picking.h"
#include "drawingutil/entity_xdata.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/polygon_selection.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/db_entity.h"
#include "platform/cad/prompts.h"
#include "platform/text/gbk.h"
#include "relation_table_parts.h"

namespace cadastral {
using namespace relation_parts;

namespace {

// XData application under which each boundary point keeps the serial that is appended to its note
// key.
constexpr const char* kApp = "MIRET";

}  // namespace

// Writes one row for each note ReadParcelNotes lists as another note of a parcel. Step counts
// parcels, not rows, so a parcel with three such notes advances progress once but writes three
// rows.
TableOutcome WriteZdReZj(CRelationExport& context, const BoundaryPointIndex&) {
    static const DbfFieldDef kFields[] = {{"ZDDM", 900, 30, 0}, {"ZJDM", 0, 30, 0}};
    RelationTable table(context, "zd_re_zj", kFields, 2);
    if (const TableOutcome created = table.Create(static_cast<int>(context.parcels.size()));
        created != TableOutcome::Written)
        return created;
    int item = 0;
    for (const CRelationExport::Parcel& parcel : context.parcels) {
        table.Step(item++);
        for (AcDbObjectId member : ReadParcelNotes(context, parcel.id).otherNotes) {
            table.Row({{"ZDDM", parcel.code}, {"ZJDM", Attribute(member, "ZJDM")}});
            // A whole-drawing export selects every entity itself and never reads exportList, so
            // these notes are listed only for a partial export.
            if (!context.wholeDrawing)
                context.exportList.append(member);
        }
    }
    return table.Close();
}

TableOutcome WriteJzdReZj(CRelationExport& context, const BoundaryPointIndex&) {
    static const DbfFieldDef kFields[] = {{"JZDDM", 0, 30, 0}, {"ZJDM", 0, 30, 0}};
    std::vector<std::pair<long, AcDbObjectId>> points;
    for (int i = 0; i < context.boundaryPoints.length(); ++i)
        points.emplace_back(LongAttribute(context.boundaryPoints[i], "JZDH"), context.boundaryPoints[i]);
    // The stable sort writes points in ascending JZDH order and keeps collection order among equal
    // numbers, so the row order repeats between runs.
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    RelationTable table(context, "jzd_re_zj", kFields, 2);
    if (const TableOutcome created = table.Create(static_cast<int>(points.size())); created != TableOutcome::Written)
        return created;
    int item = 0;
    for (const auto& [number, id] : points) {
        table.Step(item++);
        const std::string kind = Attribute(id, "JZDLX");
        // The key prefix is T when JZDLX begins with the character 2 and J otherwise: "21" gives
        // T, while "11" or an empty JZDLX gives J. The serial from XData follows the prefix when
        // the point has one.
        std::string key = kind.rfind('2', 0) == 0 ? "T" : "J";
        std::string serial;
        if (ReadEntityXData(id, kApp, serial, kXDataLong, 2, true, false))
            key += serial;
        // The binary search relies on context.notes being sorted by text, which CollectNotes does
        // before any table is written.
        auto at =
            std::lower_bound(context.notes.begin(), context.notes.end(), key,
                             [](const CRelationExport::Note& note, const std::string& k) { return note.text < k; });
        // A point without a note of exactly that text gets no row. Among notes of equal text,
        // lower_bound takes the first.
        if (at == context.notes.end() || at->text != key)
            continue;
        // Point notes are listed in every scope, unlike the notes of the other writers.
        context.exportList.append(at->id);
        table.Row({{"JZDDM", Attribute(id, "JZDDM")}, {"ZJDM", Attribute(at->id, "ZJDM")}});
    }
    return table.Close();
}

TableOutcome WriteJzxReZj(CRelationExport& context, const BoundaryPointIndex&) {
    static const DbfFieldDef kFields[] = {{"JZXDM", 0, 30, 0}, {"ZJDM", 0, 30, 0}};
    // Lines and note texts are paired by position, so only the first count entries of the longer
    // array are used.
    const int count = std::min(context.lineNoteLines.length(), context.lineNoteTexts.length());
    // With no pairs the table is never created, and the writer refuses.
    if (count == 0) {
        acutPrintf("\n当前图上没有界址线注记");
        return TableOutcome::Refused;
    }
    std::vector<std::pair<long, int>> order;
    for (int i = 0; i < count; ++i)
        order.emplace_back(LongAttribute(context.lineNoteLines[i], "JZXH"), i);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    RelationTable table(context, "jzx_re_zj", kFields, 2);
    if (const TableOutcome created = table.Create(count); created != TableOutcome::Written)
        return created;
    int item = 0;
    for (const auto& [number, i] : order) {
        table.Step(item++);
        AcDbEntity* note = nullptr;
        // A note that will not open for reading is skipped, which leaves its line without a row.
        if (acdbOpenObject(note, context.lineNoteTexts[i], AcDb::kForRead) != Acad::eOk)
            continue;
        const std::string noteCode = Attribute(*note, "ZJDM");
        note->close();
        // The line's code as the run read it with its lines, which nothing has changed since.
        const std::string* lineCode = context.parcelLines != nullptr
                                          ? context.parcelLines->notedLineCodes.Find(Key(context.lineNoteLines[i]))
                                          : nullptr;
        // Falls back to the line's own JZXDM when there is no parcel-line reading or the reading
        // has no code for this line.
        table.Row({{"JZXDM", lineCode != nullptr ? *lineCode : Attribute(context.lineNoteLines[i], "JZXDM")},
                   {"ZJDM", noteCode}});
    }
    return table.Close();
}

TableOutcome WriteFwReZj(CRelationExport& context, const BoundaryPointIndex&) {
    static const DbfFieldDef kFields[] = {{"FWDM", 0, 30, 0}, {"ZJDM", 0, 30, 0}};
    // Writes one row for each member of the house's group that is a text and still resolves to an
    // ads_name. The house code FWDM repeats on every row.
    auto houseRows = [&](RelationTable& table, AcDbObjectId house) {
        const std::string code = Attribute(house, "FWDM");
        AcDbObjectIdArray members;
        ReadGroupMembers(house, members);
        for (int i = 0; i < members.length(); ++i) {
            const AcDbObjectId member = members[i];
            ads_name entity;
            if (!IsText(member) || !drawingutil::NameOf(member, entity))
                continue;
            table.Row({{"FWDM", code}, {"ZJDM", Attribute(member, "ZJDM")}});
            if (!context.wholeDrawing)
                context.exportList.append(member);
        }
    };
    RelationTable table(context, "fw_re_zj", kFields, 2);
    // For the whole drawing, the houses are the filtered entities whose code passes IsHouseCode
    // and whose ZDDM is not empty. One Step is made per selected entity.
    if (context.wholeDrawing) {
        Selection houses;
        // A failed selection is dropped before its length sizes the table.
        if (!SelectByFilter(houses.Fill(), "*polyline,jmd", "", false))
            houses.Drop();
        if (const TableOutcome created = table.Create(houses.Length()); created != TableOutcome::Written)
            return created;
        for (int i = 0; i < houses.Length(); ++i) {
            table.Step(i);
            ads_name entity;
            AcDbObjectId id;
            if (!houses.At(i, entity, id))
                continue;
            std::string code;
            GetEntityCode(entity, code);
            if (IsHouseCode(code) && !Attribute(id, "ZDDM").empty())
                houseRows(table, id);
        }
        return table.Close();
    }
    // For a partial export the table is sized by parcels and steps once per parcel.
    if (const TableOutcome created = table.Create(static_cast<int>(context.parcels.size()));
        created != TableOutcome::Written)
        return created;
    int item = 0;
    for (const CRelationExport::Parcel& parcel : context.parcels) {
        table.Step(item++);
        // Houses built up to the parcel line cross it; the parcel code tells whose they are.
        AcGePoint2dArray outline;
        Selection found;
        // A parcel whose outline or crossing selection fails is skipped after its set is dropped.
        if (!Outline(parcel.id, outline) || !SelectByPolygon(outline, "CP", found.Fill(), 0.0)) {
            found.Drop();
            continue;
        }
        for (int i = 0; i < found.Length(); ++i) {
            ads_name entity;
            AcDbObjectId id;
            if (!found.At(i, entity, id) || !IsPolylineOn(id, "JMD"))
                continue;
            std::string code;
            GetEntityCode(entity, code);
            // These three codes are excluded even where IsHouseCode would accept them.
            if (code == "141200" || code == "141300" || code == "141400" || !IsHouseCode(code))
                continue;
            // ZDDM is compared with the parcel code without regard to case in GBK. A house that
            // crosses several parcels therefore belongs only to those with its code.
            if (!platform::text::GbkEqualNoCase(Attribute(id, "ZDDM"), parcel.code))
                continue;
            houseRows(table, id);
            // The house itself is listed only in this branch; the whole-drawing branch never feeds
            // exportList.
            context.exportList.append(id);
        }
    }
    return table.Close();
}

}  // namespace cadastral
