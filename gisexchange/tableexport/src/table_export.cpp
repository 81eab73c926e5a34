/*
 * Turns the drawing's coded entities into MapGis point, line, area and table files plus a project
 * file, and reports each entity it cannot convert to a browser item. WriteConversionReport selects
 * every entity, looks its code up and sorts it into points, lines, texts or per-table area groups,
 * all held in one shared TableExportState. ExportDrawingToGis then opens one output per configured
 * template and writes points, lines, parcel boundary sides, areas and finally texts. After that it
 * saves the files and enters them in the project. Report lines are numbered through
 * state.nextReportLine.
 */
#include "gisexchange/table_export.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "browser_client/browser_client.h"
#include "drawingutil/curve_kinds.h"
#include "drawingutil/curve_measures.h"
#include "drawingutil/entity_types.h"
#include "drawingutil/entity_xdata.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/file_names.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/layers.h"
#include "drawingutil/message_pump.h"
#include "drawingutil/point_rings.h"
#include "drawingutil/progress_scope.h"
#include "drawingutil/selection_set.h"
#include "gisexchange/area_writers.h"
#include "gisexchange/browser_bridge.h"
#include "gisexchange/feature_records.h"
#include "gisexchange/feature_writers.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/selection.h"
#include "platform/gis/mapprj60.h"
#include "platform/text/format.h"
#include "platform/text/gbk.h"
#include "platform/win/files.h"

namespace gisexchange {
namespace {

using drawingutil::NameOf;
using drawingutil::ProgressScope;
using platform::text::Format;

// Asked for every feature against every output: the same bytes answer without any case mapping.
bool EqualsNoCase(const std::string& a, const std::string& b) { return a == b || platform::text::GbkEqualNoCase(a, b); }

// Splits on '|' only at character starts and keeps empty pieces: "ZD|JZX" gives ZD and JZX, "ZD|"
// gives ZD and an empty name, and an empty string gives one empty name.
std::vector<std::string> SplitTables(const std::string& names) {
    std::vector<std::string> tables;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= names.size();) {
        if (at == names.size() || names[at] == '|') {
            tables.push_back(names.substr(start, at - start));
            start = at + 1;
            ++at;
            continue;
        }
        at += platform::text::GbkCharLength(names, at);
    }
    return tables;
}

struct FileKind {
    const char* extension;
    short kind;
};

// Only the first character of the type decides: 1 and 4 are points, 2 lines, 3 areas and 9 a plain
// table. An empty or other type has no file kind, so its template gets no file.
bool KindOfType(const std::string& type, FileKind& kind) {
    switch (type.empty() ? '\0' : type[0]) {
        case '1':
        case '4':
            kind = {".wt", GIS_KIND_POINT};
            return true;
        case '2':
            kind = {".wl", GIS_KIND_LINE};
            return true;
        case '3':
            kind = {".wp", GIS_KIND_AREA};
            return true;
        case '9':
            kind = {".wb", GIS_KIND_TABLE};
            return true;
        default:
            return false;
    }
}

void AddField(short file, const std::string& name, unsigned char type, int width, int decimals) {
    CFIELD_HEAD head{};
    // The name is cut on a character boundary, which leaves room for the terminator that the
    // zeroed header already holds.
    const std::string kept = platform::text::TruncateGbk(name, sizeof head.name - 1);
    std::memcpy(head.name, kept.data(), kept.size());
    head.type = type;
    head.width = static_cast<short>(width);
    head.decimals = static_cast<short>(decimals);
    head.flag = 1;
    GisAddField(file, &head);
}

}  // namespace

// One state serves the whole process and is created on first use; every export reads and fills
// this same object.
TableExportState& ExportState() {
    static TableExportState state;
    return state;
}

