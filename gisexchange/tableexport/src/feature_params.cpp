/*
 * Looks up the exchange row of an entity's feature code and packs the row's values into the byte
 * blocks of line and area parameters that the GIS calls take, using fixed defaults when the code
 * has no row. It also writes a point list as a line and lists a selection's members.
 */
#include "feature_params.h"

#include <cstdint>

#include "drawingutil/feature_codes.h"
#include "drawingutil/selection_ids.h"

namespace gisexchange {

std::string CodeOf(const ads_name entity) {
    std::string code;
    GetEntityCode(entity, code);
    return code;
}

const ExchangeRow* RowOf(const std::string& code) {
    const int index = FindTableIndex(code.c_str());
    // The result points into ExchangeRows() itself rather than to a copy.
    return index < 0 ? nullptr : &ExchangeRows()[static_cast<std::size_t>(index)];
}

LineParams MakeLineParams(const ExchangeRow* row, bool edge) {
    LineParams b;
    // Without a row, only offsets 0 and 4 are set to 1, plus 21 and 31 for an edge. With a row,
    // the edge flag changes nothing.
    if (row == nullptr) {
        b.Put16(0, 1);
        b.Put32(4, 1);
        if (edge) {
            b.Put32(21, 1);
            b.Put32(31, 1);
        }
        return b;
    }
    b.Put16(0, static_cast<std::uint16_t>(row->i1));
    b.bytes[2] = static_cast<BYTE>(row->i9);
    // Byte 3 is always 1 when a row exists.
    b.bytes[3] = 1;
    b.Put32(4, static_cast<std::uint32_t>(row->i6));
    b.PutFloat(8, row->i5);
    b.PutFloat(13, row->i3);
    b.PutFloat(17, row->i4);
    b.Put32(21, static_cast<std::uint32_t>(row->i7));
    b.Put16(25, static_cast<std::uint16_t>(row->i8));
    return b;
}

AreaParams MakeAreaParams(const ExchangeRow* row) {
    AreaParams b;
    if (row == nullptr) {
        b.Put32(0, 9);
        return b;
    }
    b.Put32(0, static_cast<std::uint32_t>(row->i6));
    b.Put16(4, static_cast<std::uint16_t>(row->i7));
    b.PutFloat(6, row->i4);
    b.PutFloat(10, row->i3);
    b.Put32(14, static_cast<std::uint32_t>(row->i9));
    b.Put16(21, static_cast<std::uint16_t>(row->i8));
    return b;
}

LONG WriteLine(GisOutputFile& output, const AcGePoint2dArray& points, const LineParams& params) {
    // With no open file or fewer than two points, -1 is returned without calling GisWriteLine. Any
    // non-positive number from that call also becomes -1, so callers only need to test for a
    // positive result.
    if (output.handles.file <= 0 || points.length() < 2)
        return -1;
    std::vector<D_DOT> dots;
    dots.reserve(static_cast<std::size_t>(points.length()));
    for (int i = 0; i < points.length(); ++i) {
        const AcGePoint2d& p = points[i];
        dots.push_back({p.x, p.y});
    }
    const LONG number = GisWriteLine(output.handles.file, dots.data(), static_cast<LONG>(dots.size()), params.bytes, 2);
    return number > 0 ? number : -1;
}

std::vector<AcDbObjectId> Members(const ads_name selection) {
    std::vector<AcDbObjectId> ids;
    drawingutil::AppendMemberIds(selection, ids);
    return ids;
}

}  // namespace gisexchange
