// The real Geoport.so loaded into the host as the host loads it: load, unload and reload, the
// command table, messages that do nothing, commands that throw; and the cadhost program finding
// the module.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "drawingutil/coded_entities.h"
#include "drawingutil/groups.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/text_entities.h"
#include "platform/cad/command_processor.h"
#include "platform/cad/command_stack.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_group.h"
#include "platform/cad/db_observer.h"
#include "platform/cad/documents.h"
#include "platform/cad/file_search.h"
#include "platform/cad/host_exit.h"
#include "platform/cad/lisp_functions.h"
#include "platform/cad/prompts.h"
#include "platform/cad/rx_dictionary.h"
#include "platform/cad/rx_dynamic_linker.h"
#include "platform/cad/system_variables.h"
#include "platform/gis/gis_document.h"
#include "platform/ui/answer_source.h"
#include "platform/ui/ui_driver.h"
#include "platform/win/process_exit.h"
#include "platform/win/root.h"
#include "testing/cadhost_run.h"
#include "testing/host_machine.h"

namespace {

// The six command names in the order the host's table lists them for the group; the tests compare
// whole vectors, so order and count both matter.
const std::vector<std::string> kExpectedCommands = {"GEOPORT",     "MAPGISSAVE", "TESTG",
                                                    "MAPGISSAVET", "GEOPORTX",   "MAPGISSAVEX"};

// Global names of the group's commands in the table's order; empty when the group is unknown, as
// after the module has removed it on unload.
std::vector<std::string> GroupCommands(const char* group) {
    std::vector<std::string> names;
    for (const AcEdCommand* c : acedRegCmds->groupCommands(group))
        names.push_back(c->commandGlobalName());
    return names;
}

// Counts transcript lines holding the missing-index message; a line counts once however often the
// text appears in it, since the found test adds 0 or 1.
int IndexBoxes() {
    int boxes = 0;
    for (const std::string& line : platform::ui::TranscriptLines())
        boxes += line.find("未找到配置文件Index.ini") != std::string::npos;
    return boxes;
}

// A fresh machine: a temporary root with a support folder on the search path, no drawing or
// module left from an earlier test.
class GeoportModuleTest : public dero::testing::HostMachineTest {
protected:
    GeoportModuleTest() : HostMachineTest("geoport") {}

    // Loading takes the built module's path; unloading names the module as LoadedModules reports
    // it.
    static bool Load() { return acrxDynamicLinker->loadModule(GEOPORT_MODULE, false); }
    static bool Unload() { return acrxDynamicLinker->unloadModule("Geoport", false); }
};

// Two rounds, so the second load shows that unloading left nothing behind (group, commands, module
// entry) that would stop a reload.
TEST_F(GeoportModuleTest, LoadsUnloadsAndReloads) {
    ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Cleared first, so CommandLine() afterwards holds only what loading printed.
        platform::cad::ClearCommandLine();
        ASSERT_TRUE(Load()) << platform::cad::LastModuleError();
        EXPECT_EQ(platform::cad::LoadedModules(), std::vector<std::string>{"Geoport"});
        EXPECT_FALSE(acrxDynamicLinker->isApplicationLocked("Geoport")) << "the module unlocks itself";
        EXPECT_EQ(acedRegCmds->groupNames(), std::vector<std::string>{"VXK"});
        EXPECT_EQ(GroupCommands("VXK"), kExpectedCommands);
        for (const AcEdCommand* c : acedRegCmds->groupCommands("VXK")) {
            // Every command is registered transparent and pick-set aware, with a local name equal
            // to its global one.
            EXPECT_EQ(c->commandFlags(), ACRX_CMD_TRANSPARENT | ACRX_CMD_USEPICKSET);
            EXPECT_STREQ(c->commandLocalName(), c->commandGlobalName());
        }
        EXPECT_TRUE(platform::cad::DefinedFunctions().empty()) << "the module defines no LISP function";
        EXPECT_EQ(CommandLine(), "");
        EXPECT_EQ(IndexBoxes(), 1) << "no code index: one box, and the commands stay";
        // Cleared so that the box count after unloading sees only what unloading itself shows.
        platform::ui::ClearTranscript();

        platform::cad::ClearCommandLine();
        ASSERT_TRUE(Unload()) << platform::cad::LastModuleError();
        EXPECT_EQ(IndexBoxes(), 0) << "unloading reads nothing";
        EXPECT_EQ(CommandLine().find("left"), std::string::npos) << "the module removes its own group";
        EXPECT_TRUE(GroupCommands("VXK").empty());
        EXPECT_TRUE(acedRegCmds->groupNames().empty());
        EXPECT_TRUE(platform::cad::LoadedModules().empty());
        // With the group gone, the command line no longer knows GEOPORT and reports an error.
        EXPECT_EQ(platform::cad::RunCommandLine("GEOPORT"), RTERROR);
    }
}

