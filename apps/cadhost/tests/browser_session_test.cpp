// The findings browser without a screen, end to end through the real cadhost program: what the
// browser shows goes to the terminal as it changes, and UICLICK and UIDBLCLK use its buttons, menu
// commands and lines as a person would, the choosers and boxes they open answered from the answer
// script.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/text/encoding.h"
#include "testing/cadhost_run.h"
#include "testing/files.h"
#include "testing/temp_folder.h"

namespace {

using dero::testing::CadhostRun;
using dero::testing::ReadFile;

const std::string kSource = DERO_SOURCE_DIR;

class BrowserSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.empty());
        std::filesystem::create_directories(folder / "root/d/out");
    }

    // Runs cadhost with the browser and the given modules, the answers written to a file and the
    // input lines as -c items (GBK literals, handed on in UTF-8).
    CadhostRun Run(const std::string& drawing, const std::string& answers, const std::vector<std::string>& lines,
                   const std::string& modules) {
        dero::testing::WriteFile(folder / "answers.txt", answers);
        std::string args =
            drawing + " --no-default-modules --load '" TALLYVIEW_MODULE "' " + modules + " --answers answers.txt";
        for (const std::string& line : lines)
            args += " -c '" + platform::text::GbkToUtf8(line) + "'";
        return dero::testing::RunCadhost(CADHOST_PROGRAM, dir, args);
    }

    // A session on the sample town with the cadastral toolkit and the test plug-in that tells the view.
    CadhostRun Town(const std::string& drawing, const std::string& answers, const std::vector<std::string>& lines) {
        return Run(
            drawing, answers, lines,
            "--load '" DEROPELGAR_MODULE "' --load '" TEST_PLUGIN_A "' --support '" + kSource + "/samples/support'");
    }

    static std::vector<std::string> Click(const std::string& id) { return {"UICLICK", "信息浏览器", id}; }

    static std::vector<std::string> Lines(std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    static std::size_t Count(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    // The handles of the open houses the sample town was made with.
    static std::vector<std::string> OpenHouses() {
        const std::string faults = ReadFile(kSource + "/samples/town_faults.json");
        std::vector<std::string> handles;
        const std::regex house("\"kind\": \"open_house\", \"handle\": \"([0-9A-F]+)\"");
        for (std::sregex_iterator it(faults.begin(), faults.end(), house), end; it != end; ++it)
            handles.push_back((*it)[1]);
        return handles;
    }

    // The centre of an entity's box in the sample town, as ezdxf reads it, as RTA_VIEW prints it.
    std::string CentreOf(const std::string& handle) {
        const std::string out = dir + "/centre.txt";
        const std::string command =
            "/usr/bin/python3 -c \"import ezdxf; e = ezdxf.readfile('" + kSource + "/samples/town.dxf').entitydb['" +
            handle +
            "']; p = list(e.get_points('xy')); x = [q[0] for q in p]; y = [q[1] for q in p]; "
            "print('%.3f,%.3f' % ((min(x) + max(x)) / 2, (min(y) + max(y)) / 2), end='')\" > '" +
            out + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(out);
        return ReadFile(out);
    }

    // The nine findings of the house check as the terminal shows them.
    static std::string HouseLines() {
        std::string lines;
        for (int i = 1; i <= 9; ++i)
            lines += "\n  " + std::to_string(i) + " 该房屋没有闭合";
        return lines;
    }

    dero::testing::TempFolder folder{std::string("browser_session_") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    const std::string& dir = folder.path();
    const std::string town = "'" + kSource + "/samples/town.dxf'";
};

TEST_F(BrowserSession, FindingsGoToAnInfoFileAndComeBackWithTheirLinks) {
    // The check's findings reach the terminal after it, once each; the save button writes them.
    CadhostRun first = Town(town, "save D:\\out\\checks.info\nbox ok\n",
                            Lines(Lines({"KELVO_SHOW", "CheckFWClosed"}, Click("203")), {"CheckFWClosed"}));
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    const std::string found =
        "共检查出 9 个房屋没有闭合\n[信息浏览器: 房屋闭合检查]" + HouseLines() + "\n命令: UICLICK\n";
    EXPECT_NE(first.out.find(found), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("控件编号: 203\n[save] 另存为  -> answered\n[] 保存成功 -> OK\n"), std::string::npos);
    // Run again, the item is emptied and filled anew: said so, and its lines are printed once more.
    EXPECT_NE(first.out.find("共检查出 9 个房屋没有闭合\n[信息浏览器: 房屋闭合检查] cleared" + HouseLines() + "\n"),
              std::string::npos)
        << first.out;
    EXPECT_EQ(Count(first.out, "  1 该房屋没有闭合\n"), 2u);

    // The file holds the item with every open house linked, each once.
    const std::string info = ReadFile(folder / "root/d/out/checks.info");
    ASSERT_GE(info.size(), 8u);
    EXPECT_EQ(info.substr(0, 8), std::string("\x0C\x12\x19\x05\x01\x00\x00\x00", 8));
    const std::vector<std::string> houses = OpenHouses();
    ASSERT_EQ(houses.size(), 9u);
    std::string firstHouse;
    std::size_t firstAt = std::string::npos;
    for (const std::string& handle : houses) {
        const std::string stored = std::string(1, static_cast<char>(handle.size())) + std::string(3, '\0') + handle;
        EXPECT_EQ(Count(info, stored), 1u) << handle;
        if (info.find(stored) < firstAt) {
            firstAt = info.find(stored);
            firstHouse = handle;
        }
    }

    // A new session opens the file through the open button: the same lines; a double-click on the
    // first one zooms to the first house; the menu's save command writes the same file again.
    CadhostRun second = Town(town, "open D:\\out\\checks.info\nbox yes\nsave D:\\out\\again.info\nbox ok\n",
                             Lines(Lines(Lines({"KELVO_SHOW", "RTA_VIEW"}, Click("204")),
                                         {"UIDBLCLK", "信息浏览器", "202", "1", "RTA_VIEW"}),
                                   Lines(Click("32769"), {"UIDBLCLK", "信息浏览器", "202", "10"})));
    EXPECT_EQ(second.status, 1) << second.err;
    EXPECT_NE(second.out.find("控件编号: 204\n[open] 打开  -> answered\n"
                              "[] 是否清除并将当前文件中的信息更新到信息窗中? -> Yes\n[信息浏览器: 房屋闭合检查]" +
                              HouseLines() + "\n命令: UIDBLCLK"),
              std::string::npos)
        << second.out;
    const std::string centre = CentreOf(firstHouse);
    ASSERT_FALSE(centre.empty());
    const std::size_t zoomed = second.out.find("行号: 1\n命令: RTA_VIEW\nview centre " + centre + "\n");
    EXPECT_NE(zoomed, std::string::npos) << centre << "\n" << second.out;
    EXPECT_EQ(second.out.find("view centre " + centre), zoomed + std::string("行号: 1\n命令: RTA_VIEW\n").size())
        << "the view stood elsewhere before";
    EXPECT_EQ(ReadFile(folder / "root/d/out/again.info"), info);
    // A line the text does not have: one line says so, and the run stops there.
    const std::string refused = "行号: 10\n窗口\"信息浏览器\"的控件 202 中没有第 10 行。\n";
    ASSERT_GE(second.out.size(), refused.size());
    EXPECT_EQ(second.out.substr(second.out.size() - refused.size()), refused) << second.out;
    EXPECT_EQ(second.err, "cadhost: command failed: UIDBLCLK\n");
}

TEST_F(BrowserSession, ExportAndImportCarryTheItemsThroughASavedDrawing) {
    CadhostRun exported =
        Town(town + " -o exported.dxf", "box ok\n", Lines({"KELVO_SHOW", "CheckFWClosed"}, Click("209")));
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(exported.out.find("控件编号: 209\n[] 将信息导出到当前图形中？ -> OK\n"), std::string::npos)
        << exported.out;

    // Opened again in a new session, the drawing gives the same lines back to an empty browser.
    CadhostRun imported = Town("exported.dxf", "box yes\n", Lines({"KELVO_SHOW"}, Click("205")));
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.out.find("控件编号: 205\n[] 是否清除并将当前图形中的信息更新到信息窗中? -> Yes\n"
                                "[信息浏览器: 房屋闭合检查]" +
                                HouseLines() + "\n"),
              std::string::npos)
        << imported.out;
}

// Each command's changes to every item it touched, in tab order: new items with their lines, lines
// added, an item cleared and filled again, replaced by an import, removed.
TEST_F(BrowserSession, TheTerminalFollowsEveryItemACommandChanges) {
    CadhostRun run =
        Run(town, "box ok\nbox yes\n",
            Lines(Lines(Lines({"KELVO_SHOW", "QVS_CLIENT", "37C"}, Click("209")), {"QVS_RAW", "QVS_CLIENT", ""}),
                  Click("205")),
            "--load '" SENDER_MODULE "'");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string client =
        "client done\n[信息浏览器: 检查]\n  第一行 100%s\n  实体\n  一个\n  空\n"
        "[信息浏览器: 信息]\n  全部\n[信息浏览器: 点]\n  p\n  q\n命令: UICLICK\n";
    EXPECT_NE(run.out.find(client), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[] 将信息导出到当前图形中？ -> OK\n命令: QVS_RAW\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[信息浏览器: 几何]\n  线\n  多段线\n  区域\n[信息浏览器: 点] removed\n命令: QVS_CLIENT"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("client done\n[信息浏览器: 检查] cleared\n  第一行 100%s\n  实体\n  空\n"
                           "[信息浏览器: 信息]\n  全部\n[信息浏览器: 点]\n  p\n  q\n命令: UICLICK\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("-> Yes\n[信息浏览器: 检查] replaced\n  第一行 100%s\n  实体\n  一个\n  空\n"
                           "[信息浏览器: 几何] removed\n"),
              std::string::npos)
        << run.out;
}

