#include <memory>
#include <string>
#include <vector>

#include "cadastral/attribute_data.h"
#include "cadastral/parcel_boundary.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/point_rings.h"
#include "platform/cad/ads_entity.h"
#include "relation_table_parts.h"

namespace cadastral {
using namespace relation_parts;

namespace {

constexpr const char* kLineNoteCode = "302010";
constexpr const char* kPointNoteCode = "301001";
constexpr double kSharedStartTolerance = 0.000001;

// The parcel's boundary lines in the outline's own order from its first boundary point. The codes
// of a segment sit on the vertex that starts it counter-clockwise, so on a clockwise outline a
// line's codes are on its end vertex and on a counter-clockwise one on its start vertex. False
// when the parcel cannot be read; `whole` tells whether each line has its piece of the outline.
bool ReadParcelLinesOf(AcDbObjectId parcel, const BoundaryPointIndex& index, double pieceTolerance,
                       std::vector<ParcelLine>& lines, bool& whole) {
    lines.clear();
    whole = false;
    // Turned and read once for its lines, its turning sense and its vertices.
    TurnedParcel turned;
    if (!ReadTurnedParcel(parcel, index, turned))
        return false;
    const std::vector<AcGePoint2dArray>& pieces = turned.lines;
    // The turning sense of the vertices the boundary keeps (those without a point of the second
    // class alone), so that the points come back in the outline's own order.
    AcGePoint2dArray kept;
    for (int i = 0; i < turned.outline.length(); ++i) {
        const AcGePoint2d& p = turned.outline[i];
        AcGePoint2d centre;
        AcDbObjectId id;
        if (!index.FindBoundaryPoint(p, centre, id) && index.FindSecondClassPoint(p, centre, id))
            continue;
        kept.append(p);
    }
    const bool clockwise = IsRingClockwise(kept);
    AcDbObjectIdArray ids;
    AcGePoint2dArray points;
    AcGeDoubleArray lengths;
    if (!CollectTurnedParcelBoundary(parcel, turned.secondClassPoints, ids, points, lengths, clockwise ? 1 : 0))
        return false;
    const int m = points.length();
    if (ids.length() != m)
        return false;
    lines.reserve(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
        ParcelLine line;
        // The id list starts with the vertex of the second point.
        line.carrier = clockwise ? ids[i] : ids[(i + m - 1) % m];
        line.code = Attribute(line.carrier, "JZXDM");
        line.start = points[i];
        for (const AcGePoint2dArray& piece : pieces)
            if (piece.length() >= 2 && piece[0].distanceTo(points[i]) <= pieceTolerance) {
                line.piece = piece;
                break;
            }
        lines.push_back(std::move(line));
    }
    whole = static_cast<int>(pieces.size()) == m;
    return true;
}

}  // namespace

namespace relation_parts {
namespace {

ParcelLineCache::Entry& CacheEntry(CRelationExport& context, AcDbObjectId parcel) {
    if (!context.parcelLines)
        context.parcelLines = std::make_shared<ParcelLineCache>();
    return *context.parcelLines->parcels.TryEmplace(Key(parcel)).first;
}

}  // namespace

// The parcel's lines as read on the run's first request. Pieces and points are the same vertices,
// so one tolerance serves every table.
const std::vector<ParcelLine>* ReadParcelLines(CRelationExport& context, AcDbObjectId parcel,
                                               const BoundaryPointIndex& index, bool& whole) {
    ParcelLineCache::Entry& entry = CacheEntry(context, parcel);
    if (!entry.linesRead) {
        entry.linesRead = true;
        entry.read = ReadParcelLinesOf(parcel, index, kSharedStartTolerance, entry.lines, entry.whole);
    }
    whole = entry.whole;
    return entry.read ? &entry.lines : nullptr;
}

// The parcel's notes as read on the run's first request: the texts of its group by their code.
const ParcelLineCache::Entry& ReadParcelNotes(CRelationExport& context, AcDbObjectId parcel) {
    ParcelLineCache::Entry& entry = CacheEntry(context, parcel);
    if (entry.notesRead)
        return entry;
    entry.notesRead = true;
    std::string code;
    AcDbObjectIdArray members;
    ReadGroupMembers(parcel, members);
    for (int i = 0; i < members.length(); ++i) {
        const AcDbObjectId member = members[i];
        ads_name name;
        if (!ReadTextCode(member, code) || !drawingutil::NameOf(member, name))
            continue;
        if (code == kLineNoteCode)
            entry.lineNotes.push_back(member);
        else if (!code.empty() && code != kPointNoteCode)
            entry.otherNotes.push_back(member);
    }
    return entry;
}

}  // namespace relation_parts

}  // namespace cadastral
