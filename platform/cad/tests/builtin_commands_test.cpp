/*
 * Tests the built-in commands as code and the command line call them, then checks the drawing,
 * system variables, selection and the undo journal. Each test gets a fresh TestDrawing, and SetUp
 * clears the answer driver, the command line and the transcript, so no input or text carries over
 * between tests. Small helpers read point and real variables, layer names, the last entity, and a
 * hatch's area and loops. The tests cover ZOOM and the view variables, UNDO groups and steps,
 * LAYER, LINETYPE, LTSCALE, CMDECHO, SETVAR, HATCH with slides, and hatching a region with a hole.
 */
#include <gtest/gtest.h>
#include <cstdlib>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "drawing_dump.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/command_processor.h"
#include "platform/cad/db_circle.h"
#include "platform/cad/db_hatch.h"
#include "platform/cad/db_line.h"
#include "platform/cad/db_polyline.h"
#include "platform/cad/db_region.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/cad/prompts.h"
#include "platform/cad/selection.h"
#include "platform/cad/slides.h"
#include "platform/cad/system_variables.h"
#include "platform/cad/undo_journal.h"
#include "platform/cad/view_state.h"
#include "platform/ui/answer_source.h"
#include "platform/win/root.h"
#include "test_drawing.h"

namespace {

// Reads a point variable. A failed read is recorded as a test failure and returns the zeroed
// buffer's point.
AcGePoint3d Point3(const char* name) {
    resbuf rb{};
    EXPECT_EQ(acedGetVar(name, &rb), RTNORM);
    return AcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
}

double Real(const char* name) {
    resbuf rb{};
    EXPECT_EQ(acedGetVar(name, &rb), RTNORM);
    return rb.resval.rreal;
}

// Returns an empty string when the id does not open as a symbol table record.
std::string LayerName(AcDbObjectId id) {
    auto* record = AcDbSymbolTableRecord::cast(platform::cad::PeekObject(id));
    return record != nullptr ? record->name() : "";
}

// The id of the drawing's last entity, such as the hatch a command has just made.
AcDbObjectId LastEntity() {
    ads_name last;
    AcDbObjectId id;
    EXPECT_EQ(acdbEntLast(last), RTNORM);
    acdbGetObjectId(id, last);
    return id;
}

// The filled area of a hatch (-1 when it is none), and how many loops it has.
double HatchArea(AcDbObjectId id, int* loops = nullptr) {
    AcDbHatch* hatch = nullptr;
    if (acdbOpenObject(hatch, id, AcDb::kForRead) != Acad::eOk)
        return -1;
    double area = 0;
    hatch->getArea(area);
    if (loops != nullptr)
        *loops = hatch->numLoops();
    hatch->close();
    return area;
}

class BuiltinCommands : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ui::SetAnswerDriver(nullptr);
        platform::cad::ClearCommandLine();
        platform::ui::ClearTranscript();
    }
    TestDrawing drawing_;
};

}  // namespace

