// The table-driven export of generated towns: in the host with the browser loaded, its report
// against the generator's, its files against the drawing (town_check.py, ezdxf and GEOS), and the
// save commands as a person or a script runs them through cadhost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "browser/exported_items.h"
#include "browser/info_item.h"
#include "drawingutil/host_objects.h"
#include "gisexchange/config_tables.h"
#include "gisexchange/exchange_table.h"
#include "gisexchange/table_export.h"
#include "platform/cad/command_processor.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/cad/db_symbol_table.h"
#include "platform/cad/documents.h"
#include "platform/cad/rx_dictionary.h"
#include "platform/gis/gis_document.h"
#include "platform/text/encoding.h"
#include "testing/cadhost_run.h"
#include "testing/files.h"
#include "testing/host_machine.h"
#include "testing/temp_folder.h"

namespace {

using namespace gisexchange;

// Root of the source tree, fixed at build time; the support samples, the generator's code index
// and town_check.py are all found under it.
const std::string kSource = DERO_SOURCE_DIR;
// Generator options shared by the first test and the id-order test. They start with a space
// because callers append them directly after other arguments.
const std::string kTownKinds =
    " --straight-sides --elevation-points --courtyards --uncoded 0.1 --unknown-codes 0.1"
    " --tiny-areas 0.1";

// std::system returns a wait status rather than the exit code, so WEXITSTATUS extracts the code
// the program ended with; callers compare it to 0.
int Shell(const std::string& command) { return WEXITSTATUS(std::system(command.c_str())); }

// The generator's count of a kind, from its report.
int ReportedCount(const std::string& report, const std::string& kind) {
    // The search starts at the "counts" key, so an equally named key earlier in the JSON is not
    // matched. A missing key gives -1, which no count of report lines can equal, so the
    // comparisons that use it fail.
    const std::size_t counts = report.find("\"counts\"");
    if (counts == std::string::npos)
        return -1;
    const std::string tail = report.substr(counts);
    std::smatch match;
    // Matches the kind's name in quotes, a colon, exactly one space and digits. For example, in a
    // tail holding "uncoded": 3, the kind "uncoded" yields 3.
    const std::regex pattern("\"" + kind + "\": ([0-9]+)");
    return std::regex_search(tail, match, pattern) ? std::stoi(match[1]) : -1;
}

// Runs Kelvo_Show and reads the browser's items through the answer queue. Returns the entries of
// the first item titled kExportReportTitle, or nullopt if the command fails, the items cannot be
// read or no item has that title.
std::optional<std::vector<std::string>> ReportLines(platform::ui::AnswerQueue& answers) {
    if (acedCommand(RTSTR, "Kelvo_Show", RTNONE) != RTNORM)
        return std::nullopt;
    const auto items = browser_testing::ExportedItems(answers);
    if (!items)
        return std::nullopt;
    for (const CInfoItem& item : *items) {
        if (item.Title() != kExportReportTitle)
            continue;
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < item.EntryCount(); ++i)
            lines.push_back(browser_testing::EntryText(item, i));
        return lines;
    }
    return std::nullopt;
}

// Each test gets a host machine named "town_export" whose support folder is filled and whose
// tables are loaded before the test body runs.
class TownExport : public dero::testing::HostMachineTest {
protected:
    TownExport() : HostMachineTest("town_export") {}

    void SetUp() override {
        HostMachineTest::SetUp();
        // With default options copy_file throws when the target already exists, so the support
        // folder must not yet hold these four files.
        for (const char* name : {"cvtMapGisAttr.def", "cvtIndex.ini", "cvtExchange.mdb", "lstitems.mdb"})
            std::filesystem::copy_file(kSource + "/samples/support/" + name, SupportFolder() / name);
        // The ASSERTs in SetUp end the test if the template data or the index table fails to load.
        // The exchange table's result is not checked.
        ASSERT_TRUE(LoadTemplateData());
        ASSERT_EQ(LoadIndexTable(), IndexLoad::kLoaded);
        LoadExchangeTable();
        std::filesystem::create_directories(Root() / "d" / "out");
        std::filesystem::create_directories(Root() / "d" / "in");
    }

