// Up-down controls: a position in a range, shown in a buddy window.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "control_procs.h"
#include "platform/text/gbk.h"
#include "window_system.h"

namespace platform::ui::detail {
namespace {

// Per-window state of an up-down control. low and high may come in either order, so a range with
// low above high is valid and counts downwards.
struct UpDownData : ControlData {
    HWND buddy = nullptr;
    int low = 100;  // a new up-down counts from 100 down to 0, as on the desktop
    int high = 0;
    int pos = 0;
};

// Keeps pos inside the range whichever end is larger. With low 100 and high 0, a position of 150
// becomes 100 and -5 becomes 0.
int Clamp(const UpDownData& d, int pos) { return std::clamp(pos, std::min(d.low, d.high), std::max(d.low, d.high)); }

bool SetsBuddy(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_STYLE) & UDS_SETBUDDYINT) != 0; }

// Writes the position as decimal text into the buddy, but only when the control has
// UDS_SETBUDDYINT and the buddy still exists.
void WriteBuddy(HWND hwnd, const UpDownData& d) {
    if (SetsBuddy(hwnd) && IsWindow(d.buddy)) {
        SetWindowTextA(d.buddy, std::to_string(d.pos).c_str());
    }
}

// Takes the buddy's number as the position, as the control does before it answers.
bool ReadBuddy(HWND hwnd, UpDownData& d) {
    // With no number-showing buddy there is nothing to read, and that counts as success.
    if (!SetsBuddy(hwnd) || !IsWindow(d.buddy)) {
        return true;
    }
    char text[64] = {};
    GetWindowTextA(d.buddy, text, sizeof text);
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // Empty text fails, and so does anything after the digits: strtol skips leading spaces but "12
    // " fails on the trailing one. On failure pos keeps its last value.
    if (end == text || *end != '\0') {
        return false;
    }
    d.pos = Clamp(d, static_cast<int>(value));
    return true;
}

}  // namespace

LRESULT UpDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto self = Find(hwnd);
    // When the control's data can't be had, the control behaves as a plain window.
    auto* d = Ensure<UpDownData>(hwnd);
    if (!d) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
        case UDM_SETBUDDY: {
            HWND old = d->buddy;
            d->buddy = reinterpret_cast<HWND>(wParam);
            return reinterpret_cast<LRESULT>(old);
        }
        case UDM_GETBUDDY:
            return reinterpret_cast<LRESULT>(d->buddy);
        case UDM_SETRANGE:
            // The low word carries the upper limit and the high word the lower one. Each is
            // sign-extended through short.
            d->high = static_cast<short>(LOWORD(lParam));
            d->low = static_cast<short>(HIWORD(lParam));
            return 0;
        case UDM_SETRANGE32:
            d->low = static_cast<int>(static_cast<LONG_PTR>(wParam));
            d->high = static_cast<int>(lParam);
            return 0;
        case UDM_GETRANGE:
            // Packs the range the same way UDM_SETRANGE takes it: high in the low word, low in the
            // high word.
            return MAKELONG(d->high, d->low);
        case UDM_GETRANGE32:
            if (wParam) {
                *reinterpret_cast<int*>(wParam) = d->low;
            }
            if (lParam) {
                *reinterpret_cast<int*>(lParam) = d->high;
            }
            return 0;
        case UDM_SETPOS:
        case UDM_SETPOS32: {
            int old = d->pos;
            int value = msg == UDM_SETPOS ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(lParam);
            // A position outside the range is clamped before it is stored. The reply is the
            // previous position.
            d->pos = Clamp(*d, value);
            WriteBuddy(hwnd, *d);
            return old;
        }
        case UDM_GETPOS: {
            bool ok = ReadBuddy(hwnd, *d);
            // The high word is 1 when the buddy text could not be read as a number. In that case
            // the low word is the last stored position.
            return MAKELONG(d->pos, ok ? 0 : 1);
        }
        case UDM_GETPOS32: {
            bool ok = ReadBuddy(hwnd, *d);
            if (lParam) {
                *reinterpret_cast<BOOL*>(lParam) = ok ? FALSE : TRUE;
            }
            return d->pos;
        }
        case WM_LBUTTONDOWN: {
            // Upper half: the up arrow, towards the upper end of the range.
            RECT r;
            GetClientRect(hwnd, &r);
            // A click exactly at half the height counts as the down arrow.
            bool up = GET_Y_LPARAM(lParam) < r.bottom / 2;
            ReadBuddy(hwnd, *d);
            // Up always moves towards high. With low 0 and high 10 up adds 1; with the default low
            // 100 and high 0 up subtracts 1.
            int step = (d->high >= d->low) ? 1 : -1;
            NMUPDOWN record;
            record.iPos = d->pos;
            record.iDelta = up ? step : -step;
            // A nonzero reply from the parent to UDN_DELTAPOS cancels the step.
            if (NotifyParent(hwnd, record.hdr, UDN_DELTAPOS)) {
                return 0;
            }
            // The data is looked up again because the parent's handler may have destroyed the
            // control.
            auto* again = Data<UpDownData>(hwnd);
            if (!again) {
                return 0;
            }
            int next = again->pos + record.iDelta;
            // With UDS_WRAP, passing one end jumps to the other. With low 0, high 10 and position
            // 10, an up step gives 11, which wraps to 0.
            if (GetWindowLongA(hwnd, GWL_STYLE) & UDS_WRAP) {
                int lo = std::min(again->low, again->high);
                int hi = std::max(again->low, again->high);
                if (next > hi)
                    next = lo;
                if (next < lo)
                    next = hi;
            }
            next = Clamp(*again, next);
            // A step that is clamped back onto the current position changes nothing and sends no
            // WM_VSCROLL.
            if (next == again->pos) {
                return 0;
            }
            again->pos = next;
            WriteBuddy(hwnd, *again);
            // The parent gets the new position through WM_VSCROLL, with the control as lParam,
            // after the buddy text is already updated.
            SendMessageA(GetParent(hwnd), WM_VSCROLL, MAKEWPARAM(4 /* SB_THUMBPOSITION */, next),
                         reinterpret_cast<LPARAM>(hwnd));
            return 0;
        }
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace platform::ui::detail
