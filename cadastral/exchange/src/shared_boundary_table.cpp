#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cadastral/attribute_data.h"
#include "cadastral/feature_picking.h"
#include "drawingutil/coded_entities.h"
#include "drawingutil/entity_xdata.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/point_rings.h"
#include "geometry/cell_grid.h"
#include "platform/cad/db_polyline.h"
#include "platform/cad/resbuf.h"
#include "platform/text/gbk.h"
#include "relation_table_parts.h"

namespace cadastral {
using namespace relation_parts;

namespace {

constexpr const char* kSharedLineCode = "303009";
constexpr const char* kSharedLineLayer = "JZX";
constexpr const char* kLengthApp = "JZXCD";
// Cells of the lookup of the shared-boundary lines by their first point.
constexpr double kCell = 0.01;

double PieceLength(const AcGePoint2dArray& piece) {
    double length = 0;
    for (int i = 0; i + 1 < piece.length(); ++i)
        length += piece[i].distanceTo(piece[i + 1]);
    return length;
}

std::uint64_t CellKey(const AcGePoint2d& p, int dx, int dy) {
    const auto cx = static_cast<std::int64_t>(std::floor(p.x / kCell)) + dx;
    const auto cy = static_cast<std::int64_t>(std::floor(p.y / kCell)) + dy;
    return geometry::ExactCellKey(cx, cy);
}

// The first entry of each cell that has one: an open-addressed table, as most look-ups are of
// empty cells round a point.
class CellHeads {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    std::size_t Find(std::uint64_t cell) const {
        if (slots_.empty())
            return kNone;
        for (std::size_t i = Home(cell);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].head == kNone)
                return kNone;
            if (slots_[i].cell == cell)
                return slots_[i].head;
        }
    }
    // The cell's head, made `entry` when the cell had none.
    std::size_t Insert(std::uint64_t cell, std::size_t entry) {
        if (2 * (count_ + 1) > slots_.size())
            Grow();
        std::size_t i = Home(cell);
        for (; slots_[i].head != kNone; i = (i + 1) & (slots_.size() - 1))
            if (slots_[i].cell == cell)
                return slots_[i].head;
        slots_[i] = {cell, entry};
        ++count_;
        return entry;
    }

private:
    struct Slot {
        std::uint64_t cell = 0;
        std::size_t head = kNone;
    };
    std::size_t Home(std::uint64_t cell) const {
        std::uint64_t h = cell * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
        return static_cast<std::size_t>(h) & (slots_.size() - 1);
    }
    void Grow() {
        std::vector<Slot> old(std::max<std::size_t>(64, 2 * slots_.size()));
        old.swap(slots_);
        count_ = 0;
        for (const Slot& slot : old)
            if (slot.head != kNone)
                Insert(slot.cell, slot.head);
    }
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// The shared-boundary lines made so far, found by their end points. Each keeps the piece it was
// made through where the run keeps the parcels' lines.
class SharedLines {
public:
    // The line through the same points, either way round, with its GDDM.
    const std::pair<AcDbObjectId, std::string>* Find(const AcGePoint2dArray& piece) const {
        for (int end : {0, piece.length() - 1})
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    for (std::size_t k = cells_.Find(CellKey(piece[end], dx, dy)); k != kNone; k = lines_[k].nextInCell)
                        if (ArePointListsEqual(*lines_[k].points, piece))
                            return &lines_[k].made;
                }
        return nullptr;
    }
    // The piece must stay where it is while these lines are looked up.
    const std::pair<AcDbObjectId, std::string>* Add(AcDbObjectId id, std::string gddm, const AcGePoint2dArray& piece) {
        // Each cell's lines are chained in the order they were made.
        const std::size_t added = lines_.size();
        const std::size_t head = cells_.Insert(CellKey(piece[0], 0, 0), added);
        if (head != added) {
            std::size_t last = head;
            while (lines_[last].nextInCell != kNone)
                last = lines_[last].nextInCell;
            lines_[last].nextInCell = added;
        }
        lines_.push_back({{id, std::move(gddm)}, &piece, kNone});
        return &lines_.back().made;
    }

private:
    static constexpr std::size_t kNone = CellHeads::kNone;
    struct Line {
        std::pair<AcDbObjectId, std::string> made;
        const AcGePoint2dArray* points;
        std::size_t nextInCell;  // the next line made in the same cell, or kNone
    };
    std::deque<Line> lines_;  // stays where it is as it grows
    CellHeads cells_;         // each cell's first line
};