    // Always writes town.dxf in D:\in, with the generator's JSON report beside it as
    // town.dxf.json. A failing generator is only an EXPECT, so the path is returned either way.
    std::string Town(const std::string& arguments) {
        const std::string dxf = (Root() / "d" / "in" / "town.dxf").string();
        EXPECT_EQ(Shell("'" MAKEDRAWING_PROGRAM "' --codes '" + kSource + "/samples/support/index.ini' --out '" + dxf +
                        "' --report '" + dxf + ".json'" + arguments),
                  0);
        return dxf;
    }
    // town_check.py on the files of the export, against the drawing; its findings on failure.
    void CheckFiles(const std::string& dxf) {
        // Passes the drawing, the dump program, the output folder and the current arc step to the
        // script. Both output streams go to check.txt, which is printed only when the script exits
        // non-zero.
        const std::string check = "/usr/bin/python3 '" + kSource + "/gisexchange/tableexport/tests/town_check.py' '" +
                                  dxf + "' '" GISDUMP_PROGRAM "' '" + (Root() / "d" / "out").string() + "' " +
                                  std::to_string(ExportSettings().arcStepDegrees) + " > '" +
                                  (Root() / "check.txt").string() + "' 2>&1";
        EXPECT_EQ(Shell(check), 0) << dero::testing::ReadFile(Root() / "check.txt");
    }
};

// Exports a 40-parcel town built from seed 7 with every kind of entity in kTownKinds, then checks
// the host's report against the generator's counts and the written files against the drawing.
TEST_F(TownExport, ReportAndFilesMatchTheDrawing) {
    const std::string dxf = Town(" --seed 7 --parcels 40" + kTownKinds);
    ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
    ASSERT_EQ(acdbHostApplicationServices()->workingDatabase()->readDwgFile(dxf.c_str()), Acad::eOk);
    acdbHostApplicationServices()->workingDatabase()->setUserr1(500);
    // The module is loaded before the export and unloaded by name at the end of the test.
    ASSERT_TRUE(acrxDynamicLinker->loadModule(TALLYVIEW_MODULE, false)) << platform::cad::LastModuleError();
    // Export state is reset before every export in these tests, so nothing is carried over from an
    // earlier run in the same host.
    ResetExportState();
    ASSERT_TRUE(ExportDrawingToGis("D:\\out\\", "TOWN", 0));

    const std::string report = dero::testing::ReadFile(dxf + ".json");
    const auto lines = ReportLines(*answers);
    ASSERT_TRUE(lines);
    // numbered grows only when a line starts with the next expected number and a space. For the
    // lines "1 a", "3 c", "2 b" it reaches 2: "3 c" is skipped because "2 " is expected at that
    // point.
    int numbered = 0, uncoded = 0, unknown = 0, tiny = 0, shortCodes = 0;
    std::string summary;
    for (const std::string& line : *lines) {
        if (line.rfind(std::to_string(numbered + 1) + " ", 0) == 0)
            ++numbered;
        // Adding the bool counts each line at most once per phrase.
        uncoded += line.find("没有编码的实体") != std::string::npos;
        unknown += line.find("编码在编码表中不存在") != std::string::npos;
        tiny += line.find("该面的面积为") != std::string::npos;
        shortCodes += line.find("<99999>") != std::string::npos;
        if (line.rfind("其中： 不能处理实体", 0) == 0)
            summary = line;
    }
    EXPECT_EQ(uncoded, ReportedCount(report, "uncoded"));
    EXPECT_EQ(unknown, ReportedCount(report, "unknown_code"));
    EXPECT_EQ(tiny, ReportedCount(report, "tiny_area"));
    // This makes sure the town really holds five-character codes, so the zero count on the next
    // line means they are left out of the report, not that none exist.
    EXPECT_GT(ReportedCount(report, "short_code"), 0);
    EXPECT_EQ(shortCodes, 0) << "five-character codes get no line";
    EXPECT_EQ(numbered, uncoded + unknown + tiny) << "nothing else of the town is left out";
    // The summary must state the same count as the numbered lines found.
    EXPECT_EQ(summary, "其中： 不能处理实体" + std::to_string(numbered) + "个");

    CheckFiles(dxf);
    ASSERT_TRUE(acrxDynamicLinker->unloadModule("Tallyview", false));
}

