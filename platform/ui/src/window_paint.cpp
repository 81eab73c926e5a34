// Painting: invalidated windows get WM_PAINT when they are updated.
#include <vector>

#include "window_system.h"

using namespace platform::ui::detail;

// Invalidated windows are painted (WM_PAINT) when they are updated; nothing reaches a screen.
namespace {

// Sets the paint flag on the window and, when asked, on every descendant. The child list is copied
// so the lock is not held while recursing.
void MarkForPaint(HWND hwnd, bool children) {
    auto w = Find(hwnd);
    if (!w) {
        return;
    }
    std::vector<HWND> kids;
    {
        std::lock_guard lock(TableMutex());
        w->needsPaint = true;
        kids = w->children;
    }
    if (children) {
        for (HWND child : kids) {
            MarkForPaint(child, true);
        }
    }
}

void PaintIfNeeded(HWND hwnd, bool children) {
    auto w = Find(hwnd);
    if (!w) {
        return;
    }
    bool paint;
    std::vector<HWND> kids;
    {
        std::lock_guard lock(TableMutex());
        // The flag is cleared even on a hidden window, so a hidden window's pending paint is not
        // kept for when it is shown.
        paint = w->needsPaint && (w->style & WS_VISIBLE);
        w->needsPaint = false;
        kids = w->children;
    }
    if (paint) {
        // A parent is painted before its children.
        SendMessageA(hwnd, WM_PAINT, 0, 0);
    }
    if (children) {
        for (HWND child : kids) {
            PaintIfNeeded(child, true);
        }
    }
}

}  // namespace

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
    if (hwnd == nullptr) {
        // A null window does nothing and reports success. The rectangle and erase arguments are
        // ignored, and the whole subtree is marked.
        return TRUE;
    }
    if (!IsWindow(hwnd)) {
        return FALSE;
    }
    MarkForPaint(hwnd, true);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) {
        return FALSE;
    }
    PaintIfNeeded(hwnd, true);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT*, void*, UINT flags) {
    if (!IsWindow(hwnd)) {
        return FALSE;
    }
    if (flags & RDW_INVALIDATE) {
        MarkForPaint(hwnd, (flags & RDW_ALLCHILDREN) != 0);
    }
    // WM_ERASEBKGND is sent only when the redraw also updates now, and it comes before WM_PAINT.
    if ((flags & RDW_ERASE) && (flags & RDW_UPDATENOW)) {
        SendMessageA(hwnd, WM_ERASEBKGND, 0, 0);
    }
    if (flags & RDW_UPDATENOW) {
        PaintIfNeeded(hwnd, (flags & RDW_ALLCHILDREN) != 0);
    }
    return TRUE;
}