// The extents here run from 0,0 to 510,310, the circle's far side, and the screen is 1024 by 768.
TEST_F(BuiltinCommands, ZoomMovesTheViewThatSelectionsAndVariablesSee) {
    AcDbObjectId far = drawing_.Add(new AcDbCircle(AcGePoint3d(500, 300, 0), AcGeVector3d(0, 0, 1), 10));
    drawing_.Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
    ads_point a{480, 280, 0}, b{520, 320, 0};
    ads_name ss;
    // Before the zoom the window lies outside the view, so nothing is selected.
    EXPECT_EQ(acedSSGet("W", a, b, nullptr, ss), RTERROR);  // off screen
    EXPECT_EQ(acedCommand(RTSTR, "ZOOM", RTSTR, "E", RTNONE), RTNORM);
    ASSERT_EQ(acedSSGet("W", a, b, nullptr, ss), RTNORM);
    ads_name first;
    acedSSName(ss, 0, first);
    AcDbObjectId id;
    acdbGetObjectId(id, first);
    EXPECT_EQ(id, far);
    acedSSFree(ss);
    EXPECT_EQ(Point3("EXTMAX").x, 510);
    // ZOOM E centres on the extents, so y = (0 + 310) / 2 = 155. Their width of 510 needs a height
    // of 510 * 768 / 1024 = 382.5, more than their height of 310, so the width decides VIEWSIZE.
    EXPECT_EQ(Point3("VIEWCTR").y, 155);
    EXPECT_DOUBLE_EQ(Real("VIEWSIZE"), 510 * 768.0 / 1024);  // as wide as the drawing

    ads_point c1{10, 10, 0}, c2{30, 20, 0};
    EXPECT_EQ(acedCommand(RTSTR, "_zoom", RTSTR, "w", RTPOINT, c1, RTPOINT, c2, RTNONE), RTNORM);
    // The window 10,10 to 30,20 centres on x 20. Its width of 20 needs a height of 20 * 768 / 1024
    // = 15, more than its 10, so VIEWSIZE is 15.
    EXPECT_EQ(Point3("VIEWCTR").x, 20);
    EXPECT_DOUBLE_EQ(Real("VIEWSIZE"), 15);
    // A window of zero height is refused and the view stays.
    ads_point flat{40, 10, 0};
    EXPECT_EQ(acedCommand(RTSTR, "ZOOM", RTPOINT, c1, RTPOINT, flat, RTNONE), RTERROR);
    EXPECT_EQ(Point3("VIEWCTR").x, 20);
    // The view's variables are read-only, as on a host.
    resbuf size{};
    size.restype = RTREAL;
    size.resval.rreal = 3;
    EXPECT_EQ(acedSetVar("VIEWSIZE", &size), RTREJ);
    EXPECT_EQ(Point3("SCREENSIZE").x, 1024);
    // ZOOM P and an unknown command name fail, while REDRAW and REGEN given in one call both
    // succeed.
    EXPECT_EQ(acedCommand(RTSTR, "ZOOM", RTSTR, "P", RTNONE), RTERROR);
    EXPECT_EQ(acedCommand(RTSTR, "NOSUCHCOMMAND", RTNONE), RTERROR);
    EXPECT_EQ(acedCommand(RTSTR, "REDRAW", RTSTR, "REGEN", RTNONE), RTNORM);
}

// Everything between UNDO G and UNDO E is one step, commands and direct database changes alike.
// UNDO 1 then brings back the drawing dump, the current layer and the erased line, and it erases
// the added circle.
TEST_F(BuiltinCommands, UndoGroupTakesBackWhatCommandsAndCodeDid) {
    ASSERT_EQ(acdbRegApp("MIRET"), RTNORM);
    AcDbObjectId line = drawing_.Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0)));
    Dump before = DumpDrawing(drawing_.db());
    AcDbObjectId layerBefore = drawing_.db()->clayer();

    ASSERT_EQ(acedCommand(RTSTR, "UNDO", RTSTR, "G", RTNONE), RTNORM);
    ASSERT_EQ(acedCommand(RTSTR, "LAYER", RTSTR, "M", RTSTR, "KZD", RTSTR, "", RTNONE), RTNORM);
    EXPECT_EQ(LayerName(drawing_.db()->clayer()), "KZD");
    AcDbObjectId added = drawing_.Add(new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d(0, 0, 1), 1));
    AcDbLine* l = nullptr;
    ASSERT_EQ(acdbOpenObject(l, line, AcDb::kForWrite), Acad::eOk);
    resbuf* xd = acutBuildList(1001, "MIRET", 1000, "444400", 0);
    // The extended data is set on the line under the registered name before the line is erased, so
    // it is also part of the group.
    l->setXData(xd);
    acutRelRb(xd);
    l->erase();
    l->close();
    ASSERT_EQ(acedCommand(RTSTR, "UNDO", RTSTR, "E", RTNONE), RTNORM);
    EXPECT_FALSE(platform::cad::JournalOf().GroupOpen());
    ASSERT_EQ(acedCommand(RTSTR, "UNDO", RTSTR, "1", RTNONE), RTNORM);

    EXPECT_EQ(DumpDrawing(drawing_.db()), before);
    EXPECT_EQ(drawing_.db()->clayer(), layerBefore);
    EXPECT_TRUE(added.isErased());
    EXPECT_FALSE(line.isErased());
    // Typed at the command line the same way; a bad count is refused.
    EXPECT_EQ(platform::cad::RunCommandLine("undo be"), RTNORM);
    EXPECT_TRUE(platform::cad::JournalOf().GroupOpen());
    EXPECT_EQ(platform::cad::RunCommandLine("undo end"), RTNORM);
    EXPECT_EQ(acedCommand(RTSTR, "UNDO", RTSTR, "-2", RTNONE), RTERROR);
    // A count larger than the steps available is accepted and undoes everything, leaving on the
    // command line the message the next check looks for.
    EXPECT_EQ(acedCommand(RTSTR, "UNDO", RTSTR, "50", RTNONE), RTNORM);
    EXPECT_NE(platform::cad::CommandLineText().find("已放弃所有操作"), std::string::npos);
}

