// Window table, per-thread queues, sent and posted messages and the message retrieval.
#include "window_system.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/ui/window_system.h"
#include "platform/win/clock.h"
#include "platform/win/safe_points.h"
#include "platform/win/threads.h"
#include "window_threads.h"

namespace platform::ui::detail {
namespace {

std::mutex g_threadsMutex;
std::map<DWORD, std::shared_ptr<ThreadState>>& Threads() {
    static auto* threads = new std::map<DWORD, std::shared_ptr<ThreadState>>();
    return *threads;
}
std::atomic<void (*)()> g_safePointHook{nullptr};

thread_local bool t_wideCall = false;
thread_local int t_inSend = 0;

}  // namespace

// Windows are keyed by handle and guarded by TableMutex(). Values are shared pointers, so a caller
// that got a window from Find keeps using it after it is erased here.
std::unordered_map<HWND, std::shared_ptr<Window>>& Table() {
    static auto* table = new std::unordered_map<HWND, std::shared_ptr<Window>>();
    return *table;
}

namespace {

// ThreadHolder::Release calls this before its definition further down, hence the declaration here.
void RemoveThreadWindows(DWORD threadId);

// Made on a thread's first window call; marks the thread dead when it ends so that senders
// waiting on it are released.
struct ThreadHolder {
    // Shared with the Threads() map and with the sender field of every call this thread sends, so
    // the state outlives the holder while another thread still signals or queues on it.
    std::shared_ptr<ThreadState> state;
    // The constructor publishes the state under the map's mutex, so StateOf from another thread
    // finds this thread from its first window call on.
    ThreadHolder() {
        state = std::make_shared<ThreadState>();
        state->id = ::GetCurrentThreadId();
        std::lock_guard lock(g_threadsMutex);
        Threads()[state->id] = state;
    }
    ~ThreadHolder() { Release(); }
    // The thread is gone (ended, or terminated and abandoned): its windows go without messages and
    // its senders are released, as when a thread dies on Windows.
    void Release() {
        // Dead is set under the state's own lock before the queue is emptied. A Send or Post that
        // takes the lock afterwards sees it and gives up, instead of queueing a call nobody would
        // answer. Each sender is then woken while holding only that sender's lock, and its result
        // stays at the default.
        std::deque<std::shared_ptr<SentCall>> pending;
        {
            std::lock_guard lock(state->mutex);
            state->dead = true;
            pending.swap(state->sent);
        }
        for (auto& call : pending) {
            std::lock_guard lock(call->sender->mutex);
            call->done = true;
            call->sender->wake.notify_all();
        }
        // Windows go before the map entry, so a concurrent Send either finds no window or finds
        // the thread already marked dead.
        RemoveThreadWindows(state->id);
        std::lock_guard lock(g_threadsMutex);
        Threads().erase(state->id);
    }
};

// Being thread_local, the holder is built on the first window call of each thread and destroyed,
// running Release, when that thread ends.
ThreadHolder& Holder() {
    thread_local ThreadHolder holder;
    return holder;
}
}  // namespace

// Touching Holder() registers the calling thread on first use, so every window call can rely on
// Current().
ThreadState& Current() { return *Holder().state; }

// Current() runs first so this thread's map entry exists before it is looked up.
std::shared_ptr<ThreadState> CurrentShared() {
    Current();
    std::lock_guard lock(g_threadsMutex);
    return Threads()[Current().id];
}

// Null for a thread that never made a window call or has already been released.
std::shared_ptr<ThreadState> StateOf(DWORD threadId) {
    std::lock_guard lock(g_threadsMutex);
    auto it = Threads().find(threadId);
    return it == Threads().end() ? nullptr : it->second;
}

namespace {

void RemoveThreadWindows(DWORD threadId) {
    std::lock_guard lock(TableMutex());
    for (auto it = Table().begin(); it != Table().end();) {
        if (it->second->threadId == threadId) {
            it = Table().erase(it);
        } else {
            ++it;
        }
    }
}

// Registered as the clock observer, this wakes every waiting thread so each one rechecks its
// timers against the moved clock.
void WakeAll() {
    std::lock_guard lock(g_threadsMutex);
    for (auto& [id, state] : Threads()) {
        std::lock_guard stateLock(state->mutex);
        state->wake.notify_all();
    }
}

// The procedure is read under the table lock and called without it. A window that is gone by now
// answers 0. t_inSend is raised only around the call, so InSendMessage is true while a
// cross-thread send is handled.
void HandleSentCall(SentCall& call) {
    ++t_inSend;
    auto w = Find(call.hwnd);
    WNDPROC proc = nullptr;
    if (w) {
        std::lock_guard lock(TableMutex());
        proc = w->proc;
    }
    LRESULT result = proc ? CallSentProc(proc, call.hwnd, call.msg, call.wParam, call.lParam, call.wide, false) : 0;
    --t_inSend;
    // Result and done are written under the sender's mutex, the one its predicate wait holds, so
    // the waking sender cannot miss either.
    std::lock_guard lock(call.sender->mutex);
    call.result = result;
    call.done = true;
    call.sender->wake.notify_all();
}

// Handles every message other threads have sent to this one; true when there was one.
bool ProcessSent(ThreadState& state) {
    bool any = false;
    for (;;) {
        std::shared_ptr<SentCall> call;
        {
            std::lock_guard lock(state.mutex);
            if (state.sent.empty()) {
                return any;
            }
            // Calls are handled in arrival order. Each is popped under the lock and run without
            // it, so the procedure may itself send or post to this thread.
            call = state.sent.front();
            state.sent.pop_front();
        }
        any = true;
        HandleSentCall(*call);
    }
}

// Zero for both low and high means any message; otherwise the range is inclusive, e.g. low 0x100
// and high 0x108 accept 0x100 through 0x108. A filter of -1 accepts only thread messages (null
// hwnd), a window filter accepts that window and its children, and null accepts everything.
bool Matches(const MSG& msg, HWND filter, UINT low, UINT high) {
    if (low != 0 || high != 0) {
        if (msg.message < low || msg.message > high) {
            return false;
        }
    }
    if (filter == reinterpret_cast<HWND>(-1)) {
        return msg.hwnd == nullptr;
    }
    if (filter != nullptr) {
        return msg.hwnd == filter || IsChild(filter, msg.hwnd);
    }
    return true;
}

// A visible window of the thread that waits to be painted.
HWND FindInvalidWindow(DWORD threadId) {
    // Returns the first hit in unordered_map order, so which of several invalid windows comes
    // first is unspecified.
    std::lock_guard lock(TableMutex());
    for (auto& [h, w] : Table()) {
        if (w->threadId == threadId && w->needsPaint && (w->style & WS_VISIBLE)) {
            return h;
        }
    }
    return nullptr;
}

// Clearing needsPaint stops the synthetic WM_PAINT from being reported again.
void ValidateWindow(HWND hwnd) {
    std::lock_guard lock(TableMutex());
    auto it = Table().find(hwnd);
    if (it != Table().end()) {
        it->second->needsPaint = false;
    }
}

// Takes the next message for the filter: posted messages first, then the quit request, then due
// timers. Sent messages are handled before looking.
bool TakeMessage(ThreadState& state, MSG& out, bool& wide, HWND filter, UINT low, UINT high, bool remove) {
    // Sent calls are handled before the state lock is taken, because ProcessSent locks it itself
    // and the procedures run unlocked.
    ProcessSent(state);
    std::lock_guard lock(state.mutex);
    // The first matching posted message is taken. Earlier ones the filter skips stay queued in
    // their order.
    for (auto it = state.posted.begin(); it != state.posted.end(); ++it) {
        if (Matches(it->msg, filter, low, high)) {
            out = it->msg;
            wide = it->wide;
            if (remove) {
                state.posted.erase(it);
            }
            return true;
        }
    }
    // Quit is reported only after all matching posted messages, and only to a null or -1 filter.
    // Peeking without removal leaves the flag set, so it is seen again.
    if (state.quit && (filter == nullptr || filter == reinterpret_cast<HWND>(-1))) {
        out = MSG{};
        out.message = WM_QUIT;
        out.wParam = static_cast<WPARAM>(state.quitCode);
        wide = false;
        if (remove) {
            state.quit = false;
        }
        return true;
    }
    // Invalid windows are painted when nothing else is waiting, before timers.
    if (HWND invalid = FindInvalidWindow(state.id); invalid) {
        MSG msg;
        msg.hwnd = invalid;
        msg.message = WM_PAINT;
        if (Matches(msg, filter, low, high)) {
            out = msg;
            wide = false;
            // Without removal needsPaint stays set, so repeated peeks report the same window.
            if (remove) {
                ValidateWindow(invalid);
            }
            return true;
        }
    }
    // A timer stays in the list and is rescheduled from the time it is taken, e.g. interval 100,
    // due 1000, taken at 1250 gives next due 1350, with no catch-up ticks. lParam carries the
    // timer procedure so dispatch can call it directly.
    std::uint64_t now = platform::ui::NowMilliseconds();
    for (auto& timer : state.timers) {
        MSG msg;
        msg.hwnd = timer.hwnd;
        msg.message = WM_TIMER;
        msg.wParam = timer.id;
        msg.lParam = reinterpret_cast<LPARAM>(timer.proc);
        if (timer.due <= now && Matches(msg, filter, low, high)) {
            out = msg;
            out.time = static_cast<DWORD>(now);
            wide = false;
            if (remove) {
                timer.due = now + timer.interval;
            }
            return true;
        }
    }
    return false;
}

// Returns at once when a sent, posted or quit item is waiting. Otherwise it sleeps until notified
// or until the earliest timer is due, and callers loop, so a spurious wakeup only costs one more
// pass.
void WaitForInput(ThreadState& state) {
    std::unique_lock lock(state.mutex);
    if (!state.sent.empty() || !state.posted.empty() || state.quit) {
        return;
    }
    std::uint64_t next = UINT64_MAX;
    for (auto& timer : state.timers) {
        next = std::min(next, timer.due);
    }
    // A suspend or terminate request wakes the wait so the thread comes to its safe point.
    auto stop = [] { return platform::win::StopRequested(); };
    if (stop()) {
        return;
    }
    // With no timers, or under the virtual clock where real time does not move it, the wait is
    // untimed; the clock observer wakes it instead.
    if (next == UINT64_MAX || platform::win::UsingVirtualClock()) {
        state.wake.wait(lock);
        return;
    }
    std::uint64_t now = platform::ui::NowMilliseconds();
    // E.g. next 1500 and now 1200 waits up to 300 ms. When next is already past, it returns
    // without waiting so the caller takes the timer.
    if (next > now) {
        state.wake.wait_for(lock, std::chrono::milliseconds(next - now));
    }
}

}  // namespace

// Recursive because holders of the lock call functions that take it again, such as ScreenOrigin
// calling Find.
std::recursive_mutex& TableMutex() {
    static auto* mutex = new std::recursive_mutex();
    return *mutex;
}

std::shared_ptr<Window> Find(HWND hwnd) {
    if (hwnd == nullptr) {
        return nullptr;
    }
    std::lock_guard lock(TableMutex());
    auto it = Table().find(hwnd);
    return it == Table().end() ? nullptr : it->second;
}

// Sorted by handle so callers get a fixed order whatever the hash table's order.
std::vector<std::shared_ptr<Window>> AllWindows() {
    std::lock_guard lock(TableMutex());
    std::vector<std::shared_ptr<Window>> all;
    for (auto& [h, w] : Table()) {
        all.push_back(w);
    }
    std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a->handle < b->handle; });
    return all;
}

