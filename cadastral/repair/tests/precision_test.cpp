// RESETPRECISION: the decimals dialog, rounding by entity type, map-patch vertices shared with
// district edges, and a whole generated town checked with ezdxf afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "cadastral/config_tables.h"
#include "cadastral/module_resources.h"
#include "cadastral/precision_corrector.h"
#include "cadastral/precision_dialog.h"
#include "drawingutil/blocks.h"
#include "drawingutil/coded_entities.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/layers.h"
#include "drawingutil/polyline_vertices.h"
#include "drawingutil/text_entities.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/ads_units.h"
#include "platform/cad/command_stack.h"
#include "platform/cad/db_2d_polyline.h"
#include "platform/cad/db_block_reference.h"
#include "platform/cad/db_block_table_record.h"
#include "platform/cad/db_circle.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_line.h"
#include "platform/cad/db_point.h"
#include "platform/cad/db_polyline.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/cad/db_symbol_table.h"
#include "platform/cad/db_text.h"
#include "platform/cad/db_vertex.h"
#include "platform/cad/rx_dictionary.h"
#include "platform/cad/selection.h"
#include "platform/ui/ui_driver.h"
#include "testing/files.h"
#include "testing/module_script.h"
#include "toolkit_fixture.h"

namespace {

// Stands for the main application's "REDERO": notes the block it is given, its number and the
// layer current at the time.
std::vector<std::string> g_redrawn;
// The handle's hex text is the common key between RecordRedraw's entries and the test's
// expectations.
std::string HandleOf(AcDbObjectId id) { return id.handle().text(); }
// Returns "?" when the name cannot be turned back into an id.
std::string HandleOfName(const ads_name name) {
    AcDbObjectId id;
    return acdbGetObjectId(id, name) == Acad::eOk ? HandleOf(id) : "?";
}
void RecordRedraw() {
    ads_name block{};
    ads_point at{};
    int number = 0;
    std::string entry = acedEntSel("", block, at) == RTNORM ? HandleOfName(block) : "<none>";
    entry += acedGetInt("", &number) == RTNORM ? " " + std::to_string(number) : " <none>";
    AcDbLayerTableRecord* layer = nullptr;
    const char* name = "";
    // If the current layer cannot be opened, the layer part is left off the entry.
    if (acdbOpenObject(layer, acdbHostApplicationServices()->workingDatabase()->clayer(), AcDb::kForRead) ==
        Acad::eOk) {
        layer->getName(name);
        entry += std::string(" ") + name;
        layer->close();
    }
    g_redrawn.push_back(entry);
}

using cadastral::PrecisionCorrector;
using drawingutil::Opened;

TEST(RoundToDecimals, TheHostsDecimalsAndNothingBeyondWhatADoubleHolds) {
    // At 3 decimals the values round to nearest: 100.12345 goes to 100.123, and ±200.9999 carries
    // over to ±201.
    EXPECT_DOUBLE_EQ(PrecisionCorrector::RoundToDecimals(100.12345, 3), 100.123);
    EXPECT_DOUBLE_EQ(PrecisionCorrector::RoundToDecimals(200.9999, 3), 201.0);
    EXPECT_DOUBLE_EQ(PrecisionCorrector::RoundToDecimals(-200.9999, 3), -201.0);
    EXPECT_DOUBLE_EQ(PrecisionCorrector::RoundToDecimals(12.3456, 2), 12.35);
    // The half 1.5 at 0 decimals goes up to 2.
    EXPECT_DOUBLE_EQ(PrecisionCorrector::RoundToDecimals(1.5, 0), 2.0);
    // Counts a double cannot resolve change nothing, and overrun nothing.
    for (int decimals : {17, 400, 100000, -1})
        EXPECT_EQ(PrecisionCorrector::RoundToDecimals(100.12345678901234, decimals), 100.12345678901234) << decimals;
    // 1e300 is far past the exactly representable range, so it comes back unchanged, and NaN
    // passes through as NaN.
    EXPECT_EQ(PrecisionCorrector::RoundToDecimals(1e300, 3), 1e300);
    EXPECT_TRUE(std::isnan(PrecisionCorrector::RoundToDecimals(std::nan(""), 3)));
    // Bit for bit the host's text read back: halves, tiny negatives (no negative zero), survey
    // coordinates, counts above the host's 8 and steps beyond 1e15.
    std::vector<double> values = {
        0.0005,       -0.0005,          2.5,           -2.5,         -0.0004,          -0.0,
        1234567.8915, 3456789.12345678, -4567890.0625, 9999999.9995, 123456789.123456, 0.1 + 0.2};
    // Adds 2000 values of alternating sign whose fractions mix the 0.000123456789 step with
    // multiples of 0.0005. For example, i=1 gives -7919.000623456789.
    for (int i = 0; i < 2000; ++i)
        values.push_back((i % 2 ? -1 : 1) * (i * 7919.0 + i * 0.000123456789 + (i % 7) * 0.0005));
    for (double value : values)
        for (int decimals : {0, 1, 2, 3, 4, 6, 8, 9, 12}) {
            // 9007199254740992 is 2^53. At or above it, value times 10^decimals has no fraction
            // left to round. For example, 9999999.9995 at 12 decimals is skipped.
            if (std::abs(value) * std::pow(10.0, decimals) >= 9007199254740992.0)
                continue;  // kept as it is
            char text[64];
            // Mode 2 is decimal text at the given decimals, and strtod reads it back to the
            // nearest double, which is the reference for the comparison.
            ASSERT_EQ(acdbRToS(value, 2, decimals, text), RTNORM);
            const double read = std::strtod(text, nullptr);
            const double rounded = PrecisionCorrector::RoundToDecimals(value, decimals);
            // Comparing signbit as well makes a zero result carry the same sign as the host's text
            // read back.
            EXPECT_TRUE(rounded == read && std::signbit(rounded) == std::signbit(read))
                << value << " " << decimals << " " << text;
        }
}

// Resources are attached so the dialog ids resolve, and index.ini is loaded so each entity code
// has its configured class. TearDown empties the tables so later tests start without them.
class PrecisionTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        dero::testing::AttachModuleScript(theArxDLL, DERO_SOURCE_DIR "/cadastral/res/DeroPelgar.rc");
        WriteSupportFile("index.ini", dero::testing::ReadFile(DERO_SOURCE_DIR "/samples/support/index.ini"));
        cadastral::LoadConfigTables();
        ASSERT_FALSE(cadastral::Tables().codes.empty());
        ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
    }
    void TearDown() override {
        cadastral::Tables() = {};
        ToolkitTest::TearDown();
    }

    // Puts the entity on the given layer, appends it to model space and closes it. A code is set
    // only when one is given, so a null code leaves the entity uncoded, like "loose". Returns a
    // null id if model space won't open.
    static AcDbObjectId Append(AcDbEntity* entity, const char* code, const char* layer) {
        AcDbBlockTableRecord* space = nullptr;
        AcDbObjectId id;
        if (acdbOpenObject(space, acdbHostApplicationServices()->workingDatabase()->modelSpaceId(), AcDb::kForWrite) !=
            Acad::eOk)
            return id;
        EnsureLayer(entity, layer);
        space->appendAcDbEntity(id, entity);
        entity->close();
        space->close();
        ads_name name;
        if (code != nullptr && acdbGetAdsName(name, id) == Acad::eOk)
            SetEntityCode(name, code);
        return id;
    }
    // Creates block "MARK" holding one line, which the two block references use. Returns a null id
    // if the block table won't open.
    static AcDbObjectId Block() {
        AcDbBlockTable* blocks = nullptr;
        AcDbObjectId blockId;
        if (acdbHostApplicationServices()->workingDatabase()->getBlockTable(blocks, AcDb::kForWrite) != Acad::eOk)
            return blockId;
        auto* block = new AcDbBlockTableRecord;
        block->setName("MARK");
        blocks->add(blockId, block);
        block->appendAcDbEntity(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
        block->close();
        blocks->close();
        return blockId;
    }
    // Opens the object for read and returns get's result while it is still open; the EXPECT marks
    // a failed open.
    template <typename T, typename F>
    static auto Read(AcDbObjectId id, F get) {
        Opened<T> object(id, AcDb::kForRead);
        EXPECT_TRUE(object);
        return get(object.get());
    }
    // Returns an empty array when the id can't be named.
    static AcGePoint2dArray Vertices(AcDbObjectId id) {
        ads_name name;
        AcGePoint2dArray points;
        if (acdbGetAdsName(name, id) == Acad::eOk)
            GetCurvePoints(name, points, 0);
        return points;
    }
    static AcGePoint2dArray Points(std::initializer_list<std::pair<double, double>> xy) {
        AcGePoint2dArray points;
        for (auto [x, y] : xy)
            points.append(AcGePoint2d(x, y));
        return points;
    }
    // EXPECT_DOUBLE_EQ allows a few ulps, so decimal literals like 100.123 match the rounded
    // doubles.
    static void ExpectPoint(const AcGePoint3d& p, double x, double y, double z) {
        EXPECT_DOUBLE_EQ(p.x, x);
        EXPECT_DOUBLE_EQ(p.y, y);
        EXPECT_DOUBLE_EQ(p.z, z);
    }
};

