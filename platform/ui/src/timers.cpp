// Timers and the clock they run on.
#include <algorithm>
#include <atomic>

#include "platform/ui/window_system.h"
#include "platform/win/clock.h"
#include "window_system.h"
#include "window_threads.h"

using namespace platform::ui::detail;

namespace platform::ui {

// One clock with Sleep and the timed waits; its observer wakes the timer waits here.
void UseVirtualClock(bool on) { platform::win::UseVirtualClock(on); }
bool UsingVirtualClock() { return platform::win::UsingVirtualClock(); }
void AdvanceClock(std::uint32_t milliseconds) { platform::win::AdvanceClock(milliseconds); }
std::uint64_t NowMilliseconds() { return platform::win::NowMilliseconds(); }

}  // namespace platform::ui

DWORD GetTickCount() { return static_cast<DWORD>(platform::ui::NowMilliseconds()); }

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    std::shared_ptr<ThreadState> state;
    if (hwnd) {
        auto w = Find(hwnd);
        if (!w) {
            return 0;
        }
        DWORD owner;
        {
            // Never hold the table while taking another lock: waiting threads take them the other way.
            std::lock_guard lock(TableMutex());
            owner = w->threadId;
        }
        state = StateOf(owner);
    } else {
        state = CurrentShared();
    }
    if (!state) {
        return 0;
    }
    std::lock_guard lock(state->mutex);
    if (!hwnd) {
        static std::atomic<UINT_PTR> nextId{0x7000};
        id = nextId++;
    }
    std::uint64_t interval = std::max<UINT>(elapse, 10);
    std::uint64_t due = platform::ui::NowMilliseconds() + interval;
    for (auto& t : state->timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.interval = interval;
            t.due = due;
            t.proc = proc;
            return hwnd ? 1 : id;
        }
    }
    state->timers.push_back(Timer{hwnd, id, interval, due, proc});
    state->wake.notify_all();
    return hwnd ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    ThreadState& state = Current();
    std::lock_guard lock(state.mutex);
    auto before = state.timers.size();
    std::erase_if(state.timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    // Messages already taken stay taken; queued WM_TIMERs are never stored, so nothing else to drop.
    return state.timers.size() != before;
}