bool IsWideCall() { return t_wideCall; }

// The previous flag is saved and restored, so a procedure that sends to another window on this
// thread gets its own flag back afterwards.
LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool wide) {
    bool saved = t_wideCall;
    t_wideCall = wide;
    LRESULT result = proc(hwnd, msg, wParam, lParam);
    t_wideCall = saved;
    return result;
}

// A window owned by this thread gets its procedure called directly. Another thread's window gets a
// queued call, and this thread blocks until it is answered. An unknown window, thread or a dead
// owner answers 0.
LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool wide) {
    auto w = Find(hwnd);
    if (!w) {
        return 0;
    }
    DWORD owner;
    WNDPROC proc;
    {
        std::lock_guard lock(TableMutex());
        owner = w->threadId;
        proc = w->proc;
    }
    ThreadState& self = Current();
    if (owner == self.id) {
        return CallSentProc(proc, hwnd, msg, wParam, lParam, wide, true);
    }
    SafePoint();
    auto target = StateOf(owner);
    if (!target) {
        return 0;
    }
    auto call = std::make_shared<SentCall>();
    call->hwnd = hwnd;
    call->msg = msg;
    call->wParam = wParam;
    call->lParam = lParam;
    call->wide = wide;
    // The receiver signals through this shared state, which it keeps alive even if this thread's
    // holder is released meanwhile.
    call->sender = CurrentShared();
    {
        std::lock_guard lock(target->mutex);
        if (target->dead) {
            return 0;
        }
        target->sent.push_back(call);
        target->wake.notify_all();
    }
    // While blocked, this thread still handles calls sent to it. If A sends to B and B's procedure
    // sends back to A, A wakes on its non-empty queue, answers B, and keeps waiting for its own
    // result.
    for (;;) {
        // Blocked in a send the thread may be parked or abandoned; it answers no other sender
        // while it is held.
        if (platform::win::StopRequested()) {
            platform::win::SafePoint();
        }
        ProcessSent(self);
        std::unique_lock lock(self.mutex);
        if (!call->done && self.sent.empty()) {
            self.wake.wait(lock, [&] { return call->done || !self.sent.empty() || platform::win::StopRequested(); });
        }
        if (call->done) {
            lock.unlock();
            // A thread suspended while it waited parks as the send returns.
            if (platform::win::StopRequested()) {
                platform::win::SafePoint();
            }
            return call->result;
        }
    }
}

