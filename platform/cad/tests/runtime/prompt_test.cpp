/*
 * Drives the host's prompts from queued or scripted answers: numbers, strings and entity picks,
 * printing and the progress meter, and whole scripts that mix commands with their answers.
 * PromptTest opens a drawing and installs an answer queue before each test, so each prompt takes
 * the next queued answer, and a prompt that finds the queue empty is cancelled. The last test uses
 * a HostScript alone to show which lines it hands out as answers to a folder request and which it
 * keeps as commands.
 */
#include <algorithm>
#include <cstring>
#include <iterator>

#include "host_fixture.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/db_block_table_record.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_line.h"
#include "platform/cad/host_script.h"
#include "platform/cad/progress_meter.h"

namespace {

using platform::ui::CancelAnswer;
using platform::ui::PromptAnswer;
using platform::ui::RequestKind;

class PromptTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        acDocManager->appContextNewDocument(nullptr);
        // Installed after the base SetUp, whose Reset removes any answer driver.
        queue = platform::ui::UseAnswerQueue();
    }
    std::shared_ptr<platform::ui::AnswerQueue> queue;
};

TEST_F(PromptTest, NumbersStringsAndPicksReadFromAnswers) {
    ads_real r = -1;
    int i = -1;
    // The empty answer is Enter alone; "abc" is no number, so the same prompt takes " 7 " next.
    for (const char* a : {"12.5", "", "abc", " 7 "})
        queue->Push(PromptAnswer(a));
    queue->Push(CancelAnswer(RequestKind::Prompt));
    EXPECT_EQ(acedGetReal("\nR: ", &r), RTNORM);
    EXPECT_EQ(r, 12.5);
    EXPECT_EQ(acedGetReal("\nR: ", &r), RTNONE) << "Enter alone";
    EXPECT_EQ(acedGetReal("\nR: ", &r), RTNORM) << "a text that is no number asks again";
    EXPECT_EQ(r, 7);
    // This one takes the queued cancel answer.
    EXPECT_EQ(acedGetReal("\nR: ", &r), RTCAN);
    EXPECT_EQ(acedGetReal("\nR: ", &r), RTCAN) << "unanswered";
    EXPECT_EQ(TranscriptOf("  ->").back(), "  -> cancel (no answer)");
    // The rejected text and the host's message show on the command line before the prompt is asked
    // again.
    EXPECT_TRUE(Contains(platform::cad::CommandLineText(), "\nR: abc\n需要数值。\nR:  7 "));

    for (const char* a : {"40000", "2.5", "-3"})
        queue->Push(PromptAnswer(a));
    // 40000 is out of range and 2.5 a fraction, so one call uses all three answers and keeps -3.
    EXPECT_EQ(acedGetInt("\nI: ", &i), RTNORM) << "out of range and fractions ask again";
    EXPECT_EQ(i, -3);

    // Strings: a blank ends the text unless cronly; a long text is cut on a character boundary.
    char s[6];
    queue->Push(PromptAnswer("ab cd"));
    queue->Push(PromptAnswer("ab cd"));
    queue->Push(PromptAnswer("宗地号码"));
    // With cronly 0 the first blank ends the text.
    EXPECT_EQ(acedGetString(0, "\nS: ", s, sizeof s), RTNORM);
    EXPECT_STREQ(s, "ab");
    EXPECT_EQ(acedGetString(1, "\nS: ", s, sizeof s), RTNORM);
    EXPECT_STREQ(s, "ab cd");
    // The six-byte buffer cannot hold all four double-byte characters, so the text is cut after
    // two whole ones instead of inside one.
    EXPECT_EQ(acedGetString(1, "\nS: ", s, sizeof s), RTINPUTTRUNCATED);
    EXPECT_STREQ(s, "宗地");
    // The host's own form keeps 132 bytes of a longer answer in its 133-byte buffer and says RTNORM;
    // a double-byte character across the end is left out whole.
    char full[133 + 8];
    // Filling with '#' makes any write past the host's 133 bytes show.
    std::fill(std::begin(full), std::end(full), '#');
    // 131 single bytes plus a double-byte character would end past byte 132, so the character is
    // left out whole.
    queue->Push(PromptAnswer(std::string(131, 'a') + "宗地"));
    // 132 bytes fill the kept length exactly, so everything after them is dropped.
    queue->Push(PromptAnswer(std::string(132, 'b') + "c d"));
    EXPECT_EQ(acedGetString(1, "\nS: ", full), RTNORM);
    EXPECT_EQ(std::string(full), std::string(131, 'a'));
    EXPECT_EQ(acedGetString(1, "\nS: ", full), RTNORM);
    EXPECT_EQ(std::string(full), std::string(132, 'b'));
    EXPECT_EQ(full[133], '#') << "nothing is written past the host's buffer";

    // Picks name the entity by handle, with or without the picked point.
    AcDbLine* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
    AcDbBlockTableRecord* space = nullptr;
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    ASSERT_EQ(acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    ASSERT_EQ(space->appendAcDbEntity(id, line), Acad::eOk);
    line->close();
    space->close();
    char handle[20];
    // A pick answer names its entity by this handle text.
    id.handle().getIntoAsciiBuffer(handle);
    ads_name picked;
    ads_point at;
    // A handle with a picked point, then a handle that matches nothing, then Enter; after that the
    // queue is empty.
    queue->Push(PromptAnswer(std::string(handle) + " 0.5,0.25"));
    queue->Push(PromptAnswer("FFFFF"));
    queue->Push(PromptAnswer(""));
    ASSERT_EQ(acedEntSel("\nPick: ", picked, at), RTNORM);
    AcDbObjectId got;
    ASSERT_EQ(acdbGetObjectId(got, picked), Acad::eOk);
    EXPECT_EQ(got, id);
    EXPECT_EQ(at[0], 0.5);
    EXPECT_EQ(at[1], 0.25);
    EXPECT_EQ(acedEntSel("\nPick: ", picked, at), RTERROR) << "a miss";
    EXPECT_EQ(acedEntSel("\nPick: ", picked, at), RTERROR) << "Enter";
    // With the queue empty the pick is cancelled.
    EXPECT_EQ(acedEntSel("\nPick: ", picked, at), RTCAN);
}

TEST_F(PromptTest, PrintingAlertsAndProgressReachTheCommandLineAndTranscript) {
    // A text with a percent sign is printed as it is when passed as an argument.
    acutPrintf("\n%s %d%%", "100%s", 5);
    EXPECT_EQ(platform::cad::CommandLineText(), "\n100%s 5%");
    acedAlert("请选择闭合多段线 50%");
    EXPECT_EQ(Transcript().back(), "alert \"请选择闭合多段线 50%\"");

    // Without a meter shown, setting a position fails; a range whose start lies above its end
    // fails too.
    EXPECT_EQ(acedSetStatusBarProgressMeterPos(1), -1) << "no meter shown";
    EXPECT_EQ(acedSetStatusBarProgressMeter("正在切割...", 5, 1), -1);
    ASSERT_EQ(acedSetStatusBarProgressMeter("正在切割...", 0, 400), 0);
    // 500 lies past the range and is held at its end, 400.
    EXPECT_EQ(acedSetStatusBarProgressMeterPos(500), 0);
    EXPECT_EQ(platform::cad::ProgressMeter().position, 400);
    acedRestoreStatusBar();
    EXPECT_FALSE(platform::cad::ProgressMeter().shown);
    auto lines = Transcript();
    // Showing and ending the meter are the last two transcript lines.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"progress \"正在切割...\" 0..400", "progress done at 400"}));
}

TEST_F(PromptTest, ScriptsAnswerPromptsCancelAndRunOutWithoutHanging) {
    // The command prints both return codes and both values, so each run shows how its two prompts
    // were answered.
    platform::cad::RegisterBuiltinCommand("SCALE2", [] {
        ads_real a = 0, b = 0;
        int ra = acedGetReal("\n比例 <500>: ", &a);
        int rb = acedGetReal("\n第二: ", &b);
        acutPrintf("\n%d %g %d %g", ra, a, rb, b);
        return RTNORM;
    });
    auto script = std::make_shared<platform::cad::HostScript>(
        platform::cad::HostScript::SplitUtf8("SCALE2\r\n250\n\nscale2\n^C\n1\nSCALE2\n3"));
    platform::ui::SetAnswerDriver(script);
    platform::ui::ClearTranscript();
    platform::cad::ScriptResult result = platform::cad::RunHostScript(*script);
    EXPECT_EQ(result.status, RTNORM);
    EXPECT_EQ(Transcript(),
              (std::vector<std::string>{"command \"SCALE2\"", "prompt \"\\n比例 <500>: \"", "  -> \"250\"",
                                        "prompt \"\\n第二: \"", "  -> \"\"", "command \"SCALE2\"",
                                        "prompt \"\\n比例 <500>: \"", "  -> cancel", "prompt \"\\n第二: \"",
                                        "  -> \"1\"", "command \"SCALE2\"", "prompt \"\\n比例 <500>: \"", "  -> \"3\"",
                                        "prompt \"\\n第二: \"", "  -> cancel (no answer)"}));
    // Enter leaves the second value at its start of 0.
    EXPECT_TRUE(Contains(platform::cad::CommandLineText(), "\n5100 250 5000 0"));
    EXPECT_TRUE(Contains(platform::cad::CommandLineText(), "\n-5002 0 5100 1"));

    // An unknown command stops the script at its line.
    auto bad =
        std::make_shared<platform::cad::HostScript>(std::vector<std::string>{"SCALE2", "1", "2", "BOGUS", "SCALE2"});
    platform::ui::SetAnswerDriver(bad);
    result = platform::cad::RunHostScript(*bad);
    EXPECT_EQ(result.status, RTERROR);
    // Lines count from 1; BOGUS is the fourth, so the SCALE2 after it never runs.
    EXPECT_EQ(result.line, 4u);
    EXPECT_EQ(result.message, "script line 4: \"BOGUS\" failed");
}

TEST(HostScriptFolders, ADrivePathOrACancelAnswersTheFolderBrowserAndAnythingElseStaysACommand) {
    // A drive path is handed out as a folder answer; "CMDECHO" is not, so Next gives nothing and
    // the line waits for NextCommand.
    platform::cad::HostScript script({"D:\\out", "CMDECHO", "^C"});
    platform::ui::Request folder;
    folder.kind = platform::ui::RequestKind::Folder;
    std::optional<platform::ui::Answer> answer = script.Next(folder);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->cancel);
    EXPECT_EQ(answer->text, "D:\\out");
    EXPECT_FALSE(script.Next(folder).has_value());
    EXPECT_EQ(script.NextCommand(), std::optional<std::string>("CMDECHO"));
    // "^C" answers the folder request as a cancel.
    answer = script.Next(folder);
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->cancel);
    // With its kind left at the default, this request gets no answer.
    platform::ui::Request box;
    EXPECT_FALSE(script.Next(box).has_value());
}

}  // namespace
