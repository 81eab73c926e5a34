/*
 * Checks that an entity has an accepted feature code and is a closed polyline with more than two
 * vertices. When asked, it alerts the user with the first failed check's message. Two wrappers
 * supply the code rule: one accepts a single exact code, the other any code with a given prefix.
 */
#include "drawingutil/outline_checks.h"

#include <string>

#include "platform/cad/ac_array.h"
#include "platform/cad/prompts.h"

#include "drawingutil/curve_kinds.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/polyline_vertices.h"

namespace drawingutil {

bool CheckOutlinePolyline(const ads_name entity, int alert, OutlineCodeRule rule) {
    // Every failure goes through here; an alert is shown only when alert is 1, and false is
    // returned either way.
    auto fail = [alert](const char* message) {
        if (alert == 1)
            acedAlert(message);
        return false;
    };
    std::string code;
    GetEntityCode(entity, code);
    // The code is checked before the shape, so a wrong code is reported even on a valid ring; a
    // null rule always fails.
    if (rule == nullptr || !rule(code))
        return fail("实体编码不对");
    int kind = GetCurveKind(entity, 1);
    if (kind < kCurveLightweight)
        return fail("请选择复合线");
    if (kind < kCurveClosedOffset)
        return fail("复合线没有封闭");
    AcGePoint2dArray points;
    // Two or fewer vertices fail, since a closed outline needs at least three.
    if (!GetCurvePoints(entity, points, 0) || points.length() <= 2)
        return fail("复合线顶点太少");
    return true;
}

}  // namespace drawingutil

namespace {

bool IsParcelCode(std::string_view code) { return code == "300000"; }
// Accepts 300000 itself and any longer or shorter-suffixed code starting 30000, such as 300001.
bool IsParcelClassCode(std::string_view code) { return code.starts_with("30000"); }

}  // namespace

bool CheckParcelPolyline(const ads_name entity, int alert) {
    return drawingutil::CheckOutlinePolyline(entity, alert, IsParcelCode);
}

bool CheckBoundaryPolyline(const ads_name entity, int alert) {
    return drawingutil::CheckOutlinePolyline(entity, alert, IsParcelClassCode);
}
