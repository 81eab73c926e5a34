#include "cadastral/parcel_integrity.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "browser_client/browser_client.h"
#include "cadastral/boundary_line_coding.h"
#include "cadastral/entity_selection.h"
#include "cadastral/error_marking.h"
#include "cadastral/feature_picking.h"
#include "cadastral/parcel_boundary.h"
#include "cadastral/region_selection.h"
#include "check_steps.h"
#include "drawingutil/handle_keys.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/message_pump.h"
#include "drawingutil/point_rings.h"
#include "drawingutil/progress_scope.h"
#include "drawingutil/view_window.h"
#include "drawingutil/zoom.h"
#include "entity_attributes.h"
#include "geometry/point2d.h"
#include "geometry_host/point_list_offset.h"
#include "parcel_houses.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/db_object.h"
#include "platform/cad/prompts.h"
#include "platform/cad/selection.h"
#include "platform/text/gbk.h"

namespace cadastral {
namespace {

using detail::EntityAttributes;
using detail::SelectionSet;

constexpr double kSamePlace = 0.01;
// Points of a selection's polygon or fence closer than this to the one before reach the host once;
// offsets below it count as none.
constexpr double kFenceGap = 0.001;
// How far the window that takes a parcel's houses is grown beyond its outline.
constexpr double kHouseReach = -1.0;
constexpr const char* kHouseFilter = "lwpolyline,JMD;polyline,JMD";
constexpr const char* kTitles[] = {kParcelTitle,        kNoteTitle,  kBoundaryLineTitle,
                                   kBoundaryPointTitle, kHouseTitle, kHouseParcelWarningTitle,
                                   kParcelWarningTitle};

// Without the closing repeat of the first point.
AcGePoint2dArray OpenRing(const AcGePoint2dArray& ring) {
    AcGePoint2dArray open = ring;
    if (open.length() > 1 && open.first().isEqualTo(open.last()))
        open.removeLast();
    return open;
}

bool NearAnyVertex(const AcGePoint2dArray& vertices, const AcGePoint2d& point) {
    for (int i = 0; i < vertices.length(); ++i)
        if (point.distanceTo(vertices[i]) < kSamePlace)
            return true;
    return false;
}

// The points of a polygon or fence that the host is handed: each one not within kFenceGap of the
// one kept before.
AcGePoint2dArray HandedPoints(const AcGePoint2dArray& fence) {
    AcGePoint2dArray handed;
    for (int j = 0; j < fence.length(); ++j) {
        const AcGePoint2d& p = fence[j];
        if (!handed.isEmpty()) {
            const AcGePoint2d& last = handed.last();
            if (std::sqrt(geometry::SquaredDistance({last.x, last.y}, {p.x, p.y})) < kFenceGap)
                continue;
        }
        handed.append(p);
    }
    return handed;
}

}  // namespace

void ParcelIntegrityChecker::Report(const char* title, const std::string& text, AcDbObjectId id) {
    defect_ = true;
    ReportEntityIdToBrowser(title, text.c_str(), id);
}

void ParcelIntegrityChecker::UseDrawingReadings(const BoundaryPointIndex* index,
                                                std::vector<std::pair<std::string, AcDbObjectId>> labels) {
    givenIndex_ = index;
    labels_ = std::move(labels);
    labelsGiven_ = true;
}

void ParcelIntegrityChecker::CheckSingleParcel() {
    acutPrintf("\n功能：单宗地数据关联关系完整性校验");
    ads_name picked;
    if (!PickEntityByCodePrefix("宗地", "30000", picked))
        return;
    AcDbObjectId id;
    if (!drawingutil::IdOfName(picked, id))
        return;
    parcels_.setLogicalLength(0);
    parcels_.append(id);
    BuildLabelIndex();
    EraseErrorMarkers();
    CheckParcelAssociations();
}

bool ParcelIntegrityChecker::CheckParcelsForExport() {
    EraseErrorMarkers();
    BuildLabelIndex();
    CheckParcelAssociations();
    return defect_;
}

void ParcelIntegrityChecker::CheckParcelAssociations() {
    ZoomExtents();
    defect_ = false;
    houseWithoutNotes_ = false;
    for (const char* title : kTitles)
        ClearBrowserItem(title);
    const int count = parcels_.length();
    // The points are read once for the run, not once per parcel.
    std::optional<BoundaryPointIndex> own;
    index_ = givenIndex_ != nullptr ? givenIndex_ : &own.emplace();
    // So are the houses' outlines when there is more than one parcel: a parcel's window that
    // clearly takes no house or one is then answered from them instead of by a selection.
    std::optional<cadastral::WindowOutlines> houses;
    houses_ = count > 1 ? &houses.emplace(detail::ReadParcelHouses()) : nullptr;
    drawingutil::ProgressScope progress("正在进行检查...", count);
    ForgetReadings();
    labelMissing_.resize(labels_.size());
    for (int i = 0; i < count; ++i) {
        progress.Step(i);
        PumpMessages();
        CheckParcel(parcels_[i]);
    }
    houses_ = nullptr;
    ForgetReadings();
    index_ = nullptr;
    progress.End();
    ShowBrowser();
}

void ParcelIntegrityChecker::CheckParcel(AcDbObjectId parcel) {
    current_ = parcel;
    // The parcel's data serve its notes' check too: it is one of its group's members.
    std::optional<EntityAttributes> parcelData;
    if (const CheckGroup* table = FindCheckTable("ZD"))
        CheckRequiredFields(parcel, parcelData.emplace(parcel), table);

    ads_name name;
    if (!drawingutil::NameOf(parcel, name))
        return;
    std::vector<AcGePoint2dArray> lines;
    CollectBoundaryLines(name, lines, index_);
    if (lines.empty()) {
        acutPrintf("无法提到宗地的界址线");
        return;
    }
    // A boundary line's attributes sit on the vertex that starts it.
    if (const CheckGroup* table = FindCheckTable("JZX")) {
        for (const AcGePoint2dArray& line : lines) {
            AcDbObjectId vertex;
            if (line.isEmpty() || !FindVertexAtPoint(parcel, line.first(), vertex))
                vertex = AcDbObjectId();
            CheckRequiredFields(vertex, table);
        }
    }

    std::vector<BoundaryPoint> points;
    AcDbObjectIdArray houses;
    CollectContents(parcel, points, houses);

    const CheckGroup* pointTable = FindCheckTable("JZD");
    if (pointTable != nullptr) {
        for (const BoundaryPoint& point : points)
            ReportMissingFields(point.id, pointTable, ReadPoint(point, pointTable).missing);
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            if (points[i].position.distanceTo(points[j].position) >= kSamePlace)
                continue;
            AcDbObjectIdArray pair;
            pair.append(points[i].id);
            pair.append(points[j].id);
            defect_ = true;
            ReportEntitiesToBrowser(kBoundaryPointTitle, "两个界址点重叠", pair);
        }
    }

