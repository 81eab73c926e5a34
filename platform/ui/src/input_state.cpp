// Per thread: the keyboard focus, the mouse capture and the active window; and the key state.
#include <atomic>

#include "platform/ui/window_system.h"
#include "window_system.h"
#include "window_threads.h"

namespace platform::ui::detail {
namespace {

// One down flag per virtual key, indexed by the key's low byte and shared by all threads.
std::atomic<bool> g_keys[256];

}  // namespace
}  // namespace platform::ui::detail

using namespace platform::ui::detail;

namespace platform::ui {

// Only the low byte of the key is used, so codes above 255 land on the flag of their low byte.
void SetKeyDown(UINT virtualKey, bool down) { g_keys[virtualKey & 0xFF] = down; }

}  // namespace platform::ui

HWND SetFocus(HWND hwnd) {
    ThreadState& state = Current();
    HWND old = state.focus;
    // A handle that is no longer a window is refused without changing the focus.
    if (hwnd && !IsWindow(hwnd)) {
        return nullptr;
    }
    // Setting the current focus again sends no messages.
    if (old == hwnd) {
        return old;
    }
    state.focus = hwnd;
    if (old && IsWindow(old)) {
        // The old window loses focus first and is told which window gains it.
        Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0, false);
    }
    // The WM_KILLFOCUS handler may have moved the focus elsewhere, so WM_SETFOCUS is sent only if
    // this window still holds it.
    if (hwnd && state.focus == hwnd) {
        Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0, false);
    }
    return old;
}

HWND GetFocus() {
    ThreadState& state = Current();
    // A focus window destroyed since it was set is dropped here.
    if (state.focus && !IsWindow(state.focus)) {
        state.focus = nullptr;
    }
    return state.focus;
}

HWND SetCapture(HWND hwnd) {
    ThreadState& state = Current();
    HWND old = state.capture;
    state.capture = hwnd;
    // The window losing capture is told which window takes it. Setting the same window again sends
    // nothing.
    if (old && old != hwnd) {
        Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd), false);
    }
    return old;
}

HWND GetCapture() {
    ThreadState& state = Current();
    if (state.capture && !IsWindow(state.capture)) {
        state.capture = nullptr;
    }
    return state.capture;
}

BOOL ReleaseCapture() {
    ThreadState& state = Current();
    HWND old = state.capture;
    state.capture = nullptr;
    if (old) {
        // An lParam of 0 tells the old window that no window holds the capture now.
        Send(old, WM_CAPTURECHANGED, 0, 0, false);
    }
    return TRUE;
}

HWND SetActiveWindow(HWND hwnd) {
    ThreadState& state = Current();
    HWND old = state.active;
    // Only records the window; no activation messages are sent.
    state.active = hwnd;
    return old;
}
HWND GetActiveWindow() { return Current().active; }
BOOL SetForegroundWindow(HWND hwnd) {
    // The handle is recorded even if it is not a window; the return value says whether it is one.
    SetActiveWindow(hwnd);
    return IsWindow(hwnd);
}

// A down key returns -128 (0xFF80), whose high bit marks it as down. An up key returns 0, and no
// toggle state is kept.
short GetKeyState(int virtualKey) { return g_keys[virtualKey & 0xFF] ? static_cast<short>(-128) : 0; }
