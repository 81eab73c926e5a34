// What the module reads on the host's load message, run in process so that its tables can be seen:
// every load reads the files anew, and a missing code index stops nothing that came before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawingutil/module_entry.h"
#include "gisexchange/config_tables.h"
#include "gisexchange/module_entry.h"
#include "platform/cad/command_stack.h"
#include "platform/cad/rx_dictionary.h"
#include "testing/host_machine.h"

namespace {

using namespace gisexchange;

// Drives the module through the host's load and unload messages in process, so its tables and
// registered commands can be read after each one.
class GeoportLoadConfiguration : public dero::testing::HostMachineTest {
protected:
    GeoportLoadConfiguration() : HostMachineTest("geoport_load") {}

    // Each message must be answered with kRetOK; the message code is printed if not.
    static void Message(AcRx::AppMsgCode msg) {
        EXPECT_EQ(drawingutil::AnswerHostMessage(ModuleEntry(), msg, nullptr), AcRx::kRetOK) << msg;
    }
    // Counts the message boxes in the transcript that name Index.ini, so each load's missing-index
    // box can be counted.
    static int Boxes() {
        int boxes = 0;
        for (const std::string& line : platform::ui::TranscriptLines())
            boxes += line.starts_with("box") && line.find("未找到配置文件Index.ini") != std::string::npos;
        return boxes;
    }
};

TEST_F(GeoportLoadConfiguration, EachLoadReadsTheFilesAnew) {
    // The support files are in place before the first load; no index file exists yet.
    WriteSupportFile("cvtMapGisAttr.def", "*ZD,3,宗地\r\nZDDM,200,19,0,MIRET\r\n");
    WriteSupportFile("cvtTextStyle.def", "txt,1\r\n");
    WriteSupportFile("cvtColor.def", "255,0,0,6\r\n");
    WriteSupportFile("cvtWork.DEF", "300000,JZD,3,宗地,0\r\n");

    Message(AcRx::kInitAppMsg);
    // Neither index file is there, so exactly one box appears and the index stays empty.
    EXPECT_EQ(Boxes(), 1) << "neither cvtIndex.ini nor index.ini";
    EXPECT_TRUE(Config().index.empty());
    ASSERT_EQ(Config().templates.size(), 1u) << "the tables read before the index stay";
    EXPECT_EQ(LookupPrefixValue("txt"), 1);
    EXPECT_EQ(LookupNamedValue("255,0,0"), 6);
    EXPECT_EQ(Config().work.size(), 1u);
    // All six commands are registered under the group VXK.
    EXPECT_EQ(acedRegCmds->groupCommands("VXK").size(), 6u);

    // Unloading removes the commands but not the tables read earlier.
    Message(AcRx::kUnloadAppMsg);
    EXPECT_TRUE(acedRegCmds->groupCommands("VXK").empty());
    EXPECT_EQ(LookupNamedValue("255,0,0"), 6) << "the tables stay in memory after unloading";

    // The transcript is cleared so Boxes counts only the second load.
    platform::ui::ClearTranscript();
    WriteSupportFile("cvtColor.def", "255,0,0,9\r\n0,0,255,3\r\n");
    WriteSupportFile("index.ini", "300000,continuous,0,宗地,3000,ZD\r\nEND\r\n");
    Message(AcRx::kInitAppMsg);
    EXPECT_EQ(Boxes(), 0);
    EXPECT_EQ(LookupNamedValue("255,0,0"), 9) << "a reload sees the changed colours";
    EXPECT_EQ(Config().colorKeys.size(), 2u);
    // A second load replaces each table's contents instead of adding to them.
    EXPECT_EQ(Config().templates.size(), 1u) << "nothing is read twice into one table";
    EXPECT_EQ(Config().work.size(), 1u);
    ASSERT_EQ(Config().index.size(), 1u);
    EXPECT_EQ(Config().index[0].featureClass, "ZD");
    EXPECT_EQ(acedRegCmds->groupCommands("VXK").size(), 6u);
    // The final unload takes the commands out again, as in the first round.
    Message(AcRx::kUnloadAppMsg);
}

}  // namespace