// The layers of the working drawing by name, with whether each is locked.
std::map<std::string, bool> LayerLocks() {
    std::map<std::string, bool> locks;
    AcDbLayerTable* table = nullptr;
    if (acdbHostApplicationServices()->workingDatabase()->getLayerTable(table, AcDb::kForRead) != Acad::eOk)
        return locks;
    AcDbLayerTableIterator* it = nullptr;
    // The loop guards against a null iterator, and the iterator is deleted after the loop.
    table->newIterator(it);
    for (; it != nullptr && !it->done(); it->step()) {
        AcDbLayerTableRecord* layer = nullptr;
        if (it->getRecord(layer, AcDb::kForRead) != Acad::eOk)
            continue;
        const char* name = nullptr;
        layer->getName(name);
        locks[name] = layer->isLocked();
        layer->close();
    }
    delete it;
    table->close();
    return locks;
}

// Returns a null id when the table cannot be opened or no layer has that name.
AcDbObjectId LayerId(const char* name) {
    AcDbLayerTable* table = nullptr;
    AcDbObjectId id;
    if (acdbHostApplicationServices()->workingDatabase()->getLayerTable(table, AcDb::kForRead) == Acad::eOk) {
        table->getAt(name, id);
        table->close();
    }
    return id;
}

// An 8-parcel town with its parcel layer locked: the parcels are exported as on any layer and the
// layer is locked again afterwards. Where the layer cannot be unlocked (another holds its record
// open) each parcel that cannot be changed is named, linked and counted in the summary.
TEST_F(TownExport, ParcelsOnALockedLayerAreExportedAndWhatCannotBeChangedIsCounted) {
    // Half of the parcels are lightweight, so both outline forms pass through the locked-layer
    // path.
    const std::string dxf = Town(" --seed 5 --parcels 8 --straight-sides --lightweight-parcels 0.5 --uncoded 0.2");
    ASSERT_TRUE(acrxDynamicLinker->loadModule(TALLYVIEW_MODULE, false)) << platform::cad::LastModuleError();
    // The same drawing is loaded afresh for each case: first with the layer only locked, then with
    // its record open for read during the export.
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "the layer held open" : "the layer locked");
        ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
        ASSERT_EQ(acdbHostApplicationServices()->workingDatabase()->readDwgFile(dxf.c_str()), Acad::eOk);
        acdbHostApplicationServices()->workingDatabase()->setUserr1(500);
        const AcDbObjectId parcels = LayerId("JZD");
        {
            // The inner block ends the Opened before the lock states are read.
            drawingutil::Opened<AcDbLayerTableRecord> layer(parcels, AcDb::kForWrite);
            ASSERT_TRUE(layer);
            ASSERT_EQ(layer->setIsLocked(true), Acad::eOk);
        }
        // Snapshot of every layer's lock state, compared after the export to show the export
        // leaves the locks as it found them.
        const std::map<std::string, bool> before = LayerLocks();
        {
            // Default-constructed, and opened only in the held case. Its scope ends right after
            // the export, so the record stays open for the whole export and no longer.
            drawingutil::Opened<AcDbLayerTableRecord> elsewhere;
            if (held) {
                ASSERT_EQ(elsewhere.openObject(parcels, AcDb::kForRead), Acad::eOk);
            }
            ResetExportState();
            ASSERT_TRUE(ExportDrawingToGis("D:\\out\\", "TOWN", 0));
        }
        EXPECT_EQ(LayerLocks(), before);

        std::string bytes, error;
        platform::gis::GisDocument zd;
        ASSERT_GT(platform::gis::ReadFileBytes("D:\\out\\ZD.wp", &bytes), 0);
        ASSERT_TRUE(platform::gis::ParseGisDocument(bytes, &zd, &error)) << error;
        // When the record is held, none of the 8 parcels reaches ZD.wp; otherwise all 8 do.
        EXPECT_EQ(zd.areas.size(), held ? 0u : 8u);
        const auto lines = ReportLines(*answers);
        ASSERT_TRUE(lines);
        int numbered = 0, unchangeable = 0;
        std::string summary;
        for (const std::string& line : *lines) {
            if (line.rfind(std::to_string(numbered + 1) + " ", 0) == 0)
                ++numbered;
            unchangeable += line.find("在图形中无法修改") != std::string::npos;
            if (line.rfind("其中： 不能处理实体", 0) == 0)
                summary = line;
        }
        // One line per parcel when held, matching the 8 parcels generated.
        EXPECT_EQ(unchangeable, held ? 8 : 0);
        EXPECT_EQ(summary, "其中： 不能处理实体" + std::to_string(numbered) + "个");
    }
    ASSERT_TRUE(acrxDynamicLinker->unloadModule("Tallyview", false));
}