TEST_F(PrecisionTest, EachCodedTypeIsRoundedAndTheRestLeftAlone) {
    const AcGeVector3d up(0, 0, 1);
    AcDbObjectId circle = Append(new AcDbCircle(AcGePoint3d(100.12345, 200.9999, 7.77777), up, 1), "301000", "JZP");
    AcDbObjectId loose = Append(new AcDbCircle(AcGePoint3d(100.12345, 200.9999, 0), up, 1), nullptr, "JZP");
    AcDbObjectId line =
        Append(new AcDbLine(AcGePoint3d(1.23456, 2.34567, 3.33333), AcGePoint3d(4.56789, 5.67891, 0)), "302001", "JZD");
    const AcDbObjectId block = Block();
    AcDbObjectId height =
        Append(new AcDbBlockReference(AcGePoint3d(10.00049, 20.0005, 12.3456), block), "720000", "GCD");
    AcDbObjectId control =
        Append(new AcDbBlockReference(AcGePoint3d(30.1111, 40.2222, 12.3456), block), "710000", "KZD");
    AcDbObjectId point = Append(new AcDbPoint(AcGePoint3d(5.55555, 6.66666, 9.99999)), "710001", "KZD");
    AcGePoint3dArray corners;
    for (auto [x, y] : {std::pair{1.23456, 1.00001}, {9.87654, 1.0}, {5.0, 8.88888}})
        corners.append(AcGePoint3d(x, y, 2.22222));
    AcDbObjectId spatial = Append(new AcDb3dPolyline(AcDb::k3dSimplePoly, corners, true), "300000", "JZD");
    AcDbObjectId light = CreateCodedPolyline(Points({{0.00049, 0.0}, {10.9999, 0.0004}, {10.0, 10.0}}), 1.5, 1,
                                             "141100", 0, kLightweightPolyline, "JMD");
    AcDbObjectId old = CreateCodedPolyline(Points({{50.00051, 0.0}, {60.12345, 0.0}, {60.0, 10.0}}), 0, 1, "300000", 0,
                                           kSimple2dPolyline, "JZD");
    AcDbObjectId text = CreateText(AcGePoint3d(7.77777, 8.88888, 0), "J1", "", "301001", 1, "JZP", 0, 0, nullptr);

    g_redrawn.clear();
    acedRegCmds->addCommand("PRECISIONTEST", "REDERO", "REDERO", ACRX_CMD_MODAL, RecordRedraw);
    // This runs with 3 planar decimals and 2 for elevations, the same values the dialog shows as
    // its defaults.
    PrecisionCorrector corrector(3, 2);
    corrector.CorrectDrawingPrecision();
    // The group is removed before the assertions, so only this run's calls reach RecordRedraw.
    acedRegCmds->removeGroup("PRECISIONTEST");

    // The coded circle gets x and y rounded to 3 decimals (200.9999 to 201), while its z of
    // 7.77777 stays.
    ExpectPoint(Read<AcDbCircle>(circle, [](auto* c) { return c->center(); }), 100.123, 201.0, 7.77777);
    // The uncoded circle on the same layer is not touched.
    ExpectPoint(Read<AcDbCircle>(loose, [](auto* c) { return c->center(); }), 100.12345, 200.9999, 0);
    ExpectPoint(Read<AcDbLine>(line, [](auto* l) { return l->startPoint(); }), 1.235, 2.346, 3.33333);
    ExpectPoint(Read<AcDbLine>(line, [](auto* l) { return l->endPoint(); }), 4.568, 5.679, 0);
    // Of all the entities here, only this block reference gets its z rounded, to 2 decimals:
    // 12.3456 becomes 12.35. At 3 decimals, 10.00049 becomes 10.0 and 20.0005 becomes 20.001.
    ExpectPoint(Read<AcDbBlockReference>(height, [](auto* b) { return b->position(); }), 10.0, 20.001, 12.35);
    // This one keeps its z and is redrawn through REDERO instead.
    ExpectPoint(Read<AcDbBlockReference>(control, [](auto* b) { return b->position(); }), 30.111, 40.222, 12.3456);
    ExpectPoint(Read<AcDbPoint>(point, [](auto* p) { return p->position(); }), 5.556, 6.667, 9.99999);
    // The text coded 301001 keeps its position.
    ExpectPoint(Read<AcDbText>(text, [](auto* t) { return t->position(); }), 7.77777, 8.88888, 0);
    // Only the control point is redrawn, once, with 1, while "KZD" is current; "0" is current after.
    EXPECT_EQ(g_redrawn, std::vector<std::string>{HandleOf(control) + " 1 KZD"});

    // 3D vertices are rounded, not cut off (1.23456 is 1.235, not 1.234); z stays.
    const auto spatialCorners = Read<AcDb3dPolyline>(spatial, [](auto* p) {
        std::vector<AcGePoint3d> out;
        for (const AcDb3dPolylineVertex* v : p->vertices())
            out.push_back(v->position());
        return out;
    });
    // The elevation 2.22222 is left on every corner.
    ASSERT_EQ(spatialCorners.size(), 3u);
    ExpectPoint(spatialCorners[0], 1.235, 1.0, 2.22222);
    ExpectPoint(spatialCorners[1], 9.877, 1.0, 2.22222);
    ExpectPoint(spatialCorners[2], 5.0, 8.889, 2.22222);

    // At 3 decimals, 0.00049 and 0.0004 become 0 and 10.9999 becomes 11.
    const AcGePoint2dArray lightVertices = Vertices(light);
    ASSERT_EQ(lightVertices.length(), 3);
    EXPECT_DOUBLE_EQ(lightVertices[0].x, 0.0);
    EXPECT_DOUBLE_EQ(lightVertices[1].x, 11.0);
    EXPECT_DOUBLE_EQ(lightVertices[1].y, 0.0);
    EXPECT_DOUBLE_EQ(Read<AcDbPolyline>(light, [](auto* p) { return p->elevation(); }), 1.5);
    const AcGePoint2dArray oldVertices = Vertices(old);
    ASSERT_EQ(oldVertices.length(), 3);
    // At 3 decimals, 50.00051 becomes 50.001 and 60.12345 becomes 60.123.
    EXPECT_DOUBLE_EQ(oldVertices[0].x, 50.001);
    EXPECT_DOUBLE_EQ(oldVertices[1].x, 60.123);
}

