// Dock bars and their frame: docking, showing, hiding and the layout of the docked bars.
#include "platform/ui/afx_dock_bar.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CDockControlBar, CWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// Maps a dock-bar id to its CBRS align bit. Any other value gives 0, which no allowed mask
// contains, so docking there fails.
DWORD AlignOf(UINT side) {
    switch (side) {
        case AFX_IDW_DOCKBAR_TOP:
            return CBRS_ALIGN_TOP;
        case AFX_IDW_DOCKBAR_BOTTOM:
            return CBRS_ALIGN_BOTTOM;
        case AFX_IDW_DOCKBAR_LEFT:
            return CBRS_ALIGN_LEFT;
        case AFX_IDW_DOCKBAR_RIGHT:
            return CBRS_ALIGN_RIGHT;
        default:
            return 0;
    }
}

}  // namespace

// Window creation fails with -1 when CreateControlBar returns FALSE; the base version always
// accepts.
int CDockControlBar::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) {
        return -1;
    }
    return CreateControlBar(cs) ? 0 : -1;
}

BOOL CDockControlBar::CreateControlBar(LPCREATESTRUCT) { return TRUE; }
void CDockControlBar::OnBarResized(CRect*) {}
void CDockControlBar::OnClosing() {}

BOOL CFrameWnd::CreateFrame(LPCSTR title, const RECT& rect) {
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS);
    return CreateEx(0, cls, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, rect, nullptr, 0);
}

// A bar may dock only on sides that both it and the frame allow. With side 0, the first allowed
// side in the order top, left, right, bottom is taken. The extent is the width for left and right
// and the height for top and bottom, taken from rect or the bar's current window rect. A rect of
// 0,0,200,30 docked on top gives an extent of 30. A bar docked twice is listed once.
BOOL CFrameWnd::DockControlBar(CDockControlBar* bar, UINT side, LPCRECT rect) {
    if (!bar || !bar->m_hWnd) {
        return FALSE;
    }
    DWORD allowed = bar->GetDockingSides() & dockingSides_;
    if (side == 0) {
        for (UINT s : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT, AFX_IDW_DOCKBAR_BOTTOM}) {
            if (allowed & AlignOf(s)) {
                side = s;
                break;
            }
        }
    }
    if (!(allowed & AlignOf(side))) {
        return FALSE;
    }
    bool vertical = side == AFX_IDW_DOCKBAR_LEFT || side == AFX_IDW_DOCKBAR_RIGHT;
    CRect current;
    bar->GetWindowRect(&current);
    CRect wanted = rect ? CRect(*rect) : current;
    bar->extent_ = std::max(vertical ? wanted.Width() : wanted.Height(), 0);
    bar->side_ = side;
    bar->frame_ = this;
    if (std::find(bars_.begin(), bars_.end(), bar) == bars_.end()) {
        bars_.push_back(bar);
    }
    ::SetParent(bar->m_hWnd, m_hWnd);
    RecalcLayout();
    return TRUE;
}

// The third parameter is ignored; the layout is redone on each call.
void CFrameWnd::ShowControlBar(CDockControlBar* bar, BOOL show, BOOL) {
    if (!bar || !bar->m_hWnd) {
        return;
    }
    bar->ShowWindow(show ? SW_SHOW : SW_HIDE);
    RecalcLayout();
}

// OnClosing may destroy the bar, so m_hWnd is checked again before it is hidden.
void CFrameWnd::CloseControlBar(CDockControlBar* bar) {
    if (!bar || !bar->m_hWnd || !bar->IsWindowVisible()) {
        return;
    }
    bar->OnClosing();
    if (bar->m_hWnd) {
        ShowControlBar(bar, FALSE);
    }
}

// Drops destroyed bars, then carves the client area in docking order. Each visible bar takes its
// extent from the matching edge of what remains, clamped so it never passes the opposite edge. In
// a client 400 high, a top bar of 30 and then a bottom bar of 20 get rows 0..30 and 380..400, and
// free_ keeps 30..380. Bars docked earlier span the full width or height.
void CFrameWnd::RecalcLayout(BOOL notify) {
    std::erase_if(bars_, [](CDockControlBar* b) { return !b->m_hWnd; });
    CRect area;
    GetClientRect(&area);
    for (CDockControlBar* bar : bars_) {
        if (!bar->IsWindowVisible() || bar->side_ == 0) {
            continue;
        }
        CRect place = area;
        switch (bar->side_) {
            case AFX_IDW_DOCKBAR_TOP:
                place.bottom = std::min(area.top + bar->extent_, area.bottom);
                area.top = place.bottom;
                break;
            case AFX_IDW_DOCKBAR_BOTTOM:
                place.top = std::max(area.bottom - bar->extent_, area.top);
                area.bottom = place.top;
                break;
            case AFX_IDW_DOCKBAR_LEFT:
                place.right = std::min(area.left + bar->extent_, area.right);
                area.left = place.right;
                break;
            // Right-docked bars land here.
            default:
                place.left = std::max(area.right - bar->extent_, area.left);
                area.right = place.left;
                break;
        }
        // OnBarResized is called only when the placed rectangle changed and notify is set. It
        // receives the bar's client-sized rect at the origin.
        bool changed = !(place == bar->placed_);
        bar->placed_ = place;
        bar->MoveWindow(place.left, place.top, place.Width(), place.Height(), FALSE);
        if (changed && notify && bar->m_hWnd) {
            CRect client(0, 0, place.Width(), place.Height());
            bar->OnBarResized(&client);
        }
    }
    free_ = area;
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}
