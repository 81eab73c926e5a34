// Hooks on sent messages: procedures that see each message sent to a thread's windows before and
// after its window procedure, as a screen reader or a test tool watches a program.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/win/last_error.h"
#include "window_system.h"

namespace platform::ui::detail {
namespace {

// One installed hook. handle is the value given back to the installer and is how the hook is found
// later.
struct Hook {
    HHOOK handle = nullptr;
    int kind = 0;
    HOOKPROC proc = nullptr;
    DWORD threadId = 0;  // 0: every thread
};

std::mutex g_mutex;
std::vector<Hook> g_hooks;  // newest first
// Count of installed hooks, so CallSentProc can skip all hook work with one atomic read when none
// is installed.
std::atomic<int> g_count{0};
// Next hook handle. It grows by 0x10 under g_mutex at each install.
std::uintptr_t g_next = 0x71000;
// Kinds whose hooks are running on this thread.
thread_local bool t_running[2] = {false, false};

// WH_CALLWNDPROCRET, and any other kind, uses the second slot.
int Slot(int kind) { return kind == WH_CALLWNDPROC ? 0 : 1; }

bool Applies(const Hook& hook, int kind, DWORD thread) {
    return hook.kind == kind && (hook.threadId == 0 || hook.threadId == thread);
}

// The first hook of the kind for this thread after the given one (null: from the start).
HOOKPROC NextHook(int kind, HHOOK after, HHOOK& handle) {
    const DWORD thread = GetCurrentThreadId();
    std::lock_guard lock(g_mutex);
    auto it = g_hooks.begin();
    if (after != nullptr) {
        it = std::find_if(g_hooks.begin(), g_hooks.end(), [&](const Hook& h) { return h.handle == after; });
        if (it == g_hooks.end())
            return nullptr;
        // When continuing from a given hook, the kind comes from that hook and the caller's kind
        // is not used. An unknown handle, such as one already unhooked, ends the chain.
        kind = it->kind;
        ++it;
    }
    // Skips hooks of the other kind and hooks bound to another thread.
    it = std::find_if(it, g_hooks.end(), [&](const Hook& h) { return Applies(h, kind, thread); });
    if (it == g_hooks.end())
        return nullptr;
    handle = it->handle;
    return it->proc;
}

void RunHooks(int kind, WPARAM wParam, LPARAM lParam) {
    bool& running = t_running[Slot(kind)];
    // A message sent from inside a hook procedure of the same kind on this thread skips hooks, so
    // a hook does not run again inside itself.
    if (running)
        return;
    HHOOK handle = nullptr;
    HOOKPROC proc = NextHook(kind, nullptr, handle);
    if (proc == nullptr)
        return;
    running = true;
    // Only the newest applicable hook is called; the others run only if it calls CallNextHookEx.
    // The list lock is not held here, so the procedure may install or remove hooks.
    proc(HC_ACTION, wParam, lParam);
    running = false;
}

}  // namespace

LRESULT CallSentProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool wide, bool fromThisThread) {
    if (g_count.load() == 0)
        return CallProc(proc, hwnd, msg, wParam, lParam, wide);
    CWPSTRUCT before;
    before.lParam = lParam;
    before.wParam = wParam;
    before.message = msg;
    before.hwnd = hwnd;
    // wParam is 1 when the message was sent from this thread. The struct lives on the stack, so
    // the pointer is valid only during the hook call.
    RunHooks(WH_CALLWNDPROC, fromThisThread ? 1 : 0, reinterpret_cast<LPARAM>(&before));
    const LRESULT result = CallProc(proc, hwnd, msg, wParam, lParam, wide);
    CWPRETSTRUCT after;
    after.lResult = result;
    after.lParam = lParam;
    after.wParam = wParam;
    after.message = msg;
    after.hwnd = hwnd;
    // The after-hooks see the procedure's result. The caller still gets the local result whatever
    // the hooks do to the struct.
    RunHooks(WH_CALLWNDPROCRET, fromThisThread ? 1 : 0, reinterpret_cast<LPARAM>(&after));
    return result;
}

}  // namespace platform::ui::detail

using namespace platform::ui::detail;

HHOOK SetWindowsHookExA(int kind, HOOKPROC proc, HINSTANCE, DWORD threadId) {
    if ((kind != WH_CALLWNDPROC && kind != WH_CALLWNDPROCRET) || proc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard lock(g_mutex);
    Hook hook;
    hook.handle = reinterpret_cast<HHOOK>(g_next += 0x10);
    hook.kind = kind;
    hook.proc = proc;
    hook.threadId = threadId;
    // Inserting at the front makes the newest hook the first to run.
    g_hooks.insert(g_hooks.begin(), hook);
    ++g_count;
    return hook.handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    std::lock_guard lock(g_mutex);
    auto it = std::find_if(g_hooks.begin(), g_hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == g_hooks.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    g_hooks.erase(it);
    --g_count;
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    HHOOK next = nullptr;
    // Kind 0 is passed because NextHook takes the kind from the given hook. The end of the chain
    // returns 0.
    HOOKPROC proc = NextHook(0, hook, next);
    return proc != nullptr ? proc(code, wParam, lParam) : 0;
}
