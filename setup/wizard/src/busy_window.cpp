/*
 * Shows a small captioned window with a text label and an animated block bar on a separate thread,
 * so the bar keeps moving while the starting thread is busy. ShowBusyWindow stores the caption and
 * text, starts RunBusyWindowThread and waits on an event. That thread copies the starter's
 * settings into a local BusyWindow, builds the windows through CreateBusyWindow, hands the handles
 * and font back to the starter, signals the event and pumps messages. The bar is its own window
 * class: a timer advances the MarqueeState kept in its user data, and painting uses visual styles
 * when available and system colors otherwise. CloseBusyWindow, also run by the destructor, closes
 * the window from the starting thread, which ends the busy thread's loop.
 */
#include "setup/wizard/busy_window.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "platform/text/encoding.h"
#include "platform/ui/fonts.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window_api.h"
#include "platform/win/modules.h"
#include "platform/win/threads.h"

namespace Setup {
namespace {

constexpr char16_t kDefaultCaption[] = u"system waiting...";
constexpr char16_t kDefaultText[] = u"请稍候，系统正在处理中...";

// Visual-styles calls, looked up by name once; missing ones answer "not themed".
using IsAppThemedProc = BOOL (*)();
using OpenThemeDataProc = HTHEME (*)(HWND, LPCWSTR);
using DrawThemeBackgroundProc = HRESULT (*)(HTHEME, HDC, int, int, const RECT*, const RECT*);
using GetThemeContentRectProc = HRESULT (*)(HTHEME, HDC, int, int, const RECT*, RECT*);
using GetThemePartSizeProc = HRESULT (*)(HTHEME, HDC, int, int, const RECT*, int, SIZE*);

// Holds the looked-up entry points; each stays null when the library or that export is absent, and
// the wrappers below test it before every call.
struct ThemeCalls {
    IsAppThemedProc isAppThemed = nullptr;
    OpenThemeDataProc openThemeData = nullptr;
    DrawThemeBackgroundProc drawBackground = nullptr;
    GetThemeContentRectProc contentRect = nullptr;
    GetThemePartSizeProc partSize = nullptr;
};

const ThemeCalls& Theme() {
    // A function-local static is initialized once even with concurrent callers, so the library is
    // loaded and searched on the first call only; the module is never freed, which keeps the
    // pointers valid.
    static const ThemeCalls calls = [] {
        ThemeCalls c;
        HMODULE module = LoadLibraryW(u"UxTheme.dll");
        if (module == nullptr) {
            return c;
        }
        c.isAppThemed = reinterpret_cast<IsAppThemedProc>(GetProcAddress(module, "IsAppThemed"));
        c.openThemeData = reinterpret_cast<OpenThemeDataProc>(GetProcAddress(module, "OpenThemeData"));
        c.drawBackground = reinterpret_cast<DrawThemeBackgroundProc>(GetProcAddress(module, "DrawThemeBackground"));
        c.contentRect =
            reinterpret_cast<GetThemeContentRectProc>(GetProcAddress(module, "GetThemeBackgroundContentRect"));
        c.partSize = reinterpret_cast<GetThemePartSizeProc>(GetProcAddress(module, "GetThemePartSize"));
        return c;
    }();
    return calls;
}

// Each wrapper passes state 0 and no clip rectangle, and answers FALSE, null or E_FAIL when its
// entry point is missing, leaving any output untouched.
BOOL ThemedApp() { return Theme().isAppThemed ? Theme().isAppThemed() : FALSE; }
HTHEME OpenTheme(HWND hwnd, LPCWSTR cls) { return Theme().openThemeData ? Theme().openThemeData(hwnd, cls) : nullptr; }
HRESULT DrawThemePart(HTHEME t, HDC dc, int part, const RECT* r) {
    return Theme().drawBackground ? Theme().drawBackground(t, dc, part, 0, r, nullptr) : E_FAIL;
}
HRESULT ThemeContent(HTHEME t, HDC dc, int part, const RECT* r, RECT* out) {
    return Theme().contentRect ? Theme().contentRect(t, dc, part, 0, r, out) : E_FAIL;
}
HRESULT ThemePartSize(HTHEME t, HDC dc, int part, SIZE* out) {
    return Theme().partSize ? Theme().partSize(t, dc, part, 0, nullptr, 0, out) : E_FAIL;
}

// step counts timer ticks since the last reset, interval is the timer period in milliseconds,
// blocks the number drawn, extraWidth the extra width of each classic block and gap the space
// between blocks.
struct MarqueeState {
    int step = 0;
    int interval = 100;
    int blocks = 5;
    int extraWidth = 8;
    int gap = 10;
};

constexpr int kBarPart = 1;
constexpr int kChunkPart = 3;
constexpr UINT_PTR kMarqueeTimer = 0;

// Returns null before WM_CREATE has stored the state and after WM_DESTROY has cleared it.
MarqueeState* StateOf(HWND hwnd) { return reinterpret_cast<MarqueeState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

// The first block's left edge moves with the step; unsigned, so that the step before the first
// tick lies far to the right and draws nothing.
std::int64_t FirstBlockLeft(const RECT& client, int w, int step) {
    // For example, with a client 280 wide and blocks 15 wide, 280/15 is 18, so step 11 gives
    // advance (18*10)/100 = 1 and a left edge 17 pixels in; at step 0, step-1 becomes 4294967295
    // and the wrapped product puts the edge hundreds of millions of pixels to the right.
    auto width = static_cast<unsigned>(client.right - client.left);
    unsigned advance = ((width / static_cast<unsigned>(w)) * static_cast<unsigned>(step - 1)) / 100u;
    unsigned left = static_cast<unsigned>(client.left) + static_cast<unsigned>(w + 2) * advance;
    return static_cast<std::int64_t>(left);
}

void PaintMarquee(HWND hwnd, MarqueeState& state) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT client{};
    GetClientRect(hwnd, &client);
    HTHEME theme = OpenTheme(hwnd, u"Progress");
    bool classic = theme == nullptr || !ThemedApp() || (GetWindowLongA(hwnd, GWL_STYLE) & 0x8000) != 0;
    std::int64_t left = 0;
    if (classic) {
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &client, BDR_SUNKENOUTER, BF_RECT);
        // Classic blocks are three quarters of the client height wide, at least 1, so a 20-pixel
        // bar gets 15-pixel blocks; each is widened by extraWidth, clipped at the right edge, and
        // the next starts w + gap + 2 later.
        int w = std::max(1, static_cast<int>((client.bottom - client.top) * 3 / 4));
        left = FirstBlockLeft(client, w, state.step);
        for (int i = 0; i < state.blocks; ++i) {
            // Only blocks whose left edge lies inside the client are drawn, but left still
            // advances past skipped ones.
            if (left >= client.left && left < client.right) {
                RECT block{static_cast<LONG>(left), client.top,
                           static_cast<LONG>(std::min<std::int64_t>(left + w + state.extraWidth, client.right)),
                           client.bottom};
                FillRect(dc, &block, GetSysColorBrush(COLOR_HIGHLIGHT));
            }
            left += w + state.gap + 2;
        }
    } else {
        DrawThemePart(theme, dc, kBarPart, &client);
        // content starts as the whole client and chunk as 8 by 8, so both stay usable when the
        // theme call that would fill them fails.
        RECT content = client;
        ThemeContent(theme, dc, kBarPart, &client, &content);
        SIZE chunk{8, 8};
        ThemePartSize(theme, dc, kChunkPart, &chunk);
        int w = std::max(1, static_cast<int>(chunk.cx));
        left = FirstBlockLeft(content, w, state.step);
        for (int i = 0; i < state.blocks; ++i) {
            if (left >= content.left && left < content.right) {
                RECT block{static_cast<LONG>(left), content.top,
                           static_cast<LONG>(std::min<std::int64_t>(left + w, content.right)), content.bottom};
                DrawThemePart(theme, dc, kChunkPart, &block);
            }
            left += w + state.gap;
        }
    }
    EndPaint(hwnd, &paint);
    // left now lies just past the last block, so the cycle restarts once that point passes 300
    // pixels whatever the bar's width; with 15-pixel classic blocks, 5 blocks and gap 10 in a
    // 280-wide client, each block adds 27, so step 57 puts the first block at 170, the end at 305,
    // and resets.
    if (left > 300) {
        state.step = 0;
    }
}

LRESULT MarqueeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    MarqueeState* state = StateOf(hwnd);
    // Messages such as WM_NCCREATE arrive before WM_CREATE stores the state, and any after
    // WM_DESTROY find it cleared, so they go to the default procedure.
    if (state == nullptr && msg != WM_CREATE) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
        case WM_CREATE:
            // The state is stored before the two self-sent messages because they are handled only
            // once StateOf finds it; the interval message then starts the timer, as the window is
            // enabled unless created with WS_DISABLED.
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new MarqueeState()));
            SendMessageA(hwnd, MQM_SETBLOCKS, 5, 0);
            SendMessageA(hwnd, MQM_SETINTERVAL, 100, 0);
            return 0;
        case MQM_SETINTERVAL:
            // SetTimer with the same identifier replaces the running timer, so a new interval
            // takes effect at once; a disabled bar only records the value.
            state->interval = static_cast<int>(wParam);
            if (IsWindowEnabled(hwnd)) {
                SendMessageA(hwnd, WM_ENABLE, TRUE, 0);
            }
            return 1;
        case MQM_GETBLOCKS:
            return state->blocks;
        case MQM_SETBLOCKS:
            // Counts outside 1 to 20 are refused with 0 and leave the current count in place.
            if (wParam >= 1 && wParam <= 20) {
                state->blocks = static_cast<int>(wParam);
                return 1;
            }
            return 0;
        case MQM_SETEXTRAWIDTH:
            state->extraWidth = static_cast<int>(wParam);
            return 1;
        case MQM_SETGAP:
            state->gap = static_cast<int>(wParam);
            return 1;
        case WM_USER:
            return state->interval;
        case WM_ENABLE:
            // Disabling stops the timer and resets step, and the full invalidation repaints the
            // bar with no blocks, since step 0 puts them off the right edge.
            if (wParam) {
                SetTimer(hwnd, kMarqueeTimer, static_cast<UINT>(state->interval), nullptr);
            } else {
                KillTimer(hwnd, kMarqueeTimer);
                state->step = 0;
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        case WM_TIMER:
            ++state->step;
            // RDW_UPDATENOW paints within this call, so each tick is drawn before the next one.
            RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            return 0;
        case WM_PAINT:
            PaintMarquee(hwnd, *state);
            return 0;
        case WM_DESTROY:
            KillTimer(hwnd, kMarqueeTimer);
            // The user data is cleared before the delete so any later message finds no state
            // instead of freed memory.
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            delete state;
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT WaitingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            RECT client{};
            GetClientRect(hwnd, &client);
            FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_DESTROY:
            // The close arrives as a sent message, which the busy thread's loop never sees; the
            // quit message ends that loop.
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// Registers the class unless it is there already.
void RegisterClassOnce(const char* name, WNDPROC proc) {
    WNDCLASSA wc;
    wc.style = 0x4003;
    if (!GetClassInfoA(nullptr, name, &wc)) {
        wc.lpfnWndProc = proc;
        wc.lpszClassName = name;
        RegisterClassA(&wc);
    }
}

}  // namespace

