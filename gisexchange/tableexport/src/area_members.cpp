#include "gisexchange/area_members.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "drawingutil/closed_curve_points.h"
#include "drawingutil/curve_kinds.h"
#include "drawingutil/curve_measures.h"
#include "drawingutil/entity_positions.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/point_rings.h"
#include "drawingutil/polygon_selection.h"
#include "drawingutil/polyline_vertices.h"
#include "drawingutil/selection_reach.h"
#include "drawingutil/selection_set.h"
#include "drawingutil/view_window.h"
#include "gisexchange/feature_records.h"
#include "gisexchange/member_cutting.h"
#include "platform/cad/selection.h"

#include "feature_params.h"

namespace gisexchange {
namespace {

using drawingutil::IdOf;
using drawingutil::NameOf;

// Points along a curve to test for lying inside a boundary: up to four of its vertices spread
// over it, and its last point when it is open.
AcGePoint2dArray SamplePoints(const ads_name entity, bool closed) {
    AcGePoint2dArray vertices, samples;
    if (!GetCurvePoints(entity, vertices, 0) || vertices.isEmpty())
        return samples;
    const int n = vertices.length();
    const int steps = std::min(n, 4);
    for (int k = 0; k < steps; ++k)
        samples.append(vertices[k * n / steps]);
    if (!closed)
        samples.append(vertices.last());
    return samples;
}

bool IsMemberCode(const std::string& code) {
    return code.rfind("31", 0) == 0 || code.rfind("32", 0) == 0 || code == "141910";
}

}  // namespace

void SelectAreaMembers(const ads_name boundary, const AcGePoint2dArray& points, const char* mode,
                       std::vector<AcDbObjectId>& result, const char* closedCode, const resbuf* filter) {
    double area = 0;
    if (!GetCurveAreaOnce(boundary, area) || area <= 0.001)
        return;
    drawingutil::SelectionSet selection;
    if (std::string(mode) == "WP") {
        if (!SelectByPolygon(points, selection.Fill(), "WP", 0, 0, filter))
            selection.Drop();
    } else {
        AcGePoint3d low, high;
        if (GetPointsExtents(points, low, high, 0)) {
            ads_point c1 = {low.x, low.y, 0}, c2 = {high.x, high.y, 0};
            if (drawingutil::SelectAtWorldPoints("W", c1, c2, filter, selection.Fill()) != RTNORM)
                selection.Drop();
        }
    }
    if (!selection.Held())
        return;
    const AcDbObjectId self = IdOf(boundary);
    const drawingutil::ClosedCurvePoints inBoundary(boundary);
    for (AcDbObjectId id : Members(selection.Name())) {
        ads_name entity{};
        if (id == self || !NameOf(id, entity))
            continue;
        const std::string code = CodeOf(entity);
        if (!IsMemberCode(code) || (closedCode != nullptr && code != closedCode))
            continue;
        const std::string type = EntityTypeName(entity);
        if (type == "INSERT") {
            if (closedCode != nullptr)
                continue;
            AcGePoint3d at;
            if (code == "312000" && GetBlockPosition(entity, at) && inBoundary.Test(AcGePoint2d(at.x, at.y)) == 1)
                result.push_back(id);
            continue;
        }
        const int kind = GetCurveKind(entity, 1);
        const bool closed = kind >= kCurveClosedOffset;
        if (!closed && (closedCode != nullptr || !(kind >= kCurveLightweight || kind == kCurveLine)))
            continue;
        const AcGePoint2dArray samples = SamplePoints(entity, closed);
        bool inside = !samples.isEmpty();
        for (int i = 0; i < samples.length(); ++i) {
            const AcGePoint2d& p = samples[i];
            inside = inside && inBoundary.Test(p) >= 0;
        }
        if (inside)
            result.push_back(id);
    }
}

const EntityBoxes* EntitiesOfCode(TableExporter& exporter, const std::string& code) {
    std::shared_ptr<const EntityBoxes>& boxes = exporter.lookups.boxesByCode[code];
    if (!boxes) {
        const auto& byCode = ExportState().entitiesByCode;
        const auto found = byCode.find(code);
        boxes =
            std::make_shared<const EntityBoxes>(found == byCode.end() ? std::vector<AcDbObjectId>() : found->second);
    }
    return boxes.get();
}

bool CodeMayLieWithin(TableExporter& exporter, const std::string& code, const AcGePoint2dArray& ring) {
    // Without a collection pass nothing is known.
    if (ExportState().entitiesByCode.empty())
        return true;
    PlainBox reach = BoxOfPoints(ring);
    reach.Expand(kSelectionReach);
    return EntitiesOfCode(exporter, code)->MayTakeOtherWithin(reach, AcDbObjectId());
}

void CollectIslands(const ads_name entity, const char* code, std::vector<AcDbObjectId>& ids,
                    const EntityBoxes* entitiesOfCode) {
    ids.clear();
    // A boundary selects none of the other entities of the code where each of their boxes stands
    // clearly apart from the boundary's box or reaches clearly out of it.
    auto mayHoldOthers = [entitiesOfCode](const AcGePoint2dArray& ring, AcDbObjectId self) {
        if (entitiesOfCode == nullptr)
            return true;
        PlainBox reach = BoxOfPoints(ring);
        reach.Expand(kSelectionReach);
        return entitiesOfCode->MayTakeOtherWithin(reach, self);
    };
    AcGePoint2dArray points;
    if (!GetRingPoints(entity, points) || !mayHoldOthers(points, IdOf(entity)))
        return;
    const bool parcel = CodeOf(entity).rfind("30000", 0) == 0;
    // Islands are closed polylines of the code: the host need weigh nothing else. (A parcel's
    // window polygon is asked of the host as it is; what a boundary selection would add when it
    // finds nothing is linear and point features, never an island.)
    const drawingutil::Chain polylines(acutBuildList(RTDXF0, "LWPOLYLINE,POLYLINE", RTNONE));
    auto inside = [&](const ads_name boundary, const AcGePoint2dArray& ring, std::vector<AcDbObjectId>& found) {
        if (parcel) {
            drawingutil::SelectionSet selection;
            if (ring.length() >= 3) {
                if (SelectByPolygon(ring, selection.Fill(), "WP", 0, 0, polylines.get()))
                    found = Members(selection.Name());
                else
                    selection.Drop();
            }
        } else {
            // Only closed curves of the code count below: the rest are not tested against the
            // boundary at all, which for a large area is most of what lies inside it.
            SelectAreaMembers(boundary, ring, "WP", found, code, polylines.get());
        }
    };
    std::vector<AcDbObjectId> found, candidates;
    inside(entity, points, found);
    for (AcDbObjectId id : found) {
        ads_name candidate{};
        if (NameOf(id, candidate) && GetCurveKind(candidate, 1) >= kCurveClosedOffset && CodeOf(candidate) == code)
            candidates.push_back(id);
    }
    const SortedIdSet set = BuildSortedIdSet(candidates);
    std::vector<AcDbObjectId> nested;
    for (AcDbObjectId id : candidates) {
        ads_name candidate{};
        AcGePoint2dArray ring;
        std::vector<AcDbObjectId> within;
        if (!NameOf(id, candidate) || !GetRingPoints(candidate, ring) || !mayHoldOthers(ring, id))
            continue;
        inside(candidate, ring, within);
        for (AcDbObjectId w : within) {
            int at = 0;
            if (w != id && FindSortedId(set, w, at))
                nested.push_back(w);
        }
    }
    const SortedIdSet inner = BuildSortedIdSet(nested);
    for (AcDbObjectId id : candidates) {
        int at = 0;
        if (!FindSortedId(inner, id, at))
            ids.push_back(id);
    }
}

}  // namespace gisexchange