// A null hwnd posts a thread message to the caller's own queue. Otherwise the message goes to the
// owning thread, and fails for an unknown window or a released thread.
BOOL Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool wide) {
    std::shared_ptr<ThreadState> target;
    if (hwnd == nullptr) {
        target = CurrentShared();
    } else {
        auto w = Find(hwnd);
        if (!w) {
            return FALSE;
        }
        DWORD owner;
        {
            std::lock_guard lock(TableMutex());
            owner = w->threadId;
        }
        target = StateOf(owner);
    }
    if (!target) {
        return FALSE;
    }
    PostedMessage posted;
    posted.msg.hwnd = hwnd;
    posted.msg.message = msg;
    posted.msg.wParam = wParam;
    posted.msg.lParam = lParam;
    posted.msg.time = static_cast<DWORD>(platform::ui::NowMilliseconds());
    posted.wide = wide;
    std::lock_guard lock(target->mutex);
    if (target->dead) {
        return FALSE;
    }
    target->posted.push_back(posted);
    target->wake.notify_all();
    return TRUE;
}

// Walks up the parent chain adding each rect's offset, ending at a top-level window whose rect is
// in screen coordinates. The table lock is held across the walk while Find takes it again.
POINT ScreenOrigin(HWND hwnd) {
    POINT origin;
    std::lock_guard lock(TableMutex());
    for (auto w = Find(hwnd); w; w = Find(w->parent)) {
        origin.x += w->rect.left;
        origin.y += w->rect.top;
    }
    return origin;
}