// A table name of the configuration that would lead out of the folder chosen is refused and said;
// nothing outside the folder is written or deleted, and the other tables are exported.
TEST_F(TownExport, TableNamesStayInsideTheFolderChosen) {
    const std::string dxf = Town(" --seed 5 --parcels 8 --straight-sides --uncoded 0.2");
    ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
    ASSERT_EQ(acdbHostApplicationServices()->workingDatabase()->readDwgFile(dxf.c_str()), Acad::eOk);
    acdbHostApplicationServices()->workingDatabase()->setUserr1(500);
    ASSERT_TRUE(acrxDynamicLinker->loadModule(TALLYVIEW_MODULE, false)) << platform::cad::LastModuleError();
    // Both the template and the index are renamed, so the ZD features are routed to this name.
    const std::string evil = "..\\..\\EVILZD";
    for (AttributeTemplate& tmpl : Config().templates)
        if (tmpl.name == "ZD")
            tmpl.name = evil;
    for (IndexRecord& record : Config().index)
        if (record.featureClass == "ZD")
            record.featureClass = evil;
    // Joined to D:\out\a\, the name climbs two folders to D:\, which is Root()/d. A file is placed
    // exactly where it would land, so any overwrite shows in its content.
    dero::testing::WriteFile(Root() / "d" / "EVILZD.wp", "kept");
    std::filesystem::create_directories(Root() / "d" / "out" / "a");
    ResetExportState();
    ASSERT_TRUE(ExportDrawingToGis("D:\\out\\a\\", "TOWN", 0));
    EXPECT_TRUE(dero::testing::ReadFile(Root() / "d" / "EVILZD.wp") == "kept") << "the file outside is left alone";
    // Only the two working folders and the placed file may exist in Root()/d afterwards; anything
    // new there fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(Root() / "d"))
        EXPECT_TRUE(entry.path().filename() == "out" || entry.path().filename() == "in" ||
                    entry.path().filename() == "EVILZD.wp")
            << entry.path();
    // FW.wp shows the tables with proper names are still exported.
    EXPECT_TRUE(std::filesystem::exists(Root() / "d" / "out" / "a" / "FW.wp"));
    const auto lines = ReportLines(*answers);
    ASSERT_TRUE(lines);
    EXPECT_NE(std::find(lines->begin(), lines->end(), "表名<" + evil + ">不能作为文件名，该表的实体没有转换"),
              lines->end());
    ASSERT_TRUE(acrxDynamicLinker->unloadModule("Tallyview", false));
}