TEST_F(GeoportModuleTest, OtherMessagesDoNothing) {
    ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
    // An index with one record and an END line, written in binary so the CRLF endings reach the
    // file as written; with it present, loading shows no box.
    std::ofstream(SupportFolder() / "index.ini", std::ios::binary) << "111000,a,0,d,e,f\r\nEND\r\n";
    ASSERT_TRUE(Load());
    EXPECT_EQ(IndexBoxes(), 0) << "index.ini stands in for cvtIndex.ini";
    AcEdCommand* first = acedRegCmds->lookupGlobalCmd("GEOPORT");
    ASSERT_NE(first, nullptr);
    // The module handle is taken from the owner of one of its commands and is the target of the
    // messages below.
    void* module = const_cast<void*>(first->owner());
    // Both cleared, so the checks after the loop see only what the messages caused.
    platform::cad::ClearCommandLine();
    platform::ui::ClearTranscript();
    // Each code in the list must be answered with kRetOK and leave the commands, functions,
    // command line and transcript as loading left them.
    for (int msg : {0, 3, 4, 5, 6, 7, 8, 9, 12})
        EXPECT_EQ(platform::cad::SendModuleMessage(module, static_cast<AcRx::AppMsgCode>(msg)), AcRx::kRetOK) << msg;
    EXPECT_EQ(GroupCommands("VXK"), kExpectedCommands);
    EXPECT_TRUE(platform::cad::DefinedFunctions().empty());
    EXPECT_EQ(CommandLine(), "");
    EXPECT_TRUE(platform::ui::TranscriptLines().empty());
}

// Whatever would ask a person throws instead.
class ThrowingAnswers : public platform::ui::AnswerDriver {
public:
    // Throws for every request, so any prompt or dialog a command raises ends in an exception
    // inside that command.
    std::optional<platform::ui::Answer> Next(const platform::ui::Request&) override {
        throw std::runtime_error("no answer");
    }
};

// The first change of the drawing throws.
class ThrowingObserver : public platform::cad::DatabaseObserver {
public:
    // Only the first modification throws; the flag lives in the one observer shared by all
    // commands, so later changes pass and those commands meet the throwing answers or exit handler
    // instead.
    void ObjectWillBeModified(const AcDbObject&) override {
        if (!thrown_) {
            thrown_ = true;
            throw std::runtime_error("no change");
        }
    }

private:
    bool thrown_ = false;
};