// A polyline through the piece with the shared-line code, the boundary line's data and its length.
// It gets all of them before it joins the drawing, so that no change of it need be recorded.
AcDbObjectId CreateSharedLine(const ParcelLine& line, std::string& gddm) {
    auto polyline = std::make_unique<AcDbPolyline>(static_cast<unsigned>(line.piece.length()));
    for (int i = 0; i < line.piece.length(); ++i)
        polyline->addVertexAt(static_cast<unsigned>(i), line.piece[i]);
    resbuf* copied = nullptr;
    {
        AcDbObject* carrier = nullptr;
        if (acdbOpenObject(carrier, line.carrier, AcDb::kForRead) == Acad::eOk) {
            copied = carrier->xData();
            carrier->close();
        }
    }
    // One chain, parsed once: the code, the line's data (whatever code it had gives way), the length
    // as SetXDataReal stores it (its "%f" text read back).
    resbuf* data = acutBuildList(1001, kFeatureCodeApp, 1000, kSharedLineCode, 0);
    resbuf* last = data->rbnext;
    gddm.clear();
    bool skipping = false;
    for (resbuf* item = copied; item != nullptr;) {
        resbuf* next = item->rbnext;
        item->rbnext = nullptr;
        if (item->restype == 1001) {
            skipping = platform::text::GbkEqualNoCase(item->resval.rstring, kFeatureCodeApp);
            if (platform::text::GbkEqualNoCase(item->resval.rstring, "GDDM") && next != nullptr &&
                next->restype == 1000)
                gddm = next->resval.rstring;
        }
        if (skipping) {
            acutRelRb(item);
        } else {
            last->rbnext = item;
            last = item;
        }
        item = next;
    }
    last->rbnext = acutBuildList(1001, kLengthApp, 1040, RealAtSixDecimals(PieceLength(line.piece)), 0);
    polyline->setXData(data);
    acutRelRb(data);
    return drawingutil::FinishCodedEntity(polyline.release(), nullptr, kSharedLineLayer, nullptr);
}

}  // namespace

TableOutcome WriteJzxReGd(CRelationExport& context, const BoundaryPointIndex& index) {
    static const DbfFieldDef kFields[] = {{"JZXDM", 0, 30, 0}, {"GDDM", 0, 30, 0}};
    struct Pair {
        // JZXDM of the boundary line and GDDM of the shared line, where the run keeps them.
        const std::string* line;
        const std::string* shared;
    };
    // First the shared-boundary lines, one per piece of outline however many parcels share it.
    std::vector<Pair> pairs;
    SharedLines made;
    acdbRegApp(kLengthApp);
    acdbRegApp(kFeatureCodeApp);
    for (const CRelationExport::Parcel& parcel : context.parcels) {
        bool whole = false;
        const std::vector<ParcelLine>* lines = ReadParcelLines(context, parcel.id, index, whole);
        if (lines == nullptr || !whole)
            continue;
        for (const ParcelLine& line : *lines) {
            if (line.piece.isEmpty())
                continue;
            const std::pair<AcDbObjectId, std::string>* shared = made.Find(line.piece);
            if (shared == nullptr) {
                std::string gddm;
                const AcDbObjectId id = CreateSharedLine(line, gddm);
                if (id.isNull())
                    continue;
                shared = made.Add(id, std::move(gddm), line.piece);
                context.sharedLines.append(id);
            }
            pairs.push_back({&line.code, &shared->second});
        }
    }
    RelationTable table(context, "jzx_re_gd", kFields, 2);
    if (const TableOutcome created = table.Create(static_cast<int>(pairs.size())); created != TableOutcome::Written)
        return created;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        table.Step(static_cast<int>(i));
        table.writer.SetFieldByName("JZXDM", *pairs[i].line);
        table.writer.SetFieldByName("GDDM", *pairs[i].shared);
        table.writer.WriteRecord(true);
    }
    return table.Close();
}

}  // namespace cadastral