TEST_F(PrecisionTest, APatchVertexRoundedOntoADistrictEdgeIsSharedOnce) {
    // At 4 decimals. District A, a square; district B, an L whose inner edge (200,0)-(150,0) points
    // at the third patch vertex without reaching it, while B's left side passes 0.7 mm from it.
    AcDbObjectId a = CreateCodedPolyline(Points({{0, 0}, {100, 0}, {100, 100}, {0, 100}}), 0, 1, "321000", 0,
                                         kLightweightPolyline, "XZQ");
    // B's left side at x=100.0005 lies 0.0007 from the rounded patch vertex at (100.0012, 0).
    AcDbObjectId b =
        CreateCodedPolyline(Points({{100.0005, -50}, {100.0005, 50}, {200, 50}, {200, 0}, {150, 0}, {150, -50}}), 0, 1,
                            "321000", 0, kLightweightPolyline, "XZQ");
    // At 4 decimals, vertex 1 rounds to (50, 0) on A's bottom edge, and vertex 2 to (100.0012, 0),
    // just past A's corner.
    AcDbObjectId patch =
        CreateCodedPolyline(Points({{0.00002, -0.00003}, {50.00004, 0.00003}, {100.00123, 0.00003}, {30, -20}}), 0, 1,
                            "310000", 0, kLightweightPolyline, "DLJ");
    // Not a district: its code's class is no "XZQ".
    AcDbObjectId parcel = CreateCodedLine(AcGePoint3d(40, 0, 0), AcGePoint3d(60, 0, 0), "303000", nullptr, "JZX");

    // Decimals beyond what a double holds change nothing and overrun nothing.
    PrecisionCorrector(400, 400).CorrectDrawingPrecision();
    // With 400 decimals, nothing moves and A keeps 4 vertices.
    EXPECT_EQ(Vertices(patch)[2], AcGePoint2d(100.00123, 0.00003));
    EXPECT_EQ(Vertices(a).length(), 4);

    // The second pass finds (50, 0) already on A, so A stays at 5 vertices rather than getting a
    // duplicate.
    for (int run = 0; run < 2; ++run) {
        PrecisionCorrector(4, 2).CorrectDrawingPrecision();
        const AcGePoint2dArray square = Vertices(a);
        ASSERT_EQ(square.length(), 5) << "one new vertex, also after a second run";
        EXPECT_EQ(square[1], AcGePoint2d(50, 0));
        EXPECT_EQ(Vertices(b).length(), 6) << "the point lies on an edge's extension only";
        const AcGePoint2dArray rounded = Vertices(patch);
        ASSERT_EQ(rounded.length(), 4);
        EXPECT_EQ(rounded[0], AcGePoint2d(0, 0));
        EXPECT_EQ(rounded[2], AcGePoint2d(100.0012, 0));
    }
    // The parcel line still has only its 2 ends.
    EXPECT_EQ(Vertices(parcel).length(), 2);
    // No selection set is left open after the runs.
    EXPECT_EQ(platform::cad::LiveSelectionSetCount(), 0u);
}

