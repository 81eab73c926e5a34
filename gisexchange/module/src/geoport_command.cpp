/*
 * Runs GEOPORT: it fills the file list dialog with the categories of the point, line and area
 * templates and shows it; on OK it reads each chosen attribute table that has a template of its
 * name and imports the chosen point, line and area files. Each file is opened in its own work
 * view, given its category's switches from the dialog, imported, and reported to the browser as
 * one line of counts. ReadGisTable copies a table file into an AttributeTable through a temporary
 * GIS workspace and frees that workspace on every path. The module's resources stay pushed from
 * just before the dialog until the command returns.
 */
#include "gisexchange/geoport_command.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "browser_client/browser_client.h"
#include "gisexchange/config_tables.h"
#include "gisexchange/file_list_dialog.h"
#include "gisexchange/gis_import.h"
#include "gisexchange/import_tidy.h"
#include "gisexchange/module_resources.h"
#include "platform/cad/documents.h"
#include "platform/cad/main_frame.h"
#include "platform/gis/bas60.h"
#include "platform/gis/w60area.h"
#include "platform/text/format.h"

namespace gisexchange {
namespace {

constexpr const char* kReportItem = "转换报告";

// The dialog's switches in the order of its check boxes, as the work view numbers them.
constexpr int kViewSwitchOfCheck[kMatchCheckCount] = {
    0,  1,  3,  4,  2,               // points: sub-symbol, width, height, colour, layer
    14, 11, 16, 17, 15, 13, 10, 12,  // lines: type, aux type, X, Y, width, colour, aux colour, layer
    5,  8,  9,  7,  6,               // areas: fill colour, pattern height, width, colour, layer
};

// Undoes the push on every way out of the command.
class ResourceScope {
public:
    // Copying is deleted, so there is exactly one pop for each push, including on early returns.
    ResourceScope() { acDocManager->pushResourceHandle(ModuleResources()); }
    ~ResourceScope() { acDocManager->popResourceHandle(); }
    ResourceScope(const ResourceScope&) = delete;
    ResourceScope& operator=(const ResourceScope&) = delete;
};

// Groups GIS field type codes into column kinds; any code not listed, text among them, gives 0.
int KindOfFieldType(int type) {
    switch (type) {
        case 1:
        case 2:
        case 8:
            return 1;
        case 3:
            return 2;
        case 4:
        case 5:
        case 6:
            return 4;
        default:
            return 0;
    }
}

// The first template whose name equals the given one exactly; the pointer points into
// Config().templates and stays valid only while that vector is not changed.
const AttributeTemplate* TemplateNamed(const std::string& name) {
    for (const AttributeTemplate& candidate : Config().templates)
        if (candidate.name == name)
            return &candidate;
    return nullptr;
}

using Importer = void (*)(CGisWorkView&, int&, int&, const std::vector<AttributeTable>&,
                          const std::vector<std::string>&, ScaleSource);

// For each chosen file of one category: a fresh work view opens it, reads the import codes of the
// kind chosen for that row, takes the category's switches from the dialog, runs the importer, and
// sends a report line.
void ImportChosen(const CFileListDialog& dialog, CFileListDialog::Category category, short kind, Importer import,
                  const std::vector<AttributeTable>& tables) {
    const auto& paths = dialog.m_chosenPaths[category];
    for (std::size_t i = 0; i < paths.size(); ++i) {
        CGisWorkView view;
        view.OpenGisFile(paths[i].c_str(), kind);
        std::vector<std::string> groupNames;
        ReadImportCodes(view, dialog.m_chosenKinds[category][i].c_str(), tables, groupNames);
        const int first = category == CFileListDialog::kPoints ? 0 : category == CFileListDialog::kLines ? 5 : 13;
        const int last = category == CFileListDialog::kPoints ? 5 : category == CFileListDialog::kLines ? 13 : 18;
        for (int check = first; check < last; ++check)
            view.m_match[kViewSwitchOfCheck[check]] = dialog.m_match[check];
        int recognised = 0, unrecognised = 0;
        import(view, recognised, unrecognised, tables, groupNames, ScaleSource::kAsk);
        // The total is the sum of both counts; an importer that drops an entity from both shows it
        // nowhere.
        const std::string line =
            platform::text::Format("文件(%s) 共转换 %d 个实体，其中正常识别 %d 个，未能识别 %d 个", paths[i].c_str(),
                                   recognised + unrecognised, recognised, unrecognised);
        ReportToBrowserPair(kReportItem, line.c_str());
    }
}

}  // namespace

// Appends one column for each field after the first, starting after the table's existing columns,
// and one row for each record whose attributes can be read; returns false when the file does not
// load or its structure cannot be read, in which case nothing is added.
bool ReadGisTable(const char* path, AttributeTable& table) {
    const short workspace = GisNewWorkspace(0);
    const short slot = GisGetFileSlot(workspace, GIS_KIND_TABLE);
    // A null path becomes an empty name, so the load fails instead of dereferencing null.
    const std::string name = platform::text::Format("%s", path != nullptr ? path : "");
    bool loaded = GisLoadFile(name.c_str(), slot, 0, 0, 0) >= 1;
    if (loaded) {
        const short file = GisGetFileHandle(workspace);
        CATT_STRU* structure = nullptr;
        ATT_VALUES* values = nullptr;
        // The structure must be non-null before fieldCount is read; when it is not, fields and
        // records both stay 0.
        loaded = GisGetAttribute(file, GIS_KIND_TABLE, 0, &structure, &values) > 0 && structure != nullptr;
        const int fields = loaded ? structure->fieldCount : 0;
        const int firstColumn = static_cast<int>(table.Columns().size());
        // Field 0 is skipped; the test shows the table's id values never appear as a column.
        for (int j = 1; j < fields; ++j)
            table.AddColumn(structure->fields[j].name, KindOfFieldType(structure->fields[j].type));
        // Records are numbered from 1; record 0 was only used above to read the structure.
        const LONG records = loaded ? GisGetObjectCount(workspace) : 0;
        for (LONG record = 1; record <= records; ++record) {
            // A record that cannot be read is skipped and leaves no empty row.
            if (GisGetAttribute(file, GIS_KIND_TABLE, record, &structure, &values) <= 0)
                continue;
            table.AddRow();
            const int row = table.RowCount() - 1;
            // Bounded by both counts, so a record whose structure reports fewer fields is not read
            // past its end.
            for (int j = 1; j < fields && j < structure->fieldCount; ++j) {
                // Zero-filled and one byte longer than the length passed, so the copy ends in a
                // terminator.
                char text[257] = {};
                GisGetFieldText(structure, values, static_cast<short>(j), text, 256, 0, 0);
                // Field j lands one column left of firstColumn + j; for example on an empty table
                // field 1 fills column 0.
                table.SetValue(row, firstColumn + j - 1, text);
            }
        }
    }
    // A slot is closed and freed only when a file loaded into it; the workspace is freed on every
    // path.
    if (GisSlotHasFile(slot) != 0) {
        GisCloseFile(slot, 0);
        GisFreeSlot(slot);
    }
    GisFreeWorkspace(workspace);
    return loaded;
}

void GeoportCommand() {
    ClearCodeGroups();
    CFileListDialog dialog(
        CWnd::FromHandle(acedGetAcadFrame() != nullptr ? acedGetAcadFrame()->GetSafeHwnd() : nullptr));
    // Pushed before DoModal so the dialog's resources are found in the module; the destructor pops
    // it on Cancel as well as at the end.
    ResourceScope resources;

    for (const AttributeTemplate& entry : Config().templates) {
        int category = -1;
        // Types "1" and "4" both list under points; templates of any other type, tables among
        // them, are left out of the dialog.
        if (entry.type == "1" || entry.type == "4")
            category = CFileListDialog::kPoints;
        else if (entry.type == "2")
            category = CFileListDialog::kLines;
        else if (entry.type == "3")
            category = CFileListDialog::kAreas;
        if (category < 0)
            continue;
        dialog.m_names[category].push_back(entry.category);
        dialog.m_patterns[category].push_back(entry.filePattern);
    }
    // Cancel returns before the browser items are cleared, so a cancelled run changes nothing.
    if (dialog.DoModal() != IDOK)
        return;

    // The three error items and the report are emptied before any import writes to them.
    for (const char* item : {"点实体错误", "线实体错误", "面实体错误", kReportItem})
        ClearBrowserItem(item);

    // Only the tables that were made are kept, in row order: a row without a template leaves no gap.
    std::vector<AttributeTable> tables;
    const auto& tablePaths = dialog.m_chosenPaths[CFileListDialog::kTables];
    for (std::size_t i = 0; i < tablePaths.size(); ++i) {
        const std::string& tableName = dialog.m_chosenKinds[CFileListDialog::kTables][i];
        // A chosen table whose name has no template is skipped entirely.
        const AttributeTemplate* source = TemplateNamed(tableName);
        if (source == nullptr)
            continue;
        AttributeTable table(tableName);
        // The result is not checked: a table whose file fails to read is still arranged and kept.
        ReadGisTable(tablePaths[i].c_str(), table);
        std::vector<std::string> fieldNames, suffixes;
        std::vector<int> kinds;
        for (const AttributeTemplateEntry& field : source->entries) {
            fieldNames.push_back(field.application);
            suffixes.push_back(field.name);
            // A source that is not a number gives 0 through atoi.
            kinds.push_back(std::atoi(field.source.c_str()));
        }
        table.ArrangeColumns(fieldNames, suffixes, kinds);
        tables.push_back(std::move(table));
    }

    // Points, then lines, then areas; every category receives the same table list.
    ImportChosen(dialog, CFileListDialog::kPoints, GIS_KIND_POINT, ImportPointFile, tables);
    ImportChosen(dialog, CFileListDialog::kLines, GIS_KIND_LINE, ImportLineFile, tables);
    ImportChosen(dialog, CFileListDialog::kAreas, GIS_KIND_AREA, ImportAreaFile, tables);

    TransferBoundaryPointData(true);
    ShowBrowser();
}

}  // namespace gisexchange
