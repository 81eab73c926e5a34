/*
 * Rounds the coordinates of every entity carrying "MIRET" extended data to the decimals chosen in
 * a dialog. RESETPRECISION reads planar and elevation decimals and hands them to a
 * PrecisionCorrector. CorrectDrawingPrecision routes each selected entity either to the map-patch
 * path or by type name to a rounding method. Each method writes a point back only when it moved,
 * and counts it. Each moved map-patch vertex is also inserted into district polylines whose
 * straight edge it lies on. Block references on "KZD" are gathered during the pass and redrawn
 * afterwards, after which the current layer is set to "0".
 */
#include "cadastral/precision_corrector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cadastral/config_tables.h"
#include "cadastral/main_app_services.h"
#include "cadastral/module_resources.h"
#include "cadastral/precision_dialog.h"
#include "cadastral/region_selection.h"
#include "drawingutil/document_lock.h"
#include "drawingutil/entity_types.h"
#include "drawingutil/feature_codes.h"
#include "drawingutil/host_objects.h"
#include "drawingutil/layers.h"
#include "drawingutil/polygon_selection.h"
#include "drawingutil/polyline_vertices.h"
#include "drawingutil/progress_scope.h"
#include "drawingutil/selection_set.h"
#include "platform/cad/ads_entity.h"
#include "platform/cad/ads_units.h"
#include "platform/cad/command_processor.h"
#include "platform/cad/db_2d_polyline.h"
#include "platform/cad/db_block_reference.h"
#include "platform/cad/db_circle.h"
#include "platform/cad/db_entity.h"
#include "platform/cad/db_line.h"
#include "platform/cad/db_object_iterator.h"
#include "platform/cad/db_point.h"
#include "platform/cad/db_polyline.h"
#include "platform/cad/db_vertex.h"
#include "platform/cad/main_frame.h"
#include "platform/cad/selection.h"
#include "platform/text/gbk.h"

namespace cadastral {

using drawingutil::Opened;

namespace {

// Entities whose code matches this string take RoundMapPatch instead of the type dispatch.
constexpr const char* kMapPatchCode = "310000";
// A map-patch vertex that rounding shifts by no more than this on both axes is left unwritten,
// uncounted and unshared.
constexpr double kMoved = 1e-6;
// Distance within which a point counts as lying on a district edge or at a district vertex.
constexpr double kOnEdge = 1e-6;
// Half side of the square searched around a moved vertex, so the square is 0.002 wide.
constexpr double kSearchHalfSide = 0.001;

// Decimals that a double of this size can still tell apart: a finer step would only echo noise
// back, so such a count changes nothing.
bool Resolvable(double value, int decimals) {
    // Negative counts and NaN or infinite values make both rounding functions return the value
    // unchanged.
    if (decimals < 0 || !std::isfinite(value))
        return false;
    // Doubles hold every integer only up to 2^53. For example, 123456.789 at 10 decimals scales to
    // about 1.2e15 and passes, while at 12 decimals it scales to about 1.2e17 and is returned as
    // it was.
    const double scaled = std::abs(value) * std::pow(10.0, decimals);
    return std::isfinite(scaled) && scaled < 9007199254740992.0;  // 2^53
}

// Rounded as the C library prints a fixed-point number.
double RoundAsPrinted(double value, int decimals) {
    if (!Resolvable(value, decimals))
        return value;
    // Measuring with a null buffer gives the length without its terminator, hence the +1 below.
    const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    if (length <= 0)
        return value;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
    // Reading the printed text back gives the double nearest to exactly what the C library would
    // have written.
    return std::strtod(text.c_str(), nullptr);
}

// Used for type names, layer names and feature classes, so "LINE" and "line" match.
bool Same(const char* a, const char* b) { return platform::text::GbkEqualNoCase(a, b); }

// z is passed through untouched; only "GCD" block references get their z rounded, separately.
AcGePoint3d RoundXY(const AcGePoint3d& point, int decimals) {
    return AcGePoint3d(PrecisionCorrector::RoundToDecimals(point.x, decimals),
                       PrecisionCorrector::RoundToDecimals(point.y, decimals), point.z);
}

// True (and counted) when rounding moved the point at all.
bool CountIfMoved(const AcGePoint3d& before, const AcGePoint3d& after, int& changes) {
    // Exact comparison, so any shift at all counts once per point, while a point already on the
    // grid is neither counted nor rewritten.
    if (before.x == after.x && before.y == after.y && before.z == after.z)
        return false;
    ++changes;
    return true;
}

// An entity whose code has no record is not a district.
bool IsDistrict(const ads_name entity) {
    std::string code, featureClass;
    GetEntityCode(entity, code);
    return FindCodeRecord(code, featureClass) && Same(featureClass.c_str(), "XZQ");
}

// Within the tolerance of the straight segment between a and b (not of the line through them).
bool OnSegment(const AcGePoint2d& p, const AcGePoint2d& a, const AcGePoint2d& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // The projection is clamped to the segment. For a=(0,0), b=(10,0), p=(12,0): t=1.2 becomes 1,
    // the nearest point is (10,0), the distance is 2, so the result is false. A zero-length
    // segment measures from a.
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)) <= kOnEdge;
}

