// Threads, events, waits and the cooperative suspend and terminate.
#include "platform/win/threads.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel_waits.h"
#include "platform/win/clock.h"
#include "platform/win/safe_points.h"

namespace platform::win::detail {
namespace {

using Steady = std::chrono::steady_clock;

// A common base lets one handle table hold both events and threads; Signalled and Consume tell
// them apart with dynamic_cast.
struct Object {
    virtual ~Object() = default;
};

struct Event : Object {
    bool manualReset = false;
    bool signalled = false;
};

// The fields are guarded by Mutex(), except stop, which is atomic so that the thread itself can
// poll it without the lock.
struct Thread : Object {
    DWORD id = 0;
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID parameter = nullptr;
    int priority = THREAD_PRIORITY_NORMAL;
    // The number of SuspendThread calls not yet matched by ResumeThread.
    DWORD suspendCount = 0;
    bool terminating = false;
    DWORD terminateCode = 0;
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    // True while the thread is held in ParkLocked or at the start gate in Run; SuspendThread and
    // WaitUntilParked wait for it.
    bool parked = false;
    unsigned safePoints = 0;
    unsigned parkAt = 0;  // test seam: park at this safe point
    std::atomic<bool> stop{false};

    // stop combines the two reasons to halt, so it must be refreshed after every change to
    // suspendCount or terminating.
    void UpdateStop() { stop = suspendCount > 0 || terminating; }
};

// Never destroyed: abandoned threads are still parked on them while the process exits.
std::mutex& Mutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}
std::condition_variable& Changed() {
    static auto* changed = new std::condition_variable();
    return *changed;
}
std::map<std::uintptr_t, std::shared_ptr<Object>>& Handles() {
    static auto* handles = new std::map<std::uintptr_t, std::shared_ptr<Object>>();
    return *handles;
}
// Apart from the file and find handles' numbers.
std::uintptr_t g_nextHandle = 0x40000000;
// One counter serves both CreateThread and GetCurrentThreadId, so no two threads share an id.
std::atomic<DWORD> g_nextId{1};

thread_local DWORD t_id = 0;
thread_local Thread* t_self = nullptr;  // threads made by CreateThread

// A countdown of CreateThread calls set by ParkWorkerAt; the thread created when it reaches zero
// gets g_parkAt and becomes g_seamThread.
unsigned g_parkWorker = 0;
unsigned g_parkAt = 0;
std::shared_ptr<Thread> g_seamThread;

std::mutex& ObserverMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}
std::vector<void (*)(DWORD)>& WakeObservers() {
    static auto* observers = new std::vector<void (*)(DWORD)>();
    return *observers;
}
std::vector<void (*)()>& EndObservers() {
    static auto* observers = new std::vector<void (*)()>();
    return *observers;
}

// Returns a snapshot taken under the observer mutex, so observers run without that lock held and
// may register further observers.
template <typename T>
std::vector<T> Copy(const std::vector<T>& list) {
    std::lock_guard lock(ObserverMutex());
    return list;
}

// Handle values start at 0x40000000 and step by 4, each one new. The table keeps a shared
// reference until CloseObject removes it.
HANDLE AddHandle(std::shared_ptr<Object> object) {
    std::lock_guard lock(Mutex());
    const std::uintptr_t id = g_nextHandle;
    g_nextHandle += 4;
    Handles().emplace(id, std::move(object));
    return reinterpret_cast<HANDLE>(id);
}

template <typename T>
std::shared_ptr<T> Find(HANDLE handle) {
    std::lock_guard lock(Mutex());
    const auto it = Handles().find(reinterpret_cast<std::uintptr_t>(handle));
    return it == Handles().end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
}

// Tells a thread that was asked to stop to look at its requests: waits here see the condition,
// waits of other stand-ins hear from their observers.
void Wake(const Thread& thread) {
    { std::lock_guard lock(Mutex()); }
    // Taking and releasing the mutex first means any waiter that has already checked its condition
    // is inside wait before the notification arrives, so the wake-up cannot be lost.
    Changed().notify_all();
    for (auto observer : Copy(WakeObservers()))
        observer(thread.id);
}