// What a person could not click is refused in one line, and the run stops there.
TEST_F(BrowserSession, WindowsAndControlsThatCannotBeUsedAreRefused) {
    struct Case {
        std::vector<std::string> lines;
        std::string command;
        std::string said;
    };
    const Case cases[] = {
        {{"UICLICK", "无此窗", "1"}, "UICLICK", "没有标题为\"无此窗\"的窗口。"},
        {{"RTA_BAR", "UICLICK", "测试窗", "7"}, "UICLICK", "窗口\"测试窗\"中没有编号为 7 的控件或菜单命令。"},
        {{"RTA_BAR", "RTA_HIDEBAR", "UICLICK", "测试窗", "0"}, "UICLICK", "窗口\"测试窗\"没有显示。"},
        {{"RTA_BAR", "UIDBLCLK", "测试窗", "0", "1"}, "UIDBLCLK", "窗口\"测试窗\"的控件 0 不是文本框。"},
    };
    for (const Case& c : cases) {
        CadhostRun run = Run("", "", c.lines, "--load '" TEST_PLUGIN_A "'");
        EXPECT_EQ(run.status, 1) << c.said;
        const std::string end = "\n" + c.said + "\n";
        ASSERT_GE(run.out.size(), end.size()) << run.out;
        EXPECT_EQ(run.out.substr(run.out.size() - end.size()), end) << run.out;
        EXPECT_EQ(run.err, "cadhost: command failed: " + c.command + "\n");
    }
}

}  // namespace
