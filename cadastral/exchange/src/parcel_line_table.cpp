#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "cadastral/entity_selection.h"
#include "cadastral/feature_picking.h"
#include "drawingutil/entity_extents.h"
#include "drawingutil/entity_xdata.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/point_rings.h"
#include "drawingutil/polygon_selection.h"
#include "drawingutil/selection_reach.h"
#include "drawingutil/zoom.h"
#include "geometry/box_index.h"
#include "geometry/extents.h"
#include "platform/cad/db_2d_polyline.h"
#include "platform/cad/db_entity.h"
#include "platform/cad/db_polyline.h"
#include "relation_table_parts.h"

namespace cadastral {
using namespace relation_parts;

namespace {

// The inset of the enclosing selection window.
constexpr double kEnclosedInset = 0.3;
// The room a polygon selection makes around its points when it widens the view to them.
constexpr double kSelectionViewMargin = 3.0;

// The boxes of the polylines on the parcel layer, read once for a table. A polyline inside a
// parcel's inset outline lies within that outline's bounds, so a parcel whose bounds, widened
// beyond the inset's reach, hold none of these boxes whole needs no selection: it encloses none.
// Whatever may lie inside is the host's polygon selection to tell, in its order; and every parcel
// is, where the host reads the outline in another UCS or a turned view.
class ParcelLayerBoxes {
public:
    ParcelLayerBoxes() : planView_(drawingutil::PlanViewOfWorld()), index_(ReadBoxes(ids_, boxes_)) {}

    // Whether a box other than the parcel's lies inside the bounds of the outline, widened beyond
    // the reach of its inset; true also when those bounds cannot be told.
    bool MayEnclose(AcDbObjectId parcel, const AcGePoint2dArray& outline) const {
        double reach = 0;
        if (!planView_ || !InsetReach(outline, kEnclosedInset, reach))
            return true;
        geometry::Extents bounds;
        for (int i = 0; i < outline.length(); ++i)
            bounds.Include(geometry::Point2d{outline[i].x, outline[i].y});
        bounds.Expand(reach);
        if (!std::isfinite(bounds.min.x) || !std::isfinite(bounds.min.y) || !std::isfinite(bounds.max.x) ||
            !std::isfinite(bounds.max.y))
            return true;
        std::vector<std::uint32_t> near;
        index_.Query(bounds, near);
        for (std::uint32_t k : near) {
            const geometry::Extents& box = boxes_[k];
            if (ids_[k] != parcel && box.min.x >= bounds.min.x && box.min.y >= bounds.min.y &&
                box.max.x <= bounds.max.x && box.max.y <= bounds.max.y)
                return true;
        }
        return false;
    }

private:
    // Fills the ids and boxes of the parcel layer's polylines; the boxes are returned for the index.
    static const std::vector<geometry::Extents>& ReadBoxes(std::vector<AcDbObjectId>& ids,
                                                           std::vector<geometry::Extents>& boxes) {
        Selection onLayer;
        if (!SelectByFilter(onLayer.Fill(), "lwpolyline,JZD;polyline,JZD", "", false)) {
            onLayer.Drop();
            return boxes;
        }
        for (int i = 0; i < onLayer.Length(); ++i) {
            ads_name entity;
            AcDbObjectId id;
            AcDbEntity* object = nullptr;
            if (!onLayer.At(i, entity, id) || acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk)
                continue;
            AcDbExtents extents;
            if ((object->isKindOf(AcDbPolyline::desc()) || object->isKindOf(AcDb2dPolyline::desc())) &&
                drawingutil::GeomExtentsOf(*object, extents)) {
                geometry::Extents box;
                box.Include(geometry::Point2d{extents.minPoint().x, extents.minPoint().y});
                box.Include(geometry::Point2d{extents.maxPoint().x, extents.maxPoint().y});
                ids.push_back(id);
                boxes.push_back(box);
            }
            object->close();
        }
        return boxes;
    }
    // How far the inset of the ring can lie from its points: where the offsets of two edges meet,
    // d / sin(a / 2) from the vertex with a the angle between the edges. False for a ring with a
    // very short edge or a very sharp corner, whose inset cannot be bounded so.
    static bool InsetReach(const AcGePoint2dArray& ring, double distance, double& reach) {
        const int n = ring.length();
        if (n < 3)
            return false;
        reach = distance;
        for (int i = 0; i < n; ++i) {
            const AcGePoint2d& v = ring[i];
            const AcGeVector2d a = ring[(i + n - 1) % n] - v, b = ring[(i + 1) % n] - v;
            if (a.length() < kShortEdge || b.length() < kShortEdge)
                return false;
            const double cosine = std::clamp(a.dotProduct(b) / (a.length() * b.length()), -1.0, 1.0);
            const double halfSine = std::sqrt((1.0 - cosine) / 2.0);  // sin of half the angle
            if (halfSine < kSharpCorner)
                return false;
            reach = std::max(reach, distance / halfSine);
        }
        reach += kShortEdge;
        return true;
    }
    static constexpr double kShortEdge = 0.001;
    static constexpr double kSharpCorner = 0.05;

