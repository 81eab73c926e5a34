/*
 * Turns a planned town into drawing entities and returns a record of each fault it put in, naming
 * the entity by handle and, where there is one, a related entity. DrawTown draws in a fixed order:
 * districts and block patches, then extra patches, then parcels with their notes, surveyed
 * attributes and houses, then boundary points, line points, optional parcel groups and decoys.
 * Last it sets the database extents and scale. One Survey random source is shared by all these
 * steps, so the order of the calls decides which entities get the random faults for a given seed.
 * DrawPoints fills the exact-coordinate PointPlaces map, and GroupParcel reads it, so parcel
 * grouping has to run after the points are drawn.
 */
#include "makedrawing/town_drawing.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

#include "drawingutil/coded_entities.h"
#include "drawingutil/entity_xdata.h"
#include "drawingutil/groups.h"
#include "drawingutil/text_entities.h"
#include "makedrawing/random.h"
#include "plane.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/db_2d_polyline.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_group.h"
#include "platform/cad/db_point.h"

namespace makedrawing {

namespace {

// Sizes in drawing units (metres) of a 1:500 map.
constexpr double kPointRadius = 0.25;
// Both heights are in metres; note offsets further down are multiples of kNoteHeight, e.g. 0.4 ×
// 1.5 = 0.6 m above and below a fraction line.
constexpr double kLabelHeight = 1.5;
constexpr double kNoteHeight = 1.5;

// Application name under which AppendCodeItem adds items to an entity's feature-code data.
const char* const kMiret = "miret";

// A null id gives an empty string, which Record uses to mean that there is no related entity.
std::string HandleOf(AcDbObjectId id) { return id.isNull() ? std::string() : id.handle().text(); }

// Writes one value under its own application name at position 0; kind sets how the text is stored,
// e.g. kXDataReal for coordinates and kXDataLong for ring numbers.
void Attribute(AcDbObjectId id, const char* application, const std::string& value, int kind = kXDataString) {
    WriteEntityXData(id, application, value.c_str(), kind, 0, false, false, false);
}

// Appends an item to the feature-code data, after the code.
void AppendCodeItem(AcDbObjectId id, const std::string& value, int kind) {
    // Position -1 here, where Attribute passes 0. Points call this twice (prefix, then number), so
    // each call adds after the earlier ones.
    WriteEntityXData(id, kMiret, value.c_str(), kind, -1, false, false, false);
}

// Bulges run parallel to the ring: bulge i belongs to the side from vertex i to vertex i + 1. A
// null pointer draws every side straight.
AcDbObjectId Outline(const std::vector<Point2>& ring, const std::vector<double>* bulges, bool closed, const char* code,
                     int type, const char* layer) {
    AcGePoint2dArray points;
    for (const auto& p : ring)
        points.append(AcGePoint2d(p.x, p.y));
    AcGeDoubleArray arcs;
    if (bulges != nullptr)
        for (double b : *bulges)
            arcs.append(b);
    // The arc array is passed only when bulges were given; otherwise the callee gets nullptr
    // rather than an empty array.
    return CreateCodedPolyline(points, 0.0, closed ? 1 : 0, code, 0.0, type, layer,
                               bulges != nullptr ? &arcs : nullptr);
}

AcDbObjectId Text(const Point2& at, const std::string& text, const char* justification, const std::string& code,
                  const char* layer) {
    return CreateText(AcGePoint3d(at.x, at.y, 0), text.c_str(), justification, code.c_str(), kNoteHeight, layer, 0.0,
                      0.0, nullptr);
}

// Adds one record per kind, all naming the same entity; an empty kinds list records nothing.
void Record(std::vector<DrawnFault>& faults, const std::vector<FaultKind>& kinds, AcDbObjectId id,
            const std::string& related = {}) {
    for (FaultKind kind : kinds)
        faults.push_back({kind, HandleOf(id), related});
}

// The block patches' ids, for the patches put over or into them.
std::vector<AcDbObjectId> DrawDistricts(const TownPlan& plan) {
    // District ids are not kept; the outlines carry only their code and name attributes.
    for (const auto& district : plan.districts) {
        AcDbObjectId id = Outline(district.ring, nullptr, true, "321000", kLightweightPolyline, "DJZQ");
        Attribute(id, "DJZQBM", district.code);
        Attribute(id, "DJZQMC", district.name);
    }
    // Ids are kept in plan.patches order, so an extra patch's block index can pick out the patch
    // it lies on.
    std::vector<AcDbObjectId> patches;
    for (const auto& patch : plan.patches)
        patches.push_back(Outline(patch, nullptr, true, "310000", kLightweightPolyline, "DLJ"));
    return patches;
}

// An island that keeps clear of its patch's side is drawn but is no fault.
void DrawExtraPatches(const TownPlan& plan, const std::vector<AcDbObjectId>& blocks, std::vector<DrawnFault>& faults) {
    for (const auto& extra : plan.extraPatches) {
        AcDbObjectId id = Outline(extra.ring, nullptr, true, "310000", kLightweightPolyline, "DLJ");
        // An overlap is always a fault; any other extra kind counts only when it touches its
        // block's side. The block index has to be valid for plan.patches.
        if (extra.kind == FaultKind::OverlappingPatch || extra.touches)
            Record(faults, {extra.kind}, id, HandleOf(blocks[static_cast<std::size_t>(extra.block)]));
    }
}

// The parcel's fraction note: basic parcel number over the land class.
std::vector<AcDbObjectId> DrawParcelNote(const Parcel& parcel) {
    // The three ids come back in the order number, line, land class. SurveyParcel relies on that
    // order when it picks notes by position.
    const Point2& at = parcel.notePosition;
    return {
        Text({at.x, at.y + 0.4 * kNoteHeight}, parcel.number.substr(6, 4), "BC", "302002", "JZD"),
        CreateCodedLine(AcGePoint3d(at.x - 2.0, at.y, 0), AcGePoint3d(at.x + 2.0, at.y, 0), "302001", nullptr, "JZD"),
        Text({at.x, at.y - 0.4 * kNoteHeight}, parcel.landClass, "TC", "302003", "JZD")};
}

// The group is created from the first member, and the rest are appended with null ids skipped. An
// empty list, or any failure to create or open the group, leaves nothing grouped and is not
// reported.
void Group(const std::vector<AcDbObjectId>& members) {
    ads_name first;
    AcDbObjectId groupId;
    if (members.empty() || acdbGetAdsName(first, members[0]) != Acad::eOk || !CreateEntityGroup(first, groupId))
        return;
    AcDbGroup* group = nullptr;
    if (acdbOpenObject(group, groupId, AcDb::kForWrite) != Acad::eOk)
        return;
    for (std::size_t i = 1; i < members.size(); ++i)
        if (!members[i].isNull())
            group->append(members[i]);
    group->close();
}

// What the surveyed attributes add and which of their faults go in.
struct Survey {
    // Held by reference, so the Options passed to DrawTown must outlive the Survey. The single
    // random source is drawn from across parcels, houses and points.
    const Options& options;
    Random random;
    bool on() const { return options.attributes; }
};

// Without a survey, or with attributes off, houses are drawn but not grouped with their notes.
void DrawHouses(const Parcel& parcel, std::vector<DrawnFault>& faults, Survey* survey = nullptr) {
    std::vector<AcDbObjectId> drawn;
    for (const auto& house : parcel.houses) {
        AcDbObjectId id = Outline(house.ring, nullptr, house.closed, house.code.c_str(), kLightweightPolyline, "JMD");
        drawn.push_back(id);
        Attribute(id, "FWJG", house.structure);
        // The floor count is formatted once. It is stored as a real code item and reused as the
        // text of the floor note.
        char floors[16];
        std::snprintf(floors, sizeof(floors), "%d", house.floors);
        AppendCodeItem(id, floors, kXDataReal);
        Point2 centre = Centroid(house.ring);
        // The outline comes first so that Group builds the group from it. The structure word sits
        // at the centroid, and a floor note is added 3 m to the east only for more than one floor.
        std::vector<AcDbObjectId> members = {id, Text(centre, house.structureWord, "M", house.code + "-1", "JMD")};
        if (house.floors > 1)
            members.push_back(Text({centre.x + 2 * kNoteHeight, centre.y}, floors, "M", house.code + "-2", "JMD"));
        if (survey != nullptr && survey->on())
            Group(members);
        // overlaps indexes the houses drawn so far in this parcel, including the current one; -1
        // or below means that no other house is named.
        std::string covered = house.overlaps >= 0 ? HandleOf(drawn[static_cast<std::size_t>(house.overlaps)]) : "";
        Record(faults, house.faults, id, covered);
    }
}

// A boundary point and its label, as drawn.
struct DrawnPoint {
    AcDbObjectId point, label;
};

// Places match exactly: parcels and points are planned from the same coordinates.
using PointPlaces = std::map<std::pair<double, double>, std::vector<DrawnPoint>>;

void DrawPoints(const TownPlan& plan, std::vector<DrawnFault>& faults, Survey& survey, PointPlaces& places) {
    const FaultRates& rates = survey.options.rates;
    std::vector<AcDbObjectId> byNumber;
    for (const auto& point : plan.points) {
        AcGePoint3d centre(point.at.x, point.at.y, 0);
        // Turning points use prefix G, code 301100 and layer GD; the others use J, 301000 and JZP.
        const char* prefix = point.turning ? "G" : "J";
        AcDbObjectId id = point.turning ? CreateCodedCircle(centre, kPointRadius, "301100", nullptr, "GD")
                                        : CreateCodedCircle(centre, kPointRadius, "301000", nullptr, "JZP");
        AppendCodeItem(id, prefix, kXDataString);
        AppendCodeItem(id, std::to_string(point.number), kXDataLong);
        // The label stays null when the point is unlabelled, and GroupParcel skips null ids.
        DrawnPoint drawn{id, {}};
        if (point.labelled) {
            std::string label = prefix + std::to_string(point.number);
            drawn.label = CreateText(AcGePoint3d(point.at.x + 0.5, point.at.y + 0.5, 0), label.c_str(), "", "301001",
                                     kLabelHeight, "JZP", 0.0, 0.0, nullptr);
        }
        // Several points at one place are all kept under the same key.
        places[{point.at.x, point.at.y}].push_back(drawn);
        std::string repeated;
        // The first J point with a given number owns it. A later point with the same number names
        // the owner as related, e.g. two points numbered 5 give the second's faults the first's
        // handle. Turning points take no part.
        if (!point.turning) {
            auto n = static_cast<std::size_t>(point.number);
            if (byNumber.size() <= n)
                byNumber.resize(n + 1);
            if (!byNumber[n].isNull())
                repeated = HandleOf(byNumber[n]);
            else
                byNumber[n] = id;
        }
        Record(faults, point.faults, id, repeated);
        // Turning points get no JBLX attribute, no empty-field roll and no twin.
        if (point.turning)
            continue;
        if (survey.on()) {
            // Testing the rate first means a zero rate consumes no random draw. A point that gets
            // an EmptyField fault gets no JBLX at all.
            if (rates.emptyFields > 0 && survey.random.Chance(rates.emptyFields))
                Record(faults, {FaultKind::EmptyField}, id);
            else
                Attribute(id, "JBLX", "3");
        }
        // The twin lies 2 mm east of the point and has the same number. It is not added to places
        // or byNumber, so it is never grouped or counted as a repeated number.
        if (rates.doubledPoints > 0 && survey.random.Chance(rates.doubledPoints)) {
            AcDbObjectId twin = CreateCodedCircle(AcGePoint3d(point.at.x + 0.002, point.at.y, 0), kPointRadius,
                                                  "301000", nullptr, "JZP");
            AppendCodeItem(twin, "J", kXDataString);
            AppendCodeItem(twin, std::to_string(point.number), kXDataLong);
            if (survey.on())
                Attribute(twin, "JBLX", "3");
            Record(faults, {FaultKind::DoubledPoint}, twin, HandleOf(id));
        }
    }
}

// The parcel first, then each vertex's boundary points and labels, in ring order; a point at two
// vertices of one ring joins once.
void GroupParcel(AcDbObjectId parcel, const std::vector<Point2>& ring, const PointPlaces& places) {
    // The parcel outline starts the group and is the only member when no vertex matches a drawn
    // point.
    ads_name name{};
    AcDbObjectId groupId;
    if (acdbGetAdsName(name, parcel) != Acad::eOk || !CreateEntityGroup(name, groupId))
        return;
    AcDbGroup* group = nullptr;
    if (acdbOpenObject(group, groupId, AcDb::kForWrite) != Acad::eOk)
        return;
    // Lookups use exact coordinates, so only vertices copied from a point's own coordinates match.
    // The has check keeps a point shared by two vertices from being appended twice.
    for (const Point2& vertex : ring) {
        const auto found = places.find({vertex.x, vertex.y});
        if (found == places.end())
            continue;
        for (const DrawnPoint& point : found->second)
            for (AcDbObjectId id : {point.point, point.label})
                if (!id.isNull() && !group->has(id))
                    group->append(id);
    }
    group->close();
}

// Shoelace area of the straight-sided ring; any bulges are ignored. Example: the square (0,0)
// (10,0) (10,10) (0,10) sums to 200, giving 100. fabs makes the orientation irrelevant.
double RingArea(const std::vector<Point2>& ring) {
    double twice = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Point2& a = ring[i];
        const Point2& b = ring[(i + 1) % ring.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

// The parcel's ring with a vertex put in the middle of its first straight side long enough,
// and the index of the new vertex; -1 when no side will do.
int InsertBareVertex(std::vector<Point2>& ring, std::vector<double>& bulges) {
    // bulges must be as long as ring. Arcs and sides shorter than 4 m are skipped. For example, a
    // side from (0,0) to (10,0) gets (5,0) at index 1, with a straight bulge inserted at the same
    // index to keep the arrays aligned.
    for (std::size_t e = 0; e < ring.size(); ++e) {
        const Point2& a = ring[e];
        const Point2& b = ring[(e + 1) % ring.size()];
        if (bulges[e] != 0.0 || std::hypot(b.x - a.x, b.y - a.y) < 4.0)
            continue;
        const auto at = static_cast<std::ptrdiff_t>(e + 1);
        ring.insert(ring.begin() + at, Point2{(a.x + b.x) / 2, (a.y + b.y) / 2});
        bulges.insert(bulges.begin() + at, 0.0);
        return static_cast<int>(at);
    }
    return -1;
}

// The surveyed attributes of a parcel: its owner and land class, the line kinds on the vertices
// of an old-style outline, and its notes grouped with it: number, fraction line, land class,
// owner, area, and one note per boundary line (from each vertex on a boundary point, not twice
// for a doubled one).
void SurveyParcel(const TownPlan& plan, const Parcel& parcel, AcDbObjectId id, std::vector<AcDbObjectId> notes,
                  Survey& survey, std::vector<DrawnFault>& faults) {
    const FaultRates& rates = survey.options.rates;
    Attribute(id, "ZDDM", plan.areaCode + parcel.number);
    // An empty QLR value is written and recorded as an EmptyField fault on the parcel.
    if (rates.emptyFields > 0 && survey.random.Chance(rates.emptyFields)) {
        WriteEntityXData(id, "QLR", "", kXDataString, 0, false, true, false);
        Record(faults, {FaultKind::EmptyField}, id);
    }
    // Only old-style polylines have vertex entities. Their ids are collected while the outline is
    // open for read, and each vertex is written only after the outline is closed.
    if (!parcel.lightweight) {
        AcDb2dPolyline* outline = nullptr;
        if (acdbOpenObject(outline, id, AcDb::kForRead) == Acad::eOk) {
            AcDbObjectIdArray vertices;
            std::unique_ptr<AcDbObjectIterator> it(outline->vertexIterator());
            for (; it && !it->done(); it->step())
                vertices.append(it->objectId());
            outline->close();
            for (AcDbObjectId vertex : vertices) {
                Attribute(vertex, "JZXLB", "1");
                Attribute(vertex, "JZXWZ", "2");
            }
        }
    }
    const Point2& at = parcel.notePosition;
    // After these two pushes the note positions are 0 number, 1 line, 2 land class, 3 owner and 4
    // area; line notes follow. The owner sits 2.4 m and the area 4.2 m below the fraction line.
    notes.push_back(Text({at.x, at.y - 1.6 * kNoteHeight}, parcel.owner, "TC", "302004", "JZD"));
    char area[32];
    // The area comes from the plan's ring, so a vertex added by InsertBareVertex does not change
    // it.
    std::snprintf(area, sizeof(area), "%.2f", RingArea(parcel.ring));
    notes.push_back(Text({at.x, at.y - 2.8 * kNoteHeight}, area, "TC", "302005", "JZD"));
    // -2 can match no node, not even -1 (no node). Repeats are suppressed only between consecutive
    // vertices: nodes [4, 4, 7, -1] give notes for the first and third vertex only.
    int previous = -2;
    for (std::size_t v = 0; v < parcel.ring.size(); ++v) {
        const int node = parcel.nodes[v];
        const bool boundary = node >= 0 && !plan.points[static_cast<std::size_t>(node)].turning;
        if (!boundary || node == previous)
            continue;
        previous = node;
        const Point2& a = parcel.ring[v];
        const Point2& b = parcel.ring[(v + 1) % parcel.ring.size()];
        char length[32];
        // The length is the straight chord to the next vertex, even when that side is drawn as an
        // arc.
        std::snprintf(length, sizeof(length), "%.2f", std::hypot(b.x - a.x, b.y - a.y));
        const AcDbObjectId note = Text({(a.x + b.x) / 2, (a.y + b.y) / 2}, length, "M", "302010", "JZD");
        // The note names the point its line starts from, as the edge-length annotation does.
        char x[32], y[32];
        std::snprintf(x, sizeof(x), "%.6f", a.x);
        std::snprintf(y, sizeof(y), "%.6f", a.y);
        Attribute(note, "JZX_ZJ_X", x, kXDataReal);
        Attribute(note, "JZX_ZJ_Y", y, kXDataReal);
        notes.push_back(note);
    }
    if (rates.missingNotes > 0 && survey.random.Chance(rates.missingNotes)) {
        // The owner, the area or the last line note.
        const std::size_t drop = std::vector<std::size_t>{3, 4, notes.size() - 1}[survey.random.Int(0, 2)];
        AcDbEntity* note = nullptr;
        // The note is erased from the drawing and also removed from the list, so the group never
        // refers to an erased entity.
        if (acdbOpenObject(note, notes[drop], AcDb::kForWrite) == Acad::eOk) {
            note->erase();
            note->close();
        }
        notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(drop));
        Record(faults, {FaultKind::MissingNote}, id);
    }
    // The parcel goes first because Group builds the group from the first member.
    notes.insert(notes.begin(), id);
    Group(notes);
}

}  // namespace

std::vector<DrawnFault> DrawTown(const TownPlan& plan) { return DrawTown(plan, Options()); }

std::vector<DrawnFault> DrawTown(const TownPlan& plan, const Options& options) {
    // The seed is scrambled (with unsigned wrap-around) so that this stream differs from the one
    // PlanTown draws from the same seed.
    Survey survey{options, Random(options.seed * 0x2545F4914F6CDD1Dull + 29)};
    const FaultRates& rates = options.rates;
    std::vector<DrawnFault> faults;
    const std::vector<AcDbObjectId> patches = DrawDistricts(plan);
    DrawExtraPatches(plan, patches, faults);
    std::vector<AcDbObjectId> parcels;
    // parcels stays parallel to plan.parcels, so GroupParcel can pair each id with its planned
    // ring by index.
    for (const auto& parcel : plan.parcels) {
        // Old-style polylines, as the boundary-line codes live on their vertices; older drawings
        // have lightweight ones too.
        std::vector<Point2> ring = parcel.ring;
        // The ring and bulges are copies, so a bare vertex changes only the drawing and never the
        // plan.
        std::vector<double> bulges = parcel.bulges;
        const bool bare =
            rates.bareVertices > 0 && survey.random.Chance(rates.bareVertices) && InsertBareVertex(ring, bulges) >= 0;
        AcDbObjectId id = Outline(ring, &bulges, true, "300000",
                                  parcel.lightweight ? kLightweightPolyline : kSimple2dPolyline, "JZD");
        parcels.push_back(id);
        AppendCodeItem(id, parcel.number, kXDataString);
        Attribute(id, "QHDM", plan.areaCode);
        Attribute(id, "QLR", parcel.owner);
        Attribute(id, "DLBM", parcel.landClass);
        // Ring numbers are written only when positive; enclosed parcels carry 2.
        if (parcel.ringNumber > 0)
            Attribute(id, "HH", std::to_string(parcel.ringNumber), kXDataLong);
        Record(faults, parcel.faults, id);
        if (bare)
            Record(faults, {FaultKind::BareVertex}, id);
        std::vector<AcDbObjectId> notes = DrawParcelNote(parcel);
        // Without surveyed attributes the fraction note stays ungrouped.
        if (survey.on())
            SurveyParcel(plan, parcel, id, notes, survey, faults);
        DrawHouses(parcel, faults, &survey);
    }
    PointPlaces places;
    // Drawn after every parcel and before grouping, which reads the places this fills.
    DrawPoints(plan, faults, survey, places);
    for (const auto& at : plan.linePoints)
        drawingutil::FinishCodedEntity(new AcDbPoint(AcGePoint3d(at.x, at.y, 0)), nullptr, "GD", nullptr);
    if (options.parcelGroups)
        for (std::size_t i = 0; i < parcels.size(); ++i)
            GroupParcel(parcels[i], plan.parcels[i].ring, places);
    for (const auto& decoy : plan.decoys)
        Outline(decoy.line, nullptr, false, decoy.code.c_str(), kLightweightPolyline, "JMD");
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    // The extents come from the plan's bounds rather than from the drawn entities.
    db->setExtmin(AcGePoint3d(plan.low.x, plan.low.y, 0));
    db->setExtmax(AcGePoint3d(plan.high.x, plan.high.y, 0));
    // A 1:500 map: the toolkit reads its scale rather than asking for it.
    db->setUserr1(500);
    return faults;
}

}  // namespace makedrawing
