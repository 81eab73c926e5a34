#include "gisexchange/side_marks.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "drawingutil/curve_kinds.h"
#include "drawingutil/distances.h"
#include "drawingutil/entity_xdata.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/point_rings.h"
#include "drawingutil/polyline_vertices.h"
#include "drawingutil/selection_reach.h"
#include "drawingutil/selection_set.h"
#include "drawingutil/zoom.h"
#include "gisexchange/parcel_check.h"
#include "platform/cad/db_2d_polyline.h"
#include "platform/cad/selection.h"

#include "feature_params.h"

namespace gisexchange {

using drawingutil::IdOf;
using drawingutil::NameOf;
using drawingutil::Opened;

bool CollectBoundaryVertices(ads_name entity, std::vector<AcDbObjectId>& ids) {
    ids.clear();
    if (GetCurveKind(entity, 0) == kCurveLightweight && !ConvertTo2dPolyline(entity)) {
        ReportUnchangeableEntity(entity);
        return false;
    }
    Opened<AcDb2dPolyline> polyline(entity, AcDb::kForRead);
    if (!polyline)
        return false;
    AcGePoint2dArray points;
    std::unique_ptr<AcDbObjectIterator> vertices(polyline->vertexIterator());
    for (vertices->start(); !vertices->done(); vertices->step()) {
        Opened<AcDb2dVertex> vertex(vertices->objectId(), AcDb::kForRead);
        if (!vertex)
            continue;
        const AcDb::Vertex2dType type = vertex->vertexType();
        if (type != AcDb::k2dVertex && type != AcDb::k2dSplineCtlVertex)
            continue;
        ids.push_back(vertices->objectId());
        points.append(AcGePoint2d(vertex->position().x, vertex->position().y));
    }
    if (!ids.empty() && IsRingClockwise(points))
        std::rotate(ids.begin(), ids.begin() + 1, ids.end());
    return true;
}

bool ClearBoundaryMarks(NeighbourSides* sides) {
    // Parcels are polylines: only those are read, lightweight and old-style, named rather than
    // matched by a wildcard.
    drawingutil::Chain polylines(acutBuildList(RTDXF0, "LWPOLYLINE,POLYLINE", RTNONE));
    drawingutil::SelectionSet all;
    if (acedSSGet("X", nullptr, nullptr, polylines.get(), all.Fill()) != RTNORM) {
        all.Drop();
        return false;
    }
    bool complete = true;
    for (AcDbObjectId id : Members(all.Name())) {
        ads_name entity{};
        std::vector<AcDbObjectId> vertices;
        if (!NameOf(id, entity) || !CheckParcelPolyline(entity, 0))
            continue;
        if (!CollectBoundaryVertices(entity, vertices)) {
            complete = false;
            continue;
        }
        for (AcDbObjectId vertex : vertices) {
            ads_name name{};
            if (NameOf(vertex, name) && CountXDataItems(name, "MBBSM") > 0 && !ClearXData(name, "MBBSM"))
                ReportUnchangeableEntity(entity);
        }
        AcGePoint2dArray points;
        if (sides != nullptr && complete) {
            if (GetCurvePoints(entity, points, 0))
                sides->Add(IdOf(entity), points, vertices);
            else
                complete = false;
        }
    }
    if (sides != nullptr)
        sides->Finish();
    return complete;
}

namespace {

// How near the ends of a neighbour's side must come to those of the side marked.
constexpr double kSameEnd = 0.01;

// The vertex among the neighbour's that starts the side from start to end, and the mark it takes
// (the number, negative when the neighbour runs the side backwards). False when it has no such side.
bool FindSharedSide(const AcGePoint2d* points, std::size_t pointCount, const AcDbObjectId* vertices,
                    std::size_t vertexCount, const AcGePoint2d& start, const AcGePoint2d& end, long number,
                    AcDbObjectId& vertex, long& mark) {
    const std::size_t n = std::min(vertexCount, pointCount);
    for (std::size_t i = 0; i < n; ++i) {
        const AcGePoint2d& a = points[i];
        const AcGePoint2d& b = points[(i + 1) % pointCount];
        mark = 0;
        if (Distance2d(a, start) < kSameEnd && Distance2d(b, end) < kSameEnd)
            mark = number;
        else if (Distance2d(a, end) < kSameEnd && Distance2d(b, start) < kSameEnd)
            mark = -number;
        if (mark == 0)
            continue;
        vertex = vertices[i];
        return true;
    }
    return false;
}

// FindSharedSide on the neighbour as the drawing has it.
bool FindSharedSide(ads_name other, const AcGePoint2d& start, const AcGePoint2d& end, long number, AcDbObjectId& vertex,
                    long& mark) {
    std::vector<AcDbObjectId> vertices;
    AcGePoint2dArray points;
    if (!CheckParcelPolyline(other, 0) || !CollectBoundaryVertices(other, vertices) ||
        !GetCurvePoints(other, points, 0))
        return false;
    return FindSharedSide(points.asArrayPtr(), static_cast<std::size_t>(points.length()), vertices.data(),
                          vertices.size(), start, end, number, vertex, mark);
}

// The parcels other than the one marked with a side from start to end, as they were filed by their
// sides, each with the vertex that starts the side and its mark: only these can be marked, and when
// there are none no selection around the side finds one. Which of them the crossing window takes
// is the host's to say. (Marking sides changes no parcel's shape.)
std::vector<std::pair<AcDbObjectId, std::pair<AcDbObjectId, long>>> OthersWithSide(const NeighbourSides& sides,
                                                                                   const AcGePoint2d& start,
                                                                                   const AcGePoint2d& end,
                                                                                   AcDbObjectId self, long number) {
    std::vector<std::pair<AcDbObjectId, std::pair<AcDbObjectId, long>>> found;
    const AcGePoint2d middle((start.x + end.x) / 2, (start.y + end.y) / 2);
    for (const NeighbourSides::Filed& filed : sides.NearFiled(middle, 2 * kSameEnd)) {
        AcDbObjectId vertex;
        long mark = 0;
        if (filed.parcel != self && FindSharedSide(filed.points, filed.pointCount, filed.vertices, filed.vertexCount,
                                                   start, end, number, vertex, mark))
            found.push_back({filed.parcel, {vertex, mark}});
    }
    return found;
}

}  // namespace

void MarkNeighbourSegment(const AcGePoint2d& start, const AcGePoint2d& end, const ads_name parcel, long number,
                          const NeighbourSides* sides) {
    const AcGePoint2d middle((start.x + end.x) / 2, (start.y + end.y) / 2);
    const double d = std::sqrt(0.5);
    const AcGePoint2d low(middle.x - d, middle.y - d), high(middle.x + d, middle.y + d);
    AcGePoint2dArray corners;
    corners.append(low);
    corners.append(high);
    // The host selects among what it shows.
    EnsurePointsVisible(corners, 0);
    const AcDbObjectId self = IdOf(parcel);
    std::vector<std::pair<AcDbObjectId, std::pair<AcDbObjectId, long>>> candidates;
    if (sides != nullptr) {
        candidates = OthersWithSide(*sides, start, end, self, number);
        if (candidates.empty())
            return;
    }
    ads_point c1 = {low.x, low.y, 0}, c2 = {high.x, high.y, 0};
    drawingutil::SelectionSet near;
    // Only polylines are parcels; with the parcels filed, the host need weigh nothing else.
    drawingutil::Chain polylines(sides != nullptr ? acutBuildList(RTDXF0, "LWPOLYLINE,POLYLINE", RTNONE) : nullptr);
    if (drawingutil::SelectAtWorldPoints("C", c1, c2, polylines.get(), near.Fill()) != RTNORM) {
        near.Drop();
        return;
    }
    // Each neighbour with the vertex that starts the side and its mark.
    std::vector<std::pair<AcDbObjectId, std::pair<AcDbObjectId, long>>> marks;
    for (AcDbObjectId id : Members(near.Name())) {
        if (id == self)
            continue;
        if (sides != nullptr) {
            for (const auto& candidate : candidates)
                if (candidate.first == id)
                    marks.push_back(candidate);
            continue;
        }
        ads_name other{};
        AcDbObjectId vertex;
        long mark = 0;
        if (NameOf(id, other) && FindSharedSide(other, start, end, number, vertex, mark))
            marks.push_back({id, {vertex, mark}});
    }
    // Let go before the marks are written: nothing below reads it.
    near.Free();
    for (const auto& [neighbour, mark] : marks) {
        ads_name name{}, owner{};
        if (NameOf(mark.first, name) && !SetXDataLong(name, "MBBSM", mark.second) && NameOf(neighbour, owner))
            ReportUnchangeableEntity(owner);
    }
}

}  // namespace gisexchange
