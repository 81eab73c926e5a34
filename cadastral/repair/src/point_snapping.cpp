#include "cadastral/gap_fusion.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cadastral/attribute_data.h"
#include "cadastral/entity_selection.h"
#include "cadastral/region_selection.h"
#include "drawingutil/drawing_scale.h"
#include "drawingutil/entity_positions.h"
#include "drawingutil/entity_types.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/progress_scope.h"
#include "drawingutil/zoom.h"
#include "fusion_parts.h"
#include "geometry/cell_grid.h"
#include "geometry/flat_key_map.h"
#include "geometry/gap_distances.h"
#include "geometry_host/curve_vertex_readers.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/db_circle.h"
#include "platform/cad/prompts.h"
#include "platform/cad/selection.h"
#include "platform/text/gbk.h"
#include "snap_targets.h"

namespace cadastral {
using namespace fusion_parts;

namespace {

using geometry::Point2d;

constexpr double kVisitedSnap = 0.001;

}  // namespace

void DeleteBoundaryPointAndLabel(const ads_name circle, const resbuf* labelFilter, const char* labelCodePatterns) {
    AcGePoint3d centre;
    std::string label;
    {
        drawingutil::Opened<AcDbEntity> entity(circle, AcDb::kForWrite);
        AcDbCircle* object = AsCircle(entity.get());
        if (object == nullptr)
            return;
        centre = object->center();
        // The label is the prefix that follows the feature code and the point number after it.
        if (resbuf* data = object->xData("MIRET")) {
            const resbuf* code = data->rbnext;
            const resbuf* prefix = code != nullptr ? code->rbnext : nullptr;
            const resbuf* number = prefix != nullptr ? prefix->rbnext : nullptr;
            if (number != nullptr && prefix->restype == 1000 && (number->restype == 1071 || number->restype == 1070)) {
                const long value =
                    number->restype == 1071 ? static_cast<long>(number->resval.rlong) : number->resval.rint;
                char text[160];
                std::snprintf(text, sizeof text, "%s%ld", prefix->resval.rstring ? prefix->resval.rstring : "", value);
                label = text;
            }
            acutRelRb(data);
        }
        object->erase();
    }
    if (label.empty())
        return;
    double scale = 500.0;
    GetDrawingScale(scale);
    const double h = 10.0 * scale * 0.001;
    Selection texts;
    if (!SelectByMode(texts.Fill(), "C", AcGePoint3d(centre.x - h, centre.y - h, 0.0),
                      AcGePoint3d(centre.x + h, centre.y + h, 0.0), labelFilter, labelCodePatterns, false)) {
        texts.Drop();
        return;
    }
    for (int i = 0; i < texts.Length(); ++i) {
        ads_name text;
        if (!texts.At(i, text))
            continue;
        std::string value;
        GetTextString(text, value);
        if (platform::text::GbkEqualNoCase(value, label)) {
            acdbEntDel(text);
            return;
        }
    }
}

namespace {

// The point feature a vertex draws to, and where it lies.
struct SnapPick {
    ads_name name = {0, 0};
    AcDbObjectId id;
    AcGePoint3d at;
};

// The point features snapped, by their handles: one probe each, where ordered ids would be
// compared through the host object by object.
class SnappedPoints {
public:
    void insert(AcDbObjectId id) {
        handles_.Set(Key(id), 0);
        any_ = true;
    }
    std::size_t count(AcDbObjectId id) const { return handles_.Find(Key(id)) != geometry::FlatKeyMap::kNone ? 1 : 0; }
    bool empty() const { return !any_; }

private:
    static std::uint64_t Key(AcDbObjectId id) {
        const AcDbHandle handle = id.handle();
        return static_cast<std::uint64_t>(handle.high()) << 32 | handle.low();
    }
    geometry::FlatKeyMap handles_;
    bool any_ = false;
};

// Among the features a window holds (with their base points, when readable), the nearest to v
// of those not snapped before whose base point lies within the square from low to high, the first
// of equals. A point already snapped marks the corner it was put on, and the window reaches
// circles whose centre lies outside the square: neither is v's to take.
template <typename Member>
bool ChooseSnapPoint(int found, const geometry::Point2d& v, const AcGePoint3d& low, const AcGePoint3d& high,
                     const SnappedPoints& snapped, Member member, SnapPick& pick) {
    double best = 10000.0;
    bool picked = false;
    for (int k = 0; k < found; ++k) {
        SnapPick point;
        if (!member(k, point) || snapped.count(point.id) != 0)
            continue;
        if (!(point.at.x >= low.x && point.at.x <= high.x && point.at.y >= low.y && point.at.y <= high.y))
            continue;
        const double d = std::sqrt(geometry::SquaredDistance2d({point.at.x, point.at.y}, v));
        if (d < best) {
            best = d;
            pick = point;
            picked = true;
        }
    }
    return picked;
}

// ChooseSnapPoint among what the host's crossing window from low to high selects.
bool PickThroughHost(const resbuf* filter, const char* codePatterns, const AcGePoint3d& low, const AcGePoint3d& high,
                     const geometry::Point2d& v, const SnappedPoints& snapped, SnapPick& pick) {
    Selection near;
    if (!SelectByMode(near.Fill(), "c", low, high, filter, codePatterns, false)) {
        near.Drop();
        return false;
    }
    return ChooseSnapPoint(
        near.Length(), v, low, high, snapped,
        [&](int k, SnapPick& point) {
            return near.At(k, point.name) && drawingutil::IdOfName(point.name, point.id) &&
                   ReadEntityBasePoint(point.name, point.at);
        },
        pick);
}

// ChooseSnapPoint among the targets such a window selects; false in `answered` when the host has
// to be asked.
bool PickAmongTargets(const SnapTargets& targets, const AcGePoint3d& low, const AcGePoint3d& high,
                      const geometry::Point2d& v, const SnappedPoints& snapped, SnapPick& pick, bool& answered) {
    std::vector<int> selected;
    answered = targets.Window({low.x, low.y}, {high.x, high.y}, selected);
    if (!answered)
        return false;
    return ChooseSnapPoint(
        static_cast<int>(selected.size()), v, low, high, snapped,
        [&](int k, SnapPick& point) {
            const SnapTarget& target = targets.At(selected[static_cast<std::size_t>(k)]);
            point.id = target.id;
            point.at = target.base;
            return drawingutil::NameOf(target.id, point.name);
        },
        pick);
}

// The points lying on a corner (within kVisitedSnap of a vertex), the first one of each
// corner, found again by the corner. Of several near a corner, the one in the first of the cells
// around it (a cell as wide as kVisitedSnap, column by column), the first added of that cell.
// They are filed by blocks of 4 x 4 cells, each block's in the order they came: a corner meets
// 2.25 blocks on average where it would meet 9 cells, each a probe that misses the cache once
// the drawing is large.
class CornerPoints {
public:
    // False when a point already stands on that corner.
    bool Add(const geometry::Point2d& p, const SnapPick& point) {
        if (Locate(p) != nullptr)
            return false;
        const auto index = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back({p, point, kEnd, false});
        const std::uint64_t key = Key(Block(Cell(p.x)), Block(Cell(p.y)));
        std::uint32_t last = heads_.Find(key);
        if (last == kEnd) {
            heads_.Set(key, index);
            return true;
        }
        while (entries_[last].next != kEnd)
            last = entries_[last].next;
        entries_[last].next = index;
        return true;
    }
    // The point of the corner at v, once.
    bool Take(const geometry::Point2d& v, SnapPick& pick) {
        Entry* entry = Locate(v);
        if (entry == nullptr || entry->taken)
            return false;
        entry->taken = true;
        pick = entry->point;
        return drawingutil::NameOf(pick.id, pick.name);
    }

private:
    static constexpr std::uint32_t kEnd = geometry::FlatKeyMap::kNone;
    struct Entry {
        geometry::Point2d at;
        SnapPick point;
        std::uint32_t next;
        bool taken;
    };
    static std::int64_t Cell(double c) { return geometry::CellIndex(c, kVisitedSnap); }
    static std::int64_t Block(std::int64_t cell) { return cell >> 2; }
    static std::uint64_t Key(std::int64_t x, std::int64_t y) { return geometry::CellKey(x, y); }
    Entry* Locate(const geometry::Point2d& p) {
        const std::int64_t cx = Cell(p.x), cy = Cell(p.y);
        Entry* found = nullptr;
        std::int64_t foundRank = 0;
        for (std::int64_t x = Block(cx - 1); x <= Block(cx + 1); ++x)
            for (std::int64_t y = Block(cy - 1); y <= Block(cy + 1); ++y)
                for (std::uint32_t i = heads_.Find(Key(x, y)); i != kEnd; i = entries_[i].next) {
                    Entry& entry = entries_[i];
                    // Blocks far apart may share a key: only the cells round p count.
                    const std::int64_t dx = Cell(entry.at.x) - cx, dy = Cell(entry.at.y) - cy;
                    if (dx < -1 || dx > 1 || dy < -1 || dy > 1 ||
                        !(geometry::SquaredDistance2d(entry.at, p) <= kVisitedSnap * kVisitedSnap))
                        continue;
                    const std::int64_t rank = (dx + 1) * 3 + (dy + 1);
                    if (found == nullptr || rank < foundRank) {
                        found = &entry;
                        foundRank = rank;
                    }
                }
        return found;
    }
    std::vector<Entry> entries_;
    geometry::FlatKeyMap heads_;  // the first entry of each block
};

}  // namespace

bool SnapPointsToLines(const char* pointFilterText, const char* pointCodePatterns, const char* lineFilterText,
                       const char* lineCodePatterns, double distance, const geometry::PointList* fused) {
    if (!UsableDistance(distance))
        return false;
    Selection selected;
    if (!SelectByFilter(selected.Fill(), lineFilterText, lineCodePatterns, false)) {
        selected.Drop();
        return false;
    }
    std::vector<AcDbObjectId> lines;
    for (int i = 0; i < selected.Length(); ++i) {
        ads_name entity;
        AcDbObjectId id;
        // A member that cannot be named is passed over, as its vertices could not be read.
        lines.push_back(selected.At(i, entity, id) ? id : AcDbObjectId());
    }
    return SnapPointsToLines(pointFilterText, pointCodePatterns, lines, distance, fused);
}

bool SnapPointsToLines(const char* pointFilterText, const char* pointCodePatterns,
                       const std::vector<AcDbObjectId>& lines, double distance, const geometry::PointList* fused) {
    if (!UsableDistance(distance))
        return false;
    const int count = static_cast<int>(lines.size());
    if (count == 0)
        return false;
    {
        Selection blocks;
        if (SelectByFilter(blocks.Fill(), "insert,jzd", "302020", false)) {
            for (int i = 0; i < blocks.Length(); ++i) {
                ads_name block;
                if (blocks.At(i, block))
                    acdbEntDel(block);
            }
        } else {
            blocks.Drop();
        }
    }
    drawingutil::Chain pointFilter(BuildEntityFilter(pointFilterText));
    drawingutil::Chain textFilter(BuildEntityFilter("text,jzp"));
    ZoomExtents();
    // The point features, selected once: read once, they answer most windows round a vertex and
    // give their base points without the host; afterwards those left off every vertex go.
    // Snapping only moves them.
    Selection points;
    if (!SelectByFilter(points.Fill(), pointFilterText, pointCodePatterns, false))
        points.Drop();
    SnapTargets targets;
    targets.Load(points);
    // Snapping moves points only, so the lines are read once. A point lying on a vertex
    // already marks that corner: it counts as snapped from the start, so that no other vertex
    // near it (a neighbour's corner left apart by a gap) takes it away, and its own corner takes
    // it as the nearest.
    std::vector<std::optional<geometry::PointList>> lineVertices(static_cast<std::size_t>(count));
    geometry::PointGrid corners(kVisitedSnap);
    for (int i = 0; i < count; ++i) {
        ads_name line;
        geometry::PointList vertices;
        if (lines[static_cast<std::size_t>(i)].isNull() ||
            !drawingutil::NameOf(lines[static_cast<std::size_t>(i)], line) ||
            !geometry::ReadEntityPointsByName(line, vertices))
            continue;
        for (const Point2d& v : vertices)
            corners.Add(v);
        lineVertices[static_cast<std::size_t>(i)] = std::move(vertices);
    }
    SnappedPoints snapped;
    CornerPoints onCorners;
    for (int i = 0; i < points.Length(); ++i) {
        SnapPick point;
        if (!points.At(i, point.name, point.id) ||
            !(targets.BaseAt(i, point.at) || ReadEntityBasePoint(point.name, point.at)))
            continue;
        const Point2d p{point.at.x, point.at.y};
        if (corners.AnyWithin(p) && onCorners.Add(p, point))
            snapped.insert(point.id);
    }
    drawingutil::ProgressScope progress("正在进行点向线上靠拢...", count);
    geometry::PointGrid visited(kVisitedSnap);
    int corrected = 0;
    for (int i = 0; i < count; ++i) {
        progress.Step(i);
        if (!lineVertices[static_cast<std::size_t>(i)])
            continue;
        for (const Point2d& v : *lineVertices[static_cast<std::size_t>(i)]) {
            if (visited.TestAndAdd(v))
                continue;
            const AcGePoint3d low(v.x - distance, v.y - distance, 0.0);
            const AcGePoint3d high(v.x + distance, v.y + distance, 0.0);
            SnapPick pick;
            bool picked = onCorners.Take(v, pick);
            if (!picked) {
                bool answered = false;
                picked = PickAmongTargets(targets, low, high, v, snapped, pick, answered);
                if (!answered)
                    picked = PickThroughHost(pointFilter.get(), pointCodePatterns, low, high, v, snapped, pick);
            }
            if (!picked)
                continue;
            if (std::sqrt(geometry::SquaredDistance2d({pick.at.x, pick.at.y}, v)) > kCoincident &&
                WriteEntityBasePoint(pick.name, AcGePoint3d(v.x, v.y, 0.0))) {
                ++corrected;
                targets.Reread(targets.Find(pick.id));
            }
            snapped.insert(pick.id);
        }
    }
    progress.End();
    acutPrintf("\n当前图上有%d个界址点位置被修正.", corrected);
    if (snapped.empty())
        return true;
    // A point left off every vertex goes with the corner a fusion changed under it, not otherwise.
    std::optional<geometry::PointGrid> changed;
    if (fused != nullptr) {
        changed.emplace(distance);
        for (const Point2d& p : *fused)
            changed->Add(p);
    }
    for (int i = 0; i < points.Length(); ++i) {
        ads_name point;
        AcDbObjectId id;
        if (!points.At(i, point, id) || snapped.count(id) != 0)
            continue;
        AcGePoint3d at;
        if (changed && !((targets.BaseAt(i, at) || ReadEntityBasePoint(point, at)) && changed->AnyWithin({at.x, at.y})))
            continue;
        DeleteBoundaryPointAndLabel(point, textFilter.get(), "301001");
    }
    return true;
}

}  // namespace cadastral