TEST_F(PrecisionTest, TheDialogRefusesTooFewDecimalsAndCancelRoundsNothing) {
    AcDbObjectId circle =
        Append(new AcDbCircle(AcGePoint3d(1.23456, 2.34567, 0), AcGeVector3d(0, 0, 1), 1), "301000", "JZP");
    // Planar 2 is refused first, then elevation 1, and then Cancel ends the dialog. The two box
    // answers close the two refusal messages.
    answers->Push(platform::ui::DialogAnswer(IDD_PRECISION, [](platform::ui::UiDriver& d) {
        EXPECT_EQ(d.Text(IDC_PLANAR_DECIMALS), "3");
        EXPECT_EQ(d.Text(IDC_ELEVATION_DECIMALS), "2");
        d.SetText(IDC_PLANAR_DECIMALS, "2");
        d.Click(IDOK);
        d.SetText(IDC_PLANAR_DECIMALS, "4");
        d.SetText(IDC_ELEVATION_DECIMALS, "1");
        d.Click(IDOK);
        d.Click(IDCANCEL);
    }));
    answers->Push(platform::ui::BoxAnswer(IDOK));
    answers->Push(platform::ui::BoxAnswer(IDOK));
    cadastral::RESETPRECISION();
    // No answers are left pending, which shows each refusal produced exactly one message box.
    EXPECT_EQ(answers->Pending(), 0u) << Transcript();
    EXPECT_TRUE(Logged(cadastral::kPlanarTooFewText)) << Transcript();
    EXPECT_TRUE(Logged(cadastral::kElevationTooFewText)) << Transcript();
    // Cancel left the circle unrounded.
    ExpectPoint(Read<AcDbCircle>(circle, [](auto* c) { return c->center(); }), 1.23456, 2.34567, 0);

    answers->Push(platform::ui::DialogAnswer(IDD_PRECISION, [](platform::ui::UiDriver& d) {
        // The dialog shows the default 3 again, not the 4 entered in the previous run.
        EXPECT_EQ(d.Text(IDC_PLANAR_DECIMALS), "3") << "every run starts from the defaults";
        d.SetText(IDC_PLANAR_DECIMALS, "4");
        d.Click(IDOK);
    }));
    cadastral::RESETPRECISION();
    // At 4 decimals, 1.23456 becomes 1.2346 and 2.34567 becomes 2.3457.
    ExpectPoint(Read<AcDbCircle>(circle, [](auto* c) { return c->center(); }), 1.2346, 2.3457, 0);
}

