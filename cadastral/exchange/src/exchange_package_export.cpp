/*
 * Builds the exchange package of one parcel, of several parcels or of the whole drawing. It asks
 * for a base folder and a scope, gathers parcels, boundary points and point notes into the
 * CRelationExport context, and runs the parcel integrity check. It then creates a fresh package
 * folder and writes the relation tables and the shape export inside one undo group. The context is
 * filled in a fixed order: parcels, then the points on their outlines, then the sorted notes,
 * since later steps binary-search the notes and read the parcel list. For partial scopes
 * exportList collects what the shape export receives; the whole-drawing scope selects the drawing
 * itself instead.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "cadastral/config_tables.h"
#include "cadastral/entity_selection.h"
#include "cadastral/exchange_package.h"
#include "cadastral/feature_picking.h"
#include "cadastral/folder_tree.h"
#include "cadastral/main_app_services.h"
#include "cadastral/parcel_boundary.h"
#include "cadastral/parcel_integrity.h"
#include "cadastral/relation_tables.h"
#include "cadastral/settings.h"
#include "drawingutil/entity_types.h"
#include "drawingutil/entity_xdata.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/file_names.h"
#include "drawingutil/handle_keys.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/polygon_selection.h"
#include "drawingutil/polyline_vertices.h"
#include "drawingutil/progress_scope.h"
#include "drawingutil/selection_set.h"
#include "drawingutil/zoom.h"
#include "handle_table.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/command_processor.h"
#include "platform/cad/db_entity.h"
#include "platform/cad/db_object.h"
#include "platform/cad/db_text.h"
#include "platform/cad/prompts.h"
#include "platform/cad/selection.h"
#include "platform/text/gbk.h"
#include "platform/win/files.h"

namespace cadastral {
namespace {

// XData application whose items 1 and 2 hold the number parts of parcels and points.
constexpr const char* kApp = "MIRET";
// Parcel polylines are recognised by this code through GetEntityCode, and point notes by
// kPointNoteCode in CollectNotes.
constexpr const char* kParcelCode = "300000";
constexpr const char* kPointNoteCode = "301001";

using Selection = drawingutil::SelectionSet;
using drawingutil::ProgressScope;

// Offered at the next browse; each base folder accepted by ExportExchangePackage replaces it.
std::string& RememberedBaseFolder() {
    static std::string folder = "..\\demo\\";
    return folder;
}

// An absent item and an empty item both give an empty string, so callers cannot tell them apart.
std::string Item(AcDbObjectId id, const char* application, int index) {
    std::string text;
    if (!ReadEntityXData(id, application, text, kXDataString, index, true, false))
        return {};
    return text;
}

// Gives an empty string for an id that does not open as AcDbText.
std::string TextOf(AcDbObjectId id) {
    std::string text;
    AcDbText* note = nullptr;
    if (acdbOpenObject(note, id, AcDb::kForRead) == Acad::eOk) {
        text = note->textStringConst();
        note->close();
    }
    return text;
}

bool IsPolyline(const ads_name entity, std::string& typeName) {
    GetEntityTypeName(entity, typeName);
    return typeName == "LWPOLYLINE" || typeName == "POLYLINE";
}

// Runs the host's UNDO with the option; the group opened by "G" is always closed and rolled back
// by the holder, whatever path the export takes after it.
class UndoGroup {
public:
    UndoGroup() { acedCommand(RTSTR, "UNDO", RTSTR, "G", RTNONE); }
    ~UndoGroup() {
        acedCommand(RTSTR, "UNDO", RTSTR, "E", RTNONE);
        acedCommand(RTSTR, "UNDO", RTSTR, "1", RTNONE);
    }
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;
};

bool AskName(const char* prompt, std::string& name) {
    char text[133] = "";  // the host keeps 132 bytes of an answer
    if (acedGetString(1, prompt, text) != RTNORM) {
        name.clear();
        return false;
    }
    name = text;
    // Spaces are trimmed before the emptiness check, so an answer of only blanks is reported as
    // empty.
    TrimSpaces(name);
    if (name.empty())
        acutPrintf("\n输入的名字为空。");
    return !name.empty();
}

// The name of a package of the whole drawing, from its district polygons or asked of the user.
std::string PackageName() {
    Selection districts;
    std::vector<std::pair<std::string, AcDbObjectId>> found;
    if (SelectByFilter(districts.Fill(), "lwpolyline,DJZQ;polyline,DJZQ", "", false)) {
        for (int i = 0; i < districts.Length(); ++i) {
            ads_name entity;
            AcDbObjectId id;
            if (!districts.At(i, entity, id))
                continue;
            std::string code;
            GetEntityCode(entity, code);
            // Only these three district codes are kept; other codes on the layer are ignored.
            if (code == "323000" || code == "322000" || code == "321000")
                found.emplace_back(code, id);
        }
    } else {
        districts.Drop();
    }
    // True only when exactly one district of the code was found, and id then holds it. With two
    // 323000 districts and one 322000, the chain falls through to 322000.
    auto only = [&](const char* code, AcDbObjectId& id) {
        int count = 0;
        for (const auto& [c, i] : found)
            if (c == code) {
                ++count;
                id = i;
            }
        return count == 1;
    };
    std::string name;
    AcDbObjectId id;
    if (found.empty()) {
        // A cancelled or empty answer leaves the name empty, and the caller then stops.
        AskName("\n没有图上没有行政区，请输入生成的ZIP的名字：", name);
    } else if (only("323000", id)) {
        name = Item(id, "XZQDM", 0);
    } else if (only("322000", id)) {
        name = Item(id, "DJQBM", 0);
    } else if (only("321000", id)) {
        std::string pair;
        ads_name boundary;
        AcGePoint2dArray ring;
        Selection inside;
        if (drawingutil::NameOf(id, boundary) && GetCurvePoints(boundary, ring, 0) &&
            SelectByPolygon(ring, "WP", inside.Fill(), 0.0)) {
            // Stops at the first parcel inside the sub-district whose number has 13 characters.
            // Its 7th and 8th characters are kept, so "0123456789ABC" gives "67".
            for (int i = 0; i < inside.Length() && pair.empty(); ++i) {
                ads_name entity;
                AcDbObjectId parcel;
                if (!inside.At(i, entity, parcel))
                    continue;
                std::string code;
                GetEntityCode(entity, code);
                if (code != kParcelCode)
                    continue;
                const std::string number = Item(parcel, kApp, 1);
                if (number.size() == 13)
                    pair = number.substr(6, 2);
            }
        } else {
            inside.Drop();
        }
        // Without such a parcel, pair stays empty and the name is G followed by the sub-district
        // code alone.
        name = "G" + Item(id, "DJZQBM", 0) + pair;
    } else {
        // Reached when every code found occurs more than once.
        AskName("\n地籍子区多余一个,请输入ZIP名称", name);
    }
    return name;
}

// Takes the parcels of the selection in code order; complains of a parcel that is no polyline.
void TakeParcels(Selection& selection, CRelationExport& context) {
    // Each parcel is kept with its selection index so that ties in code can be ordered.
    std::vector<std::pair<CRelationExport::Parcel, int>> taken;
    for (int i = 0; i < selection.Length(); ++i) {
        ads_name entity;
        AcDbObjectId id;
        if (!selection.At(i, entity, id))
            continue;
        std::string code;
        GetEntityCode(entity, code);
        if (code != kParcelCode)
            continue;
        std::string typeName;
        const std::string number = Item(id, kApp, 1);
        if (!IsPolyline(entity, typeName)) {
            acutPrintf("\n存在非法宗地，类型: %s ,宗地号: %s", typeName.c_str(), number.c_str());
            continue;
        }
        // The code is the QHDM item joined to the parcel number: QHDM 330102 and number 0001 give
        // 3301020001.
        taken.push_back({{id, Item(id, "QHDM", 0) + number}, i});
    }
    // A later parcel goes before an earlier one of the same code.
    std::sort(taken.begin(), taken.end(), [](const auto& a, const auto& b) {
        if (a.first.code != b.first.code)
            return a.first.code < b.first.code;
        return a.second > b.second;
    });
    // After sorting, the front and back parcels carry the lowest and highest codes, which name a
    // multi-parcel folder.
    for (auto& [parcel, order] : taken)
        context.parcels.push_back(std::move(parcel));
}

void CollectNotes(CRelationExport& context, bool verbose) {
    Selection texts;
    // A failed selection is dropped before it is walked.
    if (!SelectByFilterAndCode(texts.Fill(), "text,JZP", kPointNoteCode))
        texts.Drop();
    for (int i = 0; i < texts.Length(); ++i) {
        ads_name entity;
        AcDbObjectId id;
        if (!texts.At(i, entity, id))
            continue;
        context.notes.push_back({TextOf(id), id});
    }
    // Sorted by text so that ExportPointNotes and the point table can binary-search. Being stable,
    // notes of equal text keep selection order, and the first of them is the one found.
    std::stable_sort(context.notes.begin(), context.notes.end(),
                     [](const auto& a, const auto& b) { return a.text < b.text; });
    if (context.notes.empty() && verbose)
        acutPrintf("\n图上没有界址点注记");
}

// The parcels' boundary points in vertex order, each once.
void CollectParcelPoints(CRelationExport& context, const BoundaryPointIndex& index) {
    // Both arrays are emptied so that a reused context starts afresh.
    context.parcelPoints.setLogicalLength(0);
    context.sharedLines.setLogicalLength(0);
    // Handles key the set, so a point shared by neighbouring parcels is kept once, at the place
    // where the first parcel reached it.
    HandleSet seen;
    for (const CRelationExport::Parcel& parcel : context.parcels) {
        ads_name curve;
        if (!drawingutil::NameOf(parcel.id, curve))
            continue;
        AcGePoint2dArray secondPoints, points;
        AcDbObjectIdArray secondIds, ids;
        FindBoundaryPointsOnCurve(curve, secondPoints, points, secondIds, ids, &index);
        for (int i = 0; i < ids.length(); ++i)
            if (seen.Insert(drawingutil::HandleKey(ids[i].handle())))
                context.parcelPoints.append(ids[i]);
    }
}

// The notes of the parcels' boundary points go on the export list, each named on the command line.
void ExportPointNotes(CRelationExport& context) {
    for (int j = 0; j < context.parcelPoints.length(); ++j) {
        const AcDbObjectId& point = context.parcelPoints[j];
        // The key joins the point's items 1 and 2, so "J" and "15" give "J15". The search needs
        // the sorted notes, so this runs after CollectNotes.
        const std::string key = Item(point, kApp, 1) + Item(point, kApp, 2);
        auto at = std::lower_bound(context.notes.begin(), context.notes.end(), key,
                                   [](const auto& note, const std::string& k) { return note.text < k; });
        if (at != context.notes.end() && at->text == key) {
            context.exportList.append(at->id);
            acutPrintf("\n%s\n", at->text.c_str());
        }
    }
}

}  // namespace

std::string BrowseForPackageFolderFrom(const std::string& start);

// Each browse starts from the base folder accepted last.
std::string BrowseForPackageFolder() { return BrowseForPackageFolderFrom(RememberedBaseFolder()); }

// folder reports where output went: the base once it is chosen and the name checked, then the
// package folder once it is created. It goes back to the base if the tables fail. The result is
// true only when the tables were written.
bool ExportExchangePackage(CRelationExport& context, std::string& folder) {
    std::string base = BrowseForPackageFolder();
    if (base.empty()) {
        acutPrintf("\n没有选择文件夹");
        return false;
    }
    // An equal result means the base has no trailing backslash, so one is added before names are
    // appended to it.
    if (WithoutTrailingBackslash(base) == base)
        base += "\\";

    int scope = 1;
    const int answer =
        acedGetInt("\n(1)选择一个宗地 (2)选择多个宗地 (3)批量输出当前图上原有实体并打包到ZIP <1>", &scope);
    // Enter alone takes scope 1, a cancel or any other status stops, and an out-of-range number
    // also falls back to 1.
    if (answer == RTNONE) {
        scope = 1;
    } else if (answer != RTNORM) {
        acutPrintf("\n退出当前操作");
        return false;
    }
    if (scope < 1 || scope > 3)
        scope = 1;
    // Only the whole-drawing scope can clear this, and only with an explicit reply of 1.
    context.exportShp = true;

    std::string packageName;
    Selection parcels;
    if (scope == 1) {
        ads_name picked;
        // One picked entity whose code begins with 30000 goes into the set.
        if (PickEntityByCodePrefix("宗地:", "30000", picked)) {
            acedSSAdd(picked, nullptr, parcels.Fill());
        }
    } else if (scope == 2) {
        acutPrintf("\n请选择宗地：");
        if (!SelectByFilter(parcels.Fill(), "lwpolyline,JZD;polyline,JZD", "", true))
            parcels.Drop();
    } else {
        int withoutCodes = 0;
        const int status = acedGetInt("\n是否输出无Dero编码实体, (0)不输出  (1)输出 <0>:", &withoutCodes);
        // With 1, CallQwert later receives the whole drawing. Otherwise the shape export gets the
        // drawing minus the other classes.
        if (status == RTNORM && withoutCodes == 1)
            context.exportShp = false;
        context.wholeDrawing = true;
        if (!SelectByFilter(parcels.Fill(), "lwpolyline,JZD;polyline,JZD", "", false))
            parcels.Drop();
        // The package name is settled before any analysis, and an empty name stops the export.
        packageName = PackageName();
        if (packageName.empty())
            return false;
    }

    // A single index is shared by point collection, the tables and the integrity check.
    const BoundaryPointIndex index;
    {
        // Scope 1 shows no progress text.
        ProgressScope progress(scope == 1 ? nullptr : "正在分析图中宗地．．．", 100);
        TakeParcels(parcels, context);
    }
    // The set is freed once the parcels are held as ids.
    parcels.Free();
    {
        ProgressScope progress(scope == 1 ? nullptr : "正在分析图中界址点...", 100);
        // Only the whole-drawing scope exports every boundary point on the drawing. In the other
        // scopes boundaryPoints is exactly the parcels' points.
        if (scope == 3) {
            Selection points;
            if (!SelectByFilterAndCode(points.Fill(), "circle,JZP", kBoundaryPointCode))
                points.Drop();
            for (int i = 0; i < points.Length(); ++i) {
                ads_name entity;
                AcDbObjectId id;
                if (points.At(i, entity, id))
                    context.boundaryPoints.append(id);
            }
        }
        CollectParcelPoints(context, index);
        if (scope != 3)
            context.boundaryPoints = context.parcelPoints;
        if (scope != 1 && context.boundaryPoints.isEmpty())
            acutPrintf("\n图上没有符合要求的界址点");
    }
    {
        ProgressScope progress(scope == 1 ? nullptr : "正在分析界址点注记...", 100);
        CollectNotes(context, scope != 1);
    }
    ExportPointNotes(context);
    // The whole-drawing scope continues without parcels, while the other scopes stop here.
    if (context.parcels.empty()) {
        acutPrintf("\n当前图上没有宗地");
        if (scope != 3)
            return false;
    }

    {
        ParcelIntegrityChecker checker;
        for (const CRelationExport::Parcel& parcel : context.parcels)
            checker.AddParcel(parcel.id);
        // The check reads the same points and labels as the export did; nothing has changed them.
        std::vector<std::pair<std::string, AcDbObjectId>> labels;
        labels.reserve(context.notes.size());
        for (const CRelationExport::Note& note : context.notes)
            labels.emplace_back(note.text, note.id);
        checker.UseDrawingReadings(&index, std::move(labels));
        // A true result from the checker stops the export before any folder is touched. The check
        // is skipped when there are no parcels.
        if (!context.parcels.empty() && checker.CheckParcelsForExport())
            return false;
    }

    // The folder is named before anything on disk changes, and a name that cannot be one is refused.
    std::string name = scope == 3                    ? packageName
                       : context.parcels.size() == 1 ? context.parcels.front().code
                                                     : context.parcels.front().code + "-" + context.parcels.back().code;
    // For a range such as A1-B9, each of the two codes is checked on its own.
    const bool usable = scope == 3 || context.parcels.size() == 1
                            ? drawingutil::IsUsableFileName(name)
                            : drawingutil::IsUsableFileName(context.parcels.front().code) &&
                                  drawingutil::IsUsableFileName(context.parcels.back().code);
    if (!usable) {
        acutPrintf("\n名字\"%s\"不能作为文件夹名", name.c_str());
        return false;
    }
    const std::string packageFolder = base + name + "\\";
    // The limit is checked before the base folder is remembered or anything is created.
    if (packageFolder.size() > kMaxPackageFolderLength) {
        acutPrintf("\n文件夹路径太长: %s", packageFolder.c_str());
        return false;
    }
    // The base folder is remembered only after the name passes, and from here on folder reports
    // it.
    RememberedBaseFolder() = base;
    folder = base;

    if (GetFileAttributesA(packageFolder.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // Nothing is deleted unless all of it can be.
        if (!CanDeleteFolderTree(packageFolder) || !DeleteFolderTree(packageFolder)) {
            acutPrintf("\n文件夹不能被删除");
            return false;
        }
    }
    // CreateDirectoryA is given the path without its trailing backslash.
    if (!CreateDirectoryA(WithoutTrailingBackslash(packageFolder).c_str(), nullptr)) {
        acutPrintf("\n文件夹创建失败");
        return false;
    }
    folder = packageFolder;
    context.packageFolder = packageFolder;

    bool tablesWritten = false;
    {
        // Everything the tables and the outside export add to the drawing goes with the group.
        UndoGroup undo;
        // The tables are written first because they fill exportList and lineNoteTexts, which the
        // steps below read.
        tablesWritten = WriteRelationTables(context, index);
        if (tablesWritten) {
            // In a partial export the parcels themselves go on the list.
            if (scope != 3)
                for (const CRelationExport::Parcel& parcel : context.parcels)
                    context.exportList.append(parcel.id);
            std::vector<std::pair<long, AcDbObjectId>> numbered;
            // The points are walked backwards, so after the stable sort, points of equal JZDH
            // stand in reverse collection order. A point without a name or a JZDH counts as 0.
            for (int i = context.boundaryPoints.length() - 1; i >= 0; --i) {
                ads_name entity;
                long number = 0;
                if (drawingutil::NameOf(context.boundaryPoints[i], entity))
                    GetXDataLong(entity, "JZDH", number);
                numbered.emplace_back(static_cast<std::int32_t>(number), context.boundaryPoints[i]);
            }
            std::stable_sort(numbered.begin(), numbered.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [number, id] : numbered)
                context.exportList.append(id);
            context.exportList.append(context.lineNoteTexts);
            context.exportList.append(context.sharedLines);
            context.exportList.append(context.parcelPoints);

            if (scope != 3) {
                Selection chosen;
                bool made = false;
                // Entities that no longer open are skipped.
                for (int i = 0; i < context.exportList.length(); ++i) {
                    const AcDbObjectId id = context.exportList[i];
                    ads_name entity;
                    AcDbEntity* object = nullptr;
                    if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk)
                        continue;
                    object->close();
                    // An entity listed twice stays once: the set keeps each member once.
                    if (!drawingutil::NameOf(id, entity))
                        continue;
                    // The first successful add creates the set, and each later add goes into it.
                    if (!made) {
                        made = acedSSAdd(entity, nullptr, chosen.Fill()) == RTNORM;
                        if (!made)
                            chosen.Drop();
                    } else {
                        acedSSAdd(entity, chosen.Name(), chosen.Name());
                    }
                }
                // With no member, no shape export runs.
                if (made)
                    CallExportShp(chosen.Name(), packageFolder.c_str());
            } else {
                ZoomExtents();
                Selection all;
                acutPrintf("\n　正在选择实体...");
                if (acedSSGet("X", nullptr, nullptr, nullptr, all.Fill()) != RTNORM) {
                    all.Drop();
                    acutPrintf("\n当前图上没有实体");
                } else if (context.exportShp) {
                    // The whole drawing less the entities of the other classes, in the same order:
                    // those are taken out of the set, which is cheaper than adding the rest one by one.
                    std::vector<std::array<long, 2>> others;
                    for (int i = 0; i < all.Length(); ++i) {
                        ads_name entity;
                        AcDbObjectId id;
                        // An entity that is named but has no id is removed along with the other
                        // classes.
                        if (!all.At(i, entity, id)) {
                            if (all.At(i, entity))
                                others.push_back({entity[0], entity[1]});
                            continue;
                        }
                        std::string code, featureClass;
                        GetEntityCode(entity, code);
                        // A code with no record stays in the set.
                        if (FindCodeRecord(code, featureClass) && (featureClass == "QTT" || featureClass == "QTD" ||
                                                                   featureClass == "QTX" || featureClass == "QTM"))
                            others.push_back({entity[0], entity[1]});
                    }
                    for (const auto& other : others) {
                        const ads_name entity = {other[0], other[1]};
                        acedSSDel(entity, all.Name());
                    }
                    // If every entity was removed, no shape export runs.
                    if (all.Length() > 0)
                        CallExportShp(all.Name(), packageFolder.c_str());
                } else {
                    CallQwert(all.Name(), packageFolder.c_str());
                }
            }
        }
    }
    if (!tablesWritten) {
        // An incomplete package is never packed, nor left looking like a package.
        DeleteFolderTree(packageFolder);
        // The undo group has already rolled the drawing back by now. folder points at the base
        // again, no longer at the removed package.
        folder = base;
        return false;
    }
    acutPrintf("\n操作已完成。");
    return true;
}

}  // namespace cadastral
