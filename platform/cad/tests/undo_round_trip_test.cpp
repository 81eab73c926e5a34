// UNDO G ... UNDO E, UNDO 1 leaves a drawing that writes the same DXF as before the group.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "platform/cad/ads_entity.h"
#include "platform/cad/command_processor.h"
#include "platform/cad/db_circle.h"
#include "platform/cad/db_dictionary.h"
#include "platform/cad/db_group.h"
#include "platform/cad/db_line.h"
#include "platform/cad/db_polyline.h"
#include "test_drawing.h"

namespace {

// An object's fields with references as handles, so objects of two drawings compare.
std::string Fields(const AcDbObject* object) {
    // Writes the type name, the object's own DXF fields and then each application's XData behind
    // its 1001 name into one filer, then prints every tag as code=value.
    AcDbDxfFiler filer;
    filer.writeString(0, object->dxfTypeName());
    object->dxfOutFields(&filer);
    for (const auto& app : object->xdataApps()) {
        filer.writeString(1001, app.app);
        for (const auto& tag : app.items)
            filer.writeTag(tag);
    }
    std::ostringstream out;
    // Reals use the stream's default six significant digits, so x = 0.001 and x = 0 still print
    // differently.
    for (const auto& t : filer.tags()) {
        out << ' ' << t.code << '=';
        // A null reference prints its stored text instead of a handle.
        if (t.kind() == platform::cad::GroupValueKind::Name)
            out << (t.id.isNull() ? t.text : t.id.handle().text());
        else if (t.kind() == platform::cad::GroupValueKind::Real)
            out << t.real;
        else if (t.kind() == platform::cad::GroupValueKind::Point)
            out << t.point.x << ',' << t.point.y << ',' << t.point.z;
        else if (t.kind() == platform::cad::GroupValueKind::String)
            out << t.text;
        else
            out << t.integer;
    }
    return out.str();
}

// The drawing written to DXF and read back: each live object with a handle below the seed (the
// writer gives the records it adds handles from the seed, which an undo does not turn back:
// handles once given out stay given out), by handle.
std::map<std::uint64_t, std::string> RoundTrip(AcDbDatabase* db, std::uint64_t seed,
                                               const std::filesystem::path& path) {
    // Each call writes its own file; results are compared only through the returned map.
    EXPECT_EQ(db->dxfOut(path.string().c_str()), Acad::eOk);
    // What was read goes into a second database, so only what the DXF carries reaches the
    // comparison.
    AcDbDatabase back(false);
    EXPECT_EQ(back.dxfIn(path.string().c_str()), Acad::eOk);
    std::map<std::uint64_t, std::string> objects;
    for (std::uint64_t i = 0; i < back.objects().Size(); ++i) {
        const auto* stub = back.objects().At(i);
        // Leaves out erased stubs and stubs without a loaded object.
        if (!stub->erased && stub->object != nullptr && stub->handle < seed)
            objects[stub->handle] = Fields(stub->object.get());
    }
    return objects;
}

}  // namespace

TEST(UndoRoundTrip, UndoOneAfterAGroupWritesTheOriginalDrawing) {
    TestDrawing d;
    // A directory named by process id keeps runs started at the same time from writing each
    // other's files.
    auto dir = std::filesystem::temp_directory_path() / ("dero_undo_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_EQ(acdbRegApp("MIRET"), RTNORM);
    auto* parcel = new AcDbPolyline;
    parcel->addVertexAt(0, AcGePoint2d(0, 0));
    parcel->addVertexAt(1, AcGePoint2d(10, 0));
    // The third vertex carries bulge 0.25, an arc segment, which must also survive the undo and
    // the round trip.
    parcel->addVertexAt(2, AcGePoint2d(10, 10), 0.25);
    parcel->setClosed(true);
    AcDbObjectId parcelId = d.Add(parcel);
    AcDbObjectId point = d.Add(new AcDbCircle(AcGePoint3d(10, 0, 0), AcGeVector3d(0, 0, 1), 0.5));
    for (AcDbObjectId id : {parcelId, point}) {
        AcDbEntity* e = nullptr;
        ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForWrite), Acad::eOk);
        // point gets code 301000 and the parcel 300000, each followed by a 1071 value of 7.
        resbuf* xd = acutBuildList(1001, "MIRET", 1000, id == point ? "301000" : "300000", 1071, 7L, 0);
        ASSERT_EQ(e->setXData(xd), Acad::eOk);
        acutRelRb(xd);
        e->close();
    }
    AcDbDictionary* groups = nullptr;
    ASSERT_EQ(d.db()->getGroupDictionary(groups, AcDb::kForWrite), Acad::eOk);
    auto* group = new AcDbGroup("parcel and its points");
    AcDbObjectId groupId;
    groups->setAt("ZD1", group, groupId);
    group->append(parcelId);
    group->close();
    groups->close();
    // Handles below this seed belong to the objects made so far, and the three checked next must
    // be among them.
    std::uint64_t seed = d.db()->handseed().value();
    auto before = RoundTrip(d.db(), seed, dir / "before.dxf");
    for (AcDbObjectId id : {parcelId, point, groupId})
        ASSERT_EQ(before.count(id.handle().value()), 1u);

    // What an export does between its undo marks: lines, new layers, changed codes, erasures.
    ASSERT_EQ(acedCommand(RTSTR, "UNDO", RTSTR, "G", RTNONE), RTNORM);
    // Makes layer JZX through the LAYER command inside the group.
    ASSERT_EQ(acedCommand(RTSTR, "LAYER", RTSTR, "M", RTSTR, "JZX", RTSTR, "", RTNONE), RTNORM);
    AcDbObjectId shared = d.Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
    AcDbPolyline* pl = nullptr;
    ASSERT_EQ(acdbOpenObject(pl, parcelId, AcDb::kForWrite), Acad::eOk);
    pl->setPointAt(0, AcGePoint2d(0.001, 0));
    resbuf* xd = acutBuildList(1001, "MIRET", 1000, "444400", 0);
    pl->setXData(xd);
    acutRelRb(xd);
    pl->close();
    ASSERT_EQ(acdbOpenObject(group, groupId, AcDb::kForWrite), Acad::eOk);
    group->append(point);
    group->append(shared);
    group->close();
    ads_name pointName;
    acdbGetAdsName(pointName, point);
    // Erases the circle through its ads_name.
    ASSERT_EQ(acdbEntDel(pointName), RTNORM);
    ASSERT_EQ(acedCommand(RTSTR, "UNDO", RTSTR, "E", RTNONE), RTNORM);
    // The changes must show in the written file, or the final comparison would prove nothing.
    ASSERT_NE(RoundTrip(d.db(), seed, dir / "changed.dxf"), before);
    // Undoes the whole group as one step.
    ASSERT_EQ(acedCommand(RTSTR, "UNDO", RTSTR, "1", RTNONE), RTNORM);

    EXPECT_EQ(RoundTrip(d.db(), seed, dir / "after.dxf"), before);
    std::filesystem::remove_all(dir);
}
