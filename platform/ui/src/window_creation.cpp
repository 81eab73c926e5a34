// Window classes, and the creation and destruction of windows.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>

#include "platform/text/encoding.h"
#include "platform/text/gbk.h"
#include "platform/ui/window_system.h"
#include "window_system.h"
#include "window_threads.h"

namespace platform::ui::detail {
namespace {

// Handles come from a counter that only grows, in steps of 4, so a destroyed window's handle is
// not handed out again by later creations.
std::atomic<std::uintptr_t> g_nextHandle{0x1000};
// Set through SetWindowDestroyObserver. It is called once for each window after that window has
// left the table.
std::atomic<void (*)(HWND)> g_destroyObserver{nullptr};
// One-shot and per thread: the next window this thread creates is passed to it, and then it is
// cleared.
thread_local std::function<void(HWND)> t_createHook;

struct WindowClass {
    std::string name;
    WNDPROC proc = nullptr;
    UINT style = 0;
};
// The table is allocated once and never deleted, so it stays usable while other static objects are
// destroyed at exit.
std::vector<WindowClass>& Classes() {
    static auto* classes = new std::vector<WindowClass>();
    return *classes;
}

}  // namespace

// Names compare case-insensitively as GBK text. Registering an existing name replaces its
// procedure and style but keeps the first spelling of the name.
void RegisterClassProc(const char* name, WNDPROC proc, UINT style) {
    std::lock_guard lock(TableMutex());
    for (auto& c : Classes()) {
        if (platform::text::GbkEqualNoCase(c.name, name)) {
            c.proc = proc;
            c.style = style;
            return;
        }
    }
    Classes().push_back(WindowClass{name, proc, style});
}

void SetCreateHook(std::function<void(HWND)> hook) { t_createHook = std::move(hook); }

namespace {

const WindowClass* FindClass(std::string_view name) {
    // Built-in classes are registered first, so they are found even before any RegisterClassA
    // call.
    RegisterBuiltinClasses();
    std::lock_guard lock(TableMutex());
    for (auto& c : Classes()) {
        if (platform::text::GbkEqualNoCase(c.name, name)) {
            return &c;
        }
    }
    return nullptr;
}

// Remaining forced failures per lowercased class name, with "*" standing for any class. The counts
// are set by FailWindowCreation.
std::map<std::string, int>& Failures() {
    static auto* failures = new std::map<std::string, int>();
    return *failures;
}

// True when an injected failure takes this creation.
bool TakeInjectedFailure(const std::string& className) {
    std::lock_guard lock(TableMutex());
    // A count on the class itself is used before the one on "*", and each failed creation uses up
    // one. With "button" at 2, the next two button windows fail and the third is created.
    for (const std::string& key : {platform::text::GbkToLower(className), std::string("*")}) {
        auto it = Failures().find(key);
        if (it != Failures().end() && it->second > 0) {
            --it->second;
            return true;
        }
    }
    return false;
}

HWND Create(DWORD exStyle, std::string_view className, const std::string* narrowName, const std::u16string* wideName,
            bool unicode, DWORD style, int x, int y, int cx, int cy, HWND parent, HMENU menuOrId, HINSTANCE instance,
            LPVOID param) {
    const WindowClass* cls = FindClass(className);
    if (!cls || TakeInjectedFailure(cls->name)) {
        return nullptr;
    }
    // A child needs a parent that exists. A top-level window's parent argument is not checked; it
    // is kept as the window's owner.
    if ((style & WS_CHILD) && !Find(parent)) {
        return nullptr;
    }
    auto w = std::make_shared<Window>();
    w->handle = reinterpret_cast<HWND>(g_nextHandle.fetch_add(4));
    w->className = cls->name;
    w->proc = cls->proc;
    w->unicode = unicode;
    w->style = style;
    w->exStyle = exStyle;
    // Negative widths and heights are stored as zero, so a cx of -5 gives right equal to x.
    w->rect = RECT{x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
    w->threadId = Current().id;
    w->instance = instance;
    if (style & WS_CHILD) {
        w->parent = parent;
        // For a child the menu argument is its control id; for a top-level window it is its menu.
        w->id = static_cast<int>(reinterpret_cast<std::intptr_t>(menuOrId));
    } else {
        w->owner = parent;
        w->menu = menuOrId;
    }
    if (narrowName) {
        SetText(*w, *narrowName);
    } else if (wideName) {
        SetTextWide(*w, *wideName);
    }
    HWND hwnd = w->handle;
    {
        std::lock_guard lock(TableMutex());
        // The window is in the table and in its parent's child list before any message, so its
        // procedure can already find it during WM_NCCREATE.
        Table()[hwnd] = w;
        if (auto p = Find(w->parent)) {
            p->children.push_back(hwnd);
        }
    }
    if (t_createHook) {
        // The hook is moved out and cleared before it runs, so a window the hook itself creates
        // does not trigger it again.
        auto hook = std::move(t_createHook);
        t_createHook = nullptr;
        hook(hwnd);
    }
    // These copies keep alive the strings that CREATESTRUCTA points to for the two creation
    // messages.
    std::string nameCopy = NarrowText(*w);
    std::string classCopy = w->className;
    CREATESTRUCTA cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menuOrId;
    cs.hwndParent = parent;
    cs.cx = cx;
    cs.cy = cy;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = nameCopy.c_str();
    cs.lpszClass = classCopy.c_str();
    cs.dwExStyle = exStyle;
    // FALSE from WM_NCCREATE or -1 from WM_CREATE destroys the window, with WM_DESTROY and
    // WM_NCDESTROY, and creation returns null.
    if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs), false) ||
        Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs), false) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The procedure may have destroyed the window while it handled the creation messages.
    if (!IsWindow(hwnd)) {
        return nullptr;
    }
    RECT client;
    GetClientRect(hwnd, &client);
    // The first WM_SIZE carries the client size, which is the width and height given at creation.
    Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom), false);
    return hwnd;
}

