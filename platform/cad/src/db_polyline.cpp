/*
 * Keeps a lightweight polyline as 2D vertices, each with a bulge and start and end widths, plus
 * closed and linetype-generation flags, elevation, thickness and a unit normal. Each change of
 * geometry goes through the modify guard and calls forgetPath so the path is rebuilt. buildPath
 * turns the vertices into line and bulge segments in object coordinates and maps them by the
 * normal. convertTo and convertFrom copy the same data to and from a 2D polyline and can pass on
 * the database identity, and the DXF methods write and read the same fields.
 */
#include "platform/cad/db_polyline.h"

#include <cmath>

#include "dxf_direction.h"
#include "modify_guard.h"
#include "platform/cad/curve_path.h"
#include "platform/cad/db_2d_polyline.h"

DERO_RX_DEFINE_MEMBERS(AcDbPolyline, "LWPOLYLINE", AcDbCurve)

Acad::ErrorStatus AcDbPolyline::addVertexAt(unsigned int index, const AcGePoint2d& point, double bulge,
                                            double startWidth, double endWidth) {
    // index may equal the vertex count, which appends; anything larger is rejected.
    if (index > vertices_.size())
        return Acad::eInvalidIndex;
    // Widths are not range-checked: any negative width, not only -1, takes constantWidth_, e.g.
    // constant width 0.5 with widths -1 and 2 gives 0.5 and 2.
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(bulge))
        return Acad::eInvalidInput;
    // A width of -1 means "no width of its own": the constant width.
    Vertex v{point, bulge, startWidth < 0 ? constantWidth_ : startWidth, endWidth < 0 ? constantWidth_ : endWidth};
    DERO_MODIFY(vertices_.insert(vertices_.begin() + index, v); forgetPath());
}

Acad::ErrorStatus AcDbPolyline::removeVertexAt(unsigned int index) {
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    DERO_MODIFY(vertices_.erase(vertices_.begin() + index); forgetPath());
}

// With reuse false every vertex goes; with reuse true the first numVerts stay, and a numVerts at
// or above the count keeps them all without adding any.
Acad::ErrorStatus AcDbPolyline::reset(bool reuse, unsigned int numVerts) {
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    if (!reuse)
        vertices_.clear();
    else if (numVerts < vertices_.size())
        vertices_.resize(numVerts);
    forgetPath();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint2d& point) const {
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    point = vertices_[index].point;
    return Acad::eOk;
}