// Gives the district a vertex at p when p lies on one of its straight edges and none of its
// vertices is there already. An arc edge is left whole: a vertex on its chord would bend it.
void AddSharedVertex(const ads_name district, const AcGePoint2d& p) {
    AcGePoint2dArray vertices;
    if (!GetCurvePoints(district, vertices, 0) || vertices.isEmpty())
        return;
    Opened<AcDbObject> object(district, AcDb::kForWrite);
    // Only lightweight polylines receive the vertex; other district shapes are left as they are.
    AcDbPolyline* polyline = AsPolyline(object.get());
    if (polyline == nullptr)
        return;
    const int count = vertices.length();
    for (int j = 0; j < count; ++j)
        if (std::abs(vertices[j].x - p.x) <= kOnEdge && std::abs(vertices[j].y - p.y) <= kOnEdge)
            return;
    // A zero bulge at vertex `from` means the segment from it to the next vertex is straight.
    auto straight = [&](int from) {
        double bulge = 0;
        polyline->getBulgeAt(static_cast<unsigned>(from), bulge);
        return bulge == 0;
    };
    // Only the first matching edge gets p. It is inserted at index j, between j-1 and j, with zero
    // bulge so both halves stay straight.
    for (int j = 1; j < count; ++j) {
        if (straight(j - 1) && OnSegment(p, vertices[j - 1], vertices[j])) {
            polyline->addVertexAt(static_cast<unsigned>(j), p, 0, -1, -1);
            return;
        }
    }
    // The closing edge, from the last vertex back to the first, exists only on a closed ring; p is
    // then appended after the last vertex.
    if (polyline->isClosed() && count > 2 && straight(count - 1) && OnSegment(p, vertices[count - 1], vertices[0]))
        polyline->addVertexAt(static_cast<unsigned>(count), p, 0, -1, -1);
}

void ShareWithDistricts(const AcGePoint2d& p) {
    const AcGePoint2dArray square = SquareAround(p, kSearchHalfSide);
    drawingutil::SelectionSet found;
    // A crossing ("cp") selection takes districts that merely touch the square; if nothing is
    // selected, there is nothing to share with.
    if (!SelectByPolygon(square, found.Fill(), "cp", 0, 1)) {
        found.Drop();
        return;
    }
    const int length = found.Length();
    for (int k = 0; k < length; ++k) {
        ads_name entity;
        if (found.At(k, entity) && IsDistrict(entity))
            AddSharedVertex(entity, p);
    }
}

}  // namespace