void DestroyTree(HWND hwnd) {
    auto w = Find(hwnd);
    if (!w) {
        return;
    }
    {
        std::lock_guard lock(TableMutex());
        // A window already being destroyed is skipped. Owner walks, child walks and re-entrant
        // calls from handlers therefore reach each window once.
        if (w->destroying) {
            return;
        }
        w->destroying = true;
    }
    // Owned top-level windows go first, as they would on the desktop.
    for (auto& other : AllWindows()) {
        bool owned;
        {
            std::lock_guard lock(TableMutex());
            owned = other->owner == hwnd && !other->destroying;
        }
        if (owned) {
            DestroyTree(other->handle);
        }
    }
    ThreadState& state = Current();
    // Capture is dropped before WM_DESTROY, so the handler already sees it released.
    if (state.capture == hwnd) {
        state.capture = nullptr;
    }
    Send(hwnd, WM_DESTROY, 0, 0, false);
    std::vector<HWND> children;
    {
        std::lock_guard lock(TableMutex());
        // The child list is copied because destroying each child removes it from this list.
        children = w->children;
    }
    // Children are destroyed after their parent's WM_DESTROY and before its WM_NCDESTROY.
    for (HWND child : children) {
        DestroyTree(child);
    }
    if (state.focus == hwnd) {
        state.focus = nullptr;
    }
    if (state.active == hwnd) {
        state.active = nullptr;
    }
    // This is the last message the window gets. Right after it the window leaves the table, and
    // IsWindow becomes false.
    Send(hwnd, WM_NCDESTROY, 0, 0, false);
    {
        std::lock_guard lock(TableMutex());
        if (auto p = Find(w->parent)) {
            std::erase(p->children, hwnd);
        }
        Table().erase(hwnd);
    }
    {
        std::lock_guard lock(state.mutex);
        // The window's timers are dropped so that none fires for a handle that is gone.
        std::erase_if(state.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
    }
    if (auto observer = g_destroyObserver.load()) {
        // The observer sees the handle only after it is no longer valid.
        observer(hwnd);
    }
}

}  // namespace
}  // namespace platform::ui::detail

using namespace platform::ui::detail;

namespace platform::ui {

void SetWindowDestroyObserver(void (*observer)(HWND)) { g_destroyObserver = observer; }
void FailWindowCreation(const std::string& className, int count) {
    std::lock_guard lock(TableMutex());
    // "*" is stored as is and other names are lowercased to match lookups. A negative count is
    // stored as 0, which fails nothing.
    Failures()[className == "*" ? className : platform::text::GbkToLower(className)] = std::max(count, 0);
}

}  // namespace platform::ui

BOOL RegisterClassA(const WNDCLASSA* wc) {
    // Both a class name and a procedure are required. Of the other fields, only style is kept.
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) {
        return FALSE;
    }
    // The built-in classes are put in the table before this class is added.
    RegisterBuiltinClasses();
    RegisterClassProc(wc->lpszClassName, wc->lpfnWndProc, wc->style);
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* wc) {
    if (!className) {
        return FALSE;
    }
    const WindowClass* cls = FindClass(className);
    if (!cls) {
        return FALSE;
    }
    if (wc) {
        wc->style = cls->style;
        wc->lpfnWndProc = cls->proc;
        // The name points into the class table itself, not into a copy. The instance argument is
        // ignored.
        wc->lpszClassName = cls->name.c_str();
    }
    return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
    auto w = Find(hwnd);
    if (!w || !buffer || size <= 0) {
        return 0;
    }
    std::lock_guard lock(TableMutex());
    // Truncates to size minus one bytes and returns the number of bytes copied, without the
    // terminator.
    std::size_t n = std::min(w->className.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, w->className.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy,
                     HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
    if (!className) {
        return nullptr;
    }
    std::string name = windowName ? windowName : "";
    return Create(exStyle, className, &name, nullptr, false, style, x, y, cx, cy, parent, menuOrId, instance, param);
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int cx, int cy,
                     HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
    if (!className) {
        return nullptr;
    }
    std::u16string name = windowName ? windowName : u"";
    // The class name is converted to GBK for lookup. The title stays UTF-16, and the window is
    // marked Unicode.
    return Create(exStyle, platform::text::Utf16ToGbk(className), nullptr, &name, true, style, x, y, cx, cy, parent,
                  menuOrId, instance, param);
}

BOOL DestroyWindow(HWND hwnd) {
    auto w = Find(hwnd);
    if (!w) {
        return FALSE;
    }
    {
        std::lock_guard lock(TableMutex());
        if (w->threadId != Current().id) {
            return FALSE;  // only the owning thread may destroy a window
        }
    }
    // Returns TRUE even when the window was already being destroyed and DestroyTree did nothing.
    DestroyTree(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

BOOL IsWindowUnicode(HWND hwnd) {
    auto w = Find(hwnd);
    return w && w->unicode;
}