// The low word of wParam is the control id and the high word is the code; lParam is the control's
// handle. The parent is called synchronously.
void NotifyParentCommand(HWND control, UINT code) {
    HWND parent = GetParent(control);
    if (parent) {
        int id = GetDlgCtrlID(control);
        Send(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control), false);
    }
}

// The header is filled even when there is no parent. Its address is passed, so it must stay valid
// only for the duration of the send.
LRESULT NotifyParent(HWND control, NMHDR& header, UINT code) {
    header.hwndFrom = control;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    header.code = code;
    HWND parent = GetParent(control);
    if (!parent) {
        return 0;
    }
    return Send(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header), false);
}

namespace {

// A wake request for a thread that was never registered is ignored.
void WakeThread(DWORD threadId) {
    if (auto state = StateOf(threadId)) {
        std::lock_guard lock(state->mutex);
        state->wake.notify_all();
    }
}

// Runs on the ending thread, so Holder() names that thread's own state.
void ReleaseAbandonedThread() { Holder().Release(); }

// The thread stand-in wakes waits here when it asks a thread to stop or moves the clock.
[[maybe_unused]] const bool g_observing = [] {
    platform::win::AddThreadWakeObserver(WakeThread);
    platform::win::AddThreadEndObserver(ReleaseAbandonedThread);
    platform::win::AddClockObserver(WakeAll);
    return true;
}();

}  // namespace

