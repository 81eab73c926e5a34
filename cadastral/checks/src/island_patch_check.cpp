/*
 * Finds land patches that have other patches lying inside them and touching their outline. Each
 * patch's outline is closed into a fence, the fence selects the patches it crosses, and each
 * crossed patch that the relation test places inside the outer one with contact counts as an
 * island. Each outer patch with islands gets three browser entries: the outer patch, its islands,
 * and all of them together. A total closes the list.
 */
#include <cstdio>

#include "browser_client/browser_client.h"
#include "cadastral/entity_selection.h"
#include "cadastral/overlap_checks.h"
#include "cadastral/region_selection.h"
#include "check_steps.h"
#include "drawingutil/progress_scope.h"
#include "geometry_host/curve_vertex_readers.h"
#include "geometry_host/polygon_relation.h"

namespace cadastral {

void FindIllegalTBs() {
    detail::SelectionSet patches;
    // With no patches the browser is not cleared, so the findings of an earlier run stay.
    if (!SelectByFilterAndCode(patches.Fill(), "*polyline,dlj", "310000")) {
        patches.Drop();
        return;
    }
    ClearBrowserItem(kIslandPatchTitle);
    const int count = patches.Length();
    drawingutil::ProgressScope progress("程序正在查找非法岛图斑", count);
    int counter = 0;
    char text[96];
    for (int i = 0; i < count; ++i) {
        progress.Step(i);
        ads_name entity;
        AcDbObjectId outer;
        geometry::PointList outline;
        // At least two points are needed, since the fence is closed from them below.
        if (!patches.At(i, entity, outer) || !geometry::ReadEntityPoints(outer, outline) || outline.size() < 2)
            continue;
        // The fence runs all the way round, closing side included: an island may touch there.
        outline.push_back(outline.front());
        detail::SelectionSet along;
        if (!SelectInPolygonByFilter(along.Fill(), "F", detail::ToHostPoints(outline), 0.0, "*polyline,DLJ", "310000",
                                     false)) {
            along.Drop();
            continue;
        }
        AcDbObjectIdArray islands;
        for (int k = 0; k < along.Length(); ++k) {
            ads_name name;
            AcDbObjectId other;
            // The outer patch is skipped because its own outline is always crossed by the fence.
            if (along.At(k, name, other) && other != outer &&
                geometry::PolygonRelationById(outer, other) == geometry::kRelationSecondInsideTouching)
                islands.append(other);
        }
        if (islands.isEmpty())
            continue;
        // Counts outer patches, not islands: an outer patch with 3 islands adds 1 here and reports
        // "内部图斑:3个" and "共4个".
        ++counter;
        std::snprintf(text, sizeof text, "%d,外层图斑", counter);
        ReportEntityIdToBrowser(kIslandPatchTitle, text, outer);
        std::snprintf(text, sizeof text, "%d,内部图斑:%d个", counter, islands.length());
        ReportEntitiesToBrowser(kIslandPatchTitle, text, islands);
        AcDbObjectIdArray all = islands;
        all.append(outer);
        std::snprintf(text, sizeof text, "%d,内部图斑与外部图斑共%d个", counter, all.length());
        ReportEntitiesToBrowser(kIslandPatchTitle, text, all);
    }
    progress.End();
    std::snprintf(text, sizeof text, "共找到%d个非法图斑", counter);
    ReportToBrowserPair(kIslandPatchTitle, text);
    ShowBrowser();
}

}  // namespace cadastral
