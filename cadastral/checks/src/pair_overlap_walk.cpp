#include "pair_overlap_walk.h"

#include <cstdio>

#include "browser_client/browser_client.h"
#include "cadastral/entity_selection.h"
#include "cadastral/region_selection.h"
#include "check_steps.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/progress_scope.h"
#include "drawingutil/zoom.h"
#include "geometry/point_segment_tests.h"
#include "geometry/retraced_rings.h"
#include "geometry_host/curve_vertex_readers.h"
#include "geometry_host/polygon_relation.h"
#include "platform/cad/db_curve.h"
#include "platform/cad/prompts.h"

namespace cadastral::detail {
namespace {

// Vertices this close are one for the relation test.
constexpr double kVertexTolerance = 1e-6;

struct Counters {
    int overlaps = 0;
    int open = 0;
    int fewVertices = 0;
};

bool IsClosed(AcDbObjectId id) {
    drawingutil::Opened<AcDbCurve> curve(id, AcDb::kForRead);
    return curve && curve->isClosed();
}

const PairFinding* FindingFor(const PairOverlapCheck& check, int relation) {
    for (int i = 0; i < check.findingCount; ++i)
        if (check.findings[i].relation == relation)
            return &check.findings[i];
    return nullptr;
}

// Whether the list may draw part of its outline twice: a vertex met again two steps on (a spike
// out and back) or the first vertex met again (a further round). Nearly no outline does.
bool MayRetrace(const geometry::PointList& points) {
    const std::size_t n = points.size();
    const double t2 = kVertexTolerance * kVertexTolerance;
    for (std::size_t i = 0; i < n; ++i) {
        if (geometry::SquaredDistance(points[i], points[i + 2 < n ? i + 2 : i + 2 - n]) <= t2)
            return true;
        if (i >= 2 && i + 2 <= n && geometry::SquaredDistance(points[i], points[0]) <= t2)
            return true;
    }
    return false;
}

// The polygon to select neighbours across is the outline as the relation test sees it when the
// list goes round twice (the host counts crossings, and inside a ring gone round twice it finds
// nothing) or has spikes; otherwise the vertices stay as they are. `drawn` and `arcs` are room to
// work in, kept from one feature to the next.
void UseDrawnOutline(AcDbObjectId id, geometry::PointList& outline, geometry::PointList& drawn,
                     geometry::DoubleList& arcs) {
    if (!MayRetrace(outline))
        return;
    drawn.clear();
    arcs.clear();
    if (geometry::ReadEntityVertices(id, drawn, arcs) && geometry::RemoveDuplicateVertices(drawn, arcs) &&
        geometry::RemoveRetracing(drawn, arcs, kVertexTolerance) && drawn.size() >= 3)
        outline.swap(drawn);
}

void RelateToNeighbours(const PairOverlapCheck& check, AcDbObjectId self, const geometry::PointList& outline,
                        const resbuf* filter, Counters& counters) {
    SelectionSet neighbours;
    if (!SSGetFromPolygon(neighbours.Fill(), "CP", ToHostPoints(outline), 0.0, filter, check.neighbourCode, false)) {
        neighbours.Drop();
        return;
    }
    for (int i = 0; i < neighbours.Length(); ++i) {
        ads_name entity;
        AcDbObjectId other;
        if (!neighbours.At(i, entity, other) || other == self)
            continue;
        const int relation = geometry::PolygonRelationById(self, other);
        if (relation < 0)
            continue;
        const PairFinding* finding = FindingFor(check, relation);
        if (finding == nullptr || (finding->eachPairOnce && !(self < other)))
            continue;
        AcDbObjectIdArray pair;
        pair.append(self);
        pair.append(other);
        char text[128];
        std::snprintf(text, sizeof text, finding->text, ++counters.overlaps);
        ReportEntitiesToBrowser(check.overlapTitle, text, pair);
    }
}

}  // namespace

bool RunPairOverlapCheck(const PairOverlapCheck& check) {
    SelectionSet features;
    if (!SelectByFilterAndCode(features.Fill(), check.filter, check.selectionCode)) {
        features.Drop();
        acutPrintf("%s", check.noneText);
        return false;
    }
    ZoomExtents();
    ClearBrowserItem(check.overlapTitle);
    ClearBrowserItem(check.openTitle);
    ClearBrowserItem(check.fewVerticesTitle);
    Counters counters;
    drawingutil::Chain filter(BuildEntityFilter(check.filter));
    const int count = features.Length();
    drawingutil::ProgressScope progress(check.meterText, count);
    char text[128];
    geometry::PointList outline, drawn;
    geometry::DoubleList arcs;
    for (int i = 0; i < count; ++i) {
        progress.Step(i);
        ads_name entity;
        AcDbObjectId id;
        if (!features.At(i, entity, id))
            continue;
        if (!IsClosed(id)) {
            std::snprintf(text, sizeof text, check.openText, ++counters.open);
            ReportEntityIdToBrowser(check.openTitle, text, id);
            continue;
        }
        outline.clear();
        geometry::ReadEntityPoints(id, outline);
        if (outline.size() <= 2) {
            std::snprintf(text, sizeof text, check.fewVerticesText, ++counters.fewVertices,
                          static_cast<int>(outline.size()));
            ReportEntityIdToBrowser(check.fewVerticesTitle, text, id);
            continue;
        }
        UseDrawnOutline(id, outline, drawn, arcs);
        RelateToNeighbours(check, id, outline, filter.get(), counters);
    }
    progress.End();
    if (counters.overlaps > 0 || counters.open > 0 || counters.fewVertices > 0)
        ShowBrowser();
    return true;
}

}  // namespace cadastral::detail