// The thread was terminated at a safe point: it ends here without returning into the code that
// called the safe point. Its stack is never unwound, so no destructor or handler of that code
// runs, and the parked thread does not hold up the exit of the process.
[[noreturn]] void Abandon(std::unique_lock<std::mutex>& lock, Thread& self) {
    // Marking the thread finished with the terminate code lets waits on its handle, and
    // TerminateThread's own wait, complete.
    self.finished = true;
    self.exitCode = self.terminateCode;
    self.parked = false;
    Changed().notify_all();
    lock.unlock();
    for (auto observer : Copy(EndObservers()))
        observer();
    // pause returns only after a signal handler runs, so the loop keeps this thread blocked for
    // good.
    for (;;)
        ::pause();
}

// Must be called with the mutex held. When count is set, the safe point is counted, and on
// reaching parkAt the thread suspends itself once; with parkAt 3 it parks on its third counted
// safe point. It then waits while suspended, marking itself parked so that SuspendThread can
// return. A termination ends the thread through Abandon, so the call never returns in that case.
void ParkLocked(std::unique_lock<std::mutex>& lock, Thread& self, bool count) {
    if (count) {
        ++self.safePoints;
        if (self.parkAt != 0 && self.safePoints == self.parkAt) {
            self.parkAt = 0;
            ++self.suspendCount;
            self.UpdateStop();
        }
    }
    while (self.suspendCount > 0 && !self.terminating) {
        self.parked = true;
        Changed().notify_all();
        Changed().wait(lock);
    }
    // Cleared on the way out, so that a later wait sees only a new park.
    self.parked = false;
    if (self.terminating)
        Abandon(lock, self);
}

// The body of each std::thread. It first honours CREATE_SUSPENDED at a gate like ParkLocked. It
// then runs the start routine with t_self set, so safe points, waits and sleeps inside it can
// park, and finally records the return value as the exit code.
void Run(std::shared_ptr<Thread> thread) {
    t_id = thread->id;
    {
        std::unique_lock lock(Mutex());
        // Created suspended: held before the first line of the thread's code.
        while (thread->suspendCount > 0 && !thread->terminating) {
            thread->parked = true;
            Changed().notify_all();
            Changed().wait(lock);
        }
        thread->parked = false;
        if (thread->terminating) {
            // Ended before it began: nothing of it ran, so the thread may simply end.
            thread->finished = true;
            thread->exitCode = thread->terminateCode;
            Changed().notify_all();
            return;
        }
    }
    t_self = thread.get();
    const DWORD code = thread->start(thread->parameter);
    t_self = nullptr;
    // Finishing under the lock and notifying wakes waits on this thread's handle and any
    // TerminateThread or SuspendThread still waiting for it.
    std::lock_guard lock(Mutex());
    thread->finished = true;
    thread->exitCode = code;
    Changed().notify_all();
}

DWORD FailWait(LONG error) {
    SetLastError(static_cast<DWORD>(error));
    return WAIT_FAILED;
}

// An event counts as signalled while set, and a thread once it has finished; any other object
// never does.
bool Signalled(const Object& object) {
    if (auto* event = dynamic_cast<const Event*>(&object))
        return event->signalled;
    if (auto* thread = dynamic_cast<const Thread*>(&object))
        return thread->finished;
    return false;
}

// Only an auto-reset event is cleared by a successful wait; manual-reset events and finished
// threads stay signalled.
void Consume(Object& object) {
    if (auto* event = dynamic_cast<Event*>(&object); event && !event->manualReset)
        event->signalled = false;
}

