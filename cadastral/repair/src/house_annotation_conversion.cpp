/*
 * Turns house outlines on the JMD layer into grouped houses that carry structure and floor
 * attributes. The command reads a word table from a config file and selects house curves, either
 * all of them or by a window. Each curve with a house code that is not erased as too short gets a
 * HousePlan from Survey, which reads its group's annotation members or the texts inside its
 * outline. No drawing change is made until every house has been surveyed. ConvertHouse then writes
 * the attributes, recodes and groups the texts it found, or creates new texts at the outline's
 * centroid. The view that was current at the start is put back when the command returns.
 */
#include "cadastral/house_annotation_conversion.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cadastral/config_file.h"
#include "cadastral/config_tables.h"
#include "cadastral/entity_selection.h"
#include "cadastral/region_selection.h"
#include "cadastral/string_helpers.h"
#include "cadastral/text_strings.h"
#include "cadastral/toolkit_text.h"
#include "drawingutil/drawing_scale.h"
#include "drawingutil/entity_xdata.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/groups.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/polyline_vertices.h"
#include "drawingutil/progress_scope.h"
#include "drawingutil/selection_set.h"
#include "drawingutil/view_window.h"
#include "drawingutil/zoom.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/db_curve.h"
#include "platform/cad/db_group.h"
#include "platform/cad/db_view_record.h"
#include "platform/cad/prompts.h"
#include "platform/cad/selection.h"
#include "platform/text/gbk.h"