    bool planView_;
    // Declared before the index, which is built from them.
    std::vector<AcDbObjectId> ids_;
    std::vector<geometry::Extents> boxes_;
    geometry::BoxIndex index_;
};

// The parcels lying inside the parcel, in selection order, without itself.
std::vector<AcDbObjectId> EnclosedParcels(AcDbObjectId parcel, const ParcelLayerBoxes& boxes, Selection& found) {
    std::vector<AcDbObjectId> inside;
    AcGePoint2dArray outline;
    if (!Outline(parcel, outline))
        return inside;
    if (!boxes.MayEnclose(parcel, outline)) {
        // The view moves as the selection would have moved it.
        EnsurePointsVisible(outline, kSelectionViewMargin);
        return inside;
    }
    Selection window;
    if (!SelectByPolygon(outline, "WP", window.Fill(), kEnclosedInset)) {
        window.Drop();
        return inside;
    }
    for (int i = 0; i < window.Length(); ++i) {
        ads_name entity;
        AcDbObjectId id;
        if (!window.At(i, entity, id) || id == parcel || !IsPolylineOn(id, "JZD"))
            continue;
        std::string code;
        GetEntityCode(entity, code);
        if (code != kParcelCode)
            continue;
        inside.push_back(id);
        if (!found.Held()) {
            if (acedSSAdd(entity, nullptr, found.Fill()) != RTNORM)
                found.Drop();
        } else {
            found.Add(entity);
        }
    }
    return inside;
}

// The outlines of the groups the enclosed parcels form together.
std::vector<AcGePoint2dArray> EnclosedRings(const Selection& enclosed) {
    std::vector<geometry::PointList> rings;
    std::vector<geometry::DoubleList> bulges;
    BuildFacesFromSelection(enclosed.Name(), kParcelCode, rings, bulges);
    std::vector<AcGePoint2dArray> out;
    for (const geometry::PointList& ring : rings) {
        AcGePoint2dArray points;
        for (const geometry::Point2d& p : ring)
            points.append(AcGePoint2d(p.x, p.y));
        out.push_back(std::move(points));
    }
    return out;
}

}  // namespace

TableOutcome WriteZdReJzx(CRelationExport& context, const BoundaryPointIndex& index) {
    static const DbfFieldDef kFields[] = {
        {"ZDDM", 900, 30, 0}, {"JZXDM", 0, 30, 0}, {"SXH", 2, 10, 0}, {"HH", 1, 10, 0}};
    RelationTable table(context, "zd_re_jzx", kFields, 4);
    if (const TableOutcome created = table.Create(static_cast<int>(context.parcels.size()));
        created != TableOutcome::Written)
        return created;
    const int sequenceField = table.writer.FindField("SXH");
    const int ringField = table.writer.FindField("HH");
    const ParcelLayerBoxes boxes;
    int item = 0;
    for (const CRelationExport::Parcel& parcel : context.parcels) {
        table.Step(item++);
        bool whole = false;
        const std::vector<ParcelLine>* lines = ReadParcelLines(context, parcel.id, index, whole);
        if (lines == nullptr)
            continue;
        int sequence = 0;
        auto row = [&](const ParcelLine& line, long ring) {
            table.writer.SetFieldByName("ZDDM", parcel.code);
            table.writer.SetFieldByName("JZXDM", line.code);
            table.writer.SetFieldReal(sequenceField, ++sequence);
            table.writer.SetFieldReal(ringField, static_cast<double>(ring));
            table.writer.WriteRecord(true);
        };
        for (const ParcelLine& line : *lines)
            row(line, 1);
        // The inner rings: the lines of the parcels inside it, but not those between two of them.
        Selection enclosed;
        const std::vector<AcDbObjectId> inside = EnclosedParcels(parcel.id, boxes, enclosed);
        if (inside.empty())
            continue;
        const std::vector<AcGePoint2dArray> rings = EnclosedRings(enclosed);
        for (AcDbObjectId inner : inside) {
            const long ring = LongAttribute(inner, "HH");
            const std::vector<ParcelLine>* innerLines = ReadParcelLines(context, inner, index, whole);
            if (innerLines == nullptr)
                continue;
            for (const ParcelLine& line : *innerLines)
                if (!IsPointInsideAnyRing(line.piece, rings))
                    row(line, ring);
        }
    }
    return table.Close();
}

}  // namespace cadastral