    // A house is read once for its fields and its notes.
    std::vector<EntityAttributes> houseData;
    houseData.reserve(static_cast<std::size_t>(houses.length()));
    for (int k = 0; k < houses.length(); ++k) {
        AcDbObjectId house = houses[k];
        houseData.emplace_back(house);
    }
    if (const CheckGroup* table = FindCheckTable("FW")) {
        for (int i = 0; i < houses.length(); ++i)
            CheckRequiredFields(houses[i], houseData[static_cast<std::size_t>(i)], table);
    }
    const CheckGroup* notes = FindCheckTable("ZJ");
    if (notes != nullptr) {
        for (int i = 0; i < houses.length(); ++i)
            CheckHouseNotes(houses[i], houseData[static_cast<std::size_t>(i)], notes);
    }
    CheckParcelNotes(parcel, parcelData ? &*parcelData : nullptr, lines.size(), points, pointTable, notes);
}

void ParcelIntegrityChecker::CollectContents(AcDbObjectId parcel, std::vector<BoundaryPoint>& points,
                                             AcDbObjectIdArray& houses) {
    ads_name name;
    if (!drawingutil::NameOf(parcel, name))
        return;
    AcGePoint2dArray ring;
    if (!ApproximateCurveArcs(name, ring, 6.0)) {
        acutPrintf("\n GetNodesHaveArc 失败");
        return;
    }
    const AcGePoint2dArray window = OpenRing(ring);
    AcGePoint2dArray fence = window;
    if (!fence.isEmpty())
        fence.append(fence.first());

    // A house built up to the parcel line would be lost by a window moved inwards; the window is
    // grown instead, which a neighbour's house cannot fit in.
    std::vector<AcDbObjectId> within;
    const bool answered = HousesWithin(window, within);
    SelectionSet inside;
    if (!answered && !SelectInPolygonByFilter(inside.Fill(), "WP", window, kHouseReach, kHouseFilter, "", false))
        inside.Drop();
    // The points come in the order the fence's selection gives them. Only a circle on one of the
    // vertices can be taken, so the code is read for those alone.
    std::vector<BoundaryPoint> candidates;
    SelectionSet along;
    if (!SelectInPolygonByFilter(along.Fill(), "F", fence, 0.0, "lwpolyline,JMD;polyline,JMD;circle,JZP", "", false)) {
        along.Drop();
        acutPrintf("\n ssAll error");
        return;
    }
    for (int i = 0, n = along.Length(); i < n; ++i) {
        ads_name entity;
        AcDbObjectId id;
        if (!along.At(i, entity, id) || id == parcel)
            continue;
        PointRecord& met = RecordOf(id);
        if (!met.centreRead) {
            met.centreRead = true;
            met.circle = GetBoundaryPointCenter(entity, met.centre);
        }
        if (!met.circle || !NearAnyVertex(window, met.centre))
            continue;
        if (IsBoundaryPoint(met, entity))
            candidates.push_back({id, met.centre, &met});
    }
    for (AcDbObjectId id : within) {
        ads_name entity;
        if (id != parcel && drawingutil::NameOf(id, entity) && detail::CodeOfClass(entity, "FW"))
            houses.append(id);
    }
    for (int i = 0, n = inside.Length(); i < n; ++i) {
        ads_name entity;
        AcDbObjectId id;
        if (!inside.At(i, entity, id) || id == parcel || !detail::CodeOfClass(entity, "FW"))
            continue;
        houses.append(id);
    }
    // Each point once, at the first vertex it sits on: a closing or doubled vertex would
    // otherwise pair a point with itself.
    for (int k = 0; k < window.length(); ++k) {
        const AcGePoint2d& vertex = window[k];
        for (const BoundaryPoint& candidate : candidates) {
            if (candidate.position.distanceTo(vertex) >= kSamePlace)
                continue;
            const bool known =
                std::any_of(points.begin(), points.end(), [&](const BoundaryPoint& p) { return p.id == candidate.id; });
            if (!known)
                points.push_back(candidate);
        }
    }
}