namespace cadastral {

using drawingutil::Opened;

namespace {

// Config file whose lines ParseStructureWords turns into the word table: a word, a structure code
// and an optional house code.
constexpr const char* kTableName = "Convert_FWZJ.DEF";
constexpr const char* kHouseLayer = "JMD";
constexpr const char* kMiret = "MIRET";
constexpr const char* kUnknownStructure = "9";
constexpr const char* kPlainHouseStructure = "6";
constexpr const char* kPlainHouseCode = "141200";

// Strips spaces and tabs from both ends only, so "  6\t" gives "6"; a string of blanks alone gives
// an empty string.
std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// The suffix "-1" (structure) or "-2" (floors) on an eight-character code; 0 for any other code.
int AnnotationKind(const std::string& code) {
    // For example, "141200-1" is eight characters with '-' at index 6 and gives 1, while
    // "141200-3" and "141200" both give 0.
    if (code.size() != 8 || code[6] != '-')
        return 0;
    return code[7] == '1' ? 1 : code[7] == '2' ? 2 : 0;
}

// A house is a six-character code starting with "141" whose code record has feature class FW or
// TFW, compared without case; a code with no record is not a house.
bool IsHouse(const std::string& code) {
    if (code.size() != 6 || code.compare(0, 3, "141") != 0)
        return false;
    std::string featureClass;
    if (!FindCodeRecord(code, featureClass))
        return false;
    return platform::text::GbkEqualNoCase(featureClass, "FW") || platform::text::GbkEqualNoCase(featureClass, "TFW");
}

// Returns the first entry whose word equals the text without regard to case, as a pointer into the
// table, so it stays valid only while that vector is unchanged.
const StructureWord* FindWord(const std::vector<StructureWord>& table, const std::string& text) {
    for (const StructureWord& line : table)
        if (platform::text::GbkEqualNoCase(line.word, text))
            return &line;
    return nullptr;
}

// Item 0 of the entity's feature data only: the floor count after it must stay.
void Recode(AcDbObjectId id, const std::string& code) {
    WriteEntityXData(id, kMiret, code.c_str(), kXDataString, 0, false, true, false);
}

// The floor count is item 1 of the MIRET data, read as a real; the result tells whether it could
// be read.
bool ReadFloorCount(AcDbObjectId house, std::string& text) {
    return ReadEntityXData(house, kMiret, text, kXDataReal, 1, false, false);
}

void WriteFloorCount(AcDbObjectId house, const std::string& floors) {
    WriteEntityXData(house, kMiret, floors.c_str(), kXDataReal, 1, false, true, false);
}

// The structure code is kept under its own FWJG application data, apart from MIRET.
void WriteStructure(const ads_name house, const std::string& structureCode) {
    SetXData(house, "FWJG", kXDataString, structureCode.c_str());
}

// Takes the mean of the vertices, not the area centroid: the square (0,0),(2,0),(2,2),(0,2) gives
// (1,1). An empty array divides by 1 and gives the origin.
AcGePoint3d Centroid(const AcGePoint2dArray& points) {
    double x = 0, y = 0;
    for (int i = 0; i < points.length(); ++i) {
        x += points[i].x;
        y += points[i].y;
    }
    const double n = points.isEmpty() ? 1.0 : points.length();
    return AcGePoint3d(x / n, y / n, 0);
}

// The view of the start, put back on every way out of the command.
class ViewKeeper {
public:
    // saved_ is false when SaveViewState fails, and the destructor then leaves the view as it is.
    ViewKeeper() : saved_(SaveViewState(view_)) {}
    ~ViewKeeper() {
        if (saved_)
            acedSetCurrentView(&view_, nullptr);
    }
    // Copying is deleted so that the saved view is restored only once.
    ViewKeeper(const ViewKeeper&) = delete;
    ViewKeeper& operator=(const ViewKeeper&) = delete;

private:
    AcDbViewTableRecord view_;
    bool saved_;
};

// What one house's texts say, from its group or from inside its outline. Every house is looked at
// before any is changed: a selection after each change would have the host index the drawing anew.
struct HousePlan {
    AcDbObjectId id;
    std::string code;
    AcDbObjectId group;  // null: the house has none yet
    // Set by the first group member coded "-1"; groupStructureCode then holds its table code, or
    // kUnknownStructure when the word is not in the table.
    bool structureInGroup = false;
    std::string groupStructureCode;
    bool floorsInGroup = false;
    std::string groupFloors;
    // The texts found inside the outline are set only for a kind the group did not already supply.
    AcDbObjectId structureText;
    std::string structureCode;
    // Points into the table passed to Survey and must not outlive it.
    const StructureWord* matched = nullptr;
    AcDbObjectId floorText;
    std::string floors;
    // Filled only when the group lacks one of the two texts. It serves both the search by outline
    // and, through Centroid, the placing of new texts.
    AcGePoint2dArray outline;
};

// Only the first member of each kind counts. The house itself and members that cannot be named are
// skipped.
void ScanGroup(const AcDbGroup* group, const std::vector<StructureWord>& table, HousePlan& plan) {
    AcDbObjectIdArray members;
    group->allEntityIds(members);
    std::string code, text;
    for (int i = 0; i < members.length(); ++i) {
        ads_name member;
        if (members[i] == plan.id || !drawingutil::NameOf(members[i], member))
            continue;
        GetEntityCode(member, code);
        const int kind = AnnotationKind(code);
        if (kind == 1 && !plan.structureInGroup) {
            plan.structureInGroup = true;
            GetEntityTextString(member, text);
            const StructureWord* line = FindWord(table, text);
            plan.groupStructureCode = line != nullptr ? line->structureCode : kUnknownStructure;
        } else if (kind == 2 && !plan.floorsInGroup) {
            plan.floorsInGroup = true;
            GetEntityTextString(member, plan.groupFloors);
        }
    }
}

// The texts on the house layer inside the outline that the group does not already give.
void SearchOutline(const AcDbGroup* group, const std::vector<StructureWord>& table, HousePlan& plan) {
    drawingutil::SelectionSet inside;
    // Fewer than three vertices make no polygon, so nothing is searched.
    if (plan.outline.length() < 3)
        return;
    if (!SelectInPolygonByFilter(inside.Fill(), "WP", plan.outline, 0, "text,JMD", "", false)) {
        inside.Drop();
        return;
    }
    AcDbObjectIdArray members;
    // Texts that are already members are skipped below; with no group the array stays empty and no
    // text is skipped.
    if (group != nullptr)
        group->allEntityIds(members);
    const Adesk::Int32 length = inside.Length();
    std::string text;
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name entity;
        AcDbObjectId id;
        if (!inside.At(i, entity, id) || members.contains(id))
            continue;
        // Empty texts and a lone dash carry no annotation.
        if (!GetEntityTextString(entity, text) || text.empty() || text == "—")
            continue;
        // All-digit texts are floor counts and any other text is a structure word; only the first
        // text of each kind is kept. An empty string would pass IsAllDigits, but it is already
        // skipped above.
        if (IsAllDigits(text)) {
            if (!plan.floorsInGroup && plan.floorText.isNull()) {
                plan.floorText = id;
                plan.floors = text;
            }
        } else if (!plan.structureInGroup && plan.structureText.isNull()) {
            plan.structureText = id;
            plan.matched = FindWord(table, text);
            // A word not in the table gives kPlainHouseStructure when the house has
            // kPlainHouseCode, and kUnknownStructure otherwise.
            if (plan.matched != nullptr)
                plan.structureCode = plan.matched->structureCode;
            else
                plan.structureCode = plan.code == kPlainHouseCode ? kPlainHouseStructure : kUnknownStructure;
        }
    }
}

// The group stays open for read through SearchOutline so that its members can be excluded. A house
// whose group has both kinds returns early with an empty outline.
HousePlan Survey(const ads_name house, AcDbObjectId id, const std::string& code,
                 const std::vector<StructureWord>& table) {
    HousePlan plan;
    plan.id = id;
    plan.code = code;
    Opened<AcDbGroup> group;
    if (FindEntityGroup(house, plan.group)) {
        group.openObject(plan.group, AcDb::kForRead);
        if (group)
            ScanGroup(group.get(), table, plan);
        if (plan.structureInGroup && plan.floorsInGroup)
            return plan;
    }
    GetCurvePoints(house, plan.outline, 0);
    SearchOutline(group.get(), table, plan);
    return plan;
}

// Appends only when the id is not yet a member, so a text is never listed twice.
void AddToGroup(AcDbGroup* group, AcDbObjectId id) {
    AcDbObjectIdArray members;
    group->allEntityIds(members);
    if (!members.contains(id))
        group->append(id);
}

// False when the house's group can be neither found nor made.
bool ConvertHouse(const HousePlan& plan, double h) {
    ads_name house;
    if (!drawingutil::NameOf(plan.id, house))
        return true;
    AcDbObjectId groupId = plan.group;
    // A house without a group gets a new one; if that fails, the caller stops the whole command.
    if (groupId.isNull() && !CreateEntityGroup(house, groupId))
        return false;
    Opened<AcDbGroup> group(groupId, AcDb::kForWrite);
    if (!group)
        return false;

    if (plan.structureInGroup)
        WriteStructure(house, plan.groupStructureCode);
    if (plan.floorsInGroup) {
        std::string stored;
        // The group's floor text is written only when the house has no floor count yet, so a
        // stored value is kept.
        if (!ReadFloorCount(plan.id, stored) && !plan.groupFloors.empty())
            WriteFloorCount(plan.id, plan.groupFloors);
    }
    if (plan.structureInGroup && plan.floorsInGroup)
        return true;

    std::string ownCode = plan.code;
    // A matched word with a house code becomes the base of the text codes: house code X gives
    // texts coded X-1 and X-2. The house itself is rewritten only when X differs from its code.
    if (plan.matched != nullptr && !plan.matched->houseCode.empty()) {
        ownCode = plan.matched->houseCode;
        if (ownCode != plan.code)
            Recode(plan.id, ownCode);
    }
    const AcGePoint3d centre = Centroid(plan.outline);
    if (!plan.structureInGroup) {
        // A text found inside the outline is grouped and recoded. Otherwise a new text is made
        // from the FWJG value already on the house, or from kUnknownStructure when that value is
        // absent or empty.
        if (!plan.structureText.isNull()) {
            WriteStructure(house, plan.structureCode);
            AddToGroup(group.get(), plan.structureText);
            Recode(plan.structureText, ownCode + "-1");
        } else {
            std::string structure;
            if (!GetXDataAsText(house, "FWJG", kXDataString, structure) || structure.empty())
                structure = kUnknownStructure;
            WriteStructure(house, structure);
            CreateStructureText(structure.c_str(), centre, h, (ownCode + "-1").c_str(), group.get());
        }
    }
    if (!plan.floorsInGroup) {
        if (!plan.floorText.isNull()) {
            WriteFloorCount(plan.id, plan.floors);
            AddToGroup(group.get(), plan.floorText);
            Recode(plan.floorText, ownCode + "-2");
        } else {
            std::string floors;
            ReadFloorCount(plan.id, floors);
            // The count is read as a real, so everything from the last dot on is cut: "3.0000"
            // becomes "3". No text is made for an empty count or for "1".
            const std::size_t dot = floors.rfind('.');
            if (dot != std::string::npos)
                floors.erase(dot);
            if (!floors.empty() && floors != "1") {
                // The new text is placed 6*h to the right of the centroid with height 3*h: scale
                // 500 gives h 0.5, an offset of 3 and a height of 1.5.
                const AcDbObjectId text = CreateText(AcGePoint3d(centre.x + 6 * h, centre.y, 0), floors.c_str(), "m",
                                                     (ownCode + "-2").c_str(), 3 * h, 0, -1);
                if (!text.isNull())
                    PlaceText(text, kHouseLayer, group.get());
            }
        }
    }
    return true;
}

}  // namespace

