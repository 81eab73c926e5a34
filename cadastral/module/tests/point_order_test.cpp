// The real module puts each drawing's parcels into the canonical order once, when the drawing
// first becomes active, and marks it; every activation zooms to the drawing's extents.
#include <gtest/gtest.h>

#include <string>

#include "cadastral/dictionary_records.h"
#include "drawingutil/view_window.h"
#include "parcel_scene.h"
#include "platform/cad/command_processor.h"
#include "platform/cad/db_dictionary.h"
#include "platform/cad/db_xrecord.h"
#include "platform/cad/rx_dictionary.h"
#include "platform/cad/rx_dynamic_linker.h"

namespace {

using cadastral::ReadDictionaryRecord;

using Coords = std::vector<std::pair<double, double>>;
// Plain pairs let gtest compare and print the points when a check fails.
Coords Of(const AcGePoint2dArray& points) {
    Coords out;
    for (const AcGePoint2d& p : points)
        out.emplace_back(p.x, p.y);
    return out;
}

using cadastral::WriteDictionaryRecord;

class PointOrderTest : public ParcelSceneTest {
protected:
    static bool Load() { return acrxDynamicLinker->loadModule(DEROPELGAR_MODULE, false); }
    static void Activate(AcApDocument* doc) { ASSERT_EQ(acDocManager->activateDocument(doc), Acad::eOk); }
    // -1 means the drawing has no "hasdodeasil" record under "x_record", as opposed to any value
    // written there.
    static int Marker() {
        int value = -1;
        return ReadDictionaryRecord("x_record", "hasdodeasil", value) ? value : -1;
    }
    // Each bulge becomes a point (b, 0) so that Of and List compare bulges the same way they
    // compare vertices.
    static AcGePoint2dArray Bulges(AcDbObjectId id) {
        AcGeDoubleArray bulges;
        EXPECT_TRUE(GetCurveBulges(Name(id), bulges, 0));
        AcGePoint2dArray out;  // (bulge, 0) pairs, to compare with the same helpers
        for (double b : bulges)
            out.append(AcGePoint2d(b, 0));
        return out;
    }
    // The view shows the box (with some room to spare).
    static bool ViewShows(const AcGePoint2d& low, const AcGePoint2d& high) {
        // The box must lie inside the view, and in at least one direction the view may be at most
        // three times the box; a view zoomed far out fails.
        AcGePoint3d a, b;
        return GetViewWindow(a, b) && a.x <= low.x && a.y <= low.y && b.x >= high.x && b.y >= high.y &&
               (b.x - a.x < 3 * (high.x - low.x) || b.y - a.y < 3 * (high.y - low.y));
    }
    // The window at 900,900 to 901,901 is far from every parcel, so a later ViewShows can pass
    // only after a fresh zoom.
    static void LookAway() { acedCommand(RTSTR, "zoom", RTSTR, "w", RTSTR, "900,900", RTSTR, "901,901", RTNONE); }
    static AcDbObjectId LightweightParcel() {
        auto* poly = new AcDbPolyline;
        // Counter-clockwise, with an arc on the first side (0.2) and one on the third (-0.3).
        const AcGePoint2d corners[] = {{40, 0}, {50, 0}, {50, 10}, {40, 10}};
        const double bulges[] = {0.2, 0, -0.3, 0};
        for (unsigned i = 0; i < 4; ++i)
            poly->addVertexAt(i, corners[i], bulges[i]);
        poly->setClosed(true);
        // Added with the same arguments as the open polyline below, unlike the parcel made with
        // "141100".
        return Add(poly, "JZD", "300000");
    }
};

TEST_F(PointOrderTest, ParcelsAreOrderedOnceClockwiseFromTheirStartCornerAndTheDrawingMarked) {
    // Counter-clockwise, its start corner (least x - y) the third vertex.
    AcDbObjectId square = Parcel({{10, 0}, {10, 10}, {0, 10}, {0, 0}});
    AcDbObjectId arcs = LightweightParcel();
    AcDbObjectId other = Parcel({{10, 0}, {10, 10}, {0, 10}, {0, 0}}, false, "141100");
    auto* open = new AcDbPolyline;
    open->addVertexAt(0, AcGePoint2d(0, 0));
    open->addVertexAt(1, AcGePoint2d(5, 0));
    open->addVertexAt(2, AcGePoint2d(5, 5));
    AcDbObjectId line = Add(open, "JZD", "300000");
    LookAway();
    ASSERT_TRUE(Load()) << platform::cad::LastModuleError();
    EXPECT_EQ(Marker(), -1) << "loading alone changes nothing";
    // The reordering and the marker come with the first activation the module hears, not with the
    // load.
    Activate(curDoc());

    // Start corner (0,10) has the least x - y, -10, and the vertices then run clockwise.
    EXPECT_EQ(Of(Points(square)), Of(List({{0, 10}, {10, 10}, {10, 0}, {0, 0}})));
    // The arcs stay on their sides, run the other way.
    EXPECT_EQ(Of(Points(arcs)), Of(List({{40, 10}, {50, 10}, {50, 0}, {40, 0}})));
    // Reversed, the side from vertex 2 to 3 (bulge -0.3) is walked from 3 to 2 and becomes 0.3,
    // the first side (0.2) is walked from 1 to 0 and becomes -0.2, and the straight sides keep 0.
    EXPECT_EQ(Of(Bulges(arcs)), Of(List({{0.3, 0}, {0, 0}, {-0.2, 0}, {0, 0}})));
    // Made with "141100" and false, this parcel keeps its counter-clockwise order.
    EXPECT_EQ(Of(Points(other)), Of(List({{10, 0}, {10, 10}, {0, 10}, {0, 0}})));
    // An open polyline keeps its order.
    EXPECT_EQ(Of(Points(line)), Of(List({{0, 0}, {5, 0}, {5, 5}})));
    EXPECT_EQ(Marker(), 1);
    EXPECT_TRUE(ViewShows(AcGePoint2d(0, 0), AcGePoint2d(50, 10)));

    // The second activation only zooms.
    SetPolylineVertices(Name(square), List({{10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    LookAway();
    Activate(curDoc());
    EXPECT_EQ(Of(Points(square)), Of(List({{10, 0}, {10, 10}, {0, 10}, {0, 0}})));
    EXPECT_TRUE(ViewShows(AcGePoint2d(0, 0), AcGePoint2d(50, 10)));

    // Unloaded, the module no longer hears activations.
    ASSERT_TRUE(acrxDynamicLinker->unloadModule("DeroPelgar", false));
    LookAway();
    Activate(curDoc());
    // The zoom from the far window no longer happens, so the view still shows only the 900,900
    // area.
    EXPECT_FALSE(ViewShows(AcGePoint2d(0, 0), AcGePoint2d(50, 10)));
}

TEST_F(PointOrderTest, MarkedDrawingsStayAndEachDrawingIsOrderedOnce) {
    AcApDocument* first = curDoc();
    AcDbObjectId marked = Parcel({{10, 0}, {10, 10}, {0, 10}, {0, 0}});
    // 7 rather than 1, so it can be told from a marker the module writes itself.
    ASSERT_TRUE(WriteDictionaryRecord("x_record", "hasdodeasil", 7));
    ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
    AcApDocument* second = curDoc();
    AcDbObjectId parcel = Parcel({{10, 0}, {10, 10}, {0, 10}, {0, 0}});
    ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
    AcApDocument* empty = curDoc();
    ASSERT_TRUE(Load()) << platform::cad::LastModuleError();

    Activate(first);
    // A drawing already marked is left in its order and keeps its own marker value, yet it is
    // still zoomed.
    EXPECT_EQ(Of(Points(marked)), Of(List({{10, 0}, {10, 10}, {0, 10}, {0, 0}})));
    EXPECT_EQ(Marker(), 7);
    EXPECT_TRUE(ViewShows(AcGePoint2d(0, 0), AcGePoint2d(10, 10)));

    Activate(second);
    // The unmarked drawing is ordered on its first activation and gets marker 1.
    EXPECT_EQ(Of(Points(parcel)), Of(List({{0, 10}, {10, 10}, {10, 0}, {0, 0}})));
    EXPECT_EQ(Marker(), 1);
    SetPolylineVertices(Name(parcel), List({{10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    Activate(first);
    Activate(second);
    // Switching away and back does not order it again.
    EXPECT_EQ(Of(Points(parcel)), Of(List({{10, 0}, {10, 10}, {0, 10}, {0, 0}})));

    // Without parcels: only the marker.
    Activate(empty);
    // A drawing with no parcels is still marked.
    EXPECT_EQ(Marker(), 1);
}

TEST_F(PointOrderTest, RecordsAreMadeReplacedAndRefusedWhereTheNameIsTaken) {
    int value = -1;
    EXPECT_FALSE(ReadDictionaryRecord("x_record", "hasdodeasil", value));
    ASSERT_TRUE(WriteDictionaryRecord("x_record", "hasdodeasil", 3));
    // A second write to the same name replaces the first value rather than failing.
    ASSERT_TRUE(WriteDictionaryRecord("x_record", "hasdodeasil", 5));
    ASSERT_TRUE(ReadDictionaryRecord("x_record", "hasdodeasil", value));
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(ReadDictionaryRecord("x_record", "other", value));

    // A name taken by something else than a dictionary: refused, and what is there stays.
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbDictionary* nod = nullptr;
    ASSERT_EQ(db->getNamedObjectsDictionary(nod, AcDb::kForWrite), Acad::eOk);
    // An Xrecord, not a dictionary, put straight into the named objects dictionary under "taken".
    auto* record = new AcDbXrecord;
    AcDbObjectId id;
    ASSERT_EQ(nod->setAt("taken", record, id), Acad::eOk);
    record->close();
    nod->close();
    EXPECT_FALSE(WriteDictionaryRecord("taken", "hasdodeasil", 1));
    EXPECT_FALSE(ReadDictionaryRecord("taken", "hasdodeasil", value));
    AcDbXrecord* kept = nullptr;
    // The Xrecord is still there and opens, so the refused write did not replace it.
    EXPECT_EQ(acdbOpenObject(kept, id, AcDb::kForRead), Acad::eOk);
    if (kept != nullptr)
        kept->close();
}

}  // namespace
