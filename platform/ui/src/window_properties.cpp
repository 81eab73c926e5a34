// Window text, state, geometry and tree calls, and the default window procedure.
#include <algorithm>
#include <cstring>

#include "platform/text/encoding.h"
#include "platform/text/gbk.h"
#include "window_system.h"

using namespace platform::ui::detail;

namespace {

// Copies narrow text into a caller's buffer of size bytes, never splitting a double-byte character.
int CopyNarrow(const std::string& text, LPSTR buffer, int size) {
    if (!buffer || size <= 0) {
        return 0;
    }
    // The count returned excludes the terminator, and a size of 1 yields an empty string.
    std::size_t n = platform::text::GbkFitLength(text, static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

int CopyWide(const std::u16string& text, LPWSTR buffer, int size) {
    if (!buffer || size <= 0) {
        return 0;
    }
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    // Do not leave half of a surrogate pair at the end.
    if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] < 0xDC00) {
        --n;
    }
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), buffer);
    buffer[n] = u'\0';
    return static_cast<int>(n);
}

}  // namespace

namespace platform::ui::detail {

// Each window stores its text in one form, chosen by its unicode flag. The other form is converted
// on every read.
std::string NarrowText(const Window& w) { return w.unicode ? platform::text::Utf16ToGbk(w.wtext) : w.text; }
std::u16string WideText(const Window& w) { return w.unicode ? w.wtext : platform::text::GbkToUtf16(w.text); }
// Narrow input is treated as GBK and converted to UTF-16 only when the window keeps wide text.
void SetText(Window& w, std::string_view narrow) {
    if (w.unicode) {
        w.wtext = platform::text::GbkToUtf16(narrow);
    } else {
        w.text = std::string(narrow);
    }
}
void SetTextWide(Window& w, std::u16string_view wide) {
    if (w.unicode) {
        w.wtext = std::u16string(wide);
    } else {
        w.text = platform::text::Utf16ToGbk(wide);
    }
}

// Text messages of the default procedure; shared with controls that keep their text as the
// window text.
LRESULT DefaultTextMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto w = Find(hwnd);
    if (!w) {
        return 0;
    }
    // The table lock is held for the whole message, including the conversions and the copy into
    // the caller's buffer.
    std::lock_guard lock(TableMutex());
    switch (msg) {
        case WM_SETTEXT:
            // Whether lParam points to wide or narrow text depends on how the message was sent,
            // not on the window's own form.
            if (IsWideCall()) {
                SetTextWide(*w, lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"");
            } else {
                SetText(*w, lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
            }
            return TRUE;
        case WM_GETTEXT:
            if (IsWideCall()) {
                return CopyWide(WideText(*w), reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
            }
            return CopyNarrow(NarrowText(*w), reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
        case WM_GETTEXTLENGTH:
            // The length is in the caller's units: UTF-16 units for a wide call, GBK bytes for a
            // narrow one. A title of two Chinese characters is 2 wide and 4 narrow.
            return IsWideCall() ? static_cast<LRESULT>(WideText(*w).size())
                                : static_cast<LRESULT>(NarrowText(*w).size());
        default:
            return 0;
    }
}

}  // namespace platform::ui::detail

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        // TRUE lets window creation go on to WM_CREATE.
        case WM_NCCREATE:
            return TRUE;
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            return DefaultTextMessage(hwnd, msg, wParam, lParam);
        case WM_SETFONT: {
            auto w = Find(hwnd);
            if (w) {
                std::lock_guard lock(TableMutex());
                w->font = reinterpret_cast<HFONT>(wParam);
            }
            return 0;
        }
        case WM_GETFONT: {
            auto w = Find(hwnd);
            if (!w) {
                return 0;
            }
            std::lock_guard lock(TableMutex());
            return reinterpret_cast<LRESULT>(w->font);
        }
        case WM_CLOSE:
            // Closing destroys the window unless the window procedure handles WM_CLOSE itself.
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits are masked off before the command is compared.
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                SendMessageA(hwnd, WM_CLOSE, 0, 0);
            }
            return 0;
        case WM_ERASEBKGND:
            // Nonzero tells the caller the background counts as erased.
            return 1;
        default:
            // Any other message, WM_PAINT included, is answered with 0 and no action.
            return 0;
    }
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // One handler serves both, since the text messages decide their width through IsWideCall.
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) {
        return 0;
    }
    // The procedure is called with the width of the current call.
    return CallProc(proc, hwnd, msg, wParam, lParam, IsWideCall());
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    auto w = Find(hwnd);
    if (!w) {
        return 0;
    }
    std::lock_guard lock(TableMutex());
    switch (index) {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_ID:
            return w->id;
        case GWL_STYLE:
            return static_cast<LONG_PTR>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(w->exStyle);
        case GWLP_USERDATA:
            return w->userData;
        case DWLP_MSGRESULT:
            return w->msgResult;
        // Unknown indexes, like a missing window, give 0, which cannot be told apart from a stored
        // 0.
        default:
            return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    auto w = Find(hwnd);
    if (!w) {
        return 0;
    }
    std::lock_guard lock(TableMutex());
    LONG_PTR old = 0;
    switch (index) {
        case GWLP_WNDPROC:
            old = reinterpret_cast<LONG_PTR>(w->proc);
            // A zero procedure is ignored, but the old procedure is still returned.
            if (value) {
                w->proc = reinterpret_cast<WNDPROC>(value);
            }
            break;
        case GWLP_ID:
            old = w->id;
            w->id = static_cast<int>(value);
            break;
        case GWL_STYLE:
            old = static_cast<LONG_PTR>(w->style);
            w->style = static_cast<DWORD>(value);
            break;
        case GWL_EXSTYLE:
            old = static_cast<LONG_PTR>(w->exStyle);
            w->exStyle = static_cast<DWORD>(value);
            break;
        case GWLP_USERDATA:
            old = w->userData;
            w->userData = value;
            break;
        case DWLP_MSGRESULT:
            old = w->msgResult;
            w->msgResult = value;
            break;
        // Other indexes, GWLP_HINSTANCE among them, change nothing and return 0.
        default:
            break;
    }
    return old;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    // A null text is sent as an empty string. The result is FALSE when the window does not exist.
    return IsWindow(hwnd) && SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    return IsWindow(hwnd) && SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u""));
}
int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    // The buffer is emptied first, so it holds an empty string when the window does not exist or
    // ignores WM_GETTEXT.
    if (buffer && size > 0) {
        buffer[0] = '\0';
    }
    return static_cast<int>(
        SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size) {
    if (buffer && size > 0) {
        buffer[0] = u'\0';
    }
    return static_cast<int>(
        SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}
int GetWindowTextLengthA(HWND hwnd) { return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0)); }
int GetWindowTextLengthW(HWND hwnd) { return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

HWND GetParent(HWND hwnd) {
    auto w = Find(hwnd);
    if (!w) {
        return nullptr;
    }
    std::lock_guard lock(TableMutex());
    // A child reports its parent and a top-level window reports its owner.
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND SetParent(HWND hwnd, HWND parent) {
    auto w = Find(hwnd);
    if (!w) {
        return nullptr;
    }
    std::lock_guard lock(TableMutex());
    // Only the parent link and the two child lists change; WS_CHILD stays as it was. The previous
    // parent field is null for top-level windows.
    HWND old = w->parent;
    if (auto p = Find(old)) {
        std::erase(p->children, hwnd);
    }
    w->parent = parent;
    if (auto p = Find(parent)) {
        p->children.push_back(hwnd);
    }
    return old;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    auto w = Find(hwnd);
    if (!w) {
        return nullptr;
    }
    std::lock_guard lock(TableMutex());
    if (relation == GW_CHILD) {
        // The front of the child list is the top of the z-order that SetWindowPos keeps.
        return w->children.empty() ? nullptr : w->children.front();
    }
    if (relation == GW_OWNER) {
        return w->owner;
    }
    // Sibling relations use the parent's child list, so a top-level window, which has no parent,
    // has no siblings here.
    auto p = Find(w->parent);
    if (!p) {
        return nullptr;
    }
    auto& siblings = p->children;
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    switch (relation) {
        case GW_HWNDFIRST:
            return siblings.front();
        case GW_HWNDLAST:
            return siblings.back();
        case GW_HWNDNEXT:
            // A window at either end of the list has no next or previous sibling.
            return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
        case GW_HWNDPREV:
            return (it == siblings.begin() || it == siblings.end()) ? nullptr : *(it - 1);
        default:
            return nullptr;
    }
}

HWND GetDesktopWindow() { return nullptr; }

BOOL IsChild(HWND parent, HWND hwnd) {
    std::lock_guard lock(TableMutex());
    auto w = Find(hwnd);
    // Only child links are followed. A window merely owned by parent, or a child of a window that
    // parent owns, is not reported as its child.
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent) {
            return TRUE;
        }
        w = Find(w->parent);
    }
    return FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    auto w = Find(hwnd);
    if (!w) {
        return FALSE;
    }
    bool wasDisabled;
    {
        std::lock_guard lock(TableMutex());
        wasDisabled = (w->style & WS_DISABLED) != 0;
        if (enable) {
            w->style &= ~WS_DISABLED;
        } else {
            w->style |= WS_DISABLED;
        }
    }
    // When the state already matches the request, no WM_ENABLE is sent. The result is the previous
    // disabled state: TRUE if the window was disabled.
    if (wasDisabled == !enable) {
        return wasDisabled;
    }
    // Disabling the focused window moves focus to none. Focus on one of its children is left where
    // it is.
    if (!enable && GetFocus() == hwnd) {
        SetFocus(nullptr);
    }
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    auto w = Find(hwnd);
    if (!w) {
        return FALSE;
    }
    std::lock_guard lock(TableMutex());
    return (w->style & WS_DISABLED) == 0;
}