double PrecisionCorrector::RoundToDecimals(double value, int decimals) {
    if (!Resolvable(value, decimals))
        return value;
    // The host writes at most 8 decimals, rounding halves away from zero; below 1e15 steps the
    // text it writes reads back as the whole number of steps over the step count (no negative
    // zero), so that quotient is the answer without writing and reading the text. Each
    // coordinate of a whole drawing passes here.
    const int shown = std::min(decimals, 8);
    const double scale = std::pow(10.0, shown);
    const double steps = value * scale;
    // For example, 3e7 at 8 decimals is 3e15 steps, too many for the quotient, so the host formats
    // it instead.
    if (std::abs(steps) < 1e15) {
        const double whole = std::round(steps);
        // This maps -0.0 to +0.0. For example, -0.0001 at 2 decimals gives 0, not -0.
        return whole == 0.0 ? 0.0 : whole / scale;
    }
    char text[64];
    // Mode 2 is decimal notation; if the host fails, the value is kept unchanged.
    if (acdbRToS(value, 2, decimals, text) != RTNORM)
        return value;
    return std::strtod(text, nullptr);
}

// Each vertex is read with the elevation as z and written back as 2D only when x or y moved.
void PrecisionCorrector::RoundLightweightPolyline(AcDbObjectId id, int& changes) const {
    Opened<AcDbObject> object(id, AcDb::kForWrite);
    AcDbPolyline* polyline = AsPolyline(object.get());
    if (polyline == nullptr)
        return;
    for (unsigned i = 0; i < polyline->numVerts(); ++i) {
        AcGePoint3d point;
        polyline->getPointAt(i, point);
        const AcGePoint3d rounded = RoundXY(point, planarDecimals_);
        if (CountIfMoved(point, rounded, changes))
            polyline->setPointAt(i, AcGePoint2d(rounded.x, rounded.y));
    }
}

// Old-style polylines, 2D and 3D: their vertices are objects of their own, each rounded in place
// with its z kept.
void PrecisionCorrector::RoundOldPolyline(AcDbObjectId id, int& changes) const {
    Opened<AcDbEntity> entity(id, AcDb::kForRead);
    std::unique_ptr<AcDbObjectIterator> it;
    if (AcDb2dPolyline* polyline = As2dPolyline(entity.get()))
        it.reset(polyline->vertexIterator());
    else if (auto* spatial = AcDb3dPolyline::cast(entity.get()))
        it.reset(spatial->vertexIterator());
    // The iterator outlives the close; each vertex is then opened for write by its own id.
    entity.close();
    if (!it)
        return;
    for (it->start(); !it->done(); it->step()) {
        Opened<AcDbObject> object(it->objectId(), AcDb::kForWrite);
        if (AcDb2dVertex* vertex = As2dVertex(object.get())) {
            const AcGePoint3d point = vertex->position();
            const AcGePoint3d rounded = RoundXY(point, planarDecimals_);
            if (CountIfMoved(point, rounded, changes))
                vertex->setPosition(rounded);
        } else if (auto* vertex3d = AcDb3dPolylineVertex::cast(object.get())) {
            const AcGePoint3d point = vertex3d->position();
            const AcGePoint3d rounded = RoundXY(point, planarDecimals_);
            if (CountIfMoved(point, rounded, changes))
                vertex3d->setPosition(rounded);
        }
    }
}

// Only the centre is rounded; the radius is kept.
void PrecisionCorrector::RoundCircle(AcDbObjectId id, int& changes) const {
    Opened<AcDbObject> object(id, AcDb::kForWrite);
    if (AcDbCircle* circle = AsCircle(object.get())) {
        const AcGePoint3d centre = circle->center();
        const AcGePoint3d rounded = RoundXY(centre, planarDecimals_);
        if (CountIfMoved(centre, rounded, changes))
            circle->setCenter(rounded);
    }
}