void ResetExportState() {
    TableExportState& state = ExportState();
    state.points.clear();
    state.lines.clear();
    state.texts.clear();
    state.areaGroups.clear();
    state.islands.clear();
    state.entitiesByCode.clear();
    state.parcels = false;
    // nextFeatureId is not among the fields cleared here.
    state.selected = state.unconvertible = state.areaCount = 0;
    state.nextReportLine = 1;
    state.unchangeable.clear();
}

TableExportSettings& ExportSettings() {
    static TableExportSettings settings;
    return settings;
}

// Only an output with a template and a file handle above zero matches, compared without case. The
// first match wins, and -1 means none, which callers take as a reason to skip the entity.
int TableExporter::FindOutput(const std::string& tableName) const {
    for (std::size_t i = 0; i < outputs.size(); ++i)
        if (outputs[i].tmpl != nullptr && outputs[i].handles.file > 0 && EqualsNoCase(outputs[i].tmpl->name, tableName))
            return static_cast<int>(i);
    return -1;
}

// Unlike FindOutput, this compares names exactly, so groups named ZD and zd stay apart.
int FindAreaGroup(const std::string& name) {
    const std::vector<AreaGroup>& groups = ExportState().areaGroups;
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i].name == name)
            return static_cast<int>(i);
    return -1;
}

void AddToAreaGroups(ExportEntry entry) {
    std::vector<AreaGroup>& groups = ExportState().areaGroups;
    // Copied into the groups of all its tables but the last, which takes the entry itself.
    const std::size_t count = entry.tables.size();
    // A group is created the first time a table names it: an entry with tables ZD and JZX is
    // copied into ZD and moved into JZX.
    for (std::size_t t = 0; t < count; ++t) {
        const std::string name = entry.tables[t];
        int index = FindAreaGroup(name);
        if (index < 0) {
            groups.push_back(AreaGroup{name, {}});
            index = static_cast<int>(groups.size()) - 1;
        }
        std::vector<ExportEntry>& entries = groups[static_cast<std::size_t>(index)].entries;
        if (t + 1 < count)
            entries.push_back(entry);
        else
            entries.push_back(std::move(entry));
    }
}

bool WriteGisAttributes(GisOutputFile& output, const char* folder, const AttributeTemplate& tmpl) {
    // The template is bound before any check, so even a failed output knows its template;
    // FindOutput matches the output only once a file handle above zero is set.
    output.tmpl = &tmpl;
    FileKind kind{};
    if (!KindOfType(tmpl.type, kind))
        return false;
    // The table's name comes from the configuration: it names a file of the folder chosen and
    // nothing elsewhere, neither to write nor to delete.
    if (!drawingutil::IsUsableFileName(tmpl.name)) {
        ReportToBrowserPair(kExportReportTitle,
                            Format("表名<%s>不能作为文件名，该表的实体没有转换", tmpl.name.c_str()).c_str());
        return false;
    }
    const std::string path = std::string(folder) + tmpl.name + kind.extension;
    // A path too long for the fixed buffer is refused before anything is copied, so the buffer
    // only ever holds a terminated path.
    if (path.size() >= sizeof output.handles.path)
        return false;
    std::memcpy(output.handles.path, path.c_str(), path.size() + 1);
    output.handles.workspace = GisNewWorkspace(0);
    output.handles.slot = GisGetFileSlot(output.handles.workspace, kind.kind);
    // Any existing file of that name is deleted first, so GisNewFile starts from nothing.
    DeleteFileA(path.c_str());
    if (GisNewFile(output.handles.path, output.handles.slot, 0, 0, 0) <= 0)
        return false;
    output.handles.file = GisGetFileHandle(output.handles.workspace);
    if (output.handles.file <= 0)
        return false;
    // Point, line and area files begin with two fields for the entity code and the group code; a
    // plain table gets only the template's fields.
    if (kind.kind != GIS_KIND_TABLE) {
        AddField(output.handles.file, "实体编码", GIS_FIELD_TEXT, 10, 0);
        AddField(output.handles.file, "编组编码", GIS_FIELD_LONG, 10, 0);
    }
    for (const AttributeTemplateEntry& field : tmpl.entries) {
        const std::string& source = field.source;
        int width = std::atoi(field.width.c_str());
        unsigned char type = GIS_FIELD_TEXT;
        // The last character of the source picks the type, and an empty source counts as text. A
        // source ending in 3 with width 8 becomes a double of width 9, and a non-numeric width or
        // decimals value becomes 0 through atoi.
        switch (source.empty() ? '0' : source.back()) {
            case '4':
                type = GIS_FIELD_DATE;
                break;
            case '1':
                type = GIS_FIELD_SHORT;
                break;
            case '2':
                type = GIS_FIELD_LONG;
                break;
            case '3':
                type = GIS_FIELD_DOUBLE;
                ++width;
                break;
            default:
                break;
        }
        AddField(output.handles.file, field.name, type, width, std::atoi(field.decimals.c_str()));
    }
    return true;
}

