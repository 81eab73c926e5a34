/*
 * Keeps the current view as a centre and height in display coordinates, and moves it. Show checks
 * a new centre and size and raises the height so that the whole requested width fits the screen's
 * proportions. ExtentsOf walks the drawing's spatial index, skips entities on frozen layers, and
 * collects their boxes either in world coordinates or, through a DisplayFrame, in display
 * coordinates. ZoomExtents and ZoomWindow turn those extents, or two UCS corners, into a display
 * rectangle and pass it to Show. acedSetCurrentView fills a copy of the state from a view record
 * and commits the copy only after Show accepts the record's size.
 */
#include "platform/cad/view_state.h"

#include <algorithm>
#include <cmath>

#include "display_frame.h"
#include "drawing_services.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_symbol_records.h"
#include "platform/cad/db_view_record.h"

DERO_RX_DEFINE_MEMBERS(AcDbViewTableRecord, "VIEW", AcDbKeptSymbolTableRecord)

namespace platform::cad {

// The window is centred on center, using the stored height and the width that Width() gives; z is
// always 0.
AcDbExtents ViewState::Window() const {
    double w = Width();
    return AcDbExtents(AcGePoint3d(center.x - w / 2, center.y - height / 2, 0),
                       AcGePoint3d(center.x + w / 2, center.y + height / 2, 0));
}

bool ViewState::Show(const AcGePoint3d& newCenter, double width, double areaHeight) {
    // The tests are written as !(x > 0) so that NaN fails along with zero, negative and infinite
    // sizes. A rejected call leaves the view as it was.
    if (!(width > 0) || !(areaHeight > 0) || !std::isfinite(width) || !std::isfinite(areaHeight) ||
        !std::isfinite(newCenter.x) || !std::isfinite(newCenter.y))
        return false;
    center = AcGePoint3d(newCenter.x, newCenter.y, 0);
    // Example: on an 800×600 screen, a width of 100 and an areaHeight of 50 give 100·600/800 = 75
    // > 50, so height becomes 75 and the whole width stays visible. A taller area keeps its own
    // height.
    height = std::max(areaHeight, width * screenHeight / screenWidth);
    return true;
}

namespace {

// The extents of the drawing's current space, seen in the frame's display coordinates when one
// is given (each entity's box by its corners), else in the world's.
AcDbExtents ExtentsOf(AcDbDatabase* database, const DisplayFrame* frame) {
    if (database == nullptr)
        database = acdbHostApplicationServices()->workingDatabase();
    AcDbExtents extents;
    // Entities share a few layers: whether the last one asked is frozen is kept, so that the walk
    // reads only the index, not the entities and their layers.
    const ObjectStub* lastLayer = nullptr;
    bool lastFrozen = false;
    ServicesOf(database).index.ForEach([&](std::uint64_t /*slot*/, const Box2d& box, const ObjectStub* layerStub) {
        // The lastLayer == nullptr test forces a lookup for the first entity. An entity with no
        // layer stub gets no layer, so it counts as not frozen.
        if (layerStub != lastLayer || lastLayer == nullptr) {
            auto* layer = layerStub != nullptr ? AcDbLayerTableRecord::cast(layerStub->object.get()) : nullptr;
            lastLayer = layerStub;
            lastFrozen = layer != nullptr && layer->isFrozen();
        }
        if (lastFrozen)
            return;
        if (frame == nullptr) {
            extents.addPoint(AcGePoint3d(box.minX, box.minY, 0));
            extents.addPoint(AcGePoint3d(box.maxX, box.maxY, 0));
            return;
        }
        // All four corners are mapped, not only the two diagonal ones, because a turned display
        // frame can move any corner to the outside of the box.
        for (const AcGePoint2d& corner : {AcGePoint2d(box.minX, box.minY), AcGePoint2d(box.maxX, box.minY),
                                          AcGePoint2d(box.maxX, box.maxY), AcGePoint2d(box.minX, box.maxY)}) {
            const AcGePoint2d shown = frame->WorldToDisplay(corner);
            extents.addPoint(AcGePoint3d(shown.x, shown.y, 0));
        }
    });
    return extents;
}

}  // namespace

AcDbExtents DrawingExtents(AcDbDatabase* database) { return ExtentsOf(database, nullptr); }

bool ZoomExtents(AcDbDatabase* database) {
    if (database == nullptr)
        database = acdbHostApplicationServices()->workingDatabase();
    ViewState& view = ViewOf(database);
    const DisplayFrame frame(*database, view);
    // When the frame reports Plain, the extents are collected in world coordinates without being
    // mapped through it.
    AcDbExtents extents = ExtentsOf(database, frame.Plain() ? nullptr : &frame);
    if (extents.isEmpty())
        return false;
    AcGePoint3d lo = extents.minPoint(), hi = extents.maxPoint();
    AcGePoint3d mid((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 0);
    double w = hi.x - lo.x, h = hi.y - lo.y;
    // A drawing of one point, or of one horizontal or vertical line, keeps a visible size.
    if (w <= 0 && h <= 0) {
        // A single point only recentres the view and keeps its current height.
        view.center = mid;
        return true;
    }
    // Example: a line from (0,0) to (10,0) gives w = 10 and h = 0. On an 800×600 screen h becomes
    // 7.5, so Show receives a real area instead of rejecting a zero height.
    if (h <= 0)
        h = w * view.screenHeight / view.screenWidth;
    if (w <= 0)
        w = h * view.screenWidth / view.screenHeight;
    return view.Show(mid, w, h);
}

bool ZoomWindow(const AcGePoint3d& corner1, const AcGePoint3d& corner2, AcDbDatabase* database) {
    if (database == nullptr)
        database = acdbHostApplicationServices()->workingDatabase();
    ViewState& view = ViewOf(database);
    // The corners are given in the UCS; the window is the display's rectangle they span.
    const DisplayFrame frame(*database, view);
    auto shown = [&frame](const AcGePoint3d& corner) {
        const AcGePoint3d world = frame.UserToWorld(corner);
        return frame.WorldToDisplay(AcGePoint2d(world.x, world.y));
    };
    const AcGePoint2d a = shown(corner1), b = shown(corner2);
    AcGePoint3d mid((a.x + b.x) / 2, (a.y + b.y) / 2, 0);
    // Show rejects a zero width or height, so two corners on the same display row or column leave
    // the view unchanged and return false.
    return view.Show(mid, std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

}  // namespace platform::cad

Acad::ErrorStatus acedSetCurrentView(AcDbViewTableRecord* view, AcDbViewport* /*viewport*/) {
    if (view == nullptr)
        return Acad::eInvalidInput;
    platform::cad::ViewState& state = platform::cad::ViewOf();
    // Changes go to a copy, so that a rejected size leaves every field of the current view intact.
    platform::cad::ViewState next = state;
    AcGePoint2d c = view->centerPoint();
    if (!next.Show(AcGePoint3d(c.x, c.y, 0), view->width(), view->height()))
        return Acad::eInvalidInput;
    next.target = view->target();
    next.direction = view->viewDirection();
    next.twist = view->viewTwist();
    next.lensLength = view->lensLength();
    next.frontZ = view->frontClipDistance();
    next.backZ = view->backClipDistance();
    next.viewMode = (view->perspectiveEnabled() ? 1 : 0) | (view->frontClipEnabled() ? 2 : 0) |
                    (view->backClipEnabled() ? 4 : 0) | (view->frontClipAtEye() ? 0 : 16);
    state = next;
    return Acad::eOk;
}
