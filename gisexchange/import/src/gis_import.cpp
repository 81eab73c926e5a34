/*
 * Draws the objects of MapGIS point, line and area files as coded drawing entities. ImportObjects
 * reads the scale factor once per file, and WalkObjects steps through the file's objects with a
 * progress meter, handing each object to ImportPoint, ImportLine or ImportArea. For each object,
 * WorkOutCodes finds the feature code and group code, the index record and exchange row of that
 * code give its symbol, linetype, width, layer and direction, and the entities drawn get the
 * object's attributes, join the group of its group code and are counted as recognised or
 * unrecognised. ReadImportCodes is expected to run on the view first, because it resets the
 * default code and the group table names the importers use. The groups of group codes are held in
 * one static map that lasts across files until ClearCodeGroups empties it.
 */
#include "gisexchange/gis_import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "drawingutil/coded_entities.h"
#include "drawingutil/colors.h"
#include "drawingutil/drawing_scale.h"
#include "drawingutil/entity_xdata.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/groups.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/layers.h"
#include "drawingutil/linetypes.h"
#include "drawingutil/message_pump.h"
#include "drawingutil/progress_scope.h"
#include "gisexchange/browser_bridge.h"
#include "gisexchange/config_tables.h"
#include "gisexchange/exchange_table.h"
#include "gisexchange/import_attributes.h"
#include "gisexchange/import_drawing.h"
#include "gisexchange/import_symbols.h"
#include "gisexchange/param_blocks.h"
#include "platform/cad/system_variables.h"

#include "import_values.h"