void WriteConversionReport() {
    TableExportState& state = ExportState();
    // The state is cleared first, so what this call collects is all that the export writes.
    ResetExportState();
    ClearBrowserItem(kExportReportTitle);
    drawingutil::SelectionSet all;
    if (acedSSGet("X", nullptr, nullptr, nullptr, all.Fill()) != RTNORM)
        all.Drop();
    const int count = all.Length();
    int& line = state.nextReportLine;
    int& unconvertible = state.unconvertible;
    int& areas = state.areaCount;
    state.selected = count;
    for (int i = 0; i < count; ++i) {
        ads_name entity{};
        AcDbObjectId id;
        if (!all.At(i, entity, id))
            continue;
        const std::string type = EntityTypeName(entity);
        std::string code;
        GetEntityCode(entity, code);
        const bool text = type == "TEXT";
        std::string report;
        std::string mapgisCode, featureClass;
        int templateType = 0;
        // Every coded entity is filed by its code, including the ones skipped below.
        if (!code.empty())
            state.entitiesByCode[code].push_back(id);
        // Entities with this code are only set aside as islands; they are never reported or
        // counted as unconvertible.
        if (code == "141910") {
            state.islands.push_back(id);
            continue;
        }
        // The checks run in order and the first failing one writes the report. Text entities pass
        // every check and land in the last branch, so an uncoded text is still kept.
        if (code.empty() && !text) {
            report = Format("%d 发现一处没有编码的实体，类型为<%s>，该实体无法进行转换", line, type.c_str());
        } else if (!LookupIndexRecord(code, mapgisCode, featureClass) && !text) {
            // An unknown code that is not six characters long is passed over without a report.
            if (code.size() != 6)
                continue;
            report = Format("%d 发现一个实体，该实体编码为<%s>，类型为<%s>，该实体编码在编码表中不存在，无法进行转换",
                            line, code.c_str(), type.c_str());
        } else if (mapgisCode.empty() && !text) {
            report =
                Format("%d 发现一个实体，该实体编码为<%s>，类型为<%s>，未找到该实体编码对应的要素代码，无法进行转换",
                       line, code.c_str(), type.c_str());
        } else if (featureClass.empty() && !text) {
            report = Format(
                "%d 发现一个实体，该实体编码为<%s>，类型为<%s>，未找到该实体编码对应的MapGis转换表名，无法进行转换",
                line, code.c_str(), type.c_str());
        } else if ((EqualsNoCase(featureClass, "QSNBD") || EqualsNoCase(featureClass, "TBNBD")) && !text) {
            report = Format("%d 发现一个实体，该实体编码为<%s>，类型为<%s>，该实体是临时实体，将不进行转换", line,
                            code.c_str(), type.c_str());
        } else if (!FindTemplateNumber(featureClass, templateType) && !text) {
            report = Format("%d 发现一个实体，该实体编码为<%s>，对应的转换表为<%s>，没有找到该转换表，无法进行转换",
                            line, code.c_str(), featureClass.c_str());
        } else {
            ExportEntry entry;
            entry.id = id;
            entry.code = mapgisCode;
            entry.tables = SplitTables(featureClass);
            const int kind = GetCurveKind(entity, 1);
            // A block with code 202101 goes to both points and texts; the copy is taken before the
            // move.
            if (EqualsNoCase(type, "INSERT") && templateType == 1) {
                if (code == "202101")
                    state.texts.push_back(entry);
                state.points.push_back(std::move(entry));
            } else if (type == "CIRCLE" && templateType == 1) {
                state.points.push_back(std::move(entry));
            } else if ((kind >= kCurveClosedOffset || kind == kCurveCircle) && templateType == 3) {
                if (code == "300000")
                    state.parcels = true;
                if (code == "330000")
                    state.parcels = false;
                // The area once round a ring listed more than once; a ring that encloses parts
                // otherwise than once has no area to write.
                double area = 0;
                const bool told = GetCurveAreaOnce(entity, area) || CurveRingRounds(entity).rounds != 0;
                if (!told) {
                    report = Format("%d 发现一个面，该实体编码为<%s>，该面的边界自相重叠，面积无法确定，无法进行转换",
                                    line, code.c_str());
                } else if (area > 0.001) {
                    AddToAreaGroups(std::move(entry));
                    ++areas;
                } else {
                    report = Format("%d 发现一个面，该实体编码为<%s>，该面的面积为<%.6f>，无法进行转换", line,
                                    code.c_str(), area);
                }
            } else if (kind >= kCurveLine && (templateType == 2 || templateType == 3)) {
                state.lines.push_back(std::move(entry));
                long mark = 0;
                // The largest side mark on any line raises nextFeatureId, so ids handed out during
                // the export start above every mark already in the drawing.
                if (GetXDataLong(entity, "MBBSM", mark) && mark > state.nextFeatureId)
                    state.nextFeatureId = mark;
            } else if (text) {
                state.texts.push_back(std::move(entry));
            } else {
                report = Format("%d 发现一个实体，该实体编码为<%s>，类型为<%s>，该实体无法进行转换", line, code.c_str(),
                                type.c_str());
            }
        }
        if (report.empty())
            continue;
        SendEntityToBrowser(kExportReportTitle, report.c_str(), entity);
        ++line;
        ++unconvertible;
    }
}

