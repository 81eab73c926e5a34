/*
 * Writes areas to GIS output files in two ways. For parcels coded 300000, ExportBoundarySegments
 * first numbers each side, stores that number on the side's vertex under MBBSM, writes the side as
 * a line and records its line in SegmentLines. ExportParcelAreas then reads those marks back to
 * list the lines of each parcel and its islands, so it must run after the first pass with the same
 * SegmentLines. ExportAssembledAreas instead cuts a group's members into shared stretches, writes
 * each stretch once and lists the stretches of every member. BuildArea joins the rings, drops
 * repeated rounds, and then either builds the area with its record or reports it.
 */
#include "gisexchange/area_writers.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "drawingutil/curve_kinds.h"
#include "drawingutil/distances.h"
#include "drawingutil/entity_xdata.h"
#include "drawingutil/groups.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/message_pump.h"
#include "drawingutil/point_rings.h"
#include "drawingutil/polyline_vertices.h"
#include "drawingutil/vertex_order.h"
#include "gisexchange/area_members.h"
#include "gisexchange/browser_bridge.h"
#include "gisexchange/feature_records.h"
#include "gisexchange/feature_writers.h"
#include "gisexchange/member_cutting.h"
#include "gisexchange/side_marks.h"
#include "platform/gis/mapdsp60.h"

#include "feature_params.h"