// A generated town rounded to 3 decimals and saved: ezdxf finds every coded vertex, centre and end
// point on the millimetre, everything else as it was, and a clean audit.
TEST_F(PrecisionTest, AWholeTownIsOnTheMillimetreAfterwards) {
    // The town is written into the fixture's own folder, not a temporary one.
    const std::string dir = Root().string();
    const std::string make = "'" MAKEDRAWING_PROGRAM "' --seed 9 --parcels 40 --codes '" DERO_SOURCE_DIR
                             "/samples/support/index.ini' --traps --out '" +
                             dir + "/town.dxf' --report '" + dir + "/faults.json'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    // The generated drawing becomes the working database that the command rounds.
    ASSERT_EQ(acDocManager->appContextOpenDocument((dir + "/town.dxf").c_str()), Acad::eOk);
    // Clicking OK straight away rounds with the defaults, 3 planar and 2 elevation decimals.
    answers->Push(platform::ui::DialogAnswer(IDD_PRECISION, [](platform::ui::UiDriver& d) { d.Click(IDOK); }));
    cadastral::RESETPRECISION();
    ASSERT_EQ(acdbHostApplicationServices()->workingDatabase()->saveAs((dir + "/out.dxf").c_str()), Acad::eOk);
    // The script's exit status decides the result, and its output, with stderr, is printed on
    // failure.
    const std::string check = "/usr/bin/python3 '" DERO_SOURCE_DIR "/cadastral/repair/tests/precision_check.py' '" +
                              dir + "/town.dxf' '" + dir + "/out.dxf' > '" + dir + "/check.txt' 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0) << dero::testing::ReadFile(dir + "/check.txt");
}

}  // namespace