// Outside a group each LAYER command is its own step. Each UNDO 1 restores the layer that was
// current before it and erases the layer that command made.
TEST_F(BuiltinCommands, EachCommandIsAStepOfItsOwn) {
    AcDbObjectId first = drawing_.db()->clayer();
    ASSERT_EQ(acedCommand(RTSTR, "LAYER", RTSTR, "M", RTSTR, "JZD", RTSTR, "", RTNONE), RTNORM);
    AcDbObjectId jzd = drawing_.db()->clayer();
    ASSERT_EQ(acedCommand(RTSTR, "_layer", RTSTR, "m", RTSTR, "JMD", RTSTR, "", RTNONE), RTNORM);
    AcDbObjectId jmd = drawing_.db()->clayer();
    ASSERT_EQ(LayerName(jmd), "JMD");

    ASSERT_EQ(acedCommand(RTSTR, "UNDO", RTSTR, "1", RTNONE), RTNORM);
    EXPECT_EQ(drawing_.db()->clayer(), jzd);
    EXPECT_TRUE(jmd.isErased());
    EXPECT_FALSE(jzd.isErased());
    ASSERT_EQ(acedCommand(RTSTR, "UNDO", RTSTR, "1", RTNONE), RTNORM);
    EXPECT_EQ(drawing_.db()->clayer(), first);
    EXPECT_TRUE(jzd.isErased());
}

TEST_F(BuiltinCommands, LayerLinetypeScaleAndEcho) {
    // The sequence a precision correction runs after rounding.
    ASSERT_EQ(acedCommand(RTSTR, "CMDECHO", RTSTR, "0", RTNONE), RTNORM);
    resbuf echo{};
    ASSERT_EQ(acedGetVar("CMDECHO", &echo), RTNORM);
    EXPECT_EQ(echo.resval.rint, 0);
    ASSERT_EQ(acedCommand(RTSTR, "LAYER", RTSTR, "M", RTSTR, "KZD", RTSTR, "", RTNONE), RTNORM);
    // Command names, options and linetype names are also accepted in lower case.
    ASSERT_EQ(acedCommand(RTSTR, "linetype", RTSTR, "s", RTSTR, "continuous", RTSTR, "", RTNONE), RTNORM);
    EXPECT_EQ(drawing_.db()->celtype(), drawing_.db()->continuousLinetype());
    ASSERT_EQ(acedCommand(RTSTR, "LAYER", RTSTR, "M", RTSTR, "0", RTSTR, "", RTNONE), RTNORM);
    EXPECT_EQ(LayerName(drawing_.db()->clayer()), "0");
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(drawing_.db()->getLayerTable(layers, AcDb::kForRead), Acad::eOk);
    // The table finds "kzd" for the layer made as "KZD", so the look-up ignores case.
    EXPECT_TRUE(layers->has("kzd"));
    layers->close();

    // A linetype the drawing lacks and a layer name the host refuses leave things as they were.
    ASSERT_EQ(acedCommand(RTSTR, "LINETYPE", RTSTR, "S", RTSTR, "DASHDOT", RTSTR, "", RTNONE), RTNORM);
    EXPECT_EQ(drawing_.db()->celtype(), drawing_.db()->continuousLinetype());
    // "a<b" is refused as a layer name, yet the command still returns RTNORM; only the unchanged
    // current layer shows the refusal.
    ASSERT_EQ(acedCommand(RTSTR, "LAYER", RTSTR, "M", RTSTR, "a<b", RTSTR, "", RTNONE), RTNORM);
    EXPECT_EQ(LayerName(drawing_.db()->clayer()), "0");
    EXPECT_NE(platform::cad::CommandLineText().find("DASHDOT"), std::string::npos);

    ASSERT_EQ(acedCommand(RTSTR, "LTSCALE", RTREAL, 0.5, RTNONE), RTNORM);
    EXPECT_DOUBLE_EQ(Real("LTSCALE"), 0.5);
    // A negative scale fails, and an empty answer keeps the current value of 0.5.
    EXPECT_EQ(acedCommand(RTSTR, "LTSCALE", RTREAL, -1.0, RTNONE), RTERROR);
    EXPECT_EQ(acedCommand(RTSTR, "LTSCALE", RTSTR, "", RTNONE), RTNORM);
    EXPECT_DOUBLE_EQ(Real("LTSCALE"), 0.5);
    // 7 is refused as a CMDECHO value, here as with SETVAR below.
    EXPECT_EQ(acedCommand(RTSTR, "CMDECHO", RTSHORT, 7, RTNONE), RTERROR);
    ASSERT_EQ(acedCommand(RTSTR, "CMDECHO", RTSHORT, 1, RTNONE), RTNORM);
}

