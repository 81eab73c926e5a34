/*
 * Carries the drawing's UCS and the active viewport's view between a drawing file and the
 * database: on reading, ApplyHeaderUcs takes the UCS from the kept header variables and
 * ApplyActiveViewport takes twist and direction from the "*Active" viewport record into a
 * ViewState. On saving, HeaderWithUcs, ShowViewInViewport and DefaultViewportView write back what
 * the database and its view hold at that moment. kUcsVariables ties each UCS header name to the
 * database getter for its current value. KeptPoint and ViewOfTags parse the file's groups, and
 * kDegrees converts the twist between the file's degrees and the view's radians.
 */
#include "dxf_view_settings.h"

#include <strings.h>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "display_frame.h"
#include "drawing_services.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_kept_symbol_records.h"
#include "platform/cad/db_symbol_table.h"
#include "platform/cad/view_state.h"

namespace platform::cad {
namespace {

// Degrees per radian: a 51 of 90 becomes 90 / 57.2958 ≈ 1.5708 radians when read, and the reverse
// multiplication is applied on writing.
constexpr double kDegrees = 180.0 / 3.14159265358979323846;

// ApplyHeaderUcs relies on the table's order (origin, X axis, Y axis) to fill its values array,
// and HeaderWithUcs uses `of` to get the current value.
struct UcsVariable {
    const char* name;
    AcGePoint3d (*of)(const AcDbDatabase&);
};

AcGePoint3d AsPoint(const AcGeVector3d& v) { return AcGePoint3d(v.x, v.y, v.z); }

const std::array<UcsVariable, 3> kUcsVariables = {{
    {"$UCSORG", [](const AcDbDatabase& db) { return db.ucsOrigin(); }},
    {"$UCSXDIR", [](const AcDbDatabase& db) { return AsPoint(db.ucsXDir()); }},
    {"$UCSYDIR", [](const AcDbDatabase& db) { return AsPoint(db.ucsYDir()); }},
}};

// The point a kept header variable holds (its 10, 20 and 30); false when it has none that reads.
bool KeptPoint(const DxfKeptPart& part, AcGePoint3d& point) {
    // A point needs both x and y, while z keeps whatever the caller put in it. A group that does
    // not parse as a finite number is skipped, and a later group of the same code overrides an
    // earlier one.
    bool x = false, y = false;
    for (const DxfKeptGroup& group : part.groups) {
        char* end = nullptr;
        const double value = std::strtod(group.value.c_str(), &end);
        if (end == group.value.c_str() || !std::isfinite(value))
            continue;
        if (group.code == 10) {
            point.x = value;
            x = true;
        } else if (group.code == 20) {
            point.y = value;
            y = true;
        } else if (group.code == 30) {
            point.z = value;
        }
    }
    return x && y;
}

const DxfKeptPart* KeptVariable(const AcDbDatabase& database, const char* name) {
    const auto& kept = database.dxfKeptParts();
    if (kept == nullptr)
        return nullptr;
    for (const DxfKeptPart& part : kept->header)
        if (part.name == name)
            return &part;
    return nullptr;
}

// to_chars gives the shortest text that reads back as the same value, so 1 gives "1" and then gets
// ".0" appended. Text containing 'e' (1e+20) or 'n' (nan, inf) is left as it is.
std::string Number(double value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, end);
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

DxfKeptPart PointVariable(const char* name, const AcGePoint3d& p) {
    return {name, {{10, Number(p.x), {}}, {20, Number(p.y), {}}, {30, Number(p.z), {}}}};
}

// Exact comparison: any difference at all makes HeaderWithUcs rewrite the kept variable.
bool SamePoint(const AcGePoint3d& a, const AcGePoint3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The first record named "*Active" of the drawing's viewport table: the current viewport's.
const AcDbViewportTableRecord* ActiveViewport(const AcDbDatabase& database) {
    auto* table = AcDbSymbolTable::cast(PeekObject(database.viewportTableId()));
    if (table == nullptr)
        return nullptr;
    for (AcDbObjectId id : table->allRecordIds()) {
        // The name is compared case-insensitively, so "*ACTIVE" matches too, and erased records
        // are passed over.
        auto* record = AcDbViewportTableRecord::cast(PeekObject(id));
        if (record != nullptr && !id.isErased() && strcasecmp(record->name().c_str(), "*Active") == 0)
            return record;
    }
    return nullptr;
}

// The twist (radians) and direction a viewport record's groups give; a plan view without twist
// where they give none, or none of use.
void ViewOfTags(const DxfTagList& tags, double& twist, AcGeVector3d& direction) {
    // The outputs are reset first, so groups that are missing or unusable leave a plan view; of
    // several 51 or 16 groups, the last valid one wins.
    twist = 0;
    direction = AcGeVector3d(0, 0, 1);
    for (const DxfTag& tag : tags) {
        if (tag.code == 51 && std::isfinite(tag.real))
            twist = tag.real / kDegrees;
        else if (tag.code == 16 && std::isfinite(tag.point.x) && std::isfinite(tag.point.y) &&
                 std::isfinite(tag.point.z) && (tag.point.x != 0 || tag.point.y != 0 || tag.point.z != 0))
            direction = AcGeVector3d(tag.point.x, tag.point.y, tag.point.z);
    }
}

bool SameDirection(const AcGeVector3d& a, const AcGeVector3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

std::string ApplyHeaderUcs(AcDbDatabase& database) {
    // Variables that are absent or unreadable keep the world's defaults here. KeptPoint is called
    // before `||` so every variable is read even after one has succeeded.
    AcGePoint3d values[3] = {AcGePoint3d(), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0)};
    bool any = false;
    for (std::size_t i = 0; i < kUcsVariables.size(); ++i)
        if (const DxfKeptPart* part = KeptVariable(database, kUcsVariables[i].name))
            any = KeptPoint(*part, values[i]) || any;
    if (!any)
        return {};
    const AcGeVector3d x = values[1] - AcGePoint3d::kOrigin, y = values[2] - AcGePoint3d::kOrigin;
    if (database.setUcs(values[0], x, y) == Acad::eOk)
        return {};
    // When setUcs refuses the axes, $UCSYDIR is named if the file had it, otherwise $UCSXDIR.
    return KeptVariable(database, "$UCSYDIR") != nullptr ? "$UCSYDIR" : "$UCSXDIR";
}

void ApplyActiveViewport(const AcDbDatabase& database, ViewState& view) {
    double twist = 0;
    AcGeVector3d direction(0, 0, 1);
    if (const AcDbViewportTableRecord* active = ActiveViewport(database))
        ViewOfTags(active->rawTags(), twist, direction);
    view.twist = twist;
    view.direction = direction;
}

std::vector<DxfKeptPart> HeaderWithUcs(const AcDbDatabase& database) {
    std::vector<DxfKeptPart> header;
    if (database.dxfKeptParts() != nullptr)
        header = database.dxfKeptParts()->header;
    // Each kept part with the variable's name is rewritten when it is unreadable or differs, so
    // duplicates are all updated.
    const bool world = IsWorldUcs(database);
    for (const UcsVariable& variable : kUcsVariables) {
        const AcGePoint3d now = variable.of(database);
        bool kept = false;
        for (DxfKeptPart& part : header) {
            if (part.name != variable.name)
                continue;
            kept = true;
            AcGePoint3d read;
            if (!KeptPoint(part, read) || !SamePoint(read, now))
                part = PointVariable(variable.name, now);
        }
        // A variable the file lacked is added only for a non-world UCS, so a world-UCS drawing's
        // header gains nothing.
        if (!kept && !world)
            header.push_back(PointVariable(variable.name, now));
    }
    return header;
}

void ShowViewInViewport(const AcDbDatabase& database, const AcDbObject& record, DxfTagList& tags) {
    const ViewState* view = FindViewOf(database);
    // The comparison is by address, so only the record ActiveViewport finds gets the view; any
    // other viewport record passes through untouched.
    if (view == nullptr || &record != ActiveViewport(database))
        return;
    double twist = 0;
    AcGeVector3d direction;
    ViewOfTags(tags, twist, direction);
    // When the view is unchanged, the tags stay exactly as dxfOutFields wrote them.
    if (twist == view->twist && SameDirection(direction, view->direction))
        return;
    bool twistWritten = false, directionWritten = false;
    // Every 51 and 16 is overwritten, and clearing flat makes the direction's Z be written. Any of
    // the two groups that is missing is appended at the end.
    for (DxfTag& tag : tags) {
        if (tag.code == 51) {
            tag.real = view->twist * kDegrees;
            twistWritten = true;
        } else if (tag.code == 16) {
            tag.point = AcGePoint3d(view->direction.x, view->direction.y, view->direction.z);
            tag.flat = false;
            directionWritten = true;
        }
    }
    if (!directionWritten)
        tags.push_back(DxfTag::Point(16, AcGePoint3d(view->direction.x, view->direction.y, view->direction.z)));
    if (!twistWritten)
        tags.push_back(DxfTag::Real(51, view->twist * kDegrees));
}

DxfTagList DefaultViewportView(const AcDbDatabase& database) {
    DxfTagList tags;
    const ViewState* view = FindViewOf(database);
    // A plan view without twist adds no groups, so the default viewport is written as it was
    // before these groups existed.
    if (view == nullptr || (view->twist == 0 && SameDirection(view->direction, AcGeVector3d(0, 0, 1))))
        return tags;
    tags.push_back(DxfTag::Point(16, AcGePoint3d(view->direction.x, view->direction.y, view->direction.z)));
    tags.push_back(DxfTag::Real(51, view->twist * kDegrees));
    return tags;
}

}  // namespace platform::cad
