// End to end: the real cadhost program on a temporary root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "options.h"
#include "platform/text/encoding.h"
#include "testing/cadhost_run.h"
#include "testing/temp_folder.h"

namespace {

using dero::testing::CadhostRun;
using dero::testing::ReadFile;

// Each test gets its own temporary folder, named after the test, and runs the real cadhost program
// with that folder as its working directory, so relative names in the arguments and the written
// files all land in it.
class CadhostTest : public ::testing::Test {
protected:
    // An empty path means there is no folder to run in; the assertion stops the test before
    // cadhost runs against whatever directory the empty name would stand for.
    void SetUp() override { ASSERT_FALSE(folder.path().empty()); }

    void Write(const std::string& name, const std::string& text) { dero::testing::WriteFile(folder / name, text); }

    // Runs cadhost in the test's folder with the test plug-ins and no others.
    CadhostRun Cadhost(const std::string& args, bool plugins = true) {
        // With plugins on, the two test plug-ins are the only modules loaded. Passing false sends
        // the arguments alone, e.g. Cadhost("-s", false) hands cadhost just "-s". The usage and
        // missing-module cases rely on that, so that nothing else on the line is parsed or loaded
        // first.
        return dero::testing::RunCadhost(
            CADHOST_PROGRAM, dir,
            args + (plugins ? " --no-default-modules --load '" TEST_PLUGIN_A "' --load '" TEST_PLUGIN_B "'" : ""));
    }

    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    // The permission bits of a file, or -1.
    int Mode(const std::string& name) const {
        // The struct is zeroed so a failed stat leaves nothing read. The mask 07777 keeps the
        // permission, setuid, setgid and sticky bits and drops the file type: a read-only regular
        // file with st_mode 0100444 gives 0444. Because stat follows links, a link reports the
        // mode of the file it names.
        struct stat info {};
        return stat((folder / name).c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
    }

    // The names a save left beside its file that are not the file.
    std::vector<std::string> Leftovers() const {
        // The whole tree under the folder is scanned, subfolders included, for any name holding
        // ".saving". The full paths are returned, so an empty vector means no save left a
        // temporary file anywhere.
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
            if (Has(entry.path().filename().string(), ".saving"))
                left.push_back(entry.path().string());
        return left;
    }

    // dir is a reference to the folder's path, bound in declaration order. It must stay declared
    // after folder, or it would bind to an object not yet constructed.
    dero::testing::TempFolder folder{std::string("cadhost_e2e_") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    const std::string& dir = folder.path();
};

// The script covers an answered prompt, a lower-case command name, a cancel with ^C, a call into
// module B, a nested command, and a final RTA_ASK with no line left to answer it. The run must
// still exit 0 with an empty stderr.
TEST_F(CadhostTest, ScriptOnANewDrawingWithAnswersCancelsAndAnUnansweredPrompt) {
    Write("job.scr", "RTA_HELLO\nRTA_ASK\n250\nrta_ask\n^C\nRTB_CALL\nRTA_NEST\nRTA_ASK\n");
    CadhostRun run = Cadhost("-s job.scr -t transcript.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(Has(run.out, "命令: RTA_HELLO\nhello from A\n命令: RTA_ASK\nScale <500>: 250\nscale 250"));
    EXPECT_TRUE(Has(run.out, "命令: rta_ask\nScale <500>: *取消*\nscale cancelled"));
    EXPECT_TRUE(Has(run.out, "rt_sum gave 42"));
    EXPECT_TRUE(Has(run.out, "命令: RTA_ASK\nScale <500>: 250\nscale 250\nnested ask: 5100"));
    EXPECT_TRUE(Has(run.out, "未知命令\"NO_SUCH_COMMAND\"。按 F1 查看帮助。\nnested unknown: -5001"));

    // The transcript is written in UTF-8; converting it to GBK lets it be compared with the test's
    // literals, as run.out is.
    std::string transcript = platform::text::Utf8ToGbk(ReadFile(dir + "/transcript.txt"));
    EXPECT_TRUE(Has(transcript, "command \"RTA_ASK\"\nprompt \"\\nScale <500>: \"\n  -> \"250\"\n"));
    EXPECT_TRUE(Has(transcript, "prompt \"\\nScale <500>: \"\n  -> cancel\n"));
    EXPECT_TRUE(Has(transcript, "  -> \"250\" (command argument)\ncommand \"REGEN\"\nregen\n"));
    // The last prompt finds no line: cancelled and logged, and the run still ends.
    EXPECT_TRUE(Has(transcript, "prompt \"\\nScale <500>: \"\n  -> cancel (no answer)\n"));
    // Modules load into the open drawing, which then becomes active for their reactors.
    EXPECT_TRUE(Has(transcript,
                    "document \"Drawing1.dwg\" opened\nA: message 1\nA: message 3\nB: message 1\n"
                    "B: message 3\nA reactor: activated Drawing1.dwg\ncommand \"RTA_HELLO\""));
    // At the end the drawing closes for every module, then the modules unload.
    EXPECT_TRUE(
        Has(transcript, "A: message 4\nB: message 4\ndocument \"Drawing1.dwg\" closed\nB: message 2\nA: message 2\n"));
}

// Each failure exits with status 1 and one "cadhost:" line on stderr. Only the usage error (an
// option lacking its value) exits with 2.
TEST_F(CadhostTest, FailuresEndWithAClearMessageAndANonZeroStatus) {
    CadhostRun missing = Cadhost("nothere.dwg -c RTA_HELLO");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "cadhost: drawing not found: nothere.dwg\n");
    EXPECT_FALSE(Has(missing.out, "hello"));

    Write("bad.dxf", "this is no drawing\n");
    CadhostRun malformed = Cadhost("bad.dxf");
    EXPECT_EQ(malformed.status, 1);
    EXPECT_TRUE(Has(malformed.err, "cadhost: cannot open bad.dxf: ")) << malformed.err;

    Write("unknown.scr", "RTA_HELLO\nFROBNICATE\nRTA_HELLO\n");
    CadhostRun unknown = Cadhost("-s unknown.scr");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(Has(unknown.out, "未知命令\"FROBNICATE\"。按 F1 查看帮助。"));
    EXPECT_EQ(unknown.err, "cadhost: unknown.scr: script line 2: \"FROBNICATE\" failed\n");
    EXPECT_EQ(unknown.out.find("hello from A"), unknown.out.rfind("hello from A")) << "nothing runs after it";

    CadhostRun unknownCommand = Cadhost("-c NOPE");
    EXPECT_EQ(unknownCommand.status, 1);
    EXPECT_EQ(unknownCommand.err, "cadhost: command failed: NOPE\n");

    CadhostRun noScript = Cadhost("-s none.scr");
    EXPECT_EQ(noScript.status, 1);
    EXPECT_EQ(noScript.err, "cadhost: script not found: none.scr\n");

    CadhostRun badModule = Cadhost("--load nowhere.so", false);
    EXPECT_EQ(badModule.status, 1);
    EXPECT_EQ(badModule.err, "cadhost: Module nowhere.so not found.\n");

    // No folder can be made under /proc, so the save at the end must fail after the command has
    // run.
    CadhostRun unsaved = Cadhost("-c RTA_HELLO -o /proc/no/such/folder/out.dxf");
    EXPECT_EQ(unsaved.status, 1);
    EXPECT_TRUE(Has(unsaved.err, "cadhost: cannot save /proc/no/such/folder/out.dxf: ")) << unsaved.err;

    CadhostRun usage = Cadhost("-s", false);
    EXPECT_EQ(usage.status, 2);
    EXPECT_TRUE(Has(usage.err, "-s needs a value\nusage: cadhost"));
}

TEST_F(CadhostTest, DockBarsAreShownWithTheirTextsWhenTheyAppear) {
    // The bar is printed when it becomes visible. The first RTA_BAR prints it, the second finds it
    // already shown and prints nothing, and after RTA_HIDEBAR the last one prints it again. That
    // makes exactly two copies, the second after the hide.
    CadhostRun run = Cadhost("-c RTA_BAR -c RTA_BAR -c RTA_HIDEBAR -c RTA_BAR");
    EXPECT_EQ(run.status, 0) << run.err;
    std::string shown = "[bar] 测试窗\n  Afx:8 0 \"测试窗\"\n    Static 0 \"窗中文字\"";
    std::size_t first = run.out.find(shown);
    ASSERT_NE(first, std::string::npos) << run.out;
    std::size_t second = run.out.find(shown, first + 1);
    ASSERT_NE(second, std::string::npos) << "shown again after it was hidden";
    EXPECT_EQ(run.out.find(shown, second + 1), std::string::npos) << "not again while it stays visible";
    EXPECT_LT(run.out.find("RTA_HIDEBAR"), second);
}

// Script lines answer prompts only, never boxes, so the box closes unanswered. 7 and 6 in these
// checks are the Windows IDNO and IDYES results of a message box.
TEST_F(CadhostTest, AlertsAndBoxesAreShownAndAScriptCannotAnswerABox) {
    Write("box.scr", "RTA_BOX\n");
    CadhostRun run = Cadhost("-s box.scr");
    EXPECT_EQ(run.status, 0) << run.err;
    // A yes/no box has no cancel: closing it unanswered says No.
    EXPECT_TRUE(Has(run.out, "[alert] 注意: 100%\n\n[Dero] 保存修改吗? -> cancel (no answer)\nbox gave 7")) << run.out;
}

// The answer script setup takes answers boxes and dialogs, from --answers or DERO_ANSWERS; the
// input lines still answer prompts, and what the script leaves unanswered is cancelled as before.
TEST_F(CadhostTest, AnAnswerScriptAnswersBoxesAndLeavesPromptsToTheInput) {
    // The "#" line is skipped. The file holds one box answer, which the first RTA_BOX uses up, so
    // the second RTA_BOX finds none and is cancelled. Meanwhile "250" still answers RTA_ASK's
    // prompt from the input.
    Write("yes.txt", "# answers\nbox yes\n");
    CadhostRun run = Cadhost("--answers yes.txt -c RTA_BOX -c RTA_ASK -c 250 -c RTA_BOX");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "[Dero] 保存修改吗? -> Yes\nbox gave 6")) << run.out;
    EXPECT_TRUE(Has(run.out, "scale 250\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "[Dero] 保存修改吗? -> cancel (no answer)\nbox gave 7")) << run.out;

    Write("no.txt", "box no\n");
    // Running through env sets DERO_ANSWERS for the child process only, so the answers come from
    // the environment and no --answers is given.
    run = dero::testing::RunCadhost("/usr/bin/env", dir,
                                    "DERO_ANSWERS=no.txt '" CADHOST_PROGRAM
                                    "' -c RTA_BOX --no-default-modules --load '" TEST_PLUGIN_A
                                    "' --load '" TEST_PLUGIN_B "'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "[Dero] 保存修改吗? -> No\nbox gave 7")) << run.out;

    // An answer word the parser does not take fails the whole run before any command shows its
    // box, so "box gave" never appears. A missing answers file fails the same way.
    Write("bad.txt", "box maybe\n");
    run = Cadhost("--answers bad.txt -c RTA_BOX");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.err, "cadhost: bad.txt: ")) << run.err;
    EXPECT_FALSE(Has(run.out, "box gave")) << run.out;
    run = Cadhost("--answers missing.txt -c RTA_BOX");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.err, "cadhost: cannot read the answers missing.txt")) << run.err;
}

