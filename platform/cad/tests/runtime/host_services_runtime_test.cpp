/*
 * Checks host services the tests reach through the fixture: the file search along the support
 * path, an exit a module asks for inside a script, the virtual clock and the main frame's caption.
 * The fixture's Reset calls neither SetSupportPath nor UseVirtualClock, so the tests that change
 * them put them back themselves at their end.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "host_fixture.h"
#include "platform/cad/file_search.h"
#include "platform/cad/host_clock.h"
#include "platform/cad/host_script.h"
#include "platform/cad/main_frame.h"
#include "platform/ui/window_api.h"
#include "platform/ui/window_system.h"
#include "platform/win/path_mapping.h"
#include "testing/temp_folder.h"

namespace {

class HostServicesTest : public HostTest {};

TEST_F(HostServicesTest, FileSearchLooksAlongTheSupportPathWithoutCase) {
    dero::testing::TempFolder folder("cadhost_search");
    ASSERT_FALSE(folder.path().empty());
    std::string a = folder / "Support", b = folder / "blocks";
    mkdir(a.c_str(), 0755);
    mkdir(b.c_str(), 0755);
    std::ofstream(a + "/cvtIndex.ini") << "END\n";
    std::ofstream(b + "/Dero2008.dxf") << "0\nEOF\n";
    std::ofstream(b + "/cvtIndex.ini") << "second\n";
    // Both folders hold cvtIndex.ini and the second is given with a trailing slash, so the match
    // below shows the search goes in list order and ignores case.
    platform::cad::SetSupportPath({a, b + "/"});

    char found[260];
    ASSERT_EQ(acedFindFile("CVTINDEX.INI", found), RTNORM);
    // The found path comes back in the host's path form, so it is mapped before it is compared
    // with the folder's own path.
    EXPECT_EQ(platform::win::MapToLinux(std::string_view(found)), a + "/cvtIndex.ini") << "first folder first";
    ASSERT_EQ(acedFindFile("dero2008.dwg", found), RTNORM) << "a drawing is found as DXF";
    EXPECT_EQ(platform::win::MapToLinux(std::string_view(found)), b + "/Dero2008.dxf");
    EXPECT_EQ(acedFindFile("index.ini", found), RTERROR);
    std::string full = b + "/DERO2008.DXF";
    EXPECT_EQ(acedFindFile(full.c_str(), found), RTNORM) << "a name with a folder is only checked";
    char tiny[8];
    // Eight bytes cannot hold the full path, so the call fails instead of writing part of it.
    EXPECT_EQ(acedFindFile("cvtIndex.ini", tiny, sizeof tiny), RTERROR) << "the path does not fit";
    EXPECT_EQ(acedFindFile("", found), RTERROR);
    platform::cad::SetSupportPath({});
}

TEST_F(HostServicesTest, HostExitEndsTheScriptAndLaterPrompts) {
    acDocManager->appContextNewDocument(nullptr);
    ASSERT_TRUE(acrxDynamicLinker->loadModule(TEST_PLUGIN_A, false));
    auto script = std::make_shared<platform::cad::HostScript>(
        std::vector<std::string>{"RTA_HELLO", "rta_quit_local", "RTA_HELLO"});
    platform::ui::SetAnswerDriver(script);
    platform::cad::ClearCommandLine();
    // The quitting command's exit makes later prompts cancel and skips the third line, yet the
    // script itself still reports RTNORM.
    EXPECT_EQ(platform::cad::RunHostScript(*script).status, RTNORM);
    EXPECT_TRUE(platform::cad::HostExitRequested());
    EXPECT_EQ(platform::cad::HostExitCode(), 3);
    const std::string& text = platform::cad::CommandLineText();
    EXPECT_TRUE(Contains(text, "after exit: -5002")) << "prompts cancel at once after the exit";
    // find and rfind land on the same place only when the greeting appears exactly once.
    EXPECT_EQ(text.find("hello from A"), text.rfind("hello from A")) << "no line runs after the exit";
    // After the exit a new command is cancelled before it runs, so it asks no prompt.
    EXPECT_EQ(acedCommand(RTSTR, "RTA_HELLO", RTNONE), RTCAN);
    EXPECT_TRUE(TranscriptOf("prompt").empty());
}

TEST_F(HostServicesTest, VirtualClockWaitsWithoutSleepingAndFrameHoldsItsCaption) {
    // With the virtual clock on, Sleep moves the clock forward by its argument at once, so 400
    // seconds pass without any wait.
    platform::cad::UseVirtualClock(true);
    std::uint64_t before = platform::ui::NowMilliseconds();
    Sleep(400000);
    EXPECT_EQ(platform::ui::NowMilliseconds() - before, 400000u);
    platform::cad::UseVirtualClock(false);

    ASSERT_NE(acedGetAcadFrame(), nullptr);
    EXPECT_EQ(acedGetAcadFrame()->GetSafeHwnd(), adsw_acadMainWnd());
    SetWindowTextA(adsw_acadMainWnd(), "地籍 2008");
    EXPECT_EQ(platform::cad::MainFrameCaption(), "地籍 2008");
}

}  // namespace