void ReportUnchangeableEntity(const ads_name entity) {
    TableExportState& state = ExportState();
    AcDbObjectId id;
    // An entity is reported at most once, however often it fails. These entities are counted apart
    // from state.unconvertible, and the summary adds the two counts together.
    if (!drawingutil::IdOfName(entity, id) ||
        std::find(state.unchangeable.begin(), state.unchangeable.end(), id) != state.unchangeable.end())
        return;
    state.unchangeable.push_back(id);
    std::string code;
    GetEntityCode(entity, code);
    SendEntityToBrowser(
        kExportReportTitle,
        Format("%d 发现一个实体，该实体编码为<%s>，类型为<%s>，转换时该实体在图形中无法修改，无法进行转换",
               state.nextReportLine++, code.c_str(), EntityTypeName(entity).c_str())
            .c_str(),
        entity);
}

void WriteReportSummary() {
    const TableExportState& state = ExportState();
    const int unconvertible = state.unconvertible + static_cast<int>(state.unchangeable.size());
    ReportToBrowserPair(kExportReportTitle, "");
    ReportToBrowserPair(kExportReportTitle, Format("共处搜索到实体%d个", state.selected).c_str());
    ReportToBrowserPair(kExportReportTitle, Format("其中： 点实体%d个", static_cast<int>(state.points.size())).c_str());
    ReportToBrowserPair(kExportReportTitle, Format("其中： 线实体%d个", static_cast<int>(state.lines.size())).c_str());
    // Areas are counted by areaCount rather than by group sizes, because an entry copied into
    // several groups would otherwise be counted more than once.
    ReportToBrowserPair(kExportReportTitle, Format("其中： 面实体%d个", state.areaCount).c_str());
    ReportToBrowserPair(kExportReportTitle,
                        Format("其中： 文字实体%d个", static_cast<int>(state.texts.size())).c_str());
    ReportToBrowserPair(kExportReportTitle, Format("其中： 不能处理实体%d个", unconvertible).c_str());
}

