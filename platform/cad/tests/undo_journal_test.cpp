/*
 * Tests the undo journal of a drawing. Changes made between BeginCommand and EndCommand, or while
 * a group is open, become steps. Undo(n) takes back up to n steps and returns how many it took
 * back, or -1 with a message. Each test makes a TestDrawing the working database and builds
 * entities with TestDrawing::Add outside any command. It then edits them through Edit and checks
 * the results by reading geometry back, comparing DumpDrawing snapshots, or testing erased flags.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>

#include "drawing_dump.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/db_2d_polyline.h"
#include "platform/cad/db_circle.h"
#include "platform/cad/db_dictionary.h"
#include "platform/cad/db_group.h"
#include "platform/cad/db_line.h"
#include "platform/cad/db_object_iterator.h"
#include "platform/cad/db_polyline.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/cad/db_vertex.h"
#include "platform/cad/undo_journal.h"
#include "test_drawing.h"

namespace {

// Opens the object as T for write, applies the change and closes it. An ASSERT failure here
// returns only from this helper, so the calling test goes on without the change and fails at a
// later check.
template <typename T, typename F>
void Edit(AcDbObjectId id, F&& change) {
    T* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
    change(object);
    object->close();
}

// The area of a curve of the drawing and the far corner of its extents.
std::pair<double, double> AreaAndCorner(AcDbObjectId id) {
    // Returns {-1, -1} when the id does not open as a curve. The corner is the sum of the extents'
    // maximum x and y, a single number; e.g. a box reaching (4, 3) gives 7.
    AcDbCurve* curve = nullptr;
    if (acdbOpenObject(curve, id, AcDb::kForRead) != Acad::eOk)
        return {-1, -1};
    double area = -1;
    AcDbExtents box;
    curve->getArea(area);
    curve->getGeomExtents(box);
    curve->close();
    return {area, box.maxPoint().x + box.maxPoint().y};
}

}  // namespace

TEST(UndoJournal, CurvesAnswerFromTheShapeAnUndoPutsBack) {
    TestDrawing d;
    auto& journal = platform::cad::JournalOf(d.db());
    // A polyline asked about before it joins the drawing, and an old-style one whose vertices are
    // objects of their own.
    auto* lw = new AcDbPolyline;
    // Vertex 0 at (0, 0), vertex 1 at (4, 0), vertex 2 at (0, 3): a closed right triangle of area
    // 6 whose extents reach (4, 3), hence the pair (6, 7) below.
    for (unsigned i = 0; i < 3; ++i)
        lw->addVertexAt(i, AcGePoint2d(i == 1 ? 4 : 0, i == 2 ? 3 : 0));
    lw->setClosed(true);
    double area = 0;
    // Asks for the area while the polyline is not yet in any database.
    lw->getArea(area);
    AcDbObjectId poly = d.Add(lw);
    AcGePoint3dArray pts;
    for (const AcGePoint3d& q : {AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0), AcGePoint3d(4, 4, 0)})
        pts.append(q);
    // Closed triangle (0,0), (4,0), (4,4): area 8, extents to (4, 4), giving (8, 8).
    AcDbObjectId heavy = d.Add(new AcDb2dPolyline(AcDb::k2dSimplePoly, pts, 0, true));
    const auto polyBefore = AreaAndCorner(poly), heavyBefore = AreaAndCorner(heavy);
    EXPECT_EQ(polyBefore, std::make_pair(6.0, 7.0));
    EXPECT_EQ(heavyBefore, std::make_pair(8.0, 8.0));

    // Both edits fall in one command, so they form one step that a single Undo(1) takes back.
    journal.BeginCommand();
    // Moves (0, 3) to (0, 6): the area becomes 0.5*4*6 = 12 and the corner 4 + 6 = 10.
    Edit<AcDbPolyline>(poly, [](AcDbPolyline* p) { p->setPointAt(2, AcGePoint2d(0, 6)); });
    AcDbObjectId last;
    {
        AcDb2dPolyline* p = nullptr;
        ASSERT_EQ(acdbOpenObject(p, heavy, AcDb::kForRead), Acad::eOk);
        std::unique_ptr<AcDbObjectIterator> vertices(p->vertexIterator());
        // Walks every vertex object and keeps the id of the last one, the vertex at (4, 4).
        for (vertices->start(); !vertices->done(); vertices->step())
            last = vertices->objectId();
        p->close();
    }
    // Edits the vertex object, not the polyline: area 0.5*4*8 = 16, corner 4 + 8 = 12.
    Edit<AcDb2dVertex>(last, [](AcDb2dVertex* v) { v->setPosition(AcGePoint3d(4, 8, 0)); });
    journal.EndCommand();
    EXPECT_EQ(AreaAndCorner(poly), std::make_pair(12.0, 10.0));
    EXPECT_EQ(AreaAndCorner(heavy), std::make_pair(16.0, 12.0));

    // One step undone; both curves must again report exactly their first area and corner.
    EXPECT_EQ(journal.Undo(1), 1);
    EXPECT_EQ(AreaAndCorner(poly), polyBefore);
    EXPECT_EQ(AreaAndCorner(heavy), heavyBefore);
}

TEST(UndoJournal, GroupRestoresTheDrawingExactly) {
    TestDrawing d;
    // Registers the application that the XData chains below name, since setXData refuses chains
    // for unregistered applications.
    ASSERT_EQ(acdbRegApp("MIRET"), RTNORM);
    AcDbObjectId line = d.Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0)));
    AcDbObjectId circle = d.Add(new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d(0, 0, 1), 2));
    auto* lw = new AcDbPolyline;
    lw->addVertexAt(0, AcGePoint2d(0, 0));
    lw->addVertexAt(1, AcGePoint2d(3, 0));
    AcDbObjectId poly = d.Add(lw);
    AcGePoint3dArray pts;
    pts.append(AcGePoint3d(0, 0, 0));
    pts.append(AcGePoint3d(1, 2, 0));
    AcDbObjectId heavy = d.Add(new AcDb2dPolyline(AcDb::k2dSimplePoly, pts));
    Edit<AcDbEntity>(line, [](AcDbEntity* e) {
        resbuf* xd = acutBuildList(1001, "MIRET", 1000, "300000", 0);
        e->setXData(xd);
        acutRelRb(xd);
    });
    AcDbDictionary* groups = nullptr;
    ASSERT_EQ(d.db()->getGroupDictionary(groups, AcDb::kForWrite), Acad::eOk);
    auto* group = new AcDbGroup("parcel");
    AcDbObjectId groupId;
    // The group holds line and circle; the line's persistent reactor checked after the undo comes
    // from this membership.
    ASSERT_EQ(groups->setAt("G1", group, groupId), Acad::eOk);
    group->append(line);
    group->append(circle);
    group->close();
    groups->close();

    // Snapshot of the whole drawing before the group begins; the final undo must reproduce it
    // exactly.
    Dump before = DumpDrawing(d.db());
    auto& journal = platform::cad::JournalOf(d.db());
    journal.BeginGroup();
    EXPECT_TRUE(journal.GroupOpen());
    journal.BeginCommand();  // commands inside the group join it
    Edit<AcDbLine>(line, [](AcDbLine* l) {
        l->setEndPoint(AcGePoint3d(9, 9, 0));
        resbuf* xd = acutBuildList(1001, "MIRET", 1000, "444400", 0);
        l->setXData(xd);
        acutRelRb(xd);
    });
    journal.EndCommand();
    // This erasure and the vertex added next happen outside any command but still join the open
    // group.
    Edit<AcDbCircle>(circle, [](AcDbCircle* c) { c->erase(); });
    Edit<AcDbPolyline>(poly, [](AcDbPolyline* p) { p->addVertexAt(2, AcGePoint2d(3, 3)); });
    {
        // A hand-over to another class under the same id comes back as the original class.
        AcDbPolyline* p = nullptr;
        ASSERT_EQ(acdbOpenObject(p, poly, AcDb::kForWrite), Acad::eOk);
        AcDb2dPolyline* converted = nullptr;
        // With true the new 2d polyline takes over poly's id, so p is deleted here rather than
        // closed.
        p->convertTo(converted, true);
        ASSERT_NE(converted, nullptr);
        converted->close();
        delete p;
    }
    Edit<AcDb2dPolyline>(heavy, [](AcDb2dPolyline* p) { p->appendVertex(new AcDb2dVertex(AcGePoint3d(4, 4, 0))); });
    AcDbObjectId added = d.Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    // Takes line out of the group and puts the new line in, so the undo has to put line back and
    // take added out.
    Edit<AcDbGroup>(groupId, [&](AcDbGroup* g) {
        g->remove(line);
        g->append(added);
    });
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(d.db()->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    auto* kzd = new AcDbLayerTableRecord;
    kzd->setName("KZD");
    AcDbObjectId kzdId;
    ASSERT_EQ(layers->add(kzdId, kzd), Acad::eOk);
    kzd->close();
    layers->close();
    // The new layer is made current and given to added, and the undo must still erase it.
    ASSERT_EQ(d.db()->setClayer(kzdId), Acad::eOk);
    Edit<AcDbEntity>(added, [](AcDbEntity* e) { e->setLayer("KZD"); });
    // A second group begun while one is open ends the first, as a host does.
    EXPECT_TRUE(journal.EndGroup());
    // With no group left open, ending again reports false.
    EXPECT_FALSE(journal.EndGroup());
    EXPECT_NE(DumpDrawing(d.db()), before);

    // An object still open blocks the undo, and nothing changes.
    AcDbLine* held = nullptr;
    ASSERT_EQ(acdbOpenObject(held, line, AcDb::kForRead), Acad::eOk);
    std::string error;
    // Returns -1 with an error mentioning "open" while line is held for read; the drawing stays as
    // it was, which the dump comparison below relies on.
    EXPECT_EQ(journal.Undo(1, &error), -1);
    EXPECT_NE(error.find("open"), std::string::npos);
    held->close();

    // The whole group is one step: its command, the edits outside commands, the new line and the
    // layer.
    EXPECT_EQ(journal.Undo(1), 1);
    EXPECT_EQ(DumpDrawing(d.db()), before);
    EXPECT_TRUE(added.isErased());
    EXPECT_TRUE(kzdId.isErased());
    AcDbLayerTable* check = nullptr;
    ASSERT_EQ(d.db()->getLayerTable(check, AcDb::kForRead), Acad::eOk);
    EXPECT_FALSE(check->has("KZD"));
    check->close();
    AcDbLine* restored = nullptr;
    ASSERT_EQ(acdbOpenObject(restored, line, AcDb::kForRead), Acad::eOk);
    // One persistent reactor: the group's link to line is back.
    EXPECT_EQ(restored->persistentReactorIds().length(), 1);
    EXPECT_DOUBLE_EQ(restored->endPoint().x, 5);
    restored->close();
    AcDbPolyline* back = nullptr;
    ASSERT_EQ(acdbOpenObject(back, poly, AcDb::kForRead), Acad::eOk);
    // The id holds an AcDbPolyline again, with the two vertices it had before the added vertex and
    // the conversion.
    EXPECT_EQ(back->numVerts(), 2u);
    back->close();
    // The layer can be made again after the undo.
    ASSERT_EQ(d.db()->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    auto* again = new AcDbLayerTableRecord;
    again->setName("KZD");
    // Adding a record under the undone layer's name must succeed, so the erased layer no longer
    // holds the name.
    EXPECT_EQ(layers->add(again), Acad::eOk);
    again->close();
    layers->close();
}

TEST(UndoJournal, CommandsAreStepsAndEmptyOnesDoNotCount) {
    TestDrawing d;
    auto& journal = platform::cad::JournalOf(d.db());
    // Undoes up to 1000 steps so that no earlier step affects the counts below; the result is not
    // checked.
    journal.Undo(1000);
    AcDbObjectId circle = d.Add(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 1));
    journal.BeginCommand();
    Edit<AcDbCircle>(circle, [](AcDbCircle* c) { c->setRadius(2); });
    journal.EndCommand();
    journal.BeginCommand();  // a command that changes nothing
    // If this empty command counted as a step, the second Undo(1) below would take it back and
    // leave the radius at 2.
    journal.EndCommand();
    journal.BeginCommand();
    Edit<AcDbCircle>(circle, [](AcDbCircle* c) { c->setRadius(3); });
    journal.EndCommand();
    std::size_t steps = journal.StepCount();
    journal.BeginCommand();  // UNDO itself runs as a command
    // The undo runs inside its own command, which adds no step, so the count drops by exactly one.
    EXPECT_EQ(journal.Undo(1), 1);
    journal.EndCommand();
    EXPECT_EQ(journal.StepCount(), steps - 1);
    AcDbCircle* c = nullptr;
    ASSERT_EQ(acdbOpenObject(c, circle, AcDb::kForRead), Acad::eOk);
    EXPECT_DOUBLE_EQ(c->radius(), 2);
    c->close();
    // The second step back goes from radius 2 to 1, passing over the empty command.
    EXPECT_EQ(journal.Undo(1), 1);
    ASSERT_EQ(acdbOpenObject(c, circle, AcDb::kForRead), Acad::eOk);
    EXPECT_DOUBLE_EQ(c->radius(), 1);
    c->close();
    // The circle was made outside any command: that is not undone. A made one is.
    EXPECT_EQ(journal.Undo(100), 0);
    EXPECT_FALSE(circle.isErased());
    journal.BeginCommand();
    AcDbObjectId made = d.Add(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 4));
    journal.EndCommand();
    // The circle made inside a command is one step, and undoing it erases the circle.
    EXPECT_EQ(journal.Undo(100), 1);
    EXPECT_TRUE(made.isErased());
    journal.BeginCommand();
    Edit<AcDbCircle>(circle, [](AcDbCircle* c) { c->setRadius(5); });
    journal.EndCommand();
    // Clear drops the radius-5 step without undoing it, leaving Undo nothing to take back.
    journal.Clear();
    EXPECT_EQ(journal.Undo(1), 0);
}

TEST(UndoJournal, XDataChangesAreUndoneAloneAndBeforeOtherChanges) {
    TestDrawing d;
    ASSERT_EQ(acdbRegApp("MIRET"), RTNORM);
    // Builds a change that sets one MIRET code of the given value, failing the test if setXData
    // refuses it.
    auto code = [](const char* value) {
        return [value](AcDbEntity* e) {
            resbuf* xd = acutBuildList(1001, "MIRET", 1000, value, 0);
            EXPECT_EQ(e->setXData(xd), Acad::eOk);
            acutRelRb(xd);
        };
    };
    AcDbObjectId coded = d.Add(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 1));
    // The first code is set outside any command, so the undo must return it to 100, not remove it.
    Edit<AcDbEntity>(coded, code("100"));
    AcDbObjectId line = d.Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0)));
    AcDbObjectId grouped = d.Add(new AcDbCircle(AcGePoint3d(2, 2, 0), AcGeVector3d(0, 0, 1), 1));
    AcDbDictionary* groups = nullptr;
    ASSERT_EQ(d.db()->getGroupDictionary(groups, AcDb::kForWrite), Acad::eOk);
    auto* group = new AcDbGroup("parcel");
    AcDbObjectId groupId;
    ASSERT_EQ(groups->setAt("G1", group, groupId), Acad::eOk);
    group->append(grouped);
    group->close();
    groups->close();
    const Dump before = DumpDrawing(d.db());

    auto& journal = platform::cad::JournalOf(d.db());
    journal.BeginCommand();
    Edit<AcDbEntity>(coded, code("200"));  // XData alone, twice
    Edit<AcDbEntity>(coded, code("200000"));
    Edit<AcDbEntity>(line, code("300"));  // then the rest in a later opening
    Edit<AcDbLine>(line, [](AcDbLine* l) { l->setEndPoint(AcGePoint3d(9, 9, 0)); });
    Edit<AcDbEntity>(grouped, [&](AcDbEntity* e) {  // ... and in the same one
        code("400")(e);
        e->erase();
    });
    // The erased entity also leaves the group, in a separate opening of the group object.
    Edit<AcDbGroup>(groupId, [&](AcDbGroup* g) { g->remove(grouped); });
    journal.EndCommand();
    EXPECT_NE(DumpDrawing(d.db()), before);

    // One Undo(1) must bring back the codes, the line's end point, the erased circle and the group
    // membership together.
    EXPECT_EQ(journal.Undo(1), 1);
    EXPECT_EQ(DumpDrawing(d.db()), before);
    AcDbEntity* back = nullptr;
    ASSERT_EQ(acdbOpenObject(back, grouped, AcDb::kForRead), Acad::eOk);
    // The grouped entity gets back its reactor for the group it rejoined.
    EXPECT_EQ(back->persistentReactorIds().length(), 1);
    back->close();
}