// Each endpoint is counted on its own, so a line with both ends moved adds 2.
void PrecisionCorrector::RoundLine(AcDbObjectId id, int& changes) const {
    Opened<AcDbObject> object(id, AcDb::kForWrite);
    AcDbLine* line = AsLine(object.get());
    if (line == nullptr)
        return;
    const AcGePoint3d start = line->startPoint();
    const AcGePoint3d roundedStart = RoundXY(start, planarDecimals_);
    if (CountIfMoved(start, roundedStart, changes))
        line->setStartPoint(roundedStart);
    const AcGePoint3d end = line->endPoint();
    const AcGePoint3d roundedEnd = RoundXY(end, planarDecimals_);
    if (CountIfMoved(end, roundedEnd, changes))
        line->setEndPoint(roundedEnd);
}

void PrecisionCorrector::RoundBlockReference(AcDbObjectId id, int& changes, ads_name controlPoints) const {
    AcDbBlockReference* reference = nullptr;
    if (OpenBlockReference(reference, id, AcDb::kForWrite) != Acad::eOk)
        return;
    const std::string layer = LayerNameOf(reference);
    const AcGePoint3d position = reference->position();
    AcGePoint3d rounded = RoundXY(position, planarDecimals_);
    // Only references on "GCD" also round their z, to the elevation decimals.
    if (Same(layer.c_str(), "GCD"))
        rounded.z = RoundToDecimals(position.z, elevationDecimals_);
    if (CountIfMoved(position, rounded, changes))
        reference->setPosition(rounded);
    reference->close();
    // Every "KZD" reference is collected, moved or not, after its reference is closed.
    if (Same(layer.c_str(), "KZD")) {
        ads_name entity;
        if (drawingutil::NameOf(id, entity))
            acedSSAdd(entity, controlPoints, controlPoints);
    }
}

void PrecisionCorrector::RoundPoint(AcDbObjectId id, int& changes) const {
    Opened<AcDbObject> object(id, AcDb::kForWrite);
    if (auto* point = AcDbPoint::cast(object.get())) {
        const AcGePoint3d position = point->position();
        const AcGePoint3d rounded = RoundXY(position, planarDecimals_);
        if (CountIfMoved(position, rounded, changes))
            point->setPosition(rounded);
    }
}

// Each moved vertex is written and closed before the districts around it are looked for, so that
// the selection sees the patch where it now is.
void PrecisionCorrector::RoundMapPatch(AcDbObjectId id, int& changes) const {
    // The vertices are copied and the patch closed before any write, so each write below reopens
    // it.
    AcGePoint2dArray vertices;
    {
        Opened<AcDbObject> object(id, AcDb::kForRead);
        AcDbPolyline* polyline = AsPolyline(object.get());
        if (polyline == nullptr)
            return;
        for (unsigned i = 0; i < polyline->numVerts(); ++i) {
            AcGePoint2d point;
            polyline->getPointAt(i, point);
            vertices.append(point);
        }
    }
    for (int i = 0; i < vertices.length(); ++i) {
        // Rounding here follows the printed text, not RoundToDecimals. For example, at 3 decimals
        // x=10.0004 becomes 10.000, a shift of 4e-4 > kMoved, so it is written.
        const AcGePoint2d p(RoundAsPrinted(vertices[i].x, planarDecimals_),
                            RoundAsPrinted(vertices[i].y, planarDecimals_));
        if (std::abs(p.x - vertices[i].x) <= kMoved && std::abs(p.y - vertices[i].y) <= kMoved)
            continue;
        {
            Opened<AcDbObject> object(id, AcDb::kForWrite);
            AcDbPolyline* polyline = AsPolyline(object.get());
            // If the patch is no longer a lightweight polyline, the remaining vertices are
            // skipped, including their sharing.
            if (polyline == nullptr)
                return;
            polyline->setPointAt(static_cast<unsigned>(i), p);
            // One count per written vertex, whether one axis moved or both.
            ++changes;
        }
        ShareWithDistricts(p);
    }
}