// The hook set through SetSafePointHook runs before the platform's own safe point.
void SafePoint() {
    if (auto hook = g_safePointHook.load()) {
        hook();
    }
    platform::win::SafePoint();
}

}  // namespace platform::ui::detail

using namespace platform::ui::detail;

namespace platform::ui {

void SetSafePointHook(void (*hook)()) { g_safePointHook = hook; }
int LiveWindowCount() {
    std::lock_guard lock(TableMutex());
    return static_cast<int>(Table().size());
}

}  // namespace platform::ui

// HWND_BROADCAST goes to Broadcast; anything else is a single send.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST)
        return Broadcast(msg, wParam, lParam, false, false);
    return Send(hwnd, msg, wParam, lParam, false);
}
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST)
        return Broadcast(msg, wParam, lParam, true, false);
    return Send(hwnd, msg, wParam, lParam, true);
}
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST)
        return static_cast<BOOL>(Broadcast(msg, wParam, lParam, false, true));
    return Post(hwnd, msg, wParam, lParam, false);
}
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST)
        return static_cast<BOOL>(Broadcast(msg, wParam, lParam, true, true));
    return Post(hwnd, msg, wParam, lParam, true);
}

// Unlike Post, this queues without checking whether the target has been marked dead, and leaves
// the time unset.
BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto target = StateOf(threadId);
    if (!target) {
        return FALSE;
    }
    PostedMessage posted;
    posted.msg.message = msg;
    posted.msg.wParam = wParam;
    posted.msg.lParam = lParam;
    std::lock_guard lock(target->mutex);
    target->posted.push_back(posted);
    target->wake.notify_all();
    return TRUE;
}

// Only a flag and a code are kept, so a second call before retrieval replaces the code and a
// single WM_QUIT is reported.
void PostQuitMessage(int exitCode) {
    ThreadState& state = Current();
    std::lock_guard lock(state.mutex);
    state.quit = true;
    state.quitCode = exitCode;
}