// Street sides that are arcs, and parcels inside parcels: each side is one line along its arc at
// the commands' step, and each parcel reads back with its own outline.
TEST_F(TownExport, ArcSidesAndInnerParcelsReadBackAsDrawn) {
    const std::string dxf = Town(" --seed 4711 --parcels 150 --enclosed-parcels --elevation-points --courtyards");
    ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
    ASSERT_EQ(acdbHostApplicationServices()->workingDatabase()->readDwgFile(dxf.c_str()), Acad::eOk);
    acdbHostApplicationServices()->workingDatabase()->setUserr1(500);
    ResetExportState();
    // Set after the reset. CheckFiles reads the same setting, so the check uses the step the
    // export used.
    ExportSettings().arcStepDegrees = 6;
    ASSERT_TRUE(ExportDrawingToGis("D:\\out\\", "TOWN", 0));
    CheckFiles(dxf);
}

// The script of an unattended export: two variables, then the command, which ends the host.
TEST(TableExportCadhost, ScriptedExportWritesTheProjectAndEndsTheHost) {
    dero::testing::TempFolder folder("table_export_cadhost");
    const std::string dir = folder.path();
    ASSERT_FALSE(dir.empty());
    // cadhost runs with dir as its folder, and the written project turns up under root/d, so D:
    // there is dir/root/d.
    std::filesystem::create_directories(dir + "/root/d/in");
    const std::string dxf = dir + "/root/d/in/town.dxf";
    ASSERT_EQ(Shell("'" MAKEDRAWING_PROGRAM "' --seed 3 --parcels 30 --codes '" + kSource +
                    "/samples/support/index.ini' --out '" + dxf + "'"),
              0);
    // USERS5 names the drawing and USERS4 the project file; MAPGISSAVEX then exports. The trailing
    // CMDECHO only serves to show whether anything runs after the export.
    dero::testing::WriteFile(
        dir + "/export.scr",
        platform::text::GbkToUtf8(
            "SETVAR\nUSERS5\nD:\\in\\town.dwg\nSETVAR\nUSERS4\nD:\\OUT\\乗.MPJ\nMAPGISSAVEX\nCMDECHO\n"));
    const std::string support = "--support '" + kSource + "/samples/support'";
    dero::testing::CadhostRun run = dero::testing::RunCadhost(CADHOST_PROGRAM, dir, support + " -s export.scr");
    // A status of 1 is what ends the host after the scripted export.
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_EQ(run.out.find("CMDECHO 的新值"), std::string::npos) << "nothing runs after the export";
    std::string bytes, error;
    platform::gis::GisProject project;
    const std::string written = dir + "/root/d/OUT/" + platform::text::GbkToUtf8("乗.mpj");
    ASSERT_TRUE(std::filesystem::exists(written)) << run.out;
    bytes = dero::testing::ReadFile(written);
    ASSERT_TRUE(platform::gis::ParseGisProject(bytes, &project, &error)) << error;
    ASSERT_FALSE(project.entries.empty());
    for (const auto& entry : project.entries) {
        const std::string ending = entry.path.substr(entry.path.size() - 3);
        EXPECT_TRUE(ending == ".wt" || ending == ".wl" || ending == ".wp") << entry.path;
        EXPECT_NE(entry.record.title[0], '\0') << entry.path;
        EXPECT_EQ(entry.path.rfind("D:\\OUT\\", 0), 0u) << entry.path;
    }

    // A project path of five characters ends the host at once, saying why.
    dero::testing::WriteFile(dir + "/short.scr",
                             "SETVAR\nUSERS5\nD:\\in\\town.dwg\nSETVAR\nUSERS4\na.mpj\nMAPGISSAVEX\n");
    // USERS4 here is "a.mpj", five characters. The host must end with status 1 and name USERS4 in
    // its output.
    run = dero::testing::RunCadhost(CADHOST_PROGRAM, dir, support + " -s short.scr");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("USERS4"), std::string::npos) << run.out;

    // Through cadhost the dialogs cancel: nothing is written and echo is back on.
    std::filesystem::remove_all(dir + "/root/d/OUT");
    for (const char* command : {"MAPGISSAVET", "MAPGISSAVE"}) {
        // No drawing is given. CMDECHO followed by an empty answer prints the current value, so
        // "<1>" shows echo was restored after the cancelled dialog.
        run = dero::testing::RunCadhost(CADHOST_PROGRAM, dir, support + " -c " + command + " -c CMDECHO -c ''");
        EXPECT_EQ(run.status, 0) << command << run.out << run.err;
        EXPECT_NE(run.out.find("CMDECHO 的新值 <1>"), std::string::npos) << command << run.out;
        EXPECT_FALSE(std::filesystem::exists(dir + "/root/d/OUT")) << command;
    }
    // With an answer script the folder chooser is answered and the project is written.
    dero::testing::WriteFile(dir + "/answers.txt", "folder D:\\OUT\n");
    // The answers file fills in the folder chooser. The second -c gives TOWN, which becomes the
    // project's name in the 工程 folder under OUT.
    run = dero::testing::RunCadhost(CADHOST_PROGRAM, dir,
                                    "root/d/in/town.dxf " + support + " --answers answers.txt -c MAPGISSAVE -c TOWN");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir + "/root/d/OUT/" + platform::text::GbkToUtf8("工程") + "/TOWN.mpj"))
        << run.out;
}

