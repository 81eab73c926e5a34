/*
 * Keeps one boundary curve ready for cutting. A lightweight polyline, or a simple old-style
 * polyline, with an upward normal is copied into an in-memory polyline, at elevation 0 when flat.
 * The copy is trimmed to one round of its ring, and its vertex box is measured when every span is
 * straight. When the curve can't be copied, the drawing's own curve is used instead; if flat, it
 * is set to elevation 0 in the drawing and restored by the destructor. Points, Ends and Curve
 * answer from the copy when there is one, and otherwise from the entity.
 */
#include "boundary_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawingutil/curve_measures.h"
#include "drawingutil/point_rings.h"
#include "drawingutil/polyline_vertices.h"
#include "platform/cad/db_2d_polyline.h"
#include "platform/cad/db_object_iterator.h"
#include "platform/cad/db_vertex.h"

namespace gisexchange {

namespace {

// Only an upward normal is copied: the copy would store any other one normalised again, which
// could move it by a rounding step.
bool IsUpward(const AcGeVector3d& normal) { return normal.x == 0 && normal.y == 0 && normal.z == 1; }

// A ring whose vertices go round it more than once is cut as the ring once.
void KeepOneRound(AcDbPolyline& copy) {
    // An open polyline is left as it is: only a closed ring can go round more than once.
    if (!copy.isClosed())
        return;
    AcGePoint2dArray points;
    AcGeDoubleArray bulges;
    for (unsigned int i = 0; i < copy.numVerts(); ++i) {
        AcGePoint2d point;
        double bulge = 0;
        copy.getPointAt(i, point);
        copy.getBulgeAt(i, bulge);
        points.append(point);
        bulges.append(bulge);
    }
    const RingRounds rounds = ReadRingRounds(points, &bulges, true, false);
    // Vertices are removed from the last index down, so the indices of those not yet visited stay
    // valid.
    for (int j = points.length() - 1; j >= 0; --j)
        if (!rounds.IsFirstRound(j))
            copy.removeVertexAt(static_cast<unsigned int>(j));
}

}  // namespace

BoundaryGeometry::BoundaryGeometry(const ads_name entity, bool flat) : flat_(flat) { Take(entity); }

BoundaryGeometry::BoundaryGeometry(const ads_name entity, std::shared_ptr<AcDbPolyline>& flatCopy) : flat_(true) {
    // With no shared copy yet, the curve is taken as usual and its copy is published; if copying
    // fails the shared pointer stays empty, so the next holder tries again.
    if (!flatCopy) {
        Take(entity);
        flatCopy = copy_;
        return;
    }
    if (entity != nullptr)
        std::memcpy(entity_, entity, sizeof(ads_name));
    copy_ = flatCopy;
    // The copy is shared, but the straightness and box are fields of this object and are measured
    // again for it.
    MeasureStraightBox();
}

void BoundaryGeometry::Take(const ads_name entity) {
    if (entity != nullptr)
        std::memcpy(entity_, entity, sizeof(ads_name));
    {
        // The braces close the opened entity before Lower writes the elevation to the same curve.
        drawingutil::Opened<AcDbEntity> object(entity, AcDb::kForRead);
        if (object && CopyPolyline(object.get()))
            return;
    }
    // With no copy, Points, Ends and Curve fall back to the drawing's curve.
    copy_.reset();
    if (flat_)
        Lower();
}

BoundaryGeometry::~BoundaryGeometry() {
    // The open curve is closed before its elevation is written back.
    drawn_.close();
    if (lowered_)
        SetCurveElevation(entity_, elevation_);
}

bool BoundaryGeometry::CopyPolyline(const AcDbEntity* entity) {
    auto copy = std::make_shared<AcDbPolyline>();
    unsigned int n = 0;
    // Only the exact class is taken: a class derived from a polyline is refused and used from the
    // drawing.
    if (const AcDbPolyline* drawn = AcDbPolyline::cast(entity);
        drawn != nullptr && drawn->isA() == AcDbPolyline::desc()) {
        if (!IsUpward(drawn->normal()))
            return false;
        for (unsigned int i = 0; i < drawn->numVerts(); ++i) {
            AcGePoint2d point;
            double bulge = 0;
            if (drawn->getPointAt(i, point) != Acad::eOk || drawn->getBulgeAt(i, bulge) != Acad::eOk ||
                copy->addVertexAt(n++, point, bulge) != Acad::eOk)
                return false;
        }
        copy->setClosed(drawn->isClosed());
        // A flat copy lies at 0 whatever the drawn elevation is, so the drawing itself needs no
        // write.
        copy->setElevation(flat_ ? 0 : drawn->elevation());
    } else if (const AcDb2dPolyline* drawn = AcDb2dPolyline::cast(entity);
               drawn != nullptr && drawn->isA() == AcDb2dPolyline::desc()) {
        // Plain vertices only: every one of them is drawn and listed, whatever the polyline's type.
        if (!IsUpward(drawn->normal()) || drawn->polyType() != AcDb::k2dSimplePoly)
            return false;
        std::unique_ptr<AcDbObjectIterator> vertices(drawn->vertexIterator());
        for (vertices->start(); !vertices->done(); vertices->step()) {
            // Any vertex that can't be reached, or that isn't a plain vertex, refuses the whole
            // copy rather than copying it partly.
            if (vertices->objectId().isNull())
                return false;
            drawingutil::Opened<AcDb2dVertex> vertex(vertices->objectId(), AcDb::kForRead);
            if (!vertex || vertex->vertexType() != AcDb::k2dVertex)
                return false;
            // Only x and y are kept; the polyline's elevation is set once for the whole copy.
            const AcGePoint3d at = vertex->position();
            if (copy->addVertexAt(n++, AcGePoint2d(at.x, at.y), vertex->bulge()) != Acad::eOk)
                return false;
        }
        copy->setClosed(drawn->isClosed());
        copy->setElevation(flat_ ? 0 : drawn->elevation());
    } else {
        return false;
    }
    // The ring is trimmed before the box is measured, so the box covers only the kept vertices.
    KeepOneRound(*copy);
    copy_ = std::move(copy);
    MeasureStraightBox();
    return true;
}

void BoundaryGeometry::MeasureStraightBox() {
    // An empty copy counts as not straight. The loop stops at the first bulge, and because
    // straight_ is then false, the partial box is never used.
    straight_ = copy_->numVerts() > 0;
    for (unsigned int i = 0; i < copy_->numVerts() && straight_; ++i) {
        AcGePoint2d point;
        double bulge = 0;
        copy_->getPointAt(i, point);
        copy_->getBulgeAt(i, bulge);
        straight_ = bulge == 0;
        if (i == 0) {
            low_[0] = high_[0] = point.x;
            low_[1] = high_[1] = point.y;
        }
        low_[0] = std::min(low_[0], point.x);
        low_[1] = std::min(low_[1], point.y);
        high_[0] = std::max(high_[0], point.x);
        high_[1] = std::max(high_[1], point.y);
    }
}

// Example: distance 1, point (10, 2), box up to x = 4 gives a margin of about 2.000000012; 10 >
// 6.000000012, so the result is true.
bool BoundaryGeometry::IsFartherThan(const AcGePoint2d& point, double distance) const {
    if (!straight_)
        return false;
    // Twice the distance, and room for the rounding of a closest point worked out on a span far
    // from the origin.
    const double margin = 2 * distance + 1e-9 * (std::abs(point.x) + std::abs(point.y));
    return point.x < low_[0] - margin || point.x > high_[0] + margin || point.y < low_[1] - margin ||
           point.y > high_[1] + margin;
}

// elevation_ keeps the value read here, and lowered_ is set only after the write, so the
// destructor restores only a curve this object changed.
void BoundaryGeometry::Lower() {
    // A curve already at 0 is not written to: a write costs the host its spatial index.
    if (CurveElevation(entity_, elevation_) && elevation_ != 0) {
        SetCurveElevation(entity_, 0);
        lowered_ = true;
    }
}

bool BoundaryGeometry::Points(AcGePoint2dArray& points) const {
    if (copy_)
        return GetOpenCurvePoints(copy_.get(), points, 0);
    return GetCurvePoints(entity_, points, 0);
}

// A copy's end vertices are read directly; a curve from the drawing has all its points listed just
// to take the first and the last.
bool BoundaryGeometry::Ends(AcGePoint2d& first, AcGePoint2d& last) const {
    // A copy's vertices are listed as they are, its normal being upward.
    if (copy_ && copy_->numVerts() > 0 && copy_->normal().isEqualTo(AcGeVector3d::kZAxis)) {
        copy_->getPointAt(0, first);
        copy_->getPointAt(copy_->numVerts() - 1, last);
        return true;
    }
    AcGePoint2dArray points;
    Points(points);
    if (points.isEmpty())
        return false;
    first = points.first();
    last = points.last();
    return true;
}

const AcDbCurve* BoundaryGeometry::Curve() {
    if (copy_)
        return copy_.get();
    AcDbObjectId id;
    // The drawing's curve is opened once, on first use, and stays open until the destructor; the
    // result is null when the name gives no id or the open fails.
    if (!drawn_ && drawingutil::IdOfName(entity_, id))
        drawn_.openObject(id, AcDb::kForRead);
    return drawn_.get();
}

}  // namespace gisexchange
