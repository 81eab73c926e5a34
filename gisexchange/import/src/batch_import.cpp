/*
 * Runs an unattended import of a MapGIS project into the working drawing, saves the drawing and
 * ends the host process. Two host variables give the paths: USERS4 names the project and USERS5
 * the drawing to save. ReadProject sorts the project's files by extension into point, line and
 * area lists, and ImportFiles opens each file in a fresh work view and passes it to its importer
 * with no attribute tables and the scale read from host variables. The order is fixed: code groups
 * are cleared, then points, lines and areas are imported, then the elevation labels and boundary
 * point data are run over the result before the drawing is saved.
 */
#include "gisexchange/batch_import.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "drawingutil/coded_entities.h"
#include "gisexchange/gis_import.h"
#include "gisexchange/host_variables.h"
#include "gisexchange/import_tidy.h"
#include "platform/cad/db_database.h"
#include "platform/cad/prompts.h"
#include "platform/cad/system_variables.h"
#include "platform/gis/mapprj60.h"
#include "platform/text/gbk.h"
#include "platform/win/process_exit.h"

namespace gisexchange {
namespace {

// A value of five characters or fewer cannot be a full path: it counts as unset.
std::string PathVariable(const char* name) {
    // Example: "C:\a" has four characters and comes back empty, just as an unset variable does.
    std::string text = TextVariable(name);
    return text.size() > 5 ? text : std::string();
}

struct FileLists {
    std::vector<std::string> points, lines, areas;
};

// Files are sorted only by the last three characters of their lowercased path; any other extension
// is left out of all three lists.
FileLists ReadProject(const std::string& path) {
    FileLists lists;
    const short project = PrjOpen(path.c_str(), 0, 0);
    // An empty path has already been reported by the caller, so only an open failure on a real
    // path is printed here.
    if (project <= 0) {
        if (!path.empty())
            acutPrintf("\nGEOPORTX: 无法打开 MapGIS 工程 %s", path.c_str());
        return lists;
    }
    const LONG count = PrjGetCount(project);
    for (LONG i = 0; i < count; ++i) {
        const char* entry = PrjGetFilePath(project, i);
        if (entry == nullptr)
            continue;
        const std::string name = platform::text::GbkToLower(entry);
        // Example: "c:\map\road.wl" ends in ".wl" and goes to the line list. A name shorter than
        // three characters gets an empty tail and matches no kind.
        const std::string_view tail = name.size() >= 3 ? std::string_view(name).substr(name.size() - 3) : "";
        if (tail == ".wt")
            lists.points.push_back(name);
        else if (tail == ".wl")
            lists.lines.push_back(name);
        else if (tail == ".wp")
            lists.areas.push_back(name);
    }
    // Reached only when the project was opened; the failure path above returns before any project
    // handle exists.
    PrjFree(project);
    return lists;
}

using Importer = void (*)(CGisWorkView&, int&, int&, const std::vector<AttributeTable>&,
                          const std::vector<std::string>&, ScaleSource);

// Each file gets its own work view. The counts are thrown away after each file, and with an empty
// table list ReadImportCodes finds no group names. kUnattended makes the importers read the scale
// from USERS1 rather than asking for it.
void ImportFiles(const std::vector<std::string>& files, short kind, const char* extension, Importer import) {
    const std::vector<AttributeTable> noTables;
    for (const std::string& name : files) {
        CGisWorkView view;
        if (view.OpenGisFile(name.c_str(), kind) <= 0)
            acutPrintf("\nGEOPORTX: 无法读入文件 %s", name.c_str());
        std::vector<std::string> groupNames;
        ReadImportCodes(view, ImportCategoryName(name, extension).c_str(), noTables, groupNames);
        int recognised = 0, unrecognised = 0;
        import(view, recognised, unrecognised, noTables, groupNames, ScaleSource::kUnattended);
    }
}

}  // namespace

// The file's title, upper-cased, with every whole-character occurrence of the extension removed.
// Example: "D:\data\roads.wl" with ".wl" gives "ROADS.WL" and then "ROADS". A match starting
// inside a two-byte GBK character is stepped over, not cut.
std::string ImportCategoryName(const std::string& path, const std::string& extension) {
    const std::size_t slash = platform::text::GbkFindLast(path, '\\');
    std::string title = platform::text::GbkToUpper(slash == std::string::npos ? path : path.substr(slash + 1));
    const std::string upper = platform::text::GbkToUpper(extension);
    if (upper.empty())
        return title;
    for (std::size_t at = title.find(upper); at != std::string::npos; at = title.find(upper, at)) {
        if (platform::text::IsGbkCharBoundary(title, at))
            title.erase(at, upper.size());
        else
            ++at;
    }
    return title;
}

void BatchImportCommand() {
    // Groups made in an earlier run must not be reused, so the map of group codes starts empty for
    // every command.
    ClearCodeGroups();
    const std::string drawing = PathVariable("users5");
    const std::string project = PathVariable("users4");
    if (project.empty())
        acutPrintf("\nGEOPORTX: USERS4 未设置或太短, 没有读入 MapGIS 工程");
    const FileLists files = ReadProject(project);

    // The block reference is placed at the origin before any file is imported.
    CreateCodedBlockReference(AcGePoint3d(0, 0, 0), "Dero2008", "", 1, 0, nullptr, nullptr);
    ImportFiles(files.points, GIS_KIND_POINT, ".wt", ImportPointFile);
    ImportFiles(files.lines, GIS_KIND_LINE, ".wl", ImportLineFile);
    ImportFiles(files.areas, GIS_KIND_AREA, ".wp", ImportAreaFile);
    ElevationLabelsCommand();
    TransferBoundaryPointData(false);

    // The caller learns of a failure only from the transcript: the exit code is always 1.
    if (drawing.empty()) {
        acutPrintf("\nGEOPORTX: USERS5 未设置或太短, 图形没有保存");
    } else {
        AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
        if (database == nullptr || database->saveAs(drawing.c_str()) != Acad::eOk)
            acutPrintf("\nGEOPORTX: 无法保存图形 %s", drawing.c_str());
    }
    // Nothing after this line runs, so the save above must come first.
    ExitProcess(1);
}

}  // namespace gisexchange