void RegisterBusyWindowClasses() {
    static std::once_flag once;
    // call_once runs the registration a single time even when several threads create busy windows
    // at once.
    std::call_once(once, [] {
        RegisterClassOnce(kMarqueeClass, &MarqueeProc);
        RegisterClassOnce(kBusyWindowClass, &WaitingProc);
    });
}

BusyWindow::BusyWindow(bool showNow, bool topmostFlag) : topmost(topmostFlag ? 1 : 0) {
    if (showNow) {
        ShowBusyWindow(kDefaultCaption, kDefaultText);
    }
}

BusyWindow::~BusyWindow() { CloseBusyWindow(); }

void BusyWindow::ShowBusyWindow(const char16_t* caption, const char16_t* text) {
    // The strings are copied into members before the thread starts because RunBusyWindowThread
    // reads them through the starter pointer; null arguments select the defaults.
    caption_ = caption ? caption : kDefaultCaption;
    text_ = text ? text : kDefaultText;
    // An unnamed auto-reset event, initially unsignaled; if it cannot be created no thread is
    // started.
    ready_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (ready_ == nullptr) {
        return;
    }
    thread_ = AfxBeginThread(&RunBusyWindowThread, this, THREAD_PRIORITY_TIME_CRITICAL);
    if (WaitForSingleObject(ready_, 5000) != WAIT_OBJECT_0 && thread_ != nullptr) {
        // A busy thread that cannot show its window must not keep the starter waiting.
        TerminateThread(thread_->m_hThread, 0);
        thread_ = nullptr;
        window_ = nullptr;
    }
    // The event serves only this handshake, so it is closed as soon as the wait ends, whatever its
    // outcome.
    CloseHandle(ready_);
    ready_ = nullptr;
}