TEST_F(CadhostTest, AModuleEndsTheHostWithItsExitCode) {
    // rta_quit_local ends the host with exit code 3. The module still prints the -5002 result of
    // the call, but the second RTA_HELLO never runs and the -o save is skipped.
    CadhostRun run = Cadhost("-c RTA_HELLO -c rta_quit_local -c RTA_HELLO -o never.dxf");
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(Has(run.out, "after exit: -5002"));
    EXPECT_EQ(run.out.find("hello from A"), run.out.rfind("hello from A"));
    struct stat info {};
    EXPECT_NE(stat((dir + "/never.dxf").c_str(), &info), 0) << "an ended host saves nothing";
}

// -c items and script lines form one input stream, so a line is taken as a prompt's answer
// whenever a prompt is waiting.
TEST_F(CadhostTest, CommandLineItemsAreLinesOfOneScriptInTheOrderGiven) {
    // "E" answers ZOOM's prompt instead of running as a command.
    CadhostRun zoom = Cadhost("-c ZOOM -c E");
    EXPECT_EQ(zoom.status, 0) << zoom.err;
    EXPECT_TRUE(Has(zoom.out, "<实时>: E\n")) << zoom.out;
    EXPECT_FALSE(Has(zoom.out, "未知命令"));

    Write("answer.scr", "250\nRTA_HELLO\n");
    // The lines run in this order: RTA_ASK, then the script's "250" answering it and its
    // RTA_HELLO, then rta_ask, answered by "7", then an empty line. The three find positions must
    // rise in that order.
    CadhostRun mixed = Cadhost("-c RTA_ASK -s answer.scr -c rta_ask -c 7 -c ''");
    EXPECT_EQ(mixed.status, 0) << mixed.err;
    std::size_t first = mixed.out.find("Scale <500>: 250\nscale 250");
    std::size_t hello = mixed.out.find("hello from A");
    std::size_t second = mixed.out.find("命令: rta_ask\nScale <500>: 7\nscale 7");
    ASSERT_NE(first, std::string::npos) << mixed.out;
    ASSERT_NE(second, std::string::npos) << mixed.out;
    EXPECT_LT(first, hello);
    EXPECT_LT(hello, second);

    // A failing line is named by where it came from.
    Write("two.scr", "RTA_HELLO\nFROBNICATE\nRTA_HELLO\n");
    // A failing script line is reported with the script's name and line number, while a failing -c
    // item after the script is reported as a plain command failure.
    CadhostRun inScript = Cadhost("-c RTA_ASK -c 5 -s two.scr -c RTA_HELLO");
    EXPECT_EQ(inScript.status, 1);
    EXPECT_EQ(inScript.err, "cadhost: two.scr: script line 2: \"FROBNICATE\" failed\n");
    EXPECT_EQ(inScript.out.find("hello from A"), inScript.out.rfind("hello from A")) << "nothing runs after it";
    Write("hello.scr", "RTA_HELLO\n");
    CadhostRun afterScript = Cadhost("-s hello.scr -c NOPE");
    EXPECT_EQ(afterScript.status, 1);
    EXPECT_EQ(afterScript.err, "cadhost: command failed: NOPE\n");
}