// z is the elevation, in object coordinates; the normal is not applied.
Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint3d& point) const {
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    point.set(vertices_[index].point.x, vertices_[index].point.y, elevation_);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setPointAt(unsigned int index, const AcGePoint2d& point) {
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    DERO_MODIFY(vertices_[index].point = point; forgetPath());
}

Acad::ErrorStatus AcDbPolyline::getBulgeAt(unsigned int index, double& bulge) const {
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    bulge = vertices_[index].bulge;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setBulgeAt(unsigned int index, double bulge) {
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    DERO_MODIFY(vertices_[index].bulge = bulge; forgetPath());
}

Acad::ErrorStatus AcDbPolyline::getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const {
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    startWidth = vertices_[index].startWidth;
    endWidth = vertices_[index].endWidth;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setWidthsAt(unsigned int index, double startWidth, double endWidth) {
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    // Negative widths are refused here, unlike addVertexAt. Widths are not part of the path, so no
    // forgetPath follows.
    if (startWidth < 0 || endWidth < 0)
        return Acad::eInvalidInput;
    DERO_MODIFY((vertices_[index].startWidth = startWidth, vertices_[index].endWidth = endWidth));
}

// Succeeds only when both widths of every vertex equal the first vertex's start width, and reports
// that width; with no vertices it reports constantWidth_. On a mismatch width holds constantWidth_
// and eInvalidInput comes back, e.g. widths (1,1) then (1,2) fail at the second vertex.
Acad::ErrorStatus AcDbPolyline::getConstantWidth(double& width) const {
    width = constantWidth_;
    for (const auto& v : vertices_)
        if (v.startWidth != vertices_.front().startWidth || v.endWidth != vertices_.front().startWidth)
            return Acad::eInvalidInput;
    if (!vertices_.empty())
        width = vertices_.front().startWidth;
    return Acad::eOk;
}

// Overwrites both widths of every vertex and sets the default that later negative widths and
// vertices read from DXF take.
Acad::ErrorStatus AcDbPolyline::setConstantWidth(double width) {
    if (width < 0)
        return Acad::eInvalidInput;
    if (!beginModify())
        return Acad::eNotOpenForWrite;
    constantWidth_ = width;
    for (auto& v : vertices_)
        v.startWidth = v.endWidth = width;
    return Acad::eOk;
}

void AcDbPolyline::setClosed(bool closed) {
    if (beginModify()) {
        closed_ = closed;
        forgetPath();
    }
}

// Linetype generation does not enter buildPath, so the path is kept.
void AcDbPolyline::setPlinegen(bool on) {
    if (beginModify())
        plinegen_ = on;
}

void AcDbPolyline::setElevation(double elevation) {
    if (beginModify()) {
        elevation_ = elevation;
        forgetPath();
    }
}

// Thickness does not enter buildPath either.
Acad::ErrorStatus AcDbPolyline::setThickness(double thickness) { DERO_MODIFY(thickness_ = thickness); }

Acad::ErrorStatus AcDbPolyline::setNormal(const AcGeVector3d& normal) {
    if (normal.isZeroLength())
        return Acad::eInvalidInput;
    DERO_MODIFY(normal_ = normal.normal(); forgetPath());
}

bool AcDbPolyline::hasBulges() const {
    for (const auto& v : vertices_)
        if (v.bulge != 0)
            return true;
    return false;
}

bool AcDbPolyline::hasWidth() const {
    for (const auto& v : vertices_)
        if (v.startWidth != 0 || v.endWidth != 0)
            return true;
    return false;
}

// An empty polyline returns false with an empty path.
bool AcDbPolyline::buildPath(platform::cad::CurvePath& path) const {
    path = platform::cad::CurvePath();
    std::size_t n = vertices_.size();
    if (n == 0)
        return false;
    path.closed = closed_;
    // A single vertex gives one zero-length line so the path still holds its point.
    if (n == 1) {
        AcGePoint3d p(vertices_[0].point.x, vertices_[0].point.y, elevation_);
        path.AddLine(p, p, 0, 0);
        path.FromEcs(normal_);
        return true;
    }
    // Segment i runs from vertex i to i+1 with parameters i to i+1; when closed, the modulo brings
    // the last one back to vertex 0, e.g. three closed vertices give 0→1, 1→2 and 2→0 over
    // parameters 0 to 3.
    std::size_t count = closed_ ? n : n - 1;
    path.segments.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Vertex& a = vertices_[i];
        const Vertex& b = vertices_[(i + 1) % n];
        path.AddBulge(AcGePoint3d(a.point.x, a.point.y, elevation_), AcGePoint3d(b.point.x, b.point.y, elevation_),
                      a.bulge, static_cast<double>(i), static_cast<double>(i + 1));
    }
    // Points are built at the elevation in object coordinates and only then mapped by the normal.
    path.FromEcs(normal_);
    return true;
}

// An empty polyline, any arc segment or a normal other than exactly (0,0,1) falls back to the base
// class.
Acad::ErrorStatus AcDbPolyline::getGeomExtents(AcDbExtents& extents) const {
    // The path of straight spans at an upward normal runs through the vertices and no farther.
    if (vertices_.empty() || !(normal_.x == 0 && normal_.y == 0 && normal_.z == 1) || hasBulges())
        return AcDbCurve::getGeomExtents(extents);
    AcDbExtents box;
    for (const Vertex& v : vertices_)
        box.addPoint(AcGePoint3d(v.point.x, v.point.y, elevation_));
    extents = box;
    return extents.isEmpty() ? Acad::eInvalidExtents : Acad::eOk;
}

AcDbCurve* AcDbPolyline::curveFromPath(const platform::cad::CurvePath& piece) const {
    // Pieces are in world coordinates: the new polyline lies flat with an upward normal.
    return AcDbCurve::curveFromPath(piece);
}

// Builds a new 2D polyline with one vertex per vertex here, z taken from the elevation, each
// carrying this entity's properties. transferId needs this object open for write. With transferId
// on a resident object, handOverTo gives the new polyline this one's identity; any status but
// eObjectToBeDeleted deletes it and returns that status with result null. Success returns
// eObjectToBeDeleted so the caller deletes this object; otherwise result comes with eOk and the
// database is not touched.
Acad::ErrorStatus AcDbPolyline::convertTo(AcDb2dPolyline*& result, bool transferId) {
    result = nullptr;
    if (transferId && !isWriteEnabled())
        return Acad::eNotOpenForWrite;
    auto* p2d = new AcDb2dPolyline;
    p2d->closed_ = closed_;
    p2d->elevation_ = elevation_;
    p2d->normal_ = normal_;
    p2d->thickness_ = thickness_;
    p2d->plinegen_ = plinegen_;
    // The 2D polyline's default widths take constantWidth_, while each vertex keeps its own
    // widths.
    p2d->startWidth_ = p2d->endWidth_ = constantWidth_;
    for (const auto& v : vertices_) {
        auto* vertex =
            new AcDb2dVertex(AcGePoint3d(v.point.x, v.point.y, elevation_), v.bulge, v.startWidth, v.endWidth);
        vertex->setPropertiesFrom(this, false);
        p2d->appendVertex(vertex);
    }
    p2d->setPropertiesFrom(this, true);
    if (transferId && isDatabaseResident()) {
        // The 2D polyline takes this one's place: id, handle, XData, groups. The host reports that
        // the old object is now to be deleted.
        Acad::ErrorStatus es = handOverTo(p2d, true, true);
        if (es != Acad::eObjectToBeDeleted) {
            delete p2d;
            return es;
        }
        result = p2d;
        return Acad::eObjectToBeDeleted;
    }
    result = p2d;
    return Acad::eOk;
}

// Only a k2dSimplePoly qualifies, and this object must not be in a database yet. Vertex positions
// drop z; the elevation comes from the source. As in convertTo, a resident source with transferId
// hands its identity here and eObjectToBeDeleted tells the caller to delete the source.
Acad::ErrorStatus AcDbPolyline::convertFrom(AcDbEntity*& source, bool transferId) {
    auto* p2d = AcDb2dPolyline::cast(source);
    if (p2d == nullptr)
        return Acad::eIllegalEntityType;
    if (p2d->polyType() != AcDb::k2dSimplePoly)
        return Acad::eIllegalEntityType;
    if (isDatabaseResident())
        return Acad::eAlreadyInDb;
    // From here the old vertices are gone, even if the hand-over below fails.
    vertices_.clear();
    forgetPath();
    for (const AcDb2dVertex* v : p2d->vertices())
        vertices_.push_back(Vertex{v->position().convert2d(), v->bulge(), v->startWidth(), v->endWidth()});
    closed_ = p2d->isClosed();
    elevation_ = p2d->elevation();
    normal_ = p2d->normal();
    thickness_ = p2d->thickness();
    plinegen_ = p2d->isLinetypeGenerationOn();
    setPropertiesFrom(p2d, false);
    if (transferId && p2d->isDatabaseResident()) {
        Acad::ErrorStatus es = p2d->handOverTo(this, true, true);
        if (es != Acad::eObjectToBeDeleted)
            return es;
        return Acad::eObjectToBeDeleted;
    }
    return Acad::eOk;
}

void AcDbPolyline::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbCurve::dxfOutFields(filer);
    filer->writeSubclass("AcDbPolyline");
    filer->writeInt(90, static_cast<std::int64_t>(vertices_.size()));
    // Bit 1 is closed and bit 128 linetype generation, as dxfInFields reads them.
    filer->writeInt(70, (closed_ ? 1 : 0) | (plinegen_ ? 128 : 0));
    double width = 0;
    // Code 43 is written only when all widths agree.
    if (getConstantWidth(width) == Acad::eOk)
        filer->writeReal(43, width);
    filer->writeReal(38, elevation_);
    filer->writeReal(39, thickness_);
    for (const auto& v : vertices_) {
        // Vertex z is written as 0; the height goes out in code 38.
        filer->writePoint(10, AcGePoint3d(v.point.x, v.point.y, 0));
        filer->writeReal(40, v.startWidth);
        filer->writeReal(41, v.endWidth);
        filer->writeReal(42, v.bulge);
    }
    filer->writeVector(210, normal_);
}

// Every check, on the normal, code 43 and each vertex's widths and bulge, runs before the base
// fields are read, so a rejected record leaves this object as it was.
Acad::ErrorStatus AcDbPolyline::dxfInFields(const AcDbDxfFiler* filer) {
    const auto* normal = filer->find(210);
    if (!platform::cad::IsFiniteDirection(normal))
        return Acad::eInvalidInput;
    // Vertices: each 10 starts one; 40, 41 and 42 after it belong to it. The list replaces the
    // vertices only when it names any.
    std::vector<Vertex> vertices;
    double constant = constantWidth_;
    if (const auto* t = filer->find(43)) {
        if (t->real < 0)
            return Acad::eInvalidInput;
        constant = t->real;
    }
    // 40, 41 and 42 before the first 10 are ignored. With tags 10, 40=1, 10, 42=0.5 the first
    // vertex gets start width 1 and the second bulge 0.5; ends not given keep the constant width.
    for (const auto& tag : filer->tags()) {
        if (tag.code == 10) {
            // A new vertex has bulge 0 and the constant width, from 43 or the current one, at both
            // ends.
            vertices.push_back(Vertex{tag.point.convert2d(), 0, constant, constant});
        } else if (!vertices.empty() && (tag.code == 40 || tag.code == 41)) {
            if (tag.real < 0)
                return Acad::eInvalidInput;
            (tag.code == 40 ? vertices.back().startWidth : vertices.back().endWidth) = tag.real;
        } else if (!vertices.empty() && tag.code == 42) {
            if (!std::isfinite(tag.real))
                return Acad::eInvalidInput;
            vertices.back().bulge = tag.real;
        }
    }
    Acad::ErrorStatus es = AcDbCurve::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    // The constant width and cache change even when no vertex is read; then the old vertices stay.
    constantWidth_ = constant;
    forgetPath();
    if (!vertices.empty())
        vertices_ = std::move(vertices);
    // Without 70 both flags keep their values.
    if (const auto* t = filer->find(70)) {
        closed_ = (t->integer & 1) != 0;
        plinegen_ = (t->integer & 128) != 0;
    }
    if (const auto* t = filer->find(38))
        elevation_ = t->real;
    if (const auto* t = filer->find(39))
        thickness_ = t->real;
    // A zero-length 210 is accepted but leaves the current normal.
    if (normal != nullptr && !AcGeVector3d(normal->point.x, normal->point.y, normal->point.z).isZeroLength())
        normal_ = AcGeVector3d(normal->point.x, normal->point.y, normal->point.z).normal();
    return Acad::eOk;
}
