/*
 * Answers the common curve questions for every curve type through one path that each type builds
 * in buildPath. These cover parameters, points, distances, derivatives, closest points, area,
 * extents, intersections, offsets and splits. pathForQuestions returns a path kept on the curve or
 * builds one into the caller's scratch object, so each question builds at most one path per curve.
 * A path is kept only by curves that ask to keep it and are not in a database, and joining a
 * database forgets it. Offsets and splits turn path pieces back into entities through
 * curveFromPath; types override it, and its general form makes a lightweight polyline.
 */
#include "platform/cad/db_curve.h"

#include <algorithm>
#include <cmath>

#include "platform/cad/curve_path.h"
#include "platform/cad/db_polyline.h"

using platform::cad::CurvePath;

DERO_RX_DEFINE_MEMBERS(AcDbCurve, "", AcDbEntity)

AcDbCurve::AcDbCurve(const AcDbCurve& other) : AcDbEntity(other) {}

AcDbCurve::~AcDbCurve() = default;

// The returned pointer refers either to keptPath_ or to scratch, so it is valid only while the
// caller's scratch lives.
const CurvePath* AcDbCurve::pathForQuestions(CurvePath& scratch) const {
    if (keptPath_)
        return keptPath_.get();
    if (!buildPath(scratch))
        return nullptr;
    // A database-resident curve never keeps a path, so each of its questions rebuilds one.
    if (!keepsPath() || isDatabaseResident())
        return &scratch;
    keptPath_ = std::make_unique<CurvePath>(std::move(scratch));
    keptPath_->Keep();
    return keptPath_.get();
}

bool AcDbCurve::isClosed() const {
    CurvePath scratch;
    const CurvePath* path = pathForQuestions(scratch);
    // A curve without a path reports itself as open.
    if (path == nullptr)
        return false;
    return path->closed;
}

