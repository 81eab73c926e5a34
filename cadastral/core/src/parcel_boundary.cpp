/*
 * Reads closed polylines carrying the parcel code, turns them so that their first vertex is their
 * first boundary vertex, and splits their outlines into lines that run from one boundary point to
 * the next. A BoundaryPointIndex answers which boundary point or second-class point sits on a
 * vertex; every function that takes it as a pointer builds its own when given null, so callers
 * that handle many parcels can pass one to share. Turning rewrites the polyline's vertex order in
 * the drawing, so any function that turns re-reads the points before it splits lines. The file
 * also tests whether a boundary point joins more than two parcel sides, builds faces from a
 * selection of rings, and picks a point for a ring.
 */
#include "cadastral/parcel_boundary.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "cadastral/attribute_data.h"
#include "cadastral/entity_selection.h"
#include "cadastral/feature_picking.h"
#include "cadastral/region_selection.h"
#include "drawingutil/curve_kinds.h"
#include "drawingutil/drawing_scale.h"
#include "drawingutil/entity_types.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/layers.h"
#include "drawingutil/point_rings.h"
#include "drawingutil/polygon_selection.h"
#include "drawingutil/polyline_vertices.h"
#include "drawingutil/selection_set.h"
#include "drawingutil/vertex_order.h"
#include "geometry/duplicate_points.h"
#include "geometry/point_in_polygon.h"
#include "geometry/topology_builder.h"
#include "geometry_host/host_progress.h"
#include "platform/cad/db_2d_polyline.h"
#include "platform/cad/db_entity.h"
#include "platform/cad/selection.h"
#include "platform/text/gbk.h"