// The export's files do not hang on how the host's object ids compare: a town exported with ids
// that compare against the drawing's order gives the same files byte for byte.
TEST(TableExportCadhost, FilesDoNotDependOnHowIdsCompare) {
    dero::testing::TempFolder folder("table_export_id_order");
    const std::string dir = folder.path();
    ASSERT_FALSE(dir.empty());
    const std::string town = dir + "/town.dxf";
    ASSERT_EQ(Shell("'" MAKEDRAWING_PROGRAM "' --seed 11 --parcels 60 --codes '" + kSource +
                    "/samples/support/index.ini' --out '" + town + "'" + kTownKinds),
              0);
    const std::string support = "--support '" + kSource + "/samples/support'";
    // Each run gets its own folder holding a copy of the same town, so the two exports cannot see
    // each other's output. Files are keyed by their path relative to OUT.
    auto exported = [&](const std::string& name, bool reversed) {
        const std::string run = dir + "/" + name;
        std::filesystem::create_directories(run + "/root/d/in");
        std::filesystem::copy_file(town, run + "/root/d/in/town.dxf");
        dero::testing::WriteFile(run + "/export.scr",
                                 "SETVAR\nUSERS5\nD:\\in\\town.dwg\nSETVAR\nUSERS4\nD:\\OUT\\TOWN.MPJ\nMAPGISSAVEX\n");
        // The variable is set in this process, so cadhost inherits it. It is removed right after
        // the run so later runs see the normal order.
        if (reversed)
            setenv("DERO_ID_ORDER", "reversed", 1);
        const dero::testing::CadhostRun result =
            dero::testing::RunCadhost(CADHOST_PROGRAM, run, support + " -s export.scr");
        unsetenv("DERO_ID_ORDER");
        EXPECT_EQ(result.status, 1) << result.out << result.err;
        std::map<std::string, std::string> files;
        const std::filesystem::path out = run + "/root/d/OUT";
        if (std::filesystem::exists(out))
            for (const auto& entry : std::filesystem::recursive_directory_iterator(out))
                if (entry.is_regular_file())
                    files[std::filesystem::relative(entry.path(), out).string()] =
                        dero::testing::ReadFile(entry.path());
        return files;
    };
    const auto normal = exported("normal", false);
    const auto reversed = exported("reversed", true);
    // More than three files are required so the comparison cannot pass on a near-empty export.
    ASSERT_GT(normal.size(), 3u);
    ASSERT_EQ(reversed.size(), normal.size());
    // With equal sizes and every normal name found in reversed, both runs wrote the same set of
    // names; each file must also match byte for byte.
    for (const auto& [name, bytes] : normal) {
        const auto other = reversed.find(name);
        ASSERT_NE(other, reversed.end()) << name;
        EXPECT_TRUE(other->second == bytes) << name << " differs";
    }
}

}  // namespace