// Every handle is looked up before any waiting, and one unknown handle fails the whole call with
// ERROR_INVALID_HANDLE. With all set, the call returns only when every object is signalled at
// once, then consumes them all. Otherwise the lowest signalled index wins, so objects 1 and 3 both
// signalled give WAIT_OBJECT_0 + 1 and only object 1 is consumed.
DWORD Wait(const HANDLE* handles, DWORD count, bool all, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles)
        return FailWait(ERROR_INVALID_PARAMETER);
    std::vector<std::shared_ptr<Object>> objects;
    for (DWORD i = 0; i < count; ++i) {
        auto object = Find<Object>(handles[i]);
        if (!object)
            return FailWait(ERROR_INVALID_HANDLE);
        objects.push_back(std::move(object));
    }
    // A safe point before waiting lets a pending suspend or terminate take effect first.
    ThreadSafePoint();
    const bool timed = milliseconds != INFINITE;
    const bool onVirtual = UsingVirtualClock();
    const std::uint64_t virtualDeadline = NowMilliseconds() + milliseconds;
    // On the virtual clock the real wait is only a grace for the others to signal.
    const auto realDeadline =
        Steady::now() + std::chrono::milliseconds(onVirtual ? std::min<DWORD>(milliseconds, 1000) : milliseconds);
    std::unique_lock lock(Mutex());
    for (;;) {
        // A stop request is served before the objects are looked at, and after parking the loop
        // checks everything again.
        if (t_self && t_self->stop) {
            ParkLocked(lock, *t_self, false);
            continue;
        }
        if (all) {
            if (std::all_of(objects.begin(), objects.end(), [](auto& o) { return Signalled(*o); })) {
                for (auto& object : objects)
                    Consume(*object);
                return WAIT_OBJECT_0;
            }
        } else {
            for (DWORD i = 0; i < count; ++i)
                if (Signalled(*objects[i])) {
                    Consume(*objects[i]);
                    return WAIT_OBJECT_0 + i;
                }
        }
        if (!timed) {
            // An untimed wait sleeps until any change on the shared condition, then rechecks from
            // the top.
            Changed().wait(lock);
            continue;
        }
        if (onVirtual && NowMilliseconds() >= virtualDeadline)
            return WAIT_TIMEOUT;
        // On the virtual clock the real wait is capped at 1000 ms. After that cap, the clock is
        // pushed forward to the virtual deadline so that the timeout has really elapsed. A 5000 ms
        // wait with no signal thus spends up to one real second, then advances the clock by
        // whatever remains of the 5000.
        if (Steady::now() >= realDeadline) {
            if (onVirtual) {
                lock.unlock();
                const std::uint64_t now = NowMilliseconds();
                if (now < virtualDeadline)
                    AdvanceClock(static_cast<std::uint32_t>(virtualDeadline - now));
            }
            return WAIT_TIMEOUT;
        }
        Changed().wait_until(lock, realDeadline);
    }
}

}  // namespace

// Uses the same lock-then-notify as Wake, so that every sleeping wait rechecks after a change made
// elsewhere.
void WakeKernelWaiters() {
    { std::lock_guard lock(Mutex()); }
    Changed().notify_all();
}

// Does nothing on threads not made by CreateThread. On those threads it counts the point, parks
// while suspended, and ends the thread if it was terminated.
void ThreadSafePoint() {
    Thread* self = t_self;
    if (!self)
        return;
    std::unique_lock lock(Mutex());
    ParkLocked(lock, *self, true);
}

// The table's reference is moved into a local declared before the guard, so the object is released
// after the mutex is unlocked. A thread or event still held by a waiter or by Run stays alive. An
// unknown handle gives false.
bool CloseObject(HANDLE handle) {
    std::shared_ptr<Object> object;  // released after the lock
    std::lock_guard lock(Mutex());
    const auto it = Handles().find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == Handles().end())
        return false;
    object = std::move(it->second);
    Handles().erase(it);
    return true;
}

}  // namespace platform::win::detail

using namespace platform::win::detail;

namespace {
BOOL Fail(LONG error) {
    SetLastError(static_cast<DWORD>(error));
    return FALSE;
}
// Returned by SuspendThread and ResumeThread when the handle is not a thread.
constexpr DWORD kFailedCount = 0xFFFFFFFF;
}  // namespace