namespace cadastral {
namespace {

using drawingutil::Opened;
using drawingutil::SelectionSet;

// A vertex counts as the canonical start when it lies this close to a boundary point.
constexpr double kStartTolerance = 0.01;

// Points closer than kPointTolerance count as one; the line splitting and the neighbour tests in
// this file all compare this way.
bool Same(const AcGePoint2d& a, const AcGePoint2d& b) { return a.distanceTo(b) < kPointTolerance; }

// Emptied before the read so that a reused array never carries points from an earlier curve.
bool ReadPoints(const ads_name curve, AcGePoint2dArray& points) {
    points.setLogicalLength(0);
    return GetCurvePoints(curve, points, 0);
}

AcGePoint2dArray ToArray(const geometry::PointList& list) {
    AcGePoint2dArray out;
    for (const geometry::Point2d& p : list)
        out.append(AcGePoint2d(p.x, p.y));
    return out;
}

// Converts to the geometry library's list so that its duplicate removal and point-in-polygon tests
// can run on host points.
geometry::PointList ToList(const AcGePoint2dArray& points) {
    geometry::PointList list;
    list.reserve(static_cast<std::size_t>(points.length()));
    for (int k = 0; k < points.length(); ++k) {
        const AcGePoint2d& p = points[k];
        list.push_back({p.x, p.y});
    }
    return list;
}

// The points without repeats, as the topology engine drops them.
AcGePoint2dArray DistinctPoints(const AcGePoint2dArray& points) {
    geometry::PointList list = ToList(points);
    geometry::RemoveDuplicatePoints(list);
    return ToArray(list);
}

// Keeps a chain from holding the same point twice, which matters for the closing point of the last
// line: a chain that already contains the start is not closed again.
void AddUnlessPresent(AcGePoint2dArray& chain, const AcGePoint2d& p) {
    if (!IsPointInList(chain, p))
        chain.append(p);
}

// For each vertex in order the first boundary point on it or, only when there is none, the first
// point of the second class on it.
void PointsOnVertices(const AcGePoint2dArray& vertices, const BoundaryPointIndex& index,
                      AcGePoint2dArray& secondClassPoints, AcGePoint2dArray& boundaryPoints,
                      AcDbObjectIdArray& secondClassIds, AcDbObjectIdArray& boundaryIds) {
    // Appends without clearing; callers empty the four arrays first. A vertex with neither kind of
    // point adds nothing, so the outputs can be shorter than vertices and their indices don't
    // follow vertex indices. The appended point is the one the index returns, not the vertex.
    for (int j = 0; j < vertices.length(); ++j) {
        const AcGePoint2d& vertex = vertices[j];
        AcGePoint2d centre;
        AcDbObjectId id;
        if (index.FindBoundaryPoint(vertex, centre, id)) {
            boundaryPoints.append(centre);
            boundaryIds.append(id);
        } else if (index.FindSecondClassPoint(vertex, centre, id)) {
            secondClassPoints.append(centre);
            secondClassIds.append(id);
        }
    }
}

// The first vertex within the start tolerance of one of the boundary points, or -1.
int FirstVertexNear(const AcGePoint2dArray& vertices, const AcGePoint2dArray& boundary) {
    // The vertex loop is outside, so the earliest vertex wins whatever order the boundary points
    // are in: vertices A,B,C with boundary points on C and B give 1.
    for (int i = 0; i < vertices.length(); ++i)
        for (int j = 0; j < boundary.length(); ++j)
            if (vertices[i].distanceTo(boundary[j]) < kStartTolerance)
                return i;
    return -1;
}

// Step 2 of the canonical order: the parcel turned to start at its first boundary vertex.
bool TurnToFirstBoundaryVertex(const ads_name parcel, const BoundaryPointIndex& index) {
    // FindFirstBoundaryVertex gives -1 for an open curve or one with no boundary point, and the
    // turn fails; a start of 0 leaves the polyline untouched and counts as success.
    int start = FindFirstBoundaryVertex(parcel, &index);
    return start >= 0 && RotatePolylineStart(parcel, start, false);
}

}  // namespace

void FindBoundaryPointsOnCurve(const ads_name curve, AcGePoint2dArray& secondClassPoints,
                               AcGePoint2dArray& boundaryPoints, AcDbObjectIdArray& secondClassIds,
                               AcDbObjectIdArray& boundaryIds, const BoundaryPointIndex* index) {
    // A curve without the parcel code returns before the outputs are emptied, so they keep
    // whatever they held.
    std::string code;
    GetEntityCode(curve, code);
    if (code != kParcelCode)
        return;
    secondClassPoints.setLogicalLength(0);
    boundaryPoints.setLogicalLength(0);
    secondClassIds.setLogicalLength(0);
    boundaryIds.setLogicalLength(0);
    AcGePoint2dArray vertices;
    if (!ReadPoints(curve, vertices))
        return;
    // The index built here lives only until the return; a caller's index is used as it is.
    std::optional<BoundaryPointIndex> own;
    if (index == nullptr)
        index = &own.emplace();
    PointsOnVertices(vertices, *index, secondClassPoints, boundaryPoints, secondClassIds, boundaryIds);
}

int FindFirstBoundaryVertex(const ads_name curve, const BoundaryPointIndex* index) {
    AcGePoint2dArray vertices;
    // A curve kind below kCurveClosedOffset is treated as open, and an open curve has no start to
    // turn to.
    if (!ReadPoints(curve, vertices) || GetCurveKind(curve, 1) < kCurveClosedOffset)
        return -1;
    AcGePoint2dArray second, boundary;
    AcDbObjectIdArray secondIds, boundaryIds;
    FindBoundaryPointsOnCurve(curve, second, boundary, secondIds, boundaryIds, index);
    if (boundary.isEmpty())
        return -1;
    // The result indexes the curve's own vertices, as RotatePolylineStart takes it.
    return FirstVertexNear(vertices, boundary);
}

bool RotatePolylineStart(const ads_name curve, int start, bool reverse) {
    // Nothing to do, so success without reading the curve.
    if (start == 0 && !reverse)
        return true;
    AcGePoint2dArray points;
    // The start must name an existing vertex, and fewer than two vertices cannot be reordered.
    if (!ReadPoints(curve, points) || points.length() < 2 || start < 0 || start >= points.length())
        return false;
    return ReorderPolylineVertices(curve, start, reverse);
}

void CollectBoundaryLines(const ads_name parcel, std::vector<AcGePoint2dArray>& chains,
                          const BoundaryPointIndex* index) {
    chains.clear();
    AcGePoint2dArray raw;
    // With fewer than three distinct points there is no area to split, and chains stays empty.
    if (!ReadPoints(parcel, raw) || DistinctPoints(raw).length() < 3)
        return;
    std::optional<BoundaryPointIndex> own;
    if (index == nullptr)
        index = &own.emplace();
    // The turn TurnToFirstBoundaryVertex makes, from the points read: each reading of a polyline
    // opens every vertex, and a parcel that starts at its first boundary vertex does not change.
    std::string code;
    GetEntityCode(parcel, code);
    if (code != kParcelCode || GetCurveKind(parcel, 1) < kCurveClosedOffset)
        return;
    AcGePoint2dArray second, boundary;
    AcDbObjectIdArray secondIds, boundaryIds;
    PointsOnVertices(raw, *index, second, boundary, secondIds, boundaryIds);
    // A parcel with no boundary point on any vertex gives no lines.
    const int start = FirstVertexNear(raw, boundary);
    if (start < 0)
        return;
    if (start != 0) {
        // Rewrites the polyline in the drawing, not just the points read here.
        if (!RotatePolylineStart(parcel, start, false))
            return;
        // The chains follow the parcel as it now runs, so that each line comes out whole.
        second.setLogicalLength(0);
        boundary.setLogicalLength(0);
        secondIds.setLogicalLength(0);
        boundaryIds.setLogicalLength(0);
        // The rotation changed vertex order, so the earlier raw points and boundary matches no
        // longer start at the boundary vertex.
        if (!ReadPoints(parcel, raw))
            return;
        PointsOnVertices(raw, *index, second, boundary, secondIds, boundaryIds);
    }
    BoundaryLinesOf(raw, boundary, chains);
}

void BoundaryLinesOf(const AcGePoint2dArray& outline, const AcGePoint2dArray& boundary,
                     std::vector<AcGePoint2dArray>& chains) {
    chains.clear();
    // One boundary point cannot split the outline, so fewer than two give no lines.
    if (boundary.length() < 2)
        return;
    const AcGePoint2dArray points = DistinctPoints(outline);
    if (points.isEmpty())
        return;
    // The outline starts at its first boundary vertex, so p0 opens the first line and the closing
    // p0 ends the last one; p0 itself is not doubled.
    const AcGePoint2d& p0 = points[0];
    AcGePoint2dArray marked;
    marked.append(p0);
    // Each boundary point after p0 is written twice, and the second copy is the signal to end a
    // line there and start the next at the same point.
    for (int i = 1; i < points.length(); ++i) {
        marked.append(points[i]);
        if (IsPointInList(boundary, points[i]))
            marked.append(points[i]);
    }
    marked.append(p0);
    AcGePoint2dArray chain;
    chain.append(p0);
    AcGePoint2d previous = p0;
    // Outline A(boundary),B,C(boundary),D marks as A,B,C,C,D,A: the chain grows to A,B,C, the
    // repeated C pushes it and restarts at C, then C,D,A is pushed when A comes back, giving lines
    // A-B-C and C-D-A.
    for (int k = 1; k < marked.length(); ++k) {
        const AcGePoint2d& g = marked[k];
        if (Same(g, previous)) {
            // A one-point chain is dropped rather than returned as a line.
            if (chain.length() >= 2)
                chains.push_back(chain);
            chain.setLogicalLength(0);
            AddUnlessPresent(chain, g);
        } else {
            AddUnlessPresent(chain, g);
            previous = g;
        }
        // Reaching p0 again ends the walk; p0 is only added when the chain doesn't already hold
        // it.
        if (Same(g, p0)) {
            AddUnlessPresent(chain, g);
            chains.push_back(chain);
            break;
        }
    }
}

bool CollectParcelBoundary(AcDbObjectId parcel, AcDbObjectIdArray& vertexIds, AcGePoint2dArray& points,
                           AcGeDoubleArray& lengths, int orientation, const BoundaryPointIndex* index) {
    ads_name name;
    if (!drawingutil::NameOf(parcel, name))
        return false;
    std::optional<BoundaryPointIndex> own;
    if (index == nullptr)
        index = &own.emplace();
    // The vertex walk in CollectTurnedParcelBoundary follows the entity's own order, so the parcel
    // must be turned in the drawing first.
    if (!TurnToFirstBoundaryVertex(name, *index))
        return false;
    AcGePoint2dArray second, boundary;
    AcDbObjectIdArray secondIds, boundaryIds;
    // Only the second-class points are passed on; they mark the vertices left out of the returned
    // lists.
    FindBoundaryPointsOnCurve(name, second, boundary, secondIds, boundaryIds, index);
    return CollectTurnedParcelBoundary(parcel, second, vertexIds, points, lengths, orientation);
}

bool CollectTurnedParcelBoundary(AcDbObjectId parcel, const AcGePoint2dArray& second, AcDbObjectIdArray& vertexIds,
                                 AcGePoint2dArray& points, AcGeDoubleArray& lengths, int orientation) {
    vertexIds.setLogicalLength(0);
    points.setLogicalLength(0);
    lengths.setLogicalLength(0);

    // Every frame vertex of the outline, and which of them are kept.
    AcGePoint2dArray outline;
    std::vector<int> kept;
    {
        // The polyline and each vertex are opened for reading only inside this block, and closed
        // before the lengths are worked out.
        Opened<AcDb2dPolyline> poly(parcel, AcDb::kForRead);
        if (poly) {
            std::unique_ptr<AcDbObjectIterator> it(poly->vertexIterator());
            for (it->start(); !it->done(); it->step()) {
                Opened<AcDb2dVertex> vertex(it->objectId(), AcDb::kForRead);
                if (!vertex)
                    continue;
                AcDb::Vertex2dType type = vertex->vertexType();
                // Fit-generated vertices are skipped, so only the frame vertices the user placed
                // count.
                if (type != AcDb::k2dVertex && type != AcDb::k2dSplineCtlVertex)
                    continue;
                AcGePoint2d at(vertex->position().x, vertex->position().y);
                // A vertex holding a second-class point is dropped from the returned lists but
                // stays in outline, so lengths still follow the whole path through it; kept
                // records the outline index of every returned vertex.
                if (!IsPointInList(second, at)) {
                    kept.push_back(outline.length());
                    vertexIds.append(it->objectId());
                    points.append(at);
                }
                outline.append(at);
            }
        }
    }
    // Also the result when the polyline cannot be opened.
    if (kept.empty())
        return false;
    // The ids end up one place ahead of the points: with points P0,P1,P2 the ids are those of
    // P1,P2,P0.
    vertexIds.append(vertexIds[0]);
    vertexIds.removeAt(0);
    const bool clockwise = IsRingClockwise(points);
    // Orientation 0 returns the points counter-clockwise and 1 clockwise; any other value keeps
    // the drawing's order.
    const bool reversed = (orientation == 0 && clockwise) || (orientation == 1 && !clockwise);
    if (reversed) {
        // Reverses the list but keeps its first element first: a,b,c,d becomes a,d,c,b.
        auto turn = [](auto& list) {
            list.reverse();
            auto last = list[list.length() - 1];
            list.removeAt(list.length() - 1);
            list.insertAt(0, last);
        };
        turn(vertexIds);
        turn(points);
        std::reverse(kept.begin(), kept.end());
        // The same turn for kept, done on the reversed view: rotating it left by one moves the
        // last element to the front.
        std::rotate(kept.rbegin(), kept.rbegin() + 1, kept.rend());
    }
    // Distances along the outline from its first vertex, so that each line is a difference.
    const int n = outline.length();
    // Straight distances between frame vertices, so an arc or fitted span counts as its chord;
    // along[n] closes the ring back to the first vertex.
    std::vector<double> along(static_cast<std::size_t>(n) + 1, 0.0);
    for (int i = 0; i < n; ++i)
        along[static_cast<std::size_t>(i) + 1] =
            along[static_cast<std::size_t>(i)] + outline[i].distanceTo(outline[(i + 1) % n]);
    const double round = along[static_cast<std::size_t>(n)];
    // Forward from vertex a to vertex b in the outline's own order, wrapping once.
    auto forward = [&](int a, int b) {
        double d = along[static_cast<std::size_t>(b)] - along[static_cast<std::size_t>(a)];
        // On a unit square along is 0,1,2,3,4 and round is 4, so forward(3,1) is 1-3+4 = 2.
        return b >= a ? d : d + round;
    };
    const int m = static_cast<int>(kept.size());
    // Kept outline indices 0 and 2 on the unit square give lengths 2 and 2; a single kept vertex
    // gives one length of 0.
    for (int i = 0; i < m; ++i) {
        int a = kept[static_cast<std::size_t>(i)];
        int b = kept[static_cast<std::size_t>((i + 1) % m)];
        // Each line runs between the two points as they are returned.
        lengths.append(reversed ? forward(b, a) : forward(a, b));
    }
    return true;
}

bool ReadTurnedParcel(AcDbObjectId parcel, const BoundaryPointIndex& index, TurnedParcel& turned) {
    // Every output is emptied first, so a false return leaves them empty or partly filled.
    turned.lines.clear();
    turned.outline.setLogicalLength(0);
    turned.secondClassPoints.setLogicalLength(0);
    ads_name name;
    AcGePoint2dArray raw;
    if (!drawingutil::NameOf(parcel, name) || !ReadPoints(name, raw))
        return false;
    // The turn TurnToFirstBoundaryVertex makes, from the points read: a closed parcel starting at
    // its first boundary vertex.
    std::string code;
    GetEntityCode(name, code);
    if (code != kParcelCode || GetCurveKind(name, 1) < kCurveClosedOffset)
        return false;
    AcGePoint2dArray boundary;
    AcDbObjectIdArray secondIds, boundaryIds;
    // Second-class points go straight into the result, and are redone after a turn.
    PointsOnVertices(raw, index, turned.secondClassPoints, boundary, secondIds, boundaryIds);
    const int start = FirstVertexNear(raw, boundary);
    if (start < 0)
        return false;
    // With fewer than 3 distinct points there are no lines, and the outline stays as read before
    // the turn.
    const bool lined = DistinctPoints(raw).length() >= 3;
    turned.outline = raw;
    if (start != 0) {
        // Rewrites the polyline in the drawing.
        if (!RotatePolylineStart(name, start, false))
            return false;
        AcGePoint2dArray moved;
        const bool read = ReadPoints(name, moved);
        // A failed re-read only matters when there are lines to split; otherwise the outline read
        // before the turn is returned.
        if (!read && lined)
            return false;
        turned.secondClassPoints.setLogicalLength(0);
        boundary.setLogicalLength(0);
        secondIds.setLogicalLength(0);
        boundaryIds.setLogicalLength(0);
        if (read)
            PointsOnVertices(moved, index, turned.secondClassPoints, boundary, secondIds, boundaryIds);
        if (lined)
            turned.outline = moved;
    }
    // Lines are split from the outline that was returned, so they start at its first boundary
    // vertex.
    if (lined)
        BoundaryLinesOf(turned.outline, boundary, turned.lines);
    return true;
}

bool FindBoundaryLineFromPoint(const AcGePoint2d& point, const ads_name parcel, AcGePoint2dArray& chain,
                               const BoundaryPointIndex* index) {
    std::vector<AcGePoint2dArray> chains;
    // May turn the parcel in the drawing as a side effect.
    CollectBoundaryLines(parcel, chains, index);
    for (const AcGePoint2dArray& candidate : chains) {
        // Only a line that starts at the point matches, so the result is the line leaving that
        // point in the outline's direction.
        if (candidate.length() >= 2 && Same(candidate[0], point)) {
            chain = candidate;
            return true;
        }
    }
    return false;
}

bool IsBoundaryJunctionPoint(const ads_name point) {
    AcGePoint2d c;
    // A point whose centre cannot be read is never a junction.
    if (!GetBoundaryPointCenter(point, c))
        return false;
    double scale = 0;
    GetDrawingScale(scale);
    // Half of the search square's side: at scale 500 it is 0.35, a square 0.7 across.
    const double h = scale * 0.001 * 0.7;
    const AcGePoint2dArray square = SquareAround(c, h);
    SelectionSet selection;
    // A failed crossing-polygon selection empties the set, so the loop below runs no times.
    if (!SelectByPolygon(square, selection.Fill(), "CP", 0, 0))
        selection.Drop();
    std::string type;
    std::string code;
    int candidates = 0;
    std::vector<AcGePoint2dArray> found;
    const Adesk::Int32 selected = selection.Length();
    for (Adesk::Int32 i = 0; i < selected; ++i) {
        ads_name entity;
        if (!selection.At(i, entity))
            continue;
        GetEntityTypeName(entity, type);
        Opened<AcDbEntity> opened(entity, AcDb::kForRead);
        // The layer name is compared to JZD without case; the entity is closed before the calls
        // that follow open it again.
        bool onLayer = opened && platform::text::GbkEqualNoCase(LayerNameOf(opened.get()), "JZD");
        opened.close();
        if (type != "POLYLINE" || !onLayer)
            continue;
        // candidates counts polylines on JZD, while found keeps only parcel polylines that have
        // the centre as a vertex.
        ++candidates;
        found.emplace_back();
        GetEntityCode(entity, code);
        if (code != kParcelCode || !ReadPoints(entity, found.back()) || !IsPointInList(found.back(), c)) {
            found.pop_back();
            continue;
        }
        if (found.size() > 2)
            return true;
    }
    // Fewer than two parcels there means no junction.
    if (candidates < 2 || found.size() != 2)
        return false;
    AcGePoint2d before[2], after[2];
    for (int k = 0; k < 2; ++k) {
        const AcGePoint2dArray& ring = found[static_cast<std::size_t>(k)];
        const int n = ring.length();
        int at = FindPointIndex(ring, c);
        before[k] = ring[(at + n - 1) % n];
        after[k] = ring[(at + 1) % n];
    }
    // Two parcels whose neighbours of the point are the same, in either order, run along one line
    // through it and the point is not a junction; different neighbours mean the line branches
    // there.
    bool same = (Same(before[0], before[1]) && Same(after[0], after[1])) ||
                (Same(before[0], after[1]) && Same(after[0], before[1]));
    return !same;
}

void BuildFacesFromSelection(const ads_name selection, const char* code, std::vector<geometry::PointList>& rings,
                             std::vector<geometry::DoubleList>& bulges) {
    rings.clear();
    bulges.clear();
    std::vector<geometry::PointList> inputPoints;
    std::vector<geometry::DoubleList> inputBulges;
    Adesk::Int32 n = 0;
    // n stays 0 if the length cannot be read, and nothing is built from the input.
    acedSSLength(selection, &n);
    const std::string wanted = drawingutil::TextOrEmpty(code);
    std::string found;
    for (Adesk::Int32 i = 0; i < n; ++i) {
        ads_name entity;
        if (acedSSName(selection, i, entity) != RTNORM)
            continue;
        // A null code takes every entity in the selection.
        if (code != nullptr) {
            GetEntityCode(entity, found);
            if (found != wanted)
                continue;
        }
        AcGePoint2dArray points;
        AcGeDoubleArray arcs;
        if (!ReadPoints(entity, points) || points.length() < 2)
            continue;
        // A bulge count that doesn't match the point count is dropped, so the ring is built with
        // straight sides.
        if (!GetCurveBulges(entity, arcs, 0) || arcs.length() != points.length())
            arcs.setLogicalLength(0);
        geometry::PointList ring = ToList(points);
        geometry::DoubleList ringBulges(ring.size(), 0.0);
        for (int k = 0; k < arcs.length(); ++k)
            ringBulges[static_cast<std::size_t>(k)] = arcs[k];
        // A closed curve whose last point is not its first gets the first point appended with a
        // zero bulge, so every closed ring ends where it starts.
        if (GetCurveKind(entity, 1) >= kCurveClosedOffset &&
            points[0].distanceTo(points[points.length() - 1]) > 1e-10) {
            ring.push_back(ring.front());
            ringBulges.push_back(0.0);
        }
        inputPoints.push_back(std::move(ring));
        inputBulges.push_back(std::move(ringBulges));
    }
    // Many rings take a while to cut: the host shows the meter and stays responsive meanwhile.
    geometry::HostProgress progress;
    geometry::BuildRingFaces(inputPoints, inputBulges, rings, bulges, true, progress);
}

bool FindInteriorPoint(const AcGePoint2dArray& ring, AcGePoint2d& point) {
    geometry::PointList list = ToList(ring);
    geometry::RemoveDuplicatePoints(list);
    if (list.size() < 3)
        return false;
    // Centroid of the triangle on the first two points and point k, the fan of triangles from the
    // ring's start.
    auto centroid = [&](std::size_t k) {
        return AcGePoint2d((list[0].x + list[1].x + list[k].x) / 3, (list[0].y + list[1].y + list[k].y) / 3);
    };
    if (list.size() == 3) {
        // A triangle always holds its own centroid, so no test is needed.
        point = centroid(2);
        return true;
    }
    for (std::size_t k = 2; k < list.size(); ++k) {
        AcGePoint2d candidate = centroid(k);
        // The first fan centroid for which PointInPolygon returns -1 is taken; on the square
        // (0,0),(1,0),(1,1),(0,1) the first candidate is (2/3,1/3).
        if (geometry::PointInPolygon(list, candidate.x, candidate.y) == -1) {
            point = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace cadastral