TEST_F(BuiltinCommands, SetvarTakesTheValueInTheVariablesType) {
    // A string variable keeps non-ASCII text exactly as given.
    ASSERT_EQ(acedCommand(RTSTR, "SETVAR", RTSTR, "users4", RTSTR, "D:\\out\\乗.mpj", RTNONE), RTNORM);
    resbuf text{};
    ASSERT_EQ(acedGetVar("USERS4", &text), RTNORM);
    ASSERT_EQ(text.restype, RTSTR);
    EXPECT_STREQ(text.resval.rstring, "D:\\out\\乗.mpj");
    // The string acedGetVar returns belongs to the caller, who releases it with std::free.
    std::free(text.resval.rstring);
    // For a real variable, a text answer is read as a number.
    ASSERT_EQ(acedCommand(RTSTR, "SETVAR", RTSTR, "USERR1", RTSTR, "1000", RTNONE), RTNORM);
    EXPECT_DOUBLE_EQ(Real("USERR1"), 1000);
    // Enter keeps a number; a value the variable cannot take and an unknown name change nothing.
    ASSERT_EQ(acedCommand(RTSTR, "SETVAR", RTSTR, "USERR1", RTSTR, "", RTNONE), RTNORM);
    EXPECT_DOUBLE_EQ(Real("USERR1"), 1000);
    EXPECT_EQ(acedCommand(RTSTR, "SETVAR", RTSTR, "USERR1", RTSTR, "many", RTNONE), RTERROR);
    EXPECT_EQ(acedCommand(RTSTR, "SETVAR", RTSTR, "CMDECHO", RTSTR, "7", RTNONE), RTERROR);
    EXPECT_EQ(acedCommand(RTSTR, "SETVAR", RTSTR, "NOSUCHVAR", RTSTR, "1", RTNONE), RTERROR);
    EXPECT_DOUBLE_EQ(Real("USERR1"), 1000);
}

TEST_F(BuiltinCommands, HatchAndSlidesShowATemporaryPicture) {
    // Makes a temporary root named by the process id the current root. The test relies on C: paths
    // resolving under root/c, as the junk file written there and then read as C:\junk shows.
    auto root = std::filesystem::temp_directory_path() / ("dero_slides_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "c");
    std::string oldRoot = platform::win::GetRoot();
    platform::win::SetRoot(root.string());

    auto* outline = new AcDbPolyline;
    outline->addVertexAt(0, AcGePoint2d(1, 1));
    outline->addVertexAt(1, AcGePoint2d(4, 1));
    // The 0.5 bulge on the vertex at 4,4 curves the closing side back to 1,1.
    outline->addVertexAt(2, AcGePoint2d(4, 4), 0.5);
    outline->setClosed(true);
    AcDbObjectId boundary = drawing_.Add(outline);
    AcDbObjectId circle = drawing_.Add(new AcDbCircle(AcGePoint3d(8, 6, 0), AcGeVector3d(0, 0, 1), 1));
    ads_name b, c;
    acdbGetAdsName(b, boundary);
    acdbGetAdsName(c, circle);

    ASSERT_EQ(acedCommand(RTSTR, "UNDO", RTSTR, "G", RTNONE), RTNORM);
    // S selects the outline and the circle, and the empty string ends the selection.
    ASSERT_EQ(acedCommand(RTSTR, "hatch", RTSTR, "s", RTENAME, b, RTENAME, c, RTSTR, "", RTNONE), RTNORM);
    AcDbObjectId hatchId = LastEntity();
    int loops = 0;
    // The triangle 1,1 4,1 4,4 has area 4.5. The 0.5 bulge on its 3√2 chord gives a central angle
    // θ = 4·atan 0.5 ≈ 1.855 and a radius of about 2.652, so the arc's segment adds r²/2 · (θ −
    // sin θ) ≈ 3.145. The circle of radius 1 adds π, and each picked boundary gives one of the two
    // loops.
    const double area = HatchArea(hatchId, &loops);
    EXPECT_EQ(loops, 2);
    // The triangle, its bulged side and the whole circle.
    EXPECT_NEAR(area, 4.5 + 3.1450 + M_PI, 1e-3);
    ASSERT_EQ(acedCommand(RTSTR, "mslide", RTSTR, "C:\\Kelvo_Reg.SLD", RTNONE), RTNORM);
    // Ending the group and undoing it in one call erases the hatch.
    ASSERT_EQ(acedCommand(RTSTR, "UNDO", RTSTR, "E", RTSTR, "UNDO", RTSTR, "1", RTNONE), RTNORM);
    EXPECT_TRUE(hatchId.isErased());
    ASSERT_EQ(acedCommand(RTSTR, "vslide", RTSTR, "C:\\Kelvo_Reg.SLD", RTNONE), RTNORM);
    // The slide still shows the hatch that the drawing no longer has.
    const std::string& shown = platform::cad::ShownSlide();
    EXPECT_EQ(shown.rfind("DERO SLIDE 1\nVIEW ", 0), 0u);
    EXPECT_NE(shown.find(" HATCH "), std::string::npos);
    EXPECT_NE(shown.find(" LWPOLYLINE "), std::string::npos);
    EXPECT_NE(shown.find("\nA 8 6 1 "), std::string::npos);
    // With the slide file gone VSLIDE fails, and it also fails on a file that is not a slide.
    std::filesystem::remove(root / "c" / "Kelvo_Reg.SLD");
    EXPECT_EQ(acedCommand(RTSTR, "vslide", RTSTR, "C:\\Kelvo_Reg.SLD", RTNONE), RTERROR);
    {
        std::ofstream junk(root / "c" / "junk.sld");
        junk << "not a slide";
    }
    EXPECT_EQ(acedCommand(RTSTR, "vslide", RTSTR, "C:\\junk", RTNONE), RTERROR);
    // Nothing to fill: a message, no hatch.
    ads_name lineName;
    acdbGetAdsName(lineName, drawing_.Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))));
    EXPECT_EQ(acedCommand(RTSTR, "HATCH", RTSTR, "S", RTENAME, lineName, RTSTR, "", RTNONE), RTERROR);
    // No selection set made for the failed HATCH is left live.
    EXPECT_EQ(platform::cad::LiveSelectionSetCount(), 0u);

    // The old root is put back before the temporary files are removed.
    platform::win::SetRoot(oldRoot);
    std::filesystem::remove_all(root);
}

