// ADDCODEQZ run by the cadhost program on generated towns, with the main drawing application's
// stand-in recording its calls and without it; ezdxf checks the codes and that a second run
// changes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/text/encoding.h"
#include "testing/files.h"
#include "testing/temp_folder.h"

namespace {

// kSource is the source tree root fixed at build time; the support folder, the codes file and the
// checking script are all found under it.
const std::string kSource = DERO_SOURCE_DIR;

// Make writes a generated drawing into the test's own temporary folder, Code runs the command on a
// drawing there, and Check compares two drawings with the Python script, so each test calls them
// in that order.
class AnnotationCodingTown : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = folder_.path();
        // Every shell command begins by changing into this folder, so an empty path stops the test
        // here.
        ASSERT_FALSE(dir_.empty());
    }
    void Make(const std::string& name, const std::string& options) {
        // The generator writes straight into the temporary folder under the given name; options
        // pass through verbatim, and the codes always come from samples/support/index.ini.
        const std::string make = std::string(MAKEDRAWING_PROGRAM) + " --out " + dir_ + "/" + name + " " + options +
                                 " --codes " + kSource + "/samples/support/index.ini";
        // This is an ASSERT because every later step reads the drawing made here.
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
    }
    // Runs the command on the drawing and saves it; gives what the program printed.
    std::string Code(const std::string& in, const std::string& out, bool recorder) {
        // DERO_PLUGIN_DIR is removed and DERO_ROOT points at a fresh root folder inside the
        // temporary folder. Leak reports are off, and stdin comes from /dev/null so the program
        // cannot wait for input. Both output streams go to out.txt, and when recorder is true the
        // recorder module is loaded as well.
        const std::string command = "cd '" + dir_ + "' && mkdir -p root && env -u DERO_PLUGIN_DIR DERO_ROOT='" + dir_ +
                                    "/root' ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" '" CADHOST_PROGRAM "' " +
                                    in + " -c ADDCODEQZ -o " + out + (recorder ? " --load '" RECORDER_MODULE "'" : "") +
                                    " --support '" + kSource + "/samples/support' > out.txt 2>&1 < /dev/null";
        // A failing exit is only an EXPECT, so the output is still returned for the test's own
        // searches.
        EXPECT_EQ(std::system(command.c_str()), 0) << dero::testing::ReadFile(dir_ + "/out.txt");
        // The output is converted from UTF-8 to GBK, so the tests' searches compare text in that
        // encoding.
        return platform::text::Utf8ToGbk(dero::testing::ReadFile(dir_ + "/out.txt"));
    }
    void Check(const std::string& coded, const std::string& again) {
        const std::string check = "cd '" + dir_ + "' && /usr/bin/python3 " + kSource +
                                  "/cadastral/coding/tests/check_codes.py " + coded + " " + again + " > check.txt 2>&1";
        // The script's exit status decides the check, and check.txt holds its report for the
        // failure message.
        EXPECT_EQ(std::system(check.c_str()), 0) << dero::testing::ReadFile(dir_ + "/check.txt");
    }

    dero::testing::TempFolder folder_{"annotation_coding_town"};
    // dir_ is filled only in SetUp, from folder_, which is declared first and so is built first.
    std::string dir_;
};

TEST_F(AnnotationCodingTown, EveryFeatureGetsItsCodesOnceAndTheSameWithoutTheRecorder) {
    // Sixty parcels, with shares of lightweight parcels, houses on boundaries and points on lines,
    // so that every kind of feature the command codes is present.
    Make("town.dxf", "--parcels 60 --seed 5 --lightweight-parcels 0.3 --boundary-houses 0.5 --line-points 0.3");
    std::string said = Code("town.dxf", "coded.dxf", true);
    // With the recorder loaded, the command must have called EXPLODEGCD with "all" and an empty
    // second argument.
    EXPECT_NE(said.find("[recorder] EXPLODEGCD \"all\" \"\""), std::string::npos) << said;
    Code("coded.dxf", "again.dxf", true);
    Check("coded.dxf", "again.dxf");
    // Without the main application the same codes come out.
    Code("town.dxf", "plain.dxf", false);
    // plain.dxf is checked against the recorded run's coded.dxf, so the two runs must give the
    // same codes.
    Check("plain.dxf", "coded.dxf");
}

TEST_F(AnnotationCodingTown, WithoutADistrictTheMainApplicationStillRunsFirst) {
    Make("town.dxf", "--parcels 12 --seed 8");
    // The inline ezdxf script deletes every modelspace entity on layer DJZQ, where districts are
    // drawn, and saves the result as bare.dxf. The escaped quotes survive the C++ literal and the
    // shell's double quotes, so ezdxf receives the layer name quoted.
    const std::string strip =
        "cd '" + dir_ + "' && /usr/bin/python3 -c \"import ezdxf; d = ezdxf.readfile('town.dxf'); " +
        "[d.modelspace().delete_entity(e) for e in list(d.modelspace().query('*[layer==\\\"DJZQ\\\"]'))]; " +
        "d.saveas('bare.dxf')\"";
    ASSERT_EQ(std::system(strip.c_str()), 0) << strip;
    std::string said = Code("bare.dxf", "bare_after.dxf", true);
    EXPECT_NE(said.find("[recorder] EXPLODEGCD \"all\" \"\""), std::string::npos) << said;
    // The program must print its no-district message, which is searched for after Code's GBK
    // conversion.
    EXPECT_NE(said.find("当前图上没有社区，将不能添加注记编码"), std::string::npos) << said;
    // ZJDM must appear nowhere in what the program printed.
    EXPECT_EQ(said.find("ZJDM"), std::string::npos);
}

}  // namespace