namespace {
// The wide flag of the last retrieved message is kept here, since MSG has no field for it, and
// both dispatch variants use it.
thread_local bool t_lastWide = false;

// Null output gives -1, WM_QUIT gives FALSE, and any other message TRUE. Otherwise it blocks,
// looping until a message matches.
BOOL GetMessageImpl(LPMSG msg, HWND hwnd, UINT low, UINT high) {
    if (!msg) {
        return -1;
    }
    ThreadState& state = Current();
    for (;;) {
        bool wide = false;
        if (TakeMessage(state, *msg, wide, hwnd, low, high, true)) {
            t_lastWide = wide;
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        WaitForInput(state);
        // Waiting for input is a wait: a suspended or terminated thread stops here.
        if (platform::win::StopRequested()) {
            platform::win::SafePoint();
        }
    }
}

// Never waits. Only the PM_REMOVE bit decides whether the message leaves the queue.
BOOL PeekMessageImpl(LPMSG msg, HWND hwnd, UINT low, UINT high, UINT remove) {
    if (!msg) {
        return FALSE;
    }
    bool wide = false;
    if (TakeMessage(Current(), *msg, wide, hwnd, low, high, (remove & PM_REMOVE) != 0)) {
        t_lastWide = wide;
        return TRUE;
    }
    return FALSE;
}

// WM_TIMER with a procedure in lParam calls that procedure with the current time and bypasses the
// window procedure.
LRESULT DispatchImpl(const MSG* msg, bool wide) {
    if (!msg) {
        return 0;
    }
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(platform::ui::NowMilliseconds()));
        return 0;
    }
    auto w = Find(msg->hwnd);
    if (!w) {
        return 0;
    }
    WNDPROC proc;
    {
        std::lock_guard lock(TableMutex());
        proc = w->proc;
    }
    return CallProc(proc, msg->hwnd, msg->message, msg->wParam, msg->lParam, wide);
}
}  // namespace

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT low, UINT high) { return GetMessageImpl(msg, hwnd, low, high); }
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT low, UINT high) { return GetMessageImpl(msg, hwnd, low, high); }
BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT low, UINT high, UINT remove) {
    return PeekMessageImpl(msg, hwnd, low, high, remove);
}
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT low, UINT high, UINT remove) {
    return PeekMessageImpl(msg, hwnd, low, high, remove);
}
// Both variants pass the flag recorded at retrieval, so the message's own width decides, not which
// variant the loop calls.
LRESULT DispatchMessageA(const MSG* msg) { return DispatchImpl(msg, t_lastWide); }
LRESULT DispatchMessageW(const MSG* msg) { return DispatchImpl(msg, t_lastWide); }

// Only WM_KEYDOWN is translated. E.g. 'A' gives 'a' plain, 'A' with Shift and 1 with Ctrl; digits
// and Return, Escape, Backspace, Tab and Space pass through unchanged. Other keys give FALSE.
BOOL TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) {
        return FALSE;
    }
    UINT vk = static_cast<UINT>(msg->wParam);
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    WPARAM ch = 0;
    if (vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK || vk == VK_TAB || vk == VK_SPACE) {
        ch = vk;
    } else if (vk >= 'A' && vk <= 'Z') {
        ch = ctrl ? vk - 'A' + 1 : (shift ? vk : vk + ('a' - 'A'));
    } else if (vk >= '0' && vk <= '9') {
        ch = vk;
    }
    if (ch == 0) {
        return FALSE;
    }
    // The character comes next, before anything posted later.
    ThreadState& state = Current();
    PostedMessage posted;
    posted.msg = *msg;
    posted.msg.message = WM_CHAR;
    posted.msg.wParam = ch;
    posted.wide = t_lastWide;
    std::lock_guard lock(state.mutex);
    state.posted.push_front(posted);
    return TRUE;
}

// Peeks without removing and waits only when nothing matches, so a message already queued returns
// at once and stays for GetMessage.
BOOL WaitMessage() {
    ThreadState& state = Current();
    ProcessSent(state);
    MSG msg;
    bool wide;
    if (!TakeMessage(state, msg, wide, nullptr, 0, 0, false)) {
        WaitForInput(state);
        if (platform::win::StopRequested()) {
            platform::win::SafePoint();
        }
    }
    return TRUE;
}

BOOL InSendMessage() { return t_inSend > 0; }

// A non-null processId is always set to 1, even for an unknown window. The thread id is 0 when the
// window is unknown.
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
    if (processId) {
        *processId = 1;
    }
    auto w = Find(hwnd);
    if (!w) {
        return 0;
    }
    std::lock_guard lock(TableMutex());
    return w->threadId;
}
