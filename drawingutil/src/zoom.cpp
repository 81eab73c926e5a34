#include "drawingutil/zoom.h"

#include <algorithm>
#include <cmath>

#include "platform/cad/ads_transform.h"
#include "platform/cad/command_processor.h"
#include "platform/cad/db_view_record.h"

#include "drawingutil/message_pump.h"
#include "drawingutil/selection_reach.h"
#include "drawingutil/view_window.h"

namespace {

// The world's box from low to high in the current view's display coordinates: the box around its
// corners there.
void DisplayBox(const AcGePoint3d& low, const AcGePoint3d& high, AcGePoint2d& displayLow, AcGePoint2d& displayHigh) {
    resbuf world{}, display{};
    world.restype = display.restype = RTSHORT;
    world.resval.rint = 0;
    display.resval.rint = 2;
    for (int i = 0; i < 4; ++i) {
        ads_point from = {i % 3 == 0 ? low.x : high.x, i < 2 ? low.y : high.y, 0}, to = {from[0], from[1], 0};
        acedTrans(from, &world, &display, 0, to);
        if (i == 0) {
            displayLow.set(to[0], to[1]);
            displayHigh.set(to[0], to[1]);
        }
        displayLow.set(std::min(displayLow.x, to[0]), std::min(displayLow.y, to[1]));
        displayHigh.set(std::max(displayHigh.x, to[0]), std::max(displayHigh.y, to[1]));
    }
}

// Shows the display's window of the centre, width and height.
bool ShowWindow(const AcGePoint2d& centre, double width, double height) {
    if (!std::isfinite(width) || !std::isfinite(height) || !std::isfinite(centre.x) || !std::isfinite(centre.y))
        return false;
    AcDbViewTableRecord view;
    if (!SaveViewState(view) || !(view.height() > 0) || !(view.width() > 0))
        return false;
    // A window of no width or height would make a view of size 0: fit the missing side to the
    // screen's proportions, and keep the whole view at least kMinZoomHeight high.
    double aspect = view.width() / view.height();
    if (!(width > 0) && !(height > 0))
        height = kMinZoomHeight;
    if (!(height > 0))
        height = width / aspect;
    if (!(width > 0))
        width = height * aspect;
    double shown = std::max(height, width / aspect);
    if (shown < kMinZoomHeight) {
        width *= kMinZoomHeight / shown;
        height *= kMinZoomHeight / shown;
    }
    view.setCenterPoint(centre);
    view.setWidth(width);
    view.setHeight(height);
    return acedSetCurrentView(&view, nullptr) == Acad::eOk;
}

}  // namespace

bool ZoomToWindow(const AcGePoint3d& corner1, const AcGePoint3d& corner2) {
    if (!drawingutil::PlanViewOfWorld()) {
        // The screen may be turned against the world: it shows the display's box of the window.
        AcGePoint2d low, high;
        DisplayBox(corner1, corner2, low, high);
        return ShowWindow(AcGePoint2d((low.x + high.x) / 2, (low.y + high.y) / 2), high.x - low.x, high.y - low.y);
    }
    double width = std::fabs(corner1.x - corner2.x), height = std::fabs(corner1.y - corner2.y);
    // The view record's centre is in the display's coordinates.
    AcGePoint2d centre((corner1.x + corner2.x) / 2, (corner1.y + corner2.y) / 2);
    {
        resbuf world{}, display{};
        world.restype = display.restype = RTSHORT;
        world.resval.rint = 0;
        display.resval.rint = 2;
        ads_point from = {centre.x, centre.y, 0}, to = {0, 0, 0};
        if (acedTrans(from, &world, &display, 0, to) == RTNORM)
            centre.set(to[0], to[1]);
    }
    return ShowWindow(centre, width, height);
}

bool EnsurePointsVisible(const AcGePoint2dArray& points, double margin) {
    AcGePoint3d boxLow, boxHigh, viewLow, viewHigh;
    bool plan = false;
    if (!GetPointsExtents(points, boxLow, boxHigh, margin) || !GetPlanViewWindow(viewLow, viewHigh, plan))
        return false;
    if (!plan) {
        // The view's window and the points' box compared on the display, which may be turned.
        AcDbViewTableRecord view;
        if (!SaveViewState(view))
            return false;
        const AcGePoint2d centre = view.centerPoint();
        AcGePoint2d low(centre.x - view.width() / 2, centre.y - view.height() / 2),
            high(centre.x + view.width() / 2, centre.y + view.height() / 2), shownLow, shownHigh;
        DisplayBox(boxLow, boxHigh, shownLow, shownHigh);
        if (low.x < shownLow.x && high.x > shownHigh.x && low.y < shownLow.y && high.y > shownHigh.y)
            return false;
        low.set(std::min(low.x, shownLow.x), std::min(low.y, shownLow.y));
        high.set(std::max(high.x, shownHigh.x), std::max(high.y, shownHigh.y));
        ShowWindow(AcGePoint2d((low.x + high.x) / 2, (low.y + high.y) / 2), high.x - low.x, high.y - low.y);
        PumpMessages();
        return true;
    }
    if (viewLow.x < boxLow.x && viewHigh.x > boxHigh.x && viewLow.y < boxLow.y && viewHigh.y > boxHigh.y)
        return false;
    viewLow.set(std::min(viewLow.x, boxLow.x), std::min(viewLow.y, boxLow.y), 0);
    viewHigh.set(std::max(viewHigh.x, boxHigh.x), std::max(viewHigh.y, boxHigh.y), 0);
    ZoomToWindow(viewLow, viewHigh);
    PumpMessages();
    return true;
}

void ZoomExtents() { acedCommand(RTSTR, "zoom", RTSTR, "e", RTNONE); }