// Each command, made to throw where it asks a person, changes the drawing or ends the host, stops
// with its own line; the host goes on with the next command.
TEST_F(GeoportModuleTest, ACommandThatThrowsStopsAndTheHostGoesOn) {
    ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
    // The block definition is copied into the support folder so that the coded block reference
    // below can find it.
    std::filesystem::copy_file(DERO_SOURCE_DIR "/samples/support/gc200.dxf", SupportFolder() / "gc200.dxf");
    // An elevation point for TESTG: the mark on GCD grouped with its label.
    ASSERT_TRUE(CreateCodedBlockReference({10, 19, 0}, "gc200", "202101", 1, 0, nullptr, "GCD"));
    ads_name mark{};
    ASSERT_EQ(acdbEntLast(mark), RTNORM);
    AcDbObjectId group;
    ASSERT_TRUE(CreateEntityGroup(mark, group));
    const AcDbObjectId label = CreateText({10, 20, 0}, "12.35", "L", "", 2.0, "GC", 0, 0, nullptr);
    {
        // Opened for write only in this scope, so the group is closed again before the module
        // loads.
        drawingutil::Opened<AcDbGroup> opened(group, AcDb::kForWrite);
        ASSERT_TRUE(opened);
        opened->append(label);
    }
    ASSERT_TRUE(Load());
    // Installed after loading, so loading itself meets none of the throwing hooks.
    ThrowingObserver observer;
    acdbHostApplicationServices()->workingDatabase()->addObserver(&observer);
    platform::ui::SetAnswerDriver(std::make_shared<ThrowingAnswers>());
    platform::win::SetExitProcessHandler([](UINT) { throw std::runtime_error("no exit"); });
    for (const std::string& command : kExpectedCommands) {
        SCOPED_TRACE(command);
        platform::cad::ClearCommandLine();
        // The command still returns RTNORM: the exception is caught and the command stops with the
        // module's own line, never the generic English text.
        EXPECT_EQ(platform::cad::RunCommandLine(command.c_str()), RTNORM);
        EXPECT_NE(CommandLine().find("命令因意外错误中止"), std::string::npos) << CommandLine();
        EXPECT_EQ(CommandLine().find("unexpected error"), std::string::npos) << CommandLine();
    }
    // The ordinary exit handler is put back and the observer removed, because the observer lives
    // on this test's stack.
    platform::win::SetExitProcessHandler([](UINT code) { platform::cad::ExitHost(static_cast<int>(code)); });
    acdbHostApplicationServices()->workingDatabase()->removeObserver(&observer);
}

// What the module sent to the browser's receiving function, code and title.
std::vector<std::string> g_received;
// Joins the call's arguments into one line: each short as its number, each string other than the
// function's own name after a "|"; for example (kelvo_receive, 0, "a", "b") gives "0|a|b".
int Receive() {
    std::string line;
    for (const resbuf* arg = acedGetArgs(); arg != nullptr; arg = arg->rbnext)
        if (arg->restype == RTSHORT)
            line += std::to_string(arg->resval.rint);
        else if (arg->restype == RTSTR && std::string(arg->resval.rstring) != "kelvo_receive")
            line += std::string("|") + arg->resval.rstring;
    g_received.push_back(line);
    // Answers nil; RSERR only if the host refuses that answer.
    return acedRetNil() == RTNORM ? RSRSLT : RSERR;
}