void BusyWindow::CloseBusyWindow() {
    if (window_ != nullptr) {
        // Sending to another thread's window waits until the busy thread has handled it; the
        // default WM_CLOSE handling destroys the window and its children, so the font is deleted
        // only after the label using it is gone.
        SendMessageA(window_, WM_CLOSE, 0, 0);
        window_ = nullptr;
        marquee_ = nullptr;
        label_ = nullptr;
        DeleteFont(font_);
        font_ = nullptr;
    }
    if (ready_ != nullptr) {
        CloseHandle(ready_);
        ready_ = nullptr;
    }
}

// Runs on the busy thread, so the windows belong to it and its loop serves them. On a
// 1920-pixel-wide screen the 300-wide window's left edge is 960 - 150 = 810; the label sits at
// 10,6 and is 25 high, the bar 5 below it at 36 and 20 high, both as wide as the client less 20.
HWND BusyWindow::CreateBusyWindow(const std::u16string& caption, const std::u16string& text) {
    RegisterBusyWindowClasses();
    int left = GetSystemMetrics(SM_CXSCREEN) / 2 - 150;
    int top = GetSystemMetrics(SM_CYSCREEN) / 2 - 50;
    HWND window = CreateWindowExW(0, u"waiting", caption.c_str(), WS_CAPTION, left, top, 300, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    if (window == nullptr) {
        return nullptr;
    }
    ShowWindow(window, SW_SHOWDEFAULT);
    UpdateWindow(window);
    if (topmost) {
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    RECT client{};
    GetClientRect(window, &client);
    int width = client.right - client.left - 20;
    label_ = CreateWindowExW(0, u"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, client.left + 10,
                             client.top + 6, width, 25, window, nullptr, nullptr, nullptr);
    font_ = CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    SendMessageA(label_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    marquee_ = CreateWindowExA(0, kMarqueeClass, "", WS_CHILD | WS_VISIBLE, client.left + 10, client.top + 6 + 25 + 5,
                               width, 20, window, nullptr, nullptr, nullptr);
    // The interval is sent last, so the restarted timer runs at the final period with the block
    // settings already in place.
    SendMessageA(marquee_, MQM_SETEXTRAWIDTH, static_cast<WPARAM>(extraWidth), 0);
    SendMessageA(marquee_, MQM_SETGAP, static_cast<WPARAM>(gap), 0);
    SendMessageA(marquee_, MQM_SETBLOCKS, static_cast<WPARAM>(blockCount), 0);
    SendMessageA(marquee_, MQM_SETINTERVAL, static_cast<WPARAM>(interval), 0);
    window_ = window;
    return window;
}

UINT RunBusyWindowThread(LPVOID param) {
    // The local object is built with showNow false so it starts no thread of its own, and takes
    // the starter's settings so CreateBusyWindow configures the bar from them.
    auto* starter = static_cast<BusyWindow*>(param);
    BusyWindow local(false, true);
    local.interval = starter->interval;
    local.blockCount = starter->blockCount;
    local.gap = starter->gap;
    local.extraWidth = starter->extraWidth;
    local.topmost = starter->topmost;
    // Cleared first, so the starter sees null if creation fails; the event is still set in that
    // case.
    starter->window_ = nullptr;
    HWND window = local.CreateBusyWindow(starter->caption_, starter->text_);
    starter->window_ = window;
    starter->marquee_ = local.marquee_;
    starter->label_ = local.label_;
    starter->font_ = local.font_;
    // The starter owns the window from here on and closes it.
    local.window_ = nullptr;
    // local's destructor runs CloseBusyWindow on return; with window_ and font_ cleared it neither
    // closes the window nor deletes the font the starter now holds.
    local.font_ = nullptr;
    // If signalling fails, the thread clears thread_ and exits without pumping messages, and the
    // starter's wait ends at its time-out.
    if (!SetEvent(starter->ready_)) {
        starter->thread_ = nullptr;
        return static_cast<UINT>(-1);
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_CLOSE || msg.message == WM_DESTROY || msg.message == WM_QUIT) {
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

}  // namespace Setup