namespace gisexchange {
namespace {

// The number of radians in one degree; for example a rotation of 90 degrees becomes about 1.5708.
constexpr double kRadiansPerDegree = 0.017453292519943295;
// Two points closer than this are taken as the same point when lines are joined into area rings.
constexpr double kJoinTolerance = 0.00001;
constexpr const char* kElevationCode = "202101";

// The groups made for group codes during one command run.
std::unordered_map<std::string, AcDbObjectId>& CodeGroups() {
    // A function-local static: the same map is seen by every file and every importer until
    // ClearCodeGroups runs.
    static std::unordered_map<std::string, AcDbObjectId> groups;
    return groups;
}

// Returns the drawing scale divided by 1000. Unless it is asked for, the scale comes from USERS1,
// and any value below 3, an unset or non-real variable included, becomes 500. Example: USERS1 of
// 2000 gives 2.0, and an unset USERS1 gives 0.5.
double ScaleFactor(ScaleSource source) {
    double scale = 0;
    if (source == ScaleSource::kAsk) {
        GetDrawingScale(scale);
    } else {
        resbuf value{};
        if (acedGetVar("userr1", &value) == RTNORM && value.restype == RTREAL)
            scale = value.resval.rreal;
        if (scale < 3)
            scale = 500;
    }
    return scale * 0.001;
}

// A linear search that returns the first record with the code, or null when there is none.
const IndexRecord* FindIndexRecord(const std::string& code) {
    for (const IndexRecord& record : Config().index)
        if (record.code == code)
            return &record;
    return nullptr;
}

const ExchangeRow* FindRow(const std::string& code) {
    for (const ExchangeRow& row : ExchangeRows())
        if (row.code == code.c_str())
            return &row;
    return nullptr;
}

// When the code has no exchange row, the entity goes on layer "0".
std::string LayerOf(const std::string& code) {
    const ExchangeRow* row = FindRow(code);
    return row != nullptr ? std::string(row->layer.GetString()) : std::string("0");
}

// What the importers of one file kind say about objects they do not recognise.
struct KindTexts {
    const char* title;
    const char* cadastral;    // for "dj_error"
    const char* topographic;  // for "dx_error"
};
// These texts are shown in the browser, with the entity, for objects the importer could not
// recognise.
const KindTexts kPointTexts = {"点实体错误", "未能识别的地籍点实体，请检查要素代码",
                               "未能识别的地形点实体，请检查MapGis实体参数"};
const KindTexts kLineTexts = {"线实体错误", "未能识别的地籍线实体，请检查要素代码",
                              "未能识别的地形线实体，请检查MapGis实体参数"};
const KindTexts kAreaTexts = {"面实体错误", "未能识别的地籍面实体，请检查要素代码",
                              "未能识别的地形面实体，请检查MapGis实体参数"};

// The codes of one object, with the placeholder it started from.
struct ObjectCodes {
    std::string code;
    std::string groupCode;
    const char* placeholder = "";
    // An object counts as unrecognised only while its code still equals the placeholder it started
    // from, which means no step below replaced it.
    bool Unrecognised() const { return code == placeholder; }
};

using SymbolLookup = void (*)(const CGisWorkView&, std::string&, const BYTE*);

// The first pass looks at every field. A field named 实体编码 settles the code at once (falling back
// to the view's default code when the field is empty), and 编组编码 supplies the group code whether or
// not a code field exists. Without a code field, a view with attribute names maps the first field
// named 要素代码 or YSDM through the exchange rows' MapGIS codes, and any other view asks the symbol
// lookup to match the graphic parameters.
ObjectCodes WorkOutCodes(const CGisWorkView& view, const CATT_STRU* structure, const ATT_VALUES* values,
                         const BYTE* params, SymbolLookup lookup) {
    ObjectCodes codes;
    const bool mapped = !view.m_attributeNames.empty();
    // The placeholder also picks the message: "dj_error" selects the cadastral text and "dx_error"
    // the topographic one.
    codes.placeholder = mapped ? "dj_error" : "dx_error";
    bool hasCode = false;
    for (short i = 0; i < structure->fieldCount; ++i) {
        const char* name = structure->fields[i].name;
        if (std::strcmp(name, "实体编码") == 0) {
            hasCode = true;
            codes.code = FieldText(structure, values, i);
            if (codes.code.empty())
                codes.code = view.m_defaultCode;
        } else if (std::strcmp(name, "编组编码") == 0) {
            codes.groupCode = FieldText(structure, values, i);
        }
    }
    if (hasCode)
        return codes;
    codes.code = codes.placeholder;
    if (mapped) {
        for (short i = 0; i < structure->fieldCount; ++i) {
            const char* name = structure->fields[i].name;
            if (std::strcmp(name, "要素代码") != 0 && std::strcmp(name, "YSDM") != 0)
                continue;
            const std::string value = FieldText(structure, values, i);
            for (const ExchangeRow& row : ExchangeRows()) {
                if (row.mapgisCode == value.c_str()) {
                    codes.code = row.code.GetString();
                    break;
                }
            }
            // Only the first field with either name is looked at, even when its value matches no
            // row.
            break;
        }
    } else {
        // A lookup that finds no row leaves the placeholder in place, so the object is counted as
        // unrecognised.
        lookup(view, codes.code, params);
    }
    return codes;
}

// Counts one entity of an object and, when the object was not recognised, moves it to "ERROR"
// without a code and reports it. An object that yielded no entity is only counted.
void CountAndMarkUnrecognised(AcDbObjectId id, const ObjectCodes& codes, const KindTexts& texts, int& recognised,
                              int& unrecognised) {
    if (!codes.Unrecognised()) {
        ++recognised;
        return;
    }
    ++unrecognised;
    ads_name entity{};
    if (!drawingutil::NameOf(id, entity))
        return;
    SendEntityIdToBrowser(texts.title,
                          std::strcmp(codes.placeholder, "dj_error") == 0 ? texts.cadastral : texts.topographic, id);
    // This runs after KeepAttributesAndGroup, so the attributes were already written under the
    // object's code before the code is cleared here.
    SetEntityCode(entity, "");
    SetEntityLayer(entity, "ERROR");
}

// The steps every importer shares: the walk over the objects with the progress meter.
template <typename Body>
void WalkObjects(CGisWorkView& view, const char* progress, LONG (*current)(short), Body body) {
    // The loop runs once per object in the file. GisNextObject is called even for skipped numbers
    // so the walk always moves forward, and the slot and records are freed even when the file has
    // no objects.
    const LONG count = GisGetObjectCount(view.m_workspace);
    const short file = GisGetFileHandle(view.m_workspace);
    if (count > 0) {
        drawingutil::ProgressScope meter(progress, static_cast<int>(count));
        for (LONG step = 0; step < count; ++step) {
            meter.Step(static_cast<int>(step));
            PumpMessages();
            const LONG number = current(file);
            // Only a positive object number is handed to the body; any other value leaves that
            // step without an import.
            if (number > 0)
                body(file, number);
            GisNextObject(view.m_workspace);
        }
    }
    GisFreeSlot(view.m_workspace);
    GisFreeRecords(view.m_workspace);
}

// The object's attributes kept on its entity, and the entity put in the group of its group code.
void KeepAttributesAndGroup(const CGisWorkView& view, AcDbObjectId id, const CATT_STRU* structure,
                            const ATT_VALUES* values, const std::vector<AttributeTable>& tables,
                            const std::vector<std::string>& groupNames, const ObjectCodes& codes,
                            const char* attributeCode) {
    // Nothing drawn means there is nothing to give attributes to or to group; the object is still
    // counted by the caller.
    if (id.isNull())
        return;
    MapImportAttributes(view, structure, values, id, tables, groupNames, attributeCode);
    AddToCodeGroup(id, codes.groupCode);
}

// params[0] chooses how the point is drawn: 2 a circle, 1 a symbol, 0 an annotation. Any other
// value draws nothing and counts nothing. A point whose geometry or attributes cannot be read is
// not counted either.
void ImportPoint(CGisWorkView& view, short file, LONG number, double factor, int& recognised, int& unrecognised,
                 const std::vector<AttributeTable>& tables, const std::vector<std::string>& groupNames) {
    D_DOT position{};
    const char* text = nullptr;
    BYTE params[GIS_POINT_PARAM_SIZE] = {};
    if (GisGetPoint(file, number, &position, &text, params) <= 0)
        return;
    const std::string label = text != nullptr ? text : "";
    CATT_STRU* structure = nullptr;
    ATT_VALUES* values = nullptr;
    if (GisGetAttribute(file, GIS_KIND_POINT, number, &structure, &values) <= 0 || structure == nullptr)
        return;
    ObjectCodes codes = WorkOutCodes(view, structure, values, params, FindPointSymbol);
    const IndexRecord* index = FindIndexRecord(codes.code);
    // Without an index record the symbol defaults to the "gc200" block.
    const std::string symbol = index != nullptr ? index->symbol : std::string("gc200");
    const std::string layer = LayerOf(codes.code);
    const AcGePoint3d at(position.x, position.y, 0);
    // Every entity drawn for the point gets the attributes, joins the group and is counted, so one
    // annotation can add several entities to the counts.
    auto one = [&](AcDbObjectId id, const char* attributeCode) {
        KeepAttributesAndGroup(view, id, structure, values, tables, groupNames, codes, attributeCode);
        CountAndMarkUnrecognised(id, codes, kPointTexts, recognised, unrecognised);
    };

    switch (params[0]) {
        case 2: {
            // A radius that is not above zero draws nothing, but the point is still counted once
            // through the null id.
            const double radius = Drawable(GetDouble(params, 2));
            one(radius > 0 ? CreateCodedCircle(at, radius, codes.code.c_str(), nullptr, layer.c_str()) : AcDbObjectId(),
                codes.code.c_str());
            break;
        }
        case 1: {
            short elevationField = -1;
            // There is no break in this loop, so when several fields carry the name the last one
            // is used.
            for (short i = 0; i < structure->fieldCount; ++i)
                if (std::strcmp(structure->fields[i].name, "标示高程") == 0)
                    elevationField = i;
            if (elevationField >= 0) {
                // The code is replaced before the entity is made. Because it no longer equals the
                // placeholder, the point is counted as recognised whatever its original fields
                // held.
                codes.code = kElevationCode;
                // The elevation field's text becomes the Z of the insertion point, and text that
                // is not a number gives 0.
                const double z = std::atof(FieldText(structure, values, elevationField).c_str());
                const AcDbObjectId id = InsertSymbolBlock(AcGePoint3d(position.x, position.y, z), "gc200",
                                                          kElevationCode, factor, 0, "GCD", AcDbObjectId());
                ads_name entity{};
                if (drawingutil::NameOf(id, entity))
                    SetEntityColorIndex(entity, 3);
                one(id, kElevationCode);
            } else if (symbol == "continuous") {
                // Example: with a scale factor of 0.5 the circle's radius is 0.25.
                one(CreateCodedCircle(at, factor * 0.5, codes.code.c_str(), nullptr, layer.c_str()),
                    codes.code.c_str());
            } else {
                one(InsertSymbolBlock(at, symbol.c_str(), codes.code.c_str(), factor,
                                      Drawable(GetFloat(params, 14)) * kRadiansPerDegree, layer.c_str(),
                                      AcDbObjectId()),
                    codes.code.c_str());
            }
            break;
        }
        case 0: {
            // Height, width and angle are floats at bytes 2, 6 and 14 of the parameters.
            const double h = Drawable(GetFloat(params, 2));
            const double w = Drawable(GetFloat(params, 6));
            const double a = Drawable(GetFloat(params, 14));
            const std::vector<std::string> pieces = SplitText(label, "/");
            std::vector<AcDbObjectId> ids;
            // A label such as "/12/34/" splits into "", "12", "34", "". It is drawn as a stacked
            // pair, "12" placed bottom-centre and "34" top-centre around one point, with a line
            // between them. Any other label is drawn as left-justified text at the point.
            if (label.size() >= 2 && label.front() == '/' && label.back() == '/' && pieces.size() == 4) {
                // Example: w = 10 and h = 5 at a factor of 0.5 put the middle at x + 0.25 and y +
                // 0.025.
                const AcGePoint3d middle(position.x + w * factor * 0.05, position.y + h * factor * 0.01, 0);
                for (const AcDbObjectId id : PlaceAnnotationText(pieces[1], middle, h, w, a, "BC", codes.code, layer))
                    ids.push_back(id);
                for (const AcDbObjectId id : PlaceAnnotationText(pieces[2], middle, h, w, a, "TC", codes.code, layer))
                    ids.push_back(id);
                // The line runs from x − w to x + 2w. It goes through one() too, so it receives
                // the attributes and is counted like the texts.
                ids.push_back(CreateCodedLine(AcGePoint3d(position.x - w, position.y, 0),
                                              AcGePoint3d(position.x + 2 * w, position.y, 0), "310003", nullptr, "ZJ"));
            } else {
                ids = PlaceAnnotationText(label, at, h, w, a, "L", codes.code, layer);
            }
            for (const AcDbObjectId id : ids)
                one(id, codes.code.c_str());
            // An annotation that draws nothing (no text, no height) still counts once.
            if (ids.empty())
                one(AcDbObjectId(), codes.code.c_str());
            break;
        }
        default:
            break;
    }
}

// The vertices are read before the attributes, so a line whose attributes cannot be read draws
// nothing and is not counted.
void ImportLine(CGisWorkView& view, short file, LONG number, double factor, int& recognised, int& unrecognised,
                const std::vector<AttributeTable>& tables, const std::vector<std::string>& groupNames) {
    const D_DOT* points = nullptr;
    LONG count = 0;
    BYTE params[GIS_LINE_PARAM_SIZE] = {};
    if (GisGetLine(file, number, &points, &count, params) <= 0)
        return;
    AcGePoint2dArray vertices;
    for (LONG i = 0; i < count; ++i)
        vertices.append(
            AcGePoint2d(std::isfinite(points[i].x) ? points[i].x : 0, std::isfinite(points[i].y) ? points[i].y : 0));
    CATT_STRU* structure = nullptr;
    ATT_VALUES* values = nullptr;
    if (GisGetAttribute(file, GIS_KIND_LINE, number, &structure, &values) <= 0 || structure == nullptr)
        return;
    const ObjectCodes codes = WorkOutCodes(view, structure, values, params, FindLineSymbol);
    const IndexRecord* index = FindIndexRecord(codes.code);
    const std::string linetype = index != nullptr ? index->symbol : std::string("continuous");
    // The width is the index record's factor times the scale factor. Example: 0.2 at a factor of
    // 0.5 gives 0.1. Without an index record the width is 0 and the linetype is "continuous".
    const double width = index != nullptr ? index->factor * factor : 0;
    const ExchangeRow* row = FindRow(codes.code);
    // An exchange row whose reverse flag is 1 makes the polyline run in the opposite direction to
    // the file's vertices.
    if (row != nullptr && row->reverse == 1)
        vertices.reverse();
    const AcDbObjectId id =
        CreateImportPolyline(vertices, 0, false, codes.code.c_str(), width, LayerOf(codes.code).c_str());
    ads_name entity{};
    if (drawingutil::NameOf(id, entity)) {
        if (codes.code == "144301") {
            char text[64];
            // The float at byte 17 of the parameters is scaled by 0.05 and written as a real MIRET
            // item at position 1.
            std::snprintf(text, sizeof text, "%f", 0.05 * Drawable(GetFloat(params, 17)));
            WriteEntityXData(id, "MIRET", text, kXDataReal, 1, false, true, false);
        } else if (codes.code == "201102") {
            SetEntityColorIndex(entity, 2);
        }
        // The linetype is set only when the entity could be named, which means a line that was not
        // drawn is skipped here.
        EnsureLinetype(entity, linetype.c_str());
    }
    KeepAttributesAndGroup(view, id, structure, values, tables, groupNames, codes, codes.code.c_str());
    CountAndMarkUnrecognised(id, codes, kLineTexts, recognised, unrecognised);
}

double Distance(const AcGePoint2d& a, const AcGePoint2d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A ring of more than two points whose last point lies within the tolerance of its first loses
// that last point, so the closed polyline does not repeat its start. Example: A, B, C, A becomes
// A, B, C.
void CloseRing(std::vector<AcGePoint2d>& ring) {
    if (ring.size() > 2 && Distance(ring.back(), ring.front()) <= kJoinTolerance)
        ring.pop_back();
}

// The rings of an area from its signed line list; only the first one unless every ring is asked.
std::vector<std::vector<AcGePoint2d>> AreaRings(short file, const std::vector<LONG>& list, bool everyRing) {
    // There is always at least one ring, even an empty one, so callers can take front() without
    // checking.
    std::vector<std::vector<AcGePoint2d>> rings(1);
    for (std::size_t i = 1; i < list.size(); ++i) {
        const LONG entry = list[i];
        if (entry == 0) {
            if (!everyRing)
                break;
            CloseRing(rings.back());
            rings.emplace_back();
            continue;
        }
        const D_DOT* points = nullptr;
        LONG count = 0;
        // A line that cannot be read or has no points is skipped, and the ring goes on with the
        // next entry.
        if (GisGetLine(file, entry < 0 ? -entry : entry, &points, &count, nullptr) <= 0 || count <= 0)
            continue;
        std::vector<AcGePoint2d> line;
        for (LONG k = 0; k < count; ++k)
            line.emplace_back(std::isfinite(points[k].x) ? points[k].x : 0,
                              std::isfinite(points[k].y) ? points[k].y : 0);
        if (entry < 0)
            std::reverse(line.begin(), line.end());
        std::vector<AcGePoint2d>& ring = rings.back();
        // Where a line begins at the ring's current end, the shared point is kept once: the ring's
        // copy is dropped and the line's is appended.
        if (!ring.empty() && Distance(ring.back(), line.front()) <= kJoinTolerance)
            ring.pop_back();
        ring.insert(ring.end(), line.begin(), line.end());
    }
    CloseRing(rings.back());
    return rings;
}

AcGePoint2dArray AsArray(const std::vector<AcGePoint2d>& ring) {
    AcGePoint2dArray points;
    for (const AcGePoint2d& p : ring)
        points.append(p);
    return points;
}

// Only the first ring becomes the area's entity; it is closed and carries the attributes, the
// group and the count. Every further ring becomes an uncoded island polyline that is not counted.
void ImportArea(CGisWorkView& view, short file, LONG number, double factor, int& recognised, int& unrecognised,
                const std::vector<AttributeTable>& tables, const std::vector<std::string>& groupNames) {
    const LONG* entries = nullptr;
    LONG length = 0;
    BYTE params[GIS_AREA_PARAM_SIZE] = {};
    if (GisGetArea(file, number, &entries, &length, params) <= 0)
        return;
    // A null list or a non-positive length gives an empty list, and an empty list gives a single
    // empty ring.
    const std::vector<LONG> list(entries, entries + (entries != nullptr && length > 0 ? length : 0));
    CATT_STRU* structure = nullptr;
    ATT_VALUES* values = nullptr;
    if (GisGetAttribute(file, GIS_KIND_AREA, number, &structure, &values) <= 0 || structure == nullptr)
        return;
    const ObjectCodes codes = WorkOutCodes(view, structure, values, params, FindAreaSymbol);
    const IndexRecord* index = FindIndexRecord(codes.code);
    const std::string linetype = index != nullptr ? index->symbol : std::string("continuous");
    const double width = index != nullptr ? index->factor * factor : 0;
    const std::string layer = LayerOf(codes.code);
    // Every ring is built only when the view's area text contains 房屋; otherwise AreaRings stops at
    // the first separator.
    const bool everyRing = view.m_areaText.find("房屋") != std::string::npos;
    std::vector<std::vector<AcGePoint2d>> rings = AreaRings(file, list, everyRing);

    // Parcels are always drawn as simple 2D polylines and are never reversed by their exchange
    // row.
    const bool parcel = codes.code == kParcelCode;
    int type = kSimple2dPolyline;
    if (!parcel) {
        const ExchangeRow* row = FindRow(codes.code);
        if (row != nullptr && row->reverse == 1)
            std::reverse(rings.front().begin(), rings.front().end());
        // The polyline type comes from the 32-bit value at byte 14 of the parameters.
        type = Get32(params, 14);
        // A type the polyline maker does not know would leave the area undrawn.
        if (type < kLightweightPolyline || type > kSimple2dPolyline)
            type = kLightweightPolyline;
    }
    const AcDbObjectId id =
        CreateCodedPolyline(AsArray(rings.front()), 0, 1, codes.code.c_str(), width, type, layer.c_str());
    KeepAttributesAndGroup(view, id, structure, values, tables, groupNames, codes, codes.code.c_str());
    ads_name entity{};
    if (drawingutil::NameOf(id, entity))
        EnsureLinetype(entity, linetype.c_str());
    // Islands take the area's width and layer but get the fixed code and linetype shown, and they
    // receive no attributes, no group and no count.
    if (everyRing && !parcel) {
        for (std::size_t r = 1; r < rings.size(); ++r) {
            const AcDbObjectId island =
                CreateCodedPolyline(AsArray(rings[r]), 0, 1, "141910", width, type, layer.c_str());
            ads_name islandName{};
            if (drawingutil::NameOf(island, islandName))
                EnsureLinetype(islandName, "X5");
        }
    }
    CountAndMarkUnrecognised(id, codes, kAreaTexts, recognised, unrecognised);
}

// One file's import: the counts from 0, the scale read once, each object through its importer.
void ImportObjects(CGisWorkView& view, int& recognised, int& unrecognised, const std::vector<AttributeTable>& tables,
                   const std::vector<std::string>& groupNames, ScaleSource scale, const char* progress,
                   LONG (*current)(short),
                   void (*importOne)(CGisWorkView&, short, LONG, double, int&, int&, const std::vector<AttributeTable>&,
                                     const std::vector<std::string>&)) {
    // The counts start from 0 for every file, so they report one file, never a total.
    recognised = unrecognised = 0;
    const double factor = ScaleFactor(scale);
    WalkObjects(view, progress, current, [&](short file, LONG number) {
        importOne(view, file, number, factor, recognised, unrecognised, tables, groupNames);
    });
}

}  // namespace

// The group names are the attribute tables whose names start with the category template's name and
// "_". Example: a template named T takes the tables T_1 and T_2. Only the first template of the
// category is used.
void ReadImportCodes(CGisWorkView& view, const char* category, const std::vector<AttributeTable>& tables,
                     std::vector<std::string>& groupNames) {
    groupNames.clear();
    // The default code is zeroed before the template is selected, so no value from an earlier file
    // is left behind.
    std::memset(view.m_defaultCode, 0, sizeof view.m_defaultCode);
    SelectCategoryTemplate(view, category);
    for (const AttributeTemplate& candidate : Config().templates) {
        if (candidate.category != category)
            continue;
        const std::string prefix = candidate.name + "_";
        for (const AttributeTable& table : tables)
            if (table.Name().starts_with(prefix))
                groupNames.push_back(table.Name());
        return;
    }
}

void ImportPointFile(CGisWorkView& view, int& recognised, int& unrecognised, const std::vector<AttributeTable>& tables,
                     const std::vector<std::string>& groupNames, ScaleSource scale) {
    // Each file kind differs only in its progress text, the function that reads its current object
    // number, and the importer of one object.
    ImportObjects(view, recognised, unrecognised, tables, groupNames, scale, "正在导入点文件......", GisCurrentPoint,
                  ImportPoint);
}

void ImportLineFile(CGisWorkView& view, int& recognised, int& unrecognised, const std::vector<AttributeTable>& tables,
                    const std::vector<std::string>& groupNames, ScaleSource scale) {
    ImportObjects(view, recognised, unrecognised, tables, groupNames, scale, "正在导入线文件......", GisCurrentLine,
                  ImportLine);
}

void ImportAreaFile(CGisWorkView& view, int& recognised, int& unrecognised, const std::vector<AttributeTable>& tables,
                    const std::vector<std::string>& groupNames, ScaleSource scale) {
    ImportObjects(view, recognised, unrecognised, tables, groupNames, scale, "正在导入面文件......", GisCurrentArea,
                  ImportArea);
}

// A group code that is empty or "0" means no group. The first entity of a code creates the group
// and later entities are appended to it. If creating the group fails, nothing is stored, and the
// next entity with that code tries again.
void AddToCodeGroup(AcDbObjectId id, const std::string& groupCode) {
    if (groupCode.empty() || groupCode == "0" || id.isNull())
        return;
    auto& groups = CodeGroups();
    const auto found = groups.find(groupCode);
    if (found != groups.end()) {
        AppendToGroup(found->second, id);
        return;
    }
    ads_name entity{};
    AcDbObjectId group;
    if (drawingutil::NameOf(id, entity) && CreateEntityGroup(entity, group))
        groups.emplace(groupCode, group);
}

// Must run before an import command so group ids from an earlier run are not appended to.
void ClearCodeGroups() { CodeGroups().clear(); }

}  // namespace gisexchange