// Lines starting with "//" are skipped, and so are lines with fewer than two comma-separated
// fields. "word , 3 , 141200" gives word "word", structure "3" and house code "141200".
std::vector<StructureWord> ParseStructureWords(const std::vector<std::string>& lines) {
    std::vector<StructureWord> table;
    std::vector<std::string> fields;
    for (const std::string& line : lines) {
        if (line.compare(0, 2, "//") == 0)
            continue;
        fields.clear();
        SplitString(line, ",", fields);
        if (fields.size() < 2)
            continue;
        StructureWord entry;
        entry.word = Trimmed(fields[0]);
        entry.structureCode = Trimmed(fields[1]);
        if (fields.size() >= 3)
            entry.houseCode = Trimmed(fields[2]);
        table.push_back(std::move(entry));
    }
    return table;
}

// Codes 1 and 2 share one word, and codes 3, 4 and 5 each have their own. Any other code,
// kUnknownStructure included, gives an empty string that is still passed to CreateText, grouped
// and coded.
AcDbObjectId CreateStructureText(const char* structureCode, const AcGePoint3d& position, double h, const char* code,
                                 AcDbGroup* group) {
    const std::string value = Trimmed(drawingutil::TextOrEmpty(structureCode));
    const char* text = value == "1" || value == "2" ? "钢"
                       : value == "3"               ? "砼"
                       : value == "4"               ? "混"
                       : value == "5"               ? "砖"
                                                    : "";
    const AcDbObjectId id = CreateText(position, text, "m", code, 3 * h, 0, -1);
    if (!id.isNull())
        PlaceText(id, kHouseLayer, group);
    return id;
}