bool ExportDrawingToGis(const char* folder, const char* projectName, int force) {
    TableExportState& state = ExportState();
    // The export marks parcels and turns outlines in the drawing: entities on locked layers are
    // exported as any other, and the layers are locked again however the export ends.
    const drawingutil::UnlockedLayers unlocked;
    // Must run before the outputs are built, because it fills the state that every later step
    // reads.
    WriteConversionReport();
    const short project = PrjNew(0);
    const std::string projectPath = Format("%s%s.mpj", folder, projectName);

    TableExporter exporter;
    const std::vector<AttributeTemplate>& templates = Config().templates;
    // Outputs are indexed like the templates, and the project step relies on this when it reads
    // templates[i].type.
    exporter.outputs.resize(templates.size());
    for (std::size_t i = 0; i < templates.size(); ++i)
        if (!WriteGisAttributes(exporter.outputs[i], folder, templates[i]) &&
            exporter.outputs[i].handles.path[0] != '\0' && exporter.outputs[i].handles.file <= 0)
            ReportToBrowserPair(
                kExportReportTitle,
                Format("文件<%s>无法建立，该表的实体没有转换", exporter.outputs[i].handles.path).c_str());

    // Points, lines and texts: the file of the table their code names; one without a file is left.
    auto writeEach = [&](const std::vector<ExportEntry>& entries, const char* label, short kind) {
        ProgressScope progress(label, static_cast<int>(entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            progress.Step(static_cast<int>(i));
            ads_name entity{};
            if (!NameOf(entries[i].id, entity))
                continue;
            std::string code, table;
            // The code and table are looked up again from the entity rather than taken from
            // entry.tables, so a point or line without an index record is left out.
            const bool indexed = LookupIndexRecordOfEntity(entity, code, table);
            // Texts are told apart by the address of the vector, because the text pass runs with
            // the point kind.
            const bool texts = &entries == &state.texts;
            if (!texts && kind == GIS_KIND_POINT && !indexed)
                continue;
            if (kind == GIS_KIND_LINE) {
                if (!indexed)
                    continue;
                int type = 0;
                // A line whose table belongs to an area template is written to the XZDX table
                // instead; an unindexed text goes to ZJ.
                if (FindTemplateNumber(table, type) && type == 3)
                    table = "XZDX";
            }
            if (texts && !indexed)
                table = "ZJ";
            const int index = exporter.FindOutput(table);
            if (index < 0)
                continue;
            GisOutputFile& output = exporter.outputs[static_cast<std::size_t>(index)];
            LONG number = -1;
            if (texts)
                number = ExportTextFeature(output, entity, *output.tmpl);
            else if (kind == GIS_KIND_POINT)
                number = ExportPointFeature(output, entity, *output.tmpl);
            else
                number = ExportCurveFeature(output, entity, *output.tmpl);
            if (number <= 0)
                continue;
            long id = 0;
            // A line keeps a side mark of zero or more as its id; every other feature takes the
            // next number after nextFeatureId.
            if (kind == GIS_KIND_LINE && GetXDataLong(entity, "MBBSM", id) && id >= 0) {
            } else {
                id = ++state.nextFeatureId;
            }
            WriteFeatureRecord(output, entity, *output.tmpl, number,
                               kind == GIS_KIND_LINE ? GIS_KIND_LINE : GIS_KIND_POINT, id, exporter, code, 0);
            PumpMessages();
        }
    };
    writeEach(state.points, "正在转换点......", GIS_KIND_POINT);
    writeEach(state.lines, "正在转换线......", GIS_KIND_LINE);

    SegmentLines segmentLines;
    const int sides = exporter.FindOutput("JZX");
    const int parcels = exporter.FindOutput("ZD");
    const int parcelGroup = FindAreaGroup("ZD");
    // Boundary sides are written from the ZD group before the areas, and segmentLines carries them
    // on to the parcel areas; a missing JZX or ZD output is passed as null.
    if (parcelGroup >= 0) {
        const AreaGroup& group = state.areaGroups[static_cast<std::size_t>(parcelGroup)];
        ProgressScope progress("正在转换界址线......", static_cast<int>(group.entries.size()));
        ExportBoundarySegments(
            exporter, group, sides < 0 ? nullptr : &exporter.outputs[static_cast<std::size_t>(sides)],
            parcels < 0 ? nullptr : &exporter.outputs[static_cast<std::size_t>(parcels)], segmentLines, progress);
    }
    for (const AreaGroup& group : state.areaGroups) {
        const int index = exporter.FindOutput(group.name);
        if (index < 0)
            continue;
        GisOutputFile& output = exporter.outputs[static_cast<std::size_t>(index)];
        ProgressScope progress(Format("正在转换面(%s)......", group.name.c_str()).c_str(),
                               static_cast<int>(group.entries.size()));
        // ZD areas are built from those sides only when the parcels flag was left on; otherwise
        // they are assembled like any other group.
        if (group.name == "ZD" && state.parcels)
            ExportParcelAreas(exporter, group, output, segmentLines, progress);
        else
            ExportAssembledAreas(exporter, group, output, progress);
    }
    writeEach(state.texts, "正在转换文字......", GIS_KIND_POINT);
    WriteReportSummary();

    for (GisOutputFile& output : exporter.outputs) {
        if (output.handles.file > 0) {
            // Only a failed save is reported, but any result other than done leaves the file out
            // of the project.
            const GisSaveResult saved = SaveGisFile(output.handles, force != 0);
            output.leftOut = saved != GIS_SAVE_DONE;
            if (saved == GIS_SAVE_FAILED)
                ReportToBrowserPair(kExportReportTitle, Format("文件<%s>无法写入", output.handles.path).c_str());
        }
        // Every output is closed, whether or not it was opened or saved.
        CloseGisFileB(output.handles);
    }
    for (std::size_t i = 0; i < exporter.outputs.size(); ++i) {
        const GisOutputFile& output = exporter.outputs[i];
        const std::string& type = templates[i].type;
        // Only point, line and area files enter the project; plain tables and files left out are
        // skipped, and i serves as the entry number.
        if (output.leftOut || !(type == "1" || type == "4" || type == "2" || type == "3"))
            continue;
        if (PrjEnterFile(project, static_cast<LONG>(i), output.handles.path, 0, PRJ_ENTER_REPLACE) <= 0)
            continue;
        PRJ_ENTRY entry{};
        // Entry 0 is read, given the template's category as its title, cut on a character
        // boundary, and written back.
        PrjGetEntry(project, 0, &entry);
        const std::string title = platform::text::TruncateGbk(templates[i].category, sizeof entry.title - 1);
        std::memset(entry.title, 0, sizeof entry.title);
        std::memcpy(entry.title, title.data(), title.size());
        PrjPutEntry(project, 0, &entry, 0);
    }
    // The project counts as written only if PrjNew returned a handle above zero and the write
    // succeeded; the project is freed either way.
    const bool written = project > 0 && PrjWriteAs(project, projectPath.c_str()) > 0;
    if (!written)
        ReportToBrowserPair(kExportReportTitle, Format("工程文件<%s>无法写入", projectPath.c_str()).c_str());
    PrjFree(project);
    return written;
}

}  // namespace gisexchange