TEST_F(BuiltinCommands, RegionWithAHoleHatchesAroundItAndUndoesWhole) {
    // Makes a region from one closed curve, adds it to the drawing and deletes the curve. Returns
    // a null id when no region results.
    auto regionOf = [&](AcDbCurve* curve) {
        AcDbVoidPtrArray curves, regions;
        curves.append(curve);
        EXPECT_EQ(AcDbRegion::createFromCurves(curves, regions), Acad::eOk);
        delete curve;
        return regions.isEmpty() ? AcDbObjectId() : drawing_.Add(static_cast<AcDbRegion*>(regions[0]));
    };
    auto* square = new AcDbPolyline;
    // A 10 by 10 square, its vertices appended one after another.
    for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}})
        square->addVertexAt(square->numVerts(), AcGePoint2d(x, y));
    square->setClosed(true);
    AcDbObjectId outer = regionOf(square);
    AcDbObjectId inner = regionOf(new AcDbCircle(AcGePoint3d(5, 5, 0), AcGeVector3d(0, 0, 1), 2));
    Dump before = DumpDrawing(drawing_.db());

    ASSERT_EQ(acedCommand(RTSTR, "UNDO", RTSTR, "G", RTNONE), RTNORM);
    AcDbRegion* a = nullptr;
    AcDbRegion* b = nullptr;
    ASSERT_EQ(acdbOpenObject(a, outer, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(b, inner, AcDb::kForWrite), Acad::eOk);
    // Subtracting the circle leaves the square region with a hole of radius 2.
    ASSERT_EQ(a->booleanOper(AcDb::kBoolSubtract, b), Acad::eOk);
    a->close();
    b->close();
    ads_name name;
    acdbGetAdsName(name, outer);
    ASSERT_EQ(acedCommand(RTSTR, "hatch", RTSTR, "s", RTENAME, name, RTSTR, "", RTNONE), RTNORM);
    // The hatch covers the square less the circle: 100 − 4π ≈ 87.43.
    EXPECT_NEAR(HatchArea(LastEntity()), 100 - 4 * M_PI, 1e-6);  // the hole stays empty
    ASSERT_EQ(acedCommand(RTSTR, "UNDO", RTSTR, "E", RTSTR, "UNDO", RTSTR, "1", RTNONE), RTNORM);

    // Undoing the group restores both regions: the outer one has its single loop again and the
    // inner one is not null.
    EXPECT_EQ(DumpDrawing(drawing_.db()), before);
    ASSERT_EQ(acdbOpenObject(a, outer, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(a->loops().size(), 1u);
    a->close();
    ASSERT_EQ(acdbOpenObject(b, inner, AcDb::kForRead), Acad::eOk);
    EXPECT_FALSE(b->isNull());
    b->close();
}
