// Parcels, points and districts with the values the coder reads, drawn into a toolkit test's
// drawing.
#pragma once

#include <string>

#include "cadastral/attribute_data.h"
#include "drawingutil/host_objects.h"
#include "parcel_scene.h"
#include "platform/cad/db_point.h"
#include "platform/cad/db_text.h"
#include "platform/cad/db_vertex.h"
#include "platform/cad/system_variables.h"

// Extends ParcelSceneTest with helpers that attach the extended data the coders read: parcel
// numbers under MIRET, district codes and names, and points on layer GD. It also has readers that
// fetch codes back from entities and from each vertex of a parcel.
class CodingSceneTest : public ParcelSceneTest {
protected:
    void SetUp() override {
        ParcelSceneTest::SetUp();
        resbuf scale;
        scale.restype = RTREAL;
        scale.resval.rreal = 500;
        // USERR1 is set to 500 before any test draws, and the test stops if the variable cannot be
        // set.
        ASSERT_EQ(acedSetVar("USERR1", &scale), RTNORM);
    }
    static void Append(AcDbObjectId id, const char* application, int type, const char* text, long number = 0) {
        // The list holds a single value: text when type is RTSTR, otherwise number, and the unused
        // argument is ignored.
        drawingutil::Chain value(type == RTSTR ? acutBuildList(RTSTR, text, RTNONE)
                                               : acutBuildList(RTLONG, number, RTNONE));
        ASSERT_TRUE(cadastral::AddEntityXData(id, application, *value, true, 0));
    }
    // A parcel with its district (QHDM) and 13-character number.
    static AcDbObjectId CodedParcel(const std::vector<AcGePoint2d>& points, const char* number,
                                    bool lightweight = false, const char* qhdm = "440101") {
        // The outline is drawn first, lightweight on request, and only then given its number and
        // district code.
        AcDbObjectId id = Parcel(points, lightweight);
        Append(id, "MIRET", RTSTR, number);
        SetXData(Name(id), "QHDM", kXDataString, qhdm);
        return id;
    }
    static AcDbObjectId NumberedPoint(double x, double y, long number, const char* code = "301000") {
        // Only the exact code "301000" gives a boundary point; any other code gives a second-class
        // point.
        AcDbObjectId id = std::string(code) == "301000" ? BoundaryPoint(x, y) : SecondClassPoint(x, y);
        Append(id, "MIRET", RTSTR, "");
        // The point gets an empty string and then its number under MIRET.
        Append(id, "MIRET", RTLONG, nullptr, number);
        return id;
    }
    static AcDbObjectId LinePoint(double x, double y) {
        // Points on layer GD are the ones whose JZXDM the line-point coding fills in; no entity
        // code is passed for them.
        return Add(new AcDbPoint(AcGePoint3d(x, y, 0)), "GD", nullptr);
    }
    static AcDbObjectId District(const std::vector<AcGePoint2d>& points, const char* code, const char* name) {
        auto* poly = new AcDbPolyline;
        for (std::size_t i = 0; i < points.size(); ++i)
            poly->addVertexAt(static_cast<unsigned>(i), points[i]);
        // Vertices go in the order given, and the ring is then closed, so no repeated end point is
        // needed.
        poly->setClosed(true);
        AcDbObjectId id = Add(poly, "DJZQ", "321000");
        SetXData(Name(id), "DJZQBM", kXDataString, code);
        SetXData(Name(id), "DJZQMC", kXDataString, name);
        return id;
    }
    static std::string Value(AcDbObjectId id, const char* application, int kind = kXDataString, int index = 0) {
        std::string text;
        // text starts out empty, so a value the read does not fill comes back as "".
        cadastral::ReadEntityXDataChecked(id, application, text, kind, index, false, false);
        return text;
    }
    static AcDbObjectId VertexIdAt(AcDbObjectId parcel, int at) {
        drawingutil::Opened<AcDb2dPolyline> poly(parcel, AcDb::kForRead);
        std::unique_ptr<AcDbObjectIterator> it(poly->vertexIterator());
        int i = 0;
        // Vertices are counted from 0, and an index past the last vertex falls through to a null
        // id.
        for (it->start(); !it->done(); it->step(), ++i)
            if (i == at)
                return it->objectId();
        return AcDbObjectId();
    }
    // The codes on the parcel's frame vertices, in vertex order ("" for none).
    static std::vector<std::string> VertexCodes(AcDbObjectId parcel, const char* application = "JZXDM",
                                                int kind = kXDataString) {
        std::vector<std::string> codes;
        drawingutil::Opened<AcDb2dPolyline> poly(parcel, AcDb::kForRead);
        // A parcel that does not open as an AcDb2dPolyline, such as a lightweight one, gives an
        // empty list.
        if (!poly)
            return codes;
        std::unique_ptr<AcDbObjectIterator> it(poly->vertexIterator());
        for (it->start(); !it->done(); it->step())
            codes.push_back(Value(it->objectId(), application, kind));
        return codes;
    }
};