namespace gisexchange {
namespace {

using drawingutil::NameOf;
using platform::text::Format;

// An entry of an area's line list whose line was never written.
constexpr LONG kMissingLine = std::numeric_limits<LONG>::min();

// The line number of a side from its mark: the side's line, backwards for a negative mark;
// missing when the side has none or its line was not written.
template <typename Lines>
LONG LineOfMark(const Lines& lineOfNumber, long mark) {
    const auto found = lineOfNumber.find(mark < 0 ? -mark : mark);
    if (found == lineOfNumber.end() || found->second <= 0)
        return kMissingLine;
    return mark < 0 ? -found->second : found->second;
}

// The lines of the boundary's sides in order, once round a ring that it lists more than once.
void AppendSides(const SegmentLines& segmentLines, const ads_name boundary, const std::vector<AcDbObjectId>& vertices,
                 std::vector<LONG>& list) {
    // Each vertex starts one side, and rounds tell which vertices begin a repeated pass of the
    // ring. Vertices past the end of rounds.sideOf are always kept.
    const RingRounds rounds = CurveRingRounds(boundary, false);
    for (std::size_t j = 0; j < vertices.size(); ++j) {
        if (j < rounds.sideOf.size() && !rounds.IsFirstRound(static_cast<int>(j)))
            continue;
        ads_name name{};
        long mark = 0;
        // Every kept vertex adds exactly one entry, even one with no name or no MBBSM data. Such a
        // vertex is looked up as mark 0 instead of being dropped.
        if (NameOf(vertices[j], name))
            GetXDataLong(name, "MBBSM", mark);
        list.push_back(LineOfMark(segmentLines.lineOfSegment, mark));
    }
}

// Builds the area unless an entry of its list lacks a line; the area takes a number either way.
void BuildArea(TableExporter& exporter, GisOutputFile& output, const ads_name entity, const std::vector<LONG>& rings,
               const AreaParams& params, const std::string& code) {
    TableExportState& state = ExportState();
    // list[0] is reserved for the count of the entries that follow it. It is filled in once all
    // rings are in.
    std::vector<LONG> list(1);
    // An area with no entries is never built.
    bool whole = !rings.empty();
    // A ring whose lines go round it more than once (a boundary listed twice) is the ring once.
    for (auto start = rings.begin(); start != rings.end();) {
        // Rings are separated by 0 entries; end is the next separator or the end of the list.
        const auto end = std::find(start, rings.end(), 0);
        // Only the first `round` entries of each ring are kept. Example: a ring 5 7 9 5 7 9 whose
        // entries repeat with period 3 keeps 5 7 9.
        const int round =
            RoundLength(static_cast<int>(end - start), [&](int i, int j) { return start[i] == start[j]; });
        for (auto entry = start; entry != start + round; ++entry) {
            // One kMissingLine entry anywhere in a kept round marks the whole area as not
            // buildable.
            whole = whole && *entry != kMissingLine;
            list.push_back(*entry);
        }
        if (end == rings.end())
            break;
        list.push_back(0);
        start = end + 1;
    }
    // Example: rings 4 -6 0 8 give the list ? 4 -6 0 8, so list[0] becomes 4 and the call receives
    // a size of 5.
    list[0] = static_cast<LONG>(list.size() - 1);
    // The id is taken before building, so an area that fails still uses up a number.
    const long id = ++state.nextFeatureId;
    LONG number = 0;
    // An area with a missing line, or one without an open file, is never built. Its number stays 0
    // and it falls through to the report.
    if (whole && output.handles.file > 0)
        number = GisBuildArea(output.handles.file, list.data(), static_cast<LONG>(list.size()), params.bytes);
    if (number > 0) {
        // Group number 0 lets WriteFeatureRecord look the entity's group up itself.
        WriteFeatureRecord(output, entity, *output.tmpl, number, GIS_KIND_AREA, id, exporter, code, 0);
        return;
    }
    // Any area not built, for any of the reasons above, is reported together with its entity and
    // code.
    SendEntityToBrowser(
        kExportReportTitle,
        Format("发现一个面，该实体编码为<%s>，其边界线没有全部写入，该面未能转换", code.c_str()).c_str(), entity);
}

}  // namespace

void ExportBoundarySegments(TableExporter& exporter, const AreaGroup& group, GisOutputFile* sides,
                            GisOutputFile* parcels, SegmentLines& segmentLines, drawingutil::ProgressScope& progress) {
    TableExportState& state = ExportState();
    // A parcel left out of the sides could be one the host's selection finds: the host is then
    // asked for every side.
    NeighbourSides neighbours;
    // known is passed to MarkNeighbourSegment only when ClearBoundaryMarks succeeds; otherwise it
    // is null.
    const NeighbourSides* known = ClearBoundaryMarks(&neighbours) ? &neighbours : nullptr;
    int position = 0;
    for (const ExportEntry& entry : group.entries) {
        progress.Step(position++);
        ads_name parcel{};
        if (!NameOf(entry.id, parcel))
            continue;
        std::string code = CodeOf(parcel);
        // Only entries coded 300000 are numbered here; every other member of the group is skipped.
        if (code != "300000")
            continue;
        std::vector<AcDbObjectId> vertices;
        AcGePoint2dArray points;
        // An entry needs both its boundary vertices and a non-empty point list. If either is
        // missing, none of its sides is written.
        if (!CollectBoundaryVertices(parcel, vertices) || !GetCurvePoints(parcel, points, 0) || points.isEmpty())
            continue;
        // A side that is an arc is written along it; without the bulges every side is straight.
        AcGeDoubleArray bulges;
        // Bulges are used only when there is exactly one per point. Otherwise all are dropped, so
        // bulges[j] is never read out of range.
        if (!GetCurveBulges(parcel, bulges, 0) || bulges.length() != points.length())
            bulges.removeAll();
        AcDbObjectId groupId;
        const long groupNumber = FindEntityGroup(parcel, groupId) ? GroupNumber(groupId) : 0;
        // n covers only the vertices that have a point. Rounds are read only when every point has
        // a vertex.
        const int n = std::min(static_cast<int>(vertices.size()), points.length());
        // A ring listed more than once has its sides once: the later rounds take the first's marks,
        // and sides of no length between them none.
        const RingRounds rounds = n == points.length()
                                      ? ReadRingRounds(points, bulges.isEmpty() ? nullptr : &bulges, true, false)
                                      : RingRounds();
        for (int j = 0; j < n; ++j) {
            if (!rounds.IsFirstRound(j))
                continue;
            ads_name vertex{};
            if (!NameOf(vertices[static_cast<std::size_t>(j)], vertex))
                continue;
            long mark = 0;
            // A side that already has a nonzero mark is left alone and not written again, so its
            // existing number stays the one that areas refer to.
            if (GetXDataLong(vertex, "MBBSM", mark) && mark != 0)
                continue;
            const AcGePoint2d& a = points[j];
            // The side runs from point j to the next point, wrapping from the last point to the
            // first, so a closed ring of k points gives k sides.
            const AcGePoint2d& b = points[(j + 1) % points.length()];
            // The side's number comes from the same counter as feature ids. It therefore serves as
            // both the MBBSM mark and the record id.
            const long number = ++state.nextFeatureId;
            // A failed write of the mark is reported, but the side is still exported.
            if (!SetXDataLong(vertex, "MBBSM", number))
                ReportUnchangeableEntity(parcel);
            MarkNeighbourSegment(a, b, parcel, number, known);
            const double bulge = bulges.isEmpty() ? 0 : bulges[j];
            if (sides != nullptr) {
                const LONG line = ExportSegmentFeature(*sides, a, b, bulge);
                // segmentLength must be set before WriteFeatureRecord, because its segment-length
                // field reads the value from the output.
                sides->segmentLength = Distance2d(a, b);
                // Only a line that the file accepted gets a record, coded 303000.
                if (line > 0)
                    WriteFeatureRecord(*sides, vertex, *sides->tmpl, line, GIS_KIND_LINE, number, exporter, "303000",
                                       groupNumber);
            }
            if (parcels != nullptr) {
                const LONG line = ExportSegmentFeature(*parcels, a, b, bulge);
                // The side is recorded for the parcel pass even when its line is not positive.
                // LineOfMark later treats such a line as missing.
                segmentLines.segments.push_back(number);
                segmentLines.lines.push_back(line);
                segmentLines.lineOfSegment[number] = line;
            }
        }
        // After numbering, each side of a later round copies the mark of its first-round side, so
        // AppendSides sees the same number on both. A first side that has no mark leaves the copy
        // unmarked.
        for (int j = 0; j < static_cast<int>(rounds.sideOf.size()); ++j) {
            const int first = rounds.sideOf[static_cast<std::size_t>(j)];
            ads_name side{}, vertex{};
            long mark = 0;
            if (first >= 0 && first != j && NameOf(vertices[static_cast<std::size_t>(first)], side) &&
                GetXDataLong(side, "MBBSM", mark) && mark != 0 && NameOf(vertices[static_cast<std::size_t>(j)], vertex))
                SetXDataLong(vertex, "MBBSM", mark);
        }
    }
}

void ExportParcelAreas(TableExporter& exporter, const AreaGroup& group, GisOutputFile& parcels,
                       const SegmentLines& segmentLines, drawingutil::ProgressScope& progress) {
    // The parameters and the index of entities coded 300000 are made once for all parcels.
    const AreaParams params = MakeAreaParams(RowOf("300000"));
    const EntityBoxes* parcelsOfCode = EntitiesOfCode(exporter, "300000");
    int position = 0;
    for (const ExportEntry& entry : group.entries) {
        progress.Step(position++);
        ads_name parcel{};
        if (!NameOf(entry.id, parcel))
            continue;
        std::vector<AcDbObjectId> vertices;
        std::vector<LONG> rings;
        if (CollectBoundaryVertices(parcel, vertices))
            AppendSides(segmentLines, parcel, vertices, rings);
        std::vector<AcDbObjectId> islands;
        CollectIslands(parcel, "300000", islands, parcelsOfCode);
        for (AcDbObjectId island : islands) {
            ads_name name{};
            // An island whose vertices cannot be collected is left out without a report, and the
            // area is built without it.
            if (!NameOf(island, name) || !CollectBoundaryVertices(name, vertices))
                continue;
            // The outer ring comes first, and each island follows after a 0 separator, read from
            // its own vertex marks.
            rings.push_back(0);
            AppendSides(segmentLines, name, vertices, rings);
        }
        BuildArea(exporter, parcels, parcel, rings, params, "300000");
        PumpMessages();
    }
}

void ExportAssembledAreas(TableExporter& exporter, const AreaGroup& group, GisOutputFile& output,
                          drawingutil::ProgressScope& progress) {
    TableExportState& state = ExportState();
    // The group named FW also takes the ids in state.islands, so those entities are cut into the
    // same shared stretches as the group's areas.
    const bool houses = group.name == "FW";
    std::vector<AcDbObjectId> members;
    for (const ExportEntry& entry : group.entries)
        members.push_back(entry.id);
    if (houses)
        members.insert(members.end(), state.islands.begin(), state.islands.end());
    // The set is sorted, so refs[k] and FindSortedId index members by their place in it, not by
    // entry order.
    const SortedIdSet set = BuildSortedIdSet(members);

    SharedLineSet lines;
    lines.keepContributors = true;
    const std::vector<std::vector<int>> refs = CutMembersIntoSharedLines(set, lines, [](const ads_name entity) {
        const std::string code = CodeOf(entity);
        const ExchangeRow* row = RowOf(code);
        // The boundary is turned in the drawing itself, so each arc must stay on its side.
        if (code != "300000" && row != nullptr && row->reverse == 1 && !ReversePolylineVertices(entity) &&
            GetCurveKind(entity, 0) >= kCurveLightweight)
            ReportUnchangeableEntity(entity);
    });

    // Every distinct stretch once, with the graphic parameters of its first owner's edge code.
    std::unordered_map<int, LONG> lineOfNumber;
    for (std::size_t i = 0; i < lines.lines.size(); ++i) {
        std::string code;
        ads_name owner{};
        // A stretch with no named contributor gets an empty code. Otherwise its code is the
        // owner's code followed by x.
        if (i < lines.contributors.size() && !lines.contributors[i].empty() && NameOf(lines.contributors[i][0], owner))
            code = CodeOf(owner) + "x";
        // A stretch whose write failed maps to -1, which LineOfMark treats as missing.
        lineOfNumber[lines.numbers[i]] = WriteLine(output, lines.lines[i], MakeLineParams(RowOf(code), true));
    }
    // A ref keeps its sign: -n maps to the negated line of stretch n.
    auto mapped = [&](int ref) { return LineOfMark(lineOfNumber, ref); };

    int position = 0;
    for (std::size_t k = 0; k < set.size(); ++k) {
        progress.Step(position++);
        ads_name entity{};
        if (!NameOf(set[k], entity))
            continue;
        const std::string code = CodeOf(entity);
        // Members coded 141910 are not built as areas; in the FW group they serve only as islands.
        if (code == "141910")
            continue;
        AreaParams params = MakeAreaParams(RowOf(code));
        // For code 310000 the colour comes from the land class under DLBM. Each class is looked up
        // once and cached, with -1 recording a class that LookupExchangeCode did not find, so the
        // row's colour stays.
        if (code == "310000") {
            std::string landClass;
            GetXDataAsText(entity, "DLBM", 0, landClass);
            auto& colors = exporter.lookups.landClassColors;
            auto found = colors.find(landClass);
            if (found == colors.end()) {
                int red = 0, green = 0, blue = 0;
                const bool known = LookupExchangeCode("dilei", landClass.c_str(), red, green, blue);
                found = colors.emplace(landClass, known ? GisColorNumber(red, green, blue) : -1).first;
            }
            // A found colour replaces the 32 bits at offset 0 of the area parameters.
            if (found->second >= 0)
                params.Put32(0, static_cast<std::uint32_t>(found->second));
        }
        std::vector<LONG> rings;
        for (int ref : refs[k])
            rings.push_back(mapped(ref));
        std::vector<AcDbObjectId> islands;
        // FW areas take islands coded 141910; any other area takes islands of its own code.
        const std::string islandCode = houses ? "141910" : code;
        CollectIslands(entity, islandCode.c_str(), islands, EntitiesOfCode(exporter, islandCode));
        for (AcDbObjectId island : islands) {
            int at = 0;
            // An island that is outside the set, or has no stretches, is skipped, so the area is
            // built without that hole.
            if (!FindSortedId(set, island, at) || refs[static_cast<std::size_t>(at)].empty())
                continue;
            rings.push_back(0);
            for (int ref : refs[static_cast<std::size_t>(at)])
                rings.push_back(mapped(ref));
        }
        BuildArea(exporter, output, entity, rings, params, code);
        PumpMessages();
    }
}

}  // namespace gisexchange