// Types not listed here, text for instance, are left untouched.
void PrecisionCorrector::RoundByType(AcDbObjectId id, const std::string& typeName, int& changes,
                                     ads_name controlPoints) const {
    const char* type = typeName.c_str();
    if (Same(type, "lwpolyline"))
        RoundLightweightPolyline(id, changes);
    else if (Same(type, "polyline"))
        RoundOldPolyline(id, changes);
    else if (Same(type, "circle"))
        RoundCircle(id, changes);
    else if (Same(type, "line"))
        RoundLine(id, changes);
    else if (Same(type, "insert"))
        RoundBlockReference(id, changes, controlPoints);
    else if (Same(type, "point"))
        RoundPoint(id, changes);
}

void PrecisionCorrector::CorrectDrawingPrecision() {
    drawingutil::SelectionSet selection;
    {
        // The -3/1001 pair filters on extended data of the "MIRET" application, and "X" scans the
        // whole database without prompting. If the filter cannot be built or the scan finds
        // nothing, the command does nothing.
        drawingutil::Chain filter(acutBuildList(-3, 1001, "MIRET", RTNONE));
        if (!filter || acedSSGet("X", nullptr, nullptr, filter.get(), selection.Fill()) != RTNORM) {
            selection.Drop();
            return;
        }
    }
    const int length = selection.Length();
    // An empty set is created up front for RoundBlockReference to add control points to.
    drawingutil::SelectionSet controlPoints;
    if (acedSSAdd(nullptr, nullptr, controlPoints.Fill()) != RTNORM)
        controlPoints.Drop();
    int changes = 0;
    {
        drawingutil::ProgressScope progress("正在修正精度....", static_cast<int>(length));
        std::string typeName, code;
        for (Adesk::Int32 i = 0; i < length; ++i) {
            progress.Step(static_cast<int>(i));
            ads_name entity;
            AcDbObjectId id;
            if (!selection.At(i, entity, id) || !GetEntityTypeName(entity, typeName))
                continue;
            GetEntityCode(entity, code);
            // The code is checked before the type, so an entity with this code that is not a
            // lightweight polyline is not rounded at all.
            if (Same(code.c_str(), kMapPatchCode))
                RoundMapPatch(id, changes);
            else
                RoundByType(id, typeName, changes, controlPoints.Name());
        }
        selection.Free();
    }
    // Turns off command echo for the commands that follow.
    acedCommand(RTSTR, "CMDECHO", RTSTR, "0", RTNONE);
    // "M" makes "KZD" the current layer, creating it if absent; the empty string ends the command.
    acedCommand(RTSTR, "LAYER", RTSTR, "M", RTSTR, "KZD", RTSTR, "", RTNONE);
    acedCommand(RTSTR, "linetype", RTSTR, "s", RTSTR, "continuous", RTSTR, "", RTNONE);
    // The main application redraws each control point at its rounded place, on "KZD".
    for (Adesk::Int32 i = 0; i < controlPoints.Length(); ++i) {
        ads_name block;
        if (controlPoints.At(i, block))
            RunRedero(block);
    }
    controlPoints.Free();
    // The current layer ends as "0", whichever layer was current before.
    acedCommand(RTSTR, "LAYER", RTSTR, "M", RTSTR, "0", RTSTR, "", RTNONE);
}

void RESETPRECISION() {
    // The document stays locked for the dialog and the whole correction.
    drawingutil::DocumentLock lock;
    int planar = kMinPlanarDecimals, elevation = kMinElevationDecimals;
    {
        CAcModuleResourceOverride resources;
        CPrecisionDlg dialog(acedGetAcadFrame());
        // Cancelling the dialog leaves the drawing unchanged.
        if (dialog.DoModal() != IDOK)
            return;
        planar = dialog.m_planarDecimals;
        elevation = dialog.m_elevationDecimals;
    }
    PrecisionCorrector corrector(planar, elevation);
    corrector.CorrectDrawingPrecision();
}

}  // namespace cadastral
