/*
 * Turns geometry point lists into host point arrays and tells whether an entity's feature code
 * belongs to a named class in the code table.
 */
#include "check_steps.h"

#include <string>

#include "cadastral/config_tables.h"
#include "cadastral/entity_selection.h"
#include "drawingutil/feature_codes.h"
#include "platform/cad/ads_entity.h"
#include "platform/text/gbk.h"

namespace cadastral::detail {

// Points are copied in order.
AcGePoint2dArray ToHostPoints(const geometry::PointList& points) {
    AcGePoint2dArray host;
    for (const geometry::Point2d& p : points)
        host.append(AcGePoint2d(p.x, p.y));
    return host;
}

bool CodeOfClass(const ads_name entity, const char* featureClass) {
    std::string code, found;
    GetEntityCode(entity, code);
    // An empty code or a code with no record in the table is never of the class.
    return !code.empty() && FindCodeRecord(code, found) && platform::text::GbkEqualNoCase(found.c_str(), featureClass);
}

}  // namespace cadastral::detail