Acad::ErrorStatus AcDbCurve::getStartParam(double& param) const {
    CurvePath scratch;
    const CurvePath* path = pathForQuestions(scratch);
    if (path == nullptr)
        return Acad::eDegenerateGeometry;
    param = path->StartParam();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getEndParam(double& param) const {
    CurvePath scratch;
    const CurvePath* path = pathForQuestions(scratch);
    if (path == nullptr)
        return Acad::eDegenerateGeometry;
    param = path->EndParam();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getStartPoint(AcGePoint3d& point) const {
    CurvePath scratch;
    const CurvePath* path = pathForQuestions(scratch);
    if (path == nullptr)
        return Acad::eDegenerateGeometry;
    // This relies on a built path having a segment. The arc, circle and 3D polyline return false
    // from buildPath rather than leave the path empty.
    point = path->segments.front().start;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getEndPoint(AcGePoint3d& point) const {
    CurvePath scratch;
    const CurvePath* path = pathForQuestions(scratch);
    if (path == nullptr)
        return Acad::eDegenerateGeometry;
    point = path->segments.back().end;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getPointAtParam(double param, AcGePoint3d& point) const {
    CurvePath scratch;
    const CurvePath* path = pathForQuestions(scratch);
    if (path == nullptr)
        return Acad::eDegenerateGeometry;
    return path->PointAtParam(param, point) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbCurve::getParamAtPoint(const AcGePoint3d& point, double& param) const {
    CurvePath scratch;
    const CurvePath* path = pathForQuestions(scratch);
    if (path == nullptr)
        return Acad::eDegenerateGeometry;
    return path->ParamAtPoint(point, param) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbCurve::getDistAtParam(double param, double& dist) const {
    CurvePath scratch;
    const CurvePath* path = pathForQuestions(scratch);
    if (path == nullptr)
        return Acad::eDegenerateGeometry;
    return path->DistAtParam(param, dist) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbCurve::getParamAtDist(double dist, double& param) const {
    CurvePath scratch;
    const CurvePath* path = pathForQuestions(scratch);
    if (path == nullptr)
        return Acad::eDegenerateGeometry;
    return path->ParamAtDist(dist, param) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbCurve::getDistAtPoint(const AcGePoint3d& point, double& dist) const {
    // One path for both steps: a curve that keeps none would build it twice.
    CurvePath scratch;
    const CurvePath* path = pathForQuestions(scratch);
    if (path == nullptr)
        return Acad::eDegenerateGeometry;
    double param = 0;
    if (!path->ParamAtPoint(point, param))
        return Acad::eInvalidInput;
    return path->DistAtParam(param, dist) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbCurve::getPointAtDist(double dist, AcGePoint3d& point) const {
    double param = 0;
    Acad::ErrorStatus es = getParamAtDist(dist, param);
    // Each of the two calls builds its own path when none is kept, which getDistAtPoint avoids by
    // sharing one.
    return es == Acad::eOk ? getPointAtParam(param, point) : es;
}

Acad::ErrorStatus AcDbCurve::getFirstDeriv(double param, AcGeVector3d& deriv) const {
    CurvePath scratch;
    const CurvePath* path = pathForQuestions(scratch);
    if (path == nullptr)
        return Acad::eDegenerateGeometry;
    return path->DerivativeAtParam(param, deriv) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbCurve::getClosestPointTo(const AcGePoint3d& given, AcGePoint3d& closest, bool extend) const {
    CurvePath scratch;
    const CurvePath* path = pathForQuestions(scratch);
    if (path == nullptr)
        return Acad::eDegenerateGeometry;
    // Extending is handled only for a single straight segment; arcs and multi-segment paths use
    // the plain closest point.
    if (extend && path->segments.size() == 1 && !path->segments.front().arc) {
        // The whole line through the segment.
        const auto& s = path->segments.front();
        AcGeVector3d d = s.end - s.start;
        double len2 = d.dotProduct(d);
        // A zero-length segment falls through to ClosestPoint.
        if (len2 > 0) {
            // Projects given onto the line with t = (given - start)·d / |d|^2. For start (0,0,0),
            // end (2,0,0) and given (5,1,0), t = 10/4 = 2.5, which gives (5,0,0).
            closest = s.start + d * ((given - s.start).dotProduct(d) / len2);
            return Acad::eOk;
        }
    }
    closest = path->ClosestPoint(given);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getArea(double& area) const {
    CurvePath scratch;
    const CurvePath* path = pathForQuestions(scratch);
    if (path == nullptr)
        return Acad::eDegenerateGeometry;
    // The absolute value makes clockwise and counter-clockwise paths report the same area.
    area = std::abs(path->SignedArea());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getGeomExtents(AcDbExtents& extents) const {
    CurvePath scratch;
    const CurvePath* path = pathForQuestions(scratch);
    if (path == nullptr)
        return Acad::eInvalidExtents;
    extents = path->Extents();
    return extents.isEmpty() ? Acad::eInvalidExtents : Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::intersectWith(const AcDbEntity* other, AcDb::Intersect type, const AcGePlane& projPlane,
                                           AcGePoint3dArray& points, std::intptr_t thisMarker,
                                           std::intptr_t otherMarker) const {
    const auto* curve = AcDbCurve::cast(other);
    // Entities that are not curves go to the entity's own intersection.
    if (curve == nullptr)
        return AcDbEntity::intersectWith(other, type, projPlane, points, thisMarker, otherMarker);
    CurvePath mineScratch, theirsScratch;
    const CurvePath* mine = pathForQuestions(mineScratch);
    const CurvePath* theirs = curve->pathForQuestions(theirsScratch);
    // When either curve has no path, the result is eOk with no points.
    if (mine == nullptr || theirs == nullptr)
        return Acad::eOk;
    // kExtendBoth extends both curves; kExtendThis and kExtendArg extend one each.
    bool extendThis = type == AcDb::kExtendThis || type == AcDb::kExtendBoth;
    bool extendOther = type == AcDb::kExtendArg || type == AcDb::kExtendBoth;
    // Points are appended after any the caller already holds.
    for (const auto& p : mine->Intersect(*theirs, extendThis, extendOther))
        points.append(p);
    return Acad::eOk;
}

void AcDbCurve::objectAppended() {
    AcDbEntity::objectAppended();
    // A drawing's curves build their paths per question: they are many.
    forgetPath();
}

AcDbCurve* AcDbCurve::curveFromPath(const CurvePath& piece) const {
    // The general answer is a lightweight polyline through the piece.
    if (piece.segments.empty())
        return nullptr;
    auto* pline = new AcDbPolyline;
    unsigned int n = 0;
    for (const auto& s : piece.segments)
        pline->addVertexAt(n++, s.start.convert2d(), s.bulge());
    if (piece.closed) {
        pline->setClosed(true);
    } else {
        pline->addVertexAt(n, piece.segments.back().end.convert2d(), 0);
    }
    // The elevation comes from the z of the first start point.
    pline->setElevation(piece.segments.front().start.z);
    return pline;
}

Acad::ErrorStatus AcDbCurve::getOffsetCurves(double distance, AcDbVoidPtrArray& curves) const {
    CurvePath scratch, offset;
    const CurvePath* path = pathForQuestions(scratch);
    if (path == nullptr)
        return Acad::eDegenerateGeometry;
    // A zero distance is checked after the path, so a curve without a path reports degenerate
    // geometry first.
    if (distance == 0)
        return Acad::eInvalidInput;
    // The distance is multiplied by offsetDirection() before the path is offset.
    if (!path->Offset(distance * offsetDirection(), offset))
        return Acad::eDegenerateGeometry;
    AcDbCurve* curve = curveFromPath(offset);
    if (curve == nullptr)
        return Acad::eDegenerateGeometry;
    // Each new curve takes this curve's properties.
    curve->setPropertiesFrom(this);
    curves.append(curve);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getSplitCurves(const AcGeDoubleArray& params, AcDbVoidPtrArray& curves) const {
    CurvePath scratch;
    const CurvePath* path = pathForQuestions(scratch);
    if (path == nullptr)
        return Acad::eDegenerateGeometry;
    double start = path->StartParam(), end = path->EndParam();
    // The tolerance scales with the end parameter and is at least 1e-12: an end of 1000 gives
    // 1e-9.
    double eps = 1e-12 * std::max(1.0, std::abs(end));
    std::vector<double> cuts;
    for (double p : params) {
        // Any parameter out of range by more than eps refuses the whole split before any curve is
        // made.
        if (p < start - eps || p > end + eps)
            return Acad::eInvalidInput;
        cuts.push_back(std::clamp(p, start, end));
    }
    std::sort(cuts.begin(), cuts.end());
    // A cut within eps of the last cut kept is dropped.
    cuts.erase(std::unique(cuts.begin(), cuts.end(), [&](double a, double b) { return b - a <= eps; }), cuts.end());
    std::vector<std::pair<double, double>> ranges;
    if (path->closed) {
        // A closed path needs at least one cut, and its last range wraps past the end. Cuts 1 and
        // 3 on a path from 0 to 4 give 1..3 and 3..5; a single cut c gives a whole turn from c.
        if (cuts.empty())
            return Acad::eInvalidInput;
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
            ranges.push_back({cuts[i], cuts[i + 1]});
        ranges.push_back({cuts.back(), cuts.front() + (end - start)});
    } else {
        double from = start;
        for (double c : cuts) {
            // Ranges no longer than eps are dropped, so cuts at the ends make no empty pieces.
            // Cuts 0 and 2 on 0..4 give 0..2 and 2..4.
            if (c - from > eps)
                ranges.push_back({from, c});
            from = c;
        }
        if (end - from > eps)
            ranges.push_back({from, end});
    }
    for (const auto& [a, b] : ranges) {
        CurvePath piece = path->Piece(a, b);
        // Empty pieces, and pieces that curveFromPath refuses, are skipped without an error.
        if (piece.segments.empty())
            continue;
        AcDbCurve* curve = curveFromPath(piece);
        if (curve == nullptr)
            continue;
        curve->setPropertiesFrom(this);
        curves.append(curve);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCurve::getSplitCurves(const AcGePoint3dArray& points, AcDbVoidPtrArray& curves) const {
    AcGeDoubleArray params;
    for (const auto& p : points) {
        double param = 0;
        Acad::ErrorStatus es = getParamAtPoint(p, param);
        // The first point that gives no parameter stops the split with that error.
        if (es != Acad::eOk)
            return es;
        params.append(param);
    }
    return getSplitCurves(params, curves);
}