// Security attributes and stack size are ignored. The thread is entered in the handle table before
// its std::thread starts. If that start throws, the handle is closed again, and like any
// allocation failure the call fails with ERROR_NOT_ENOUGH_MEMORY.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES, std::size_t, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                    LPDWORD threadId) {
    if (!start) {
        Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto thread = std::make_shared<Thread>();
        thread->id = g_nextId++;
        thread->start = start;
        thread->parameter = parameter;
        thread->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
        thread->UpdateStop();
        {
            std::lock_guard lock(Mutex());
            // With worker 2, the second thread created after ParkWorkerAt is the one that parks.
            if (g_parkWorker > 0 && --g_parkWorker == 0) {
                thread->parkAt = g_parkAt;
                g_seamThread = thread;
            }
        }
        HANDLE handle = AddHandle(thread);
        try {
            // Detached: the thread's lifetime is tracked only through the shared Thread object,
            // which Run also holds.
            std::thread(Run, thread).detach();
        } catch (...) {
            CloseObject(handle);
            throw;
        }
        if (threadId)
            *threadId = thread->id;
        return handle;
    } catch (...) {
        Fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

// Returns the previous count and leaves a finished thread unchanged. A thread suspending itself
// parks right here until resumed. For another thread, the caller wakes its waits and blocks until
// it parks, finishes, is terminated or is resumed; a thread running code that reaches no safe
// point keeps the caller waiting.
DWORD SuspendThread(HANDLE handle) {
    auto thread = Find<Thread>(handle);
    if (!thread) {
        Fail(ERROR_INVALID_HANDLE);
        return kFailedCount;
    }
    std::unique_lock lock(Mutex());
    const DWORD previous = thread->suspendCount;
    if (thread->finished)
        return previous;
    ++thread->suspendCount;
    thread->UpdateStop();
    if (thread.get() == t_self) {
        ParkLocked(lock, *thread, false);
        return previous;
    }
    lock.unlock();
    Wake(*thread);
    lock.lock();
    Changed().wait(
        lock, [&] { return thread->parked || thread->finished || thread->suspendCount == 0 || thread->terminating; });
    return previous;
}

// Returns the previous count; a count of zero is left as it is, and nothing is notified.
DWORD ResumeThread(HANDLE handle) {
    auto thread = Find<Thread>(handle);
    if (!thread) {
        Fail(ERROR_INVALID_HANDLE);
        return kFailedCount;
    }
    std::lock_guard lock(Mutex());
    const DWORD previous = thread->suspendCount;
    if (previous > 0) {
        --thread->suspendCount;
        thread->UpdateStop();
        // No longer held, even before it wakes: a wait for its next park must not see this one.
        if (thread->suspendCount == 0)
            thread->parked = false;
        Changed().notify_all();
    }
    return previous;
}

// Only the first call sets the exit code. The target stops at its next safe point, wait or sleep,
// and this call blocks until the target has finished. A thread terminating itself ends inside
// Abandon and never returns. A thread that has already finished gives TRUE with no change.
BOOL TerminateThread(HANDLE handle, DWORD exitCode) {
    auto thread = Find<Thread>(handle);
    if (!thread)
        return Fail(ERROR_INVALID_HANDLE);
    std::unique_lock lock(Mutex());
    if (thread->finished)
        return TRUE;
    if (!thread->terminating) {
        thread->terminating = true;
        thread->terminateCode = exitCode;
        thread->UpdateStop();
    }
    if (thread.get() == t_self)
        Abandon(lock, *thread);
    lock.unlock();
    Wake(*thread);
    lock.lock();
    Changed().wait(lock, [&] { return thread->finished; });
    return TRUE;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
    auto thread = Find<Thread>(handle);
    if (!thread)
        return Fail(ERROR_INVALID_HANDLE);
    if (!exitCode)
        return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(Mutex());
    *exitCode = thread->exitCode;
    return TRUE;
}

BOOL SetThreadPriority(HANDLE handle, int priority) {
    auto thread = Find<Thread>(handle);
    if (!thread)
        return Fail(ERROR_INVALID_HANDLE);
    // The stored priority is only reported back by GetThreadPriority.
    const bool known = (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST) ||
                       priority == THREAD_PRIORITY_IDLE || priority == THREAD_PRIORITY_TIME_CRITICAL;
    if (!known)
        return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(Mutex());
    thread->priority = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE handle) {
    auto thread = Find<Thread>(handle);
    if (!thread) {
        Fail(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    std::lock_guard lock(Mutex());
    return thread->priority;
}

// Threads made by CreateThread get their id in Run. Any other thread draws a new id on its first
// call and keeps it.
DWORD GetCurrentThreadId() {
    if (t_id == 0)
        t_id = g_nextId++;
    return t_id;
}

// Named events are refused with ERROR_INVALID_PARAMETER; success clears the last error.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    if (name && *name) {
        Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto event = std::make_shared<Event>();
        event->manualReset = manualReset != FALSE;
        event->signalled = initialState != FALSE;
        HANDLE handle = AddHandle(std::move(event));
        SetLastError(0);
        return handle;
    } catch (...) {
        Fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL SetEvent(HANDLE handle) {
    auto event = Find<Event>(handle);
    if (!event)
        return Fail(ERROR_INVALID_HANDLE);
    {
        std::lock_guard lock(Mutex());
        event->signalled = true;
    }
    // Notifying after the flag is set wakes every wait. For an auto-reset event, the first wait to
    // see it consumes it, and the others sleep again.
    Changed().notify_all();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
    auto event = Find<Event>(handle);
    if (!event)
        return Fail(ERROR_INVALID_HANDLE);
    std::lock_guard lock(Mutex());
    // No notification is needed, since no wait here waits for an event to become unset.
    event->signalled = false;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) { return Wait(&handle, 1, false, milliseconds); }

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    return Wait(handles, count, waitAll != FALSE, milliseconds);
}

// On the virtual clock the clock advances by the duration, and the call returns at once. Otherwise
// it sleeps in real time, but still parks if suspended or terminated while sleeping.
void Sleep(DWORD milliseconds) {
    ThreadSafePoint();
    if (platform::win::UsingVirtualClock()) {
        platform::win::AdvanceClock(milliseconds);
        return;
    }
    const auto deadline = Steady::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock lock(Mutex());
    for (;;) {
        if (t_self && t_self->stop) {
            ParkLocked(lock, *t_self, false);
            continue;
        }
        if (Steady::now() >= deadline)
            return;
        Changed().wait_until(lock, deadline);
    }
}

namespace platform::win {

bool CloseKernelHandle(HANDLE handle) { return CloseObject(handle); }

// Lets other code poll, without the lock, whether the current CreateThread thread has been asked
// to stop.
bool StopRequested() { return t_self && t_self->stop; }

// Observers are kept for the life of the process and are called, outside any lock, with the id of
// each thread asked to stop.
void AddThreadWakeObserver(void (*observer)(DWORD)) {
    std::lock_guard lock(ObserverMutex());
    WakeObservers().push_back(observer);
}

void AddThreadEndObserver(void (*observer)()) {
    std::lock_guard lock(ObserverMutex());
    EndObservers().push_back(observer);
}

// The worker-th thread created after this call parks itself at its safePoint-th counted safe
// point; a worker of 0 arms nothing. Any earlier seam thread is forgotten.
void ParkWorkerAt(unsigned worker, unsigned safePoint) {
    std::lock_guard lock(Mutex());
    g_parkWorker = worker;
    g_parkAt = safePoint;
    g_seamThread = nullptr;
}

// Waits at most the given real time. The result is true only if the thread parked; a thread that
// finished instead gives false.
bool WaitUntilParked(HANDLE handle, unsigned realMilliseconds) {
    auto thread = Find<Thread>(handle);
    if (!thread)
        return false;
    std::unique_lock lock(Mutex());
    return Changed().wait_for(lock, std::chrono::milliseconds(realMilliseconds), [&] {
        return thread->parked || thread->finished;
    }) && thread->parked;
}

// Waits up to the given real time for the seam thread to park, then returns a new handle to it,
// which the caller must close; on timeout it returns null.
HANDLE OpenParkedWorker(unsigned realMilliseconds) {
    std::shared_ptr<Thread> thread;
    {
        std::unique_lock lock(Mutex());
        if (!Changed().wait_for(lock, std::chrono::milliseconds(realMilliseconds),
                                [&] { return g_seamThread && g_seamThread->parked; }))
            return nullptr;
        thread = g_seamThread;
    }
    return AddHandle(thread);
}

// Returns 0 for an unknown handle, the same as for a thread that has passed no safe point.
unsigned SafePointsPassed(HANDLE handle) {
    auto thread = Find<Thread>(handle);
    if (!thread)
        return 0;
    std::lock_guard lock(Mutex());
    return thread->safePoints;
}

}  // namespace platform::win