BOOL ShowWindow(HWND hwnd, int command) {
    auto w = Find(hwnd);
    if (!w) {
        return FALSE;
    }
    // Every command other than SW_HIDE shows the window, SW_MINIMIZE included.
    bool show = command != SW_HIDE;
    bool was;
    {
        std::lock_guard lock(TableMutex());
        was = (w->style & WS_VISIBLE) != 0;
        if (show) {
            w->style |= WS_VISIBLE;
        } else {
            w->style &= ~WS_VISIBLE;
        }
    }
    if (was != show) {
        SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        // Hiding also takes focus away from the window or any of its descendants.
        if (!show && (GetFocus() == hwnd || IsChild(hwnd, GetFocus()))) {
            SetFocus(nullptr);
        }
    }
    // Returns the previous visibility.
    return was;
}

BOOL IsWindowVisible(HWND hwnd) {
    std::lock_guard lock(TableMutex());
    auto w = Find(hwnd);
    if (!w) {
        return FALSE;
    }
    // The window is visible only if it and every ancestor reached through child links have
    // WS_VISIBLE. The walk stops at the first top-level window.
    for (; w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr) {
        if (!(w->style & WS_VISIBLE)) {
            return FALSE;
        }
    }
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    auto w = Find(hwnd);
    if (!w) {
        return FALSE;
    }
    RECT before;
    RECT after;
    {
        std::lock_guard lock(TableMutex());
        before = w->rect;
        after = before;
        if (!(flags & SWP_NOMOVE)) {
            after.left = x;
            after.top = y;
        }
        // SWP_NOSIZE keeps the old width and height even when the window moves. Negative sizes are
        // stored as 0.
        int width = (flags & SWP_NOSIZE) ? before.right - before.left : std::max(cx, 0);
        int height = (flags & SWP_NOSIZE) ? before.bottom - before.top : std::max(cy, 0);
        after.right = after.left + width;
        after.bottom = after.top + height;
        w->rect = after;
        if (!(flags & SWP_NOZORDER)) {
            // HWND_TOPMOST and HWND_NOTOPMOST only change WS_EX_TOPMOST. Other values reorder the
            // parent's child list, whose front is the top.
            if (insertAfter == HWND_TOPMOST) {
                w->exStyle |= WS_EX_TOPMOST;
            } else if (insertAfter == HWND_NOTOPMOST) {
                w->exStyle &= ~WS_EX_TOPMOST;
            } else if (auto p = Find(w->parent)) {
                auto& siblings = p->children;
                std::erase(siblings, hwnd);
                if (insertAfter == HWND_BOTTOM) {
                    siblings.push_back(hwnd);
                } else if (insertAfter == HWND_TOP) {
                    siblings.insert(siblings.begin(), hwnd);
                } else {
                    auto it = std::find(siblings.begin(), siblings.end(), insertAfter);
                    // An insertAfter that is not in the list puts the window at the bottom.
                    // Top-level windows have no parent, so they keep no order.
                    siblings.insert(it == siblings.end() ? it : it + 1, hwnd);
                }
            }
        }
    }
    // Showing or hiding happens before any position message and goes through ShowWindow, so its
    // focus rule applies.
    if (flags & SWP_SHOWWINDOW) {
        ShowWindow(hwnd, SW_SHOWNA);
    } else if (flags & SWP_HIDEWINDOW) {
        ShowWindow(hwnd, SW_HIDE);
    }
    bool sized = (after.right - after.left) != (before.right - before.left) ||
                 (after.bottom - after.top) != (before.bottom - before.top);
    bool moved = after.left != before.left || after.top != before.top;
    // SWP_FRAMECHANGED forces WM_WINDOWPOSCHANGED even when nothing changed. Moving from (0,0) to
    // (5,0) at the same size sends WM_WINDOWPOSCHANGED and WM_MOVE but no WM_SIZE.
    if (sized || moved || (flags & SWP_FRAMECHANGED)) {
        WINDOWPOS pos;
        pos.hwnd = hwnd;
        pos.hwndInsertAfter = insertAfter;
        pos.x = after.left;
        pos.y = after.top;
        pos.cx = after.right - after.left;
        pos.cy = after.bottom - after.top;
        pos.flags = flags;
        SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    }
    if (moved) {
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(after.left, after.top));
    }
    if (sized) {
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(after.right - after.left, after.bottom - after.top));
    }
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL) {
    // The repaint flag is ignored, and the z-order is left as it is.
    return SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    auto w = Find(hwnd);
    if (!w || !rect) {
        return FALSE;
    }
    // The position comes from ScreenOrigin; the size comes from the stored rectangle.
    POINT origin = ScreenOrigin(hwnd);
    std::lock_guard lock(TableMutex());
    *rect =
        RECT{origin.x, origin.y, origin.x + (w->rect.right - w->rect.left), origin.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    auto w = Find(hwnd);
    if (!w || !rect) {
        return FALSE;
    }
    std::lock_guard lock(TableMutex());
    *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    if (!IsWindow(hwnd) || !point) {
        return FALSE;
    }
    POINT origin = ScreenOrigin(hwnd);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    if (!IsWindow(hwnd) || !point) {
        return FALSE;
    }
    POINT origin = ScreenOrigin(hwnd);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
            // The screen has a fixed size, and every other metric is 0.
            return 1280;
        case SM_CYSCREEN:
            return 1024;
        default:
            return 0;
    }
}

DWORD GetSysColor(int index) {
    switch (index) {
        case COLOR_WINDOW:
            return RGB(255, 255, 255);
        case COLOR_WINDOWTEXT:
            return RGB(0, 0, 0);
        case COLOR_HIGHLIGHT:
            return RGB(0, 120, 215);
        case COLOR_HIGHLIGHTTEXT:
            return RGB(255, 255, 255);
        case COLOR_BTNFACE:
            return RGB(240, 240, 240);
        case COLOR_BTNSHADOW:
            return RGB(160, 160, 160);
        case COLOR_GRAYTEXT:
            return RGB(109, 109, 109);
        case COLOR_BTNTEXT:
            return RGB(0, 0, 0);
        case COLOR_BTNHIGHLIGHT:
            return RGB(255, 255, 255);
        default:
            // Colours are fixed, and unknown indexes give black.
            return RGB(0, 0, 0);
    }
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect) {
        return FALSE;
    }
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL PtInRect(const RECT* rect, POINT point) {
    // Right and bottom are exclusive: in a rectangle 0,0,10,10 the point (10,5) is outside and
    // (9,9) is inside.
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

// Makes no sound and always reports success.
BOOL MessageBeep(UINT) { return TRUE; }