bool ParcelIntegrityChecker::HousesWithin(const AcGePoint2dArray& window, std::vector<AcDbObjectId>& within) const {
    // The polygon the host would be handed: the window grown, without repeated points. Where
    // the window is too small or cannot be grown the host says so.
    if (houses_ == nullptr || window.length() < 3)
        return false;
    geometry::PointList ring;
    for (int j = 0; j < window.length(); ++j) {
        const AcGePoint2d& p = window[j];
        ring.push_back({p.x, p.y});
    }
    if (!geometry::OffsetPointList(ring, kHouseReach, kFenceGap, true))
        return false;
    AcGePoint2dArray grown;
    for (const geometry::Point2d& p : ring)
        grown.append(AcGePoint2d(p.x, p.y));
    AcGePoint3d viewLow, viewHigh;
    return GetViewWindow(viewLow, viewHigh) &&
           houses_->WindowPolygon(HandedPoints(grown), AcGePoint2d(viewLow.x, viewLow.y),
                                  AcGePoint2d(viewHigh.x, viewHigh.y), within);
}

void ParcelIntegrityChecker::ForgetReadings() {
    records_.clear();
    labelMissing_.clear();
}

void CHECKSINGLEZD() {
    // The last run's markers go first, so that a cancelled pick leaves none behind.
    EraseErrorMarkers();
    ParcelIntegrityChecker checker;
    checker.CheckSingleParcel();
}

}  // namespace cadastral