TEST_F(CadhostTest, SavingRefusesAReadOnlyFileAndWritesThroughALinkKeepingTheMode) {
    Write("ro.dxf", "old drawing\n");
    ASSERT_EQ(chmod((folder / "ro.dxf").c_str(), 0444), 0);
    // The save is refused, and neither the old bytes nor the 0444 mode of the file are touched.
    CadhostRun readOnly = Cadhost("-c RTA_HELLO -o ro.dxf");
    EXPECT_EQ(readOnly.status, 1);
    EXPECT_EQ(readOnly.err, "cadhost: cannot save ro.dxf: ro.dxf is read-only\n");
    EXPECT_EQ(ReadFile(folder / "ro.dxf"), "old drawing\n");
    EXPECT_EQ(Mode("ro.dxf"), 0444);

    // The link stays a link; the file it names gets the drawing and keeps its permissions.
    Write("sub/real.dxf", "old drawing\n");
    ASSERT_EQ(chmod((folder / "sub/real.dxf").c_str(), 0640), 0);
    // The link target is relative, so it is resolved from the link's own folder, naming
    // sub/real.dxf.
    ASSERT_EQ(symlink("sub/real.dxf", (folder / "link.dxf").c_str()), 0);
    CadhostRun linked = Cadhost("-c RTA_HELLO -o link.dxf");
    EXPECT_EQ(linked.status, 0) << linked.err;
    struct stat info {};
    ASSERT_EQ(lstat((folder / "link.dxf").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_TRUE(Has(ReadFile(folder / "sub/real.dxf"), "SECTION"));
    EXPECT_EQ(Mode("sub/real.dxf"), 0640);
    // A link to a read-only file is refused like the file.
    ASSERT_EQ(symlink("ro.dxf", (folder / "ro-link.dxf").c_str()), 0);
    // With no -c items the run still saves at the end, and the read-only check follows the link to
    // ro.dxf.
    EXPECT_EQ(Cadhost("-o ro-link.dxf").err, "cadhost: cannot save ro-link.dxf: ro-link.dxf is read-only\n");
    EXPECT_EQ(ReadFile(folder / "ro.dxf"), "old drawing\n");
    // None of the three saves above, including the refused ones, may leave a temporary ".saving"
    // file behind.
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(CadhostTest, ATranscriptOntoTheDrawingOrNowhereIsRefusedBeforeAnythingRuns) {
    // The drawing is made first so that the later checks can prove no refused run rewrote it.
    ASSERT_EQ(Cadhost("-o d.dxf").status, 0);
    const std::string drawing = ReadFile(folder / "d.dxf");
    std::filesystem::create_directories(folder / "sub");
    ASSERT_EQ(symlink("d.dxf", (folder / "t-link").c_str()), 0);
    struct Case {
        std::string args;
        std::string err;
    };
    const Case cases[] = {
        {"d.dxf -t d.dxf", "the transcript d.dxf would be written into the drawing d.dxf"},
        {"d.dwg -t sub/../d.dxf", "the transcript sub/../d.dxf would be written into the drawing d.dwg"},
        {"d.dxf -t t-link", "the transcript t-link would be written into the drawing d.dxf"},
        {"-o new.dwg -t new.dxf", "the transcript new.dxf would be written into the drawing saved as new.dwg"},
        {"-t nodir/t.txt", "cannot write the transcript nodir/t.txt: No such file or directory"},
        {"-t sub", "cannot write the transcript sub: Is a directory"},
    };
    // Every case must fail before RTA_HELLO runs, so "hello" must never reach the output.
    for (const Case& c : cases) {
        CadhostRun run = Cadhost(c.args + " -c RTA_HELLO");
        EXPECT_EQ(run.status, 1) << c.args;
        EXPECT_EQ(run.err, "cadhost: " + c.err + "\n");
        EXPECT_FALSE(Has(run.out, "hello")) << c.args;
    }
    EXPECT_EQ(ReadFile(folder / "d.dxf"), drawing);
    // The refused "-o new.dwg -t new.dxf" run created no new.dxf, neither as a transcript nor as a
    // drawing.
    EXPECT_EQ(Mode("new.dxf"), -1);
}

TEST_F(CadhostTest, DrawingNamesAreLinuxPathsWhateverCharactersTheyHold) {
    // UTF-8 names: "ü☺.dxf" holds a character GBK lacks; the others hold characters Windows refuses.
    const std::string smiling = "\xC3\xBC\xE2\x98\xBA.dxf", colon = "a:b?.dxf", bar = "x|y.dxf";
    CadhostRun made = Cadhost("-o '" + smiling + "'");
    EXPECT_EQ(made.status, 0) << made.err;
    // Mode returns -1 for a missing file, so any value of 0 or more shows the file was made under
    // its UTF-8 name.
    EXPECT_GE(Mode(smiling), 0);
    CadhostRun opened = Cadhost("'" + smiling + "' -c RTA_HELLO -o '" + colon + "' -t t.txt");
    EXPECT_EQ(opened.status, 0) << opened.err;
    EXPECT_TRUE(Has(opened.out, "hello from A"));
    EXPECT_GE(Mode(colon), 0);
    // Inside the host the drawing goes by its Windows form, the character GBK lacks as '?'.
    std::string transcript = platform::text::Utf8ToGbk(ReadFile(folder / "t.txt"));
    // The host sees the folder in GBK with backslashes, so the expected document path is built the
    // same way.
    std::string windowsFolder = platform::text::Utf8ToGbk(dir);
    std::replace(windowsFolder.begin(), windowsFolder.end(), '/', '\\');
    EXPECT_TRUE(Has(transcript, "document \"" + windowsFolder + "\\ü?.dxf\" opened")) << transcript;
    EXPECT_TRUE(Has(transcript, "A reactor: activated ü?.dxf"));
    EXPECT_TRUE(Has(transcript, "document \"" + windowsFolder + "\\a:b?.dxf\" closed"));
    CadhostRun again = Cadhost("'" + colon + "' -o '" + bar + "'");
    EXPECT_EQ(again.status, 0) << again.err;
    // A DXF file ends with an EOF group, so finding "\nEOF\n" shows the drawing was written out in
    // full.
    EXPECT_TRUE(Has(ReadFile(folder / bar), "\nEOF\n"));
}

TEST(CadhostOptions, CommandLineParsesInOrderAndRefusesWhatItCannotUse) {
    cadhost::Options o;
    std::string error;
    // Options keep the order they were given. commandsBeforeScript counts the -c items that came
    // before -s, here 2. "--answers -" is stored as given, and defaultModules stays on because
    // --no-default-modules is absent.
    ASSERT_TRUE(cadhost::ParseOptions({"a.dxf", "-c", "ZOOM E", "--support", "C:\\s", "-c", "REGEN", "--load", "m.so",
                                       "-o", "b.dxf", "-s", "x.scr", "--answers", "-"},
                                      o, error));
    EXPECT_EQ(o.drawing, "a.dxf");
    EXPECT_EQ(o.commands, (std::vector<std::string>{"ZOOM E", "REGEN"}));
    EXPECT_EQ(o.support, (std::vector<std::string>{"C:\\s"}));
    EXPECT_EQ(o.modules, (std::vector<std::string>{"m.so"}));
    EXPECT_EQ(o.output, "b.dxf");
    EXPECT_EQ(o.script, "x.scr");
    EXPECT_EQ(o.commandsBeforeScript, 2u);
    EXPECT_EQ(o.answers, "-");
    EXPECT_TRUE(o.defaultModules);
    cadhost::Options two;
    // A second drawing, an unknown option, an empty -o value and a second script are each refused.
    EXPECT_FALSE(cadhost::ParseOptions({"a.dxf", "b.dxf"}, two, error));
    EXPECT_EQ(error, "more than one drawing named: b.dxf");
    EXPECT_FALSE(cadhost::ParseOptions({"--frob"}, two, error));
    EXPECT_EQ(error, "unknown option --frob");
    EXPECT_FALSE(cadhost::ParseOptions({"-o", ""}, two, error));
    EXPECT_FALSE(cadhost::ParseOptions({"-s", "a.scr", "-s", "b.scr"}, two, error));
    EXPECT_EQ(error, "only one script can be run");
    cadhost::Options empty;
    // An empty -c value is kept as an empty command line, while -c with no value at all is
    // refused.
    ASSERT_TRUE(cadhost::ParseOptions({"-c", "ZOOM", "-c", ""}, empty, error));
    EXPECT_EQ(empty.commands, (std::vector<std::string>{"ZOOM", ""}));
    EXPECT_FALSE(cadhost::ParseOptions({"-c"}, empty, error));
}

}  // namespace