// GEOPORT of the loaded module, its dialog answered: the chosen project's point file is read and
// reported; a cancelled dialog reads nothing and sends nothing.
TEST_F(GeoportModuleTest, ReadsAProjectChosenInItsDialog) {
    ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
    resbuf scale{};
    scale.restype = RTREAL;
    scale.resval.rreal = 1000;
    ASSERT_EQ(acedSetVar("userr1", &scale), RTNORM);
    WriteSupportFile("cvtMapGisAttr.def", "*JZD,1,界址点,,jzd*\r\n名称,0,20,0,MC\r\n");
    // Created so that the writes under C:\data below have a folder to go into.
    std::filesystem::create_directories(Root() / "c" / "data");
    platform::gis::GisDocument points = platform::gis::NewGisDocument(GIS_KIND_POINT);
    points.fields.push_back({"MC", GIS_FIELD_TEXT, 20, 0, 1});
    // Two points at (1,1) and (2,2), so the report below counts two entities.
    for (double x : {1.0, 2.0}) {
        platform::gis::GisPoint point;
        point.position = {x, x};
        point.params[0] = 2;  // a circle
        point.values = {"0", "甲"};
        points.points.push_back(point);
    }
    ASSERT_TRUE(platform::gis::WriteFileAtomically("C:\\data\\jzd_1.wt", platform::gis::SerializeGisDocument(points)));
    platform::gis::GisProject project;
    // The project names the file in upper case while it was written in lower case; the report
    // shows the path lower-cased.
    project.entries.push_back({"C:\\data\\JZD_1.WT", {}});
    std::snprintf(project.entries.back().record.title, sizeof project.entries.back().record.title, "jzd_1.wt");
    ASSERT_TRUE(platform::gis::WriteFileAtomically("C:\\data\\p.mpj", platform::gis::SerializeGisProject(project)));
    ASSERT_TRUE(Load());
    g_received.clear();
    // acedDefun and acedRegFunc share code 42, so the module's calls to kelvo_receive reach
    // Receive.
    ASSERT_EQ(acedDefun("kelvo_receive", 42), RTNORM);
    ASSERT_EQ(acedRegFunc(&Receive, 42), RTNORM);

    // The first GEOPORT has its dialog cancelled: nothing may be sent.
    answers->Push(platform::ui::DialogAnswer(201, [](platform::ui::UiDriver& ui) { ui.Click(IDCANCEL); }));
    EXPECT_EQ(platform::cad::RunCommandLine("GEOPORT"), RTNORM);
    EXPECT_TRUE(g_received.empty());

    std::string matched;
    // Add Files takes the open-file answer pushed after this one, since answers are used in the
    // order they are asked for; auto-match then fills the list, and column 2 of row 0 is read
    // before that row is checked and OK is clicked.
    answers->Push(platform::ui::DialogAnswer(201, [&](platform::ui::UiDriver& ui) {
        ASSERT_TRUE(ui.Click(241));
        ASSERT_TRUE(ui.Click(222));
        char text[64] = {};
        LVITEMA item;
        item.iSubItem = 2;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(ui.Item(200), LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item));
        matched = text;
        ASSERT_TRUE(ui.ToggleListCheck(200, 0));
        ASSERT_TRUE(ui.Click(IDOK));
    }));
    answers->Push(platform::ui::OpenFileAnswer({"C:\\data\\p.mpj"}));
    EXPECT_EQ(platform::cad::RunCommandLine("GEOPORT"), RTNORM);
    EXPECT_EQ(matched, "界址点");
    // Five messages in all; only the last two, the report's title and its one line, are checked.
    ASSERT_EQ(g_received.size(), 5u);
    EXPECT_EQ(g_received[3], "-1|转换报告");
    EXPECT_EQ(g_received[4], "0|转换报告|文件(c:\\data\\jzd_1.wt) 共转换 2 个实体，其中正常识别 0 个，未能识别 2 个")
        << "no exchange rows: nothing is recognised";
}

// The cadhost program loads the module from the build tree by itself; a support folder without a
// code index gives one box, and the commands still run: GEOPORT's dialog, unanswered, is cancelled.
TEST(GeoportCadhostProgram, FindsAndRunsTheModule) {
    dero::testing::TempFolder folder("geoport_cadhost");
    const std::string& dir = folder.path();
    ASSERT_FALSE(dir.empty());
    std::filesystem::create_directories(dir + "/support");
    // A support folder that is not empty but holds no code index, so starting shows the index box.
    std::ofstream(dir + "/support/cvtColor.def", std::ios::binary) << "1,2,3,4\r\n";
    const dero::testing::CadhostRun run =
        dero::testing::RunCadhost(CADHOST_PROGRAM, dir, "--support '" + dir + "/support' -t t.txt -c GEOPORT");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // Converted to GBK before it is searched with the byte strings below.
    const std::string transcript = platform::text::Utf8ToGbk(dero::testing::ReadFile(dir + "/t.txt"));
    EXPECT_NE(transcript.find("文件列表"), std::string::npos) << "the file list dialog was asked for: " << transcript;
    const std::string box = "未找到配置文件Index.ini";
    const std::size_t first = transcript.find(box);
    EXPECT_NE(first, std::string::npos) << transcript;
    // A second search starting just past the first finding proves the box appears exactly once.
    EXPECT_EQ(transcript.find(box, first + 1), std::string::npos) << "one box: " << transcript;
}

}  // namespace
