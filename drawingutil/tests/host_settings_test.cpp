/*
 * Tests the drawing-scale prompt and the save and restore helpers for OSMODE and PICKSTYLE on the
 * host fixture. Small helpers read and write system variables through acedGetVar and acedSetVar.
 * The scale test sets USERR1, scripts answers, and then checks the returned scale, USERR1, LTSCALE
 * and how often each prompt line appears on the command line. The snap test puts counting
 * definitions in place of the two variables to see which calls really write, and then registers
 * plain definitions again.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/cad/command_processor.h"
#include "platform/cad/db_database.h"
#include "platform/cad/system_variables.h"

#include "drawingutil/drawing_scale.h"
#include "drawingutil/host_settings.h"
#include "host_fixture.h"

namespace {

// A failed read is recorded without stopping the test, and the zero-initialised resbuf then yields
// 0.
double RealVar(const char* name) {
    resbuf value{};
    EXPECT_EQ(acedGetVar(name, &value), RTNORM);
    return value.resval.rreal;
}

void SetRealVar(const char* name, double real) {
    resbuf value{};
    value.restype = RTREAL;
    value.resval.rreal = real;
    // ASSERT_EQ is allowed only because this helper returns void, and a failure ends only the
    // helper, not the calling test.
    ASSERT_EQ(acedSetVar(name, &value), RTNORM);
}

int ShortVar(const char* name) {
    resbuf value{};
    EXPECT_EQ(acedGetVar(name, &value), RTNORM);
    return value.resval.rint;
}

// Overlapping matches count because each search restarts one past the last match, so "aaa" holds
// "aa" twice.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
        ++count;
    return count;
}

class HostSettingsTest : public HostTest {
protected:
    // The scale goes through the host's own LTSCALE command, as on a real host.
    HostSettingsTest() { SetRealVar("LTSCALE", 1.0); }
    // Starting at -1 makes a scale that GetDrawingScale leaves unset visible to the test.
    double Scale() {
        double scale = -1;
        GetDrawingScale(scale);
        return scale;
    }
};

TEST_F(HostSettingsTest, DrawingScalePromptLoop) {
    const std::string prompt = "\n绘图比例尺 1:<500> ";

    // A usable USERR1 is taken as the scale without any prompt, and LTSCALE stays at 1.
    SetRealVar("userr1", 1000);
    EXPECT_EQ(Scale(), 1000);
    EXPECT_EQ(Count(CommandLine(), prompt), 0u);
    EXPECT_EQ(RealVar("LTSCALE"), 1.0);

    // With USERR1 at 0, an empty answer takes the default 500, and LTSCALE becomes 500 / 1000 =
    // 0.5 through the LTSCALE command, whose prompt and regeneration lines each appear once.
    SetRealVar("userr1", 0);
    Answer("");
    EXPECT_EQ(Scale(), 500);
    EXPECT_EQ(RealVar("USERR1"), 500);
    EXPECT_DOUBLE_EQ(RealVar("LTSCALE"), 0.5);
    EXPECT_EQ(Count(CommandLine(), prompt), 1u);
    EXPECT_EQ(Count(CommandLine(), "\n输入新线型比例因子 <1.0000>: "), 1u) << CommandLine();
    EXPECT_EQ(Count(CommandLine(), "\n正在重生成模型。"), 1u) << CommandLine();

    platform::cad::ClearCommandLine();
    // 2.9 is not taken as a scale, so the prompt appears; the answers 2 and -7 each bring it back,
    // so it shows three times before 250 is accepted and LTSCALE becomes 0.25.
    SetRealVar("userr1", 2.9);
    Answer("2");
    Answer("-7");
    Answer("250");
    EXPECT_EQ(Scale(), 250);
    EXPECT_EQ(Count(CommandLine(), prompt), 3u);
    EXPECT_EQ(RealVar("userr1"), 250);
    EXPECT_DOUBLE_EQ(RealVar("LTSCALE"), 0.25);
    // Both are the drawing's own, saved with it.
    const AcDbDatabase* drawing = acdbHostApplicationServices()->workingDatabase();
    EXPECT_EQ(drawing->userr1(), 250);
    EXPECT_DOUBLE_EQ(drawing->ltscale(), 0.25);

    SetRealVar("userr1", 0);
    // A cancelled prompt still yields the default 500.
    Cancel();
    EXPECT_EQ(Scale(), 500);
    // Nobody answers at all: the prompt is cancelled and the default holds.
    SetRealVar("userr1", 0);
    EXPECT_EQ(Scale(), 500);
}

TEST_F(HostSettingsTest, OsnapAndPickStyleSaveAndRestore) {
    // Count the writes the host sees, keeping the variables' own behaviour.
    int writes = 0;
    // Each variable gets a getter and a setter over a shared short that starts from the current
    // value, so values persist between calls while every write bumps the counter.
    for (const char* name : {"OSMODE", "PICKSTYLE"}) {
        auto stored = std::make_shared<short>(static_cast<short>(ShortVar(name)));
        platform::cad::VariableDefinition d;
        d.name = name;
        d.initial.type = RTSHORT;
        d.get = [stored] {
            platform::cad::VariableValue v;
            v.type = RTSHORT;
            v.integer = *stored;
            return v;
        };
        d.set = [stored, &writes](const platform::cad::VariableValue& v) {
            ++writes;
            *stored = static_cast<short>(v.integer);
            return true;
        };
        platform::cad::RegisterSystemVariable(d);
    }

    // SetOsnapMode returns the previous mode. Setting 0 when the mode is already 0 writes nothing,
    // and a second restore to the same value leaves the count at 2.
    int saved = SetOsnapMode(0);
    EXPECT_EQ(ShortVar("osmode"), 0);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(SetOsnapMode(0), 0);
    EXPECT_EQ(writes, 1);
    RestoreOsnapMode(saved);
    EXPECT_EQ(ShortVar("osmode"), saved);
    RestoreOsnapMode(saved);
    EXPECT_EQ(writes, 2);

    // Disabling twice writes only once, and restoring 0 while PICKSTYLE is already 0 writes
    // nothing.
    int style = DisablePickStyle();
    EXPECT_EQ(ShortVar("pickstyle"), 0);
    EXPECT_EQ(DisablePickStyle(), 0);
    EXPECT_EQ(writes, 3);
    RestorePickStyle(0);
    EXPECT_EQ(writes, 3);
    RestorePickStyle(style);
    EXPECT_EQ(ShortVar("pickstyle"), style);
    EXPECT_EQ(writes, 4);

    // Put the host's plain variables back for the tests that follow.
    for (auto [name, value] : {std::pair{"OSMODE", 4133}, std::pair{"PICKSTYLE", 1}}) {
        platform::cad::VariableDefinition d;
        d.name = name;
        d.initial.type = RTSHORT;
        d.initial.integer = value;
        platform::cad::RegisterSystemVariable(d);
    }
}

}  // namespace
