/*
 * Holds a 3D polyline as a sequence of vertex entities in vertices_ and turns those vertices into
 * a path of straight segments for the shared curve questions. Vertices are appended through that
 * sequence, which also tracks pending entities and a sequence end. objectAppended makes the
 * sequence resident once the polyline joins a database, and adoptSubEntity attaches existing
 * entities after that. DXF output writes the polyline header fields, and DXF input reads back only
 * the closed flag.
 */
#include "modify_guard.h"
#include "platform/cad/curve_path.h"
#include "platform/cad/db_2d_polyline.h"

DERO_RX_DEFINE_MEMBERS(AcDb3dPolyline, "POLYLINE", AcDbCurve)

AcDb3dPolyline::AcDb3dPolyline(AcDb::Poly3dType type, const AcGePoint3dArray& points, bool closed)
    : type_(type), closed_(closed) {
    for (const auto& p : points)
        appendVertex(new AcDb3dPolylineVertex(p));
}

Acad::ErrorStatus AcDb3dPolyline::makeClosed() { DERO_MODIFY(closed_ = true); }
Acad::ErrorStatus AcDb3dPolyline::makeOpen() { DERO_MODIFY(closed_ = false); }

// The vertex is closed only when it received an id; a vertex kept without an id is left as it is.
Acad::ErrorStatus AcDb3dPolyline::appendVertex(AcDb3dPolylineVertex* vertex) {
    AcDbObjectId id;
    Acad::ErrorStatus es = appendVertex(id, vertex);
    if (es == Acad::eOk && !id.isNull())
        vertex->close();
    return es;
}

Acad::ErrorStatus AcDb3dPolyline::appendVertex(AcDbObjectId& id, AcDb3dPolylineVertex* vertex) {
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    // Passing the current size as the index puts the new vertex at the end.
    return vertices_.Insert(this, vertices_.Size(), vertex, id);
}

AcDbObjectIterator* AcDb3dPolyline::vertexIterator() const {
    return new AcDbObjectIterator(vertices_.Ids(true), vertices_.PendingEntities());
}

std::vector<const AcDb3dPolylineVertex*> AcDb3dPolyline::vertices() const {
    std::vector<const AcDb3dPolylineVertex*> list;
    for (const AcDbEntity* e : vertices_.Entities())
        if (auto* v = AcDb3dPolylineVertex::cast(e))
            list.push_back(v);
    return list;
}

// Control vertices are skipped, so only the other vertices become corners. The parameter is the
// vertex index: segment i runs from parameter i to i+1.
bool AcDb3dPolyline::buildPath(platform::cad::CurvePath& path) const {
    path = platform::cad::CurvePath();
    std::vector<AcGePoint3d> points;
    for (const auto* v : vertices())
        if (v->vertexType() != AcDb::k3dControlVertex)
            points.push_back(v->position());
    std::size_t n = points.size();
    if (n == 0)
        return false;
    path.closed = closed_;
    // A single vertex gives a zero-length line, so the path is not empty and the curve questions
    // still have a point.
    if (n == 1) {
        path.AddLine(points[0], points[0], 0, 0);
        return true;
    }
    // Closing adds the wrap segment back to vertex 0. With 4 points, a closed path has 4 segments
    // and the last runs from 3 to (3+1)%4 = 0; an open path has 3.
    std::size_t count = closed_ ? n : n - 1;
    for (std::size_t i = 0; i < count; ++i)
        path.AddLine(points[i], points[(i + 1) % n], static_cast<double>(i), static_cast<double>(i + 1));
    return true;
}

void AcDb3dPolyline::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbCurve::dxfOutFields(filer);
    filer->writeSubclass("AcDb3dPolyline");
    filer->writeInt(66, 1);
    filer->writePoint(10, AcGePoint3d());
    // A closed non-simple polyline writes 8|1|4 = 13, and an open simple one writes 8.
    int flags = 8 | (closed_ ? 1 : 0) | (type_ != AcDb::k3dSimplePoly ? 4 : 0);
    filer->writeInt(70, flags);
    // Code 75 is written only for non-simple types: 5 for the quadratic spline type and 6 for any
    // other.
    if (type_ != AcDb::k3dSimplePoly)
        filer->writeInt(75, type_ == AcDb::k3dQuadSplinePoly ? 5 : 6);
}

Acad::ErrorStatus AcDb3dPolyline::dxfInFields(const AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbCurve::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    // Only bit 1 of code 70 is read; the type is not restored here.
    if (const auto* t = filer->find(70))
        closed_ = (t->integer & 1) != 0;
    return Acad::eOk;
}

void AcDb3dPolyline::subObjectIds(AcDbObjectIdArray& ids) const {
    ids.append(vertices_.Ids(true));
    // The sequence end is listed after the vertices, and only when it exists.
    if (!vertices_.SequenceEnd().isNull())
        ids.append(vertices_.SequenceEnd());
}

std::vector<AcDbEntity*> AcDb3dPolyline::pendingSubents() const { return vertices_.PendingEntities(); }

void AcDb3dPolyline::objectAppended() {
    AcDbCurve::objectAppended();
    // The second argument is always true here, whereas a block reference passes it only when it
    // has attributes.
    vertices_.MakeResident(this, true);
}

Acad::ErrorStatus AcDb3dPolyline::adoptSubEntity(AcDbObjectId id) {
    // The database check comes before the write check, so a polyline outside any database reports
    // eNotInDatabase even when it is not open.
    if (!isDatabaseResident())
        return Acad::eNotInDatabase;
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    return vertices_.Adopt(this, id);
}