// Returns true only when it erased the curve, and the caller then skips that house. A curve that
// cannot be opened for write, or that has no end parameter, is left alone.
bool EraseDegenerateCurve(AcDbObjectId id) {
    Opened<AcDbCurve> curve(id, AcDb::kForWrite);
    double end = 0;
    if (!curve || curve->getEndParam(end) != Acad::eOk || !(end < 3))
        return false;
    return curve->erase() == Acad::eOk;
}

// Also true for an empty string.
bool IsAllDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

void CONVERTFWZJ_QZ() {
    acutPrintf(
        "\n本功能根据System文件夹下的 Convert_FWZJ.DEF "
        "文件,将旧版本中房屋与注记关联在一起,并填写相应的房屋结构层数属性");
    // Only waits for the user; the answer is not read.
    char answer[133] = {};
    acedGetString(0, "\n请按空格键继续...", answer);

    std::vector<std::string> lines;
    ReadConfigFile(kTableName, lines);
    const std::vector<StructureWord> table = ParseStructureWords(lines);
    // The scale stays 500 when it cannot be read; h is the text unit derived from it, 0.5 at scale
    // 500.
    double scale = 500;
    GetDrawingScale(scale);
    const double h = scale * 0.001;

    drawingutil::Chain filter(BuildEntityFilter("line,JMD;lwpolyline,JMD;polyline,JMD"));
    int mode = 0;
    // Cancel ends the command. Any other non-normal answer, and any mode other than 1, selects all
    // houses.
    const int asked = acedGetInt("\n选择房屋, (0)全部, (1)手动选择 :", &mode);
    if (asked == RTCAN)
        return;
    if (asked != RTNORM)
        mode = 0;
    drawingutil::SelectionSet houses;
    if (mode == 1)
        acutPrintf("\n请拉框选择房屋:");
    if (acedSSGet(mode == 1 ? nullptr : "X", nullptr, nullptr, filter.get(), houses.Fill()) != RTNORM) {
        houses.Drop();
        return;
    }

    // Zooming to the extents lets the selections by outline reach every text. ViewKeeper restores
    // the view on each return below, including the return after a group failure.
    ViewKeeper view;
    ZoomExtents();
    const Adesk::Int32 length = houses.Length();
    {
        drawingutil::ProgressScope progress("正在转换房屋注记", static_cast<int>(length));
        std::vector<HousePlan> plans;
        std::string code;
        for (Adesk::Int32 i = 0; i < length; ++i) {
            progress.Step(static_cast<int>(i));
            ads_name house;
            AcDbObjectId id;
            if (!houses.At(i, house, id))
                continue;
            GetEntityCode(house, code);
            if (!IsHouse(code) || EraseDegenerateCurve(id))
                continue;
            plans.push_back(Survey(house, id, code, table));
        }
        // The set is freed only after every plan is collected, before any house changes.
        houses.Free();
        for (const HousePlan& plan : plans) {
            // The first group failure ends the command: later houses are not converted and the
            // completion message is not printed.
            if (!ConvertHouse(plan, h)) {
                acutPrintf("\n创建编组失败");
                return;
            }
        }
    }
    acutPrintf("\n操作完成.");
}

}  // namespace cadastral
