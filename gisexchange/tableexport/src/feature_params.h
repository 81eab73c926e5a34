// What the geometry writers of the table export share: the exchange row of a feature code and the
// graphic parameters it gives, writing a line, and the members of a selection.
#pragma once

#include <string>
#include <vector>

#include "gisexchange/exchange_table.h"
#include "gisexchange/param_blocks.h"
#include "gisexchange/table_export.h"
#include "platform/cad/ac_array.h"

namespace gisexchange {

std::string CodeOf(const ads_name entity);
// The exchange row of the code; null when it has none.
const ExchangeRow* RowOf(const std::string& code);
// The parameters of a line from the row (defaults without one); an edge of an area also has them
// for its area's side.
LineParams MakeLineParams(const ExchangeRow* row, bool edge);
AreaParams MakeAreaParams(const ExchangeRow* row);
// The line's number in the file, -1 when it was not written.
LONG WriteLine(GisOutputFile& output, const AcGePoint2dArray& points, const LineParams& params);
std::vector<AcDbObjectId> Members(const ads_name selection);

}  // namespace gisexchange
