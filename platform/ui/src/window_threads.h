// The per-thread state of the window system: queues of sent and posted messages, timers, and the
// focus, capture and active window. Shared by the window system's own files only.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "window_system.h"

namespace platform::ui::detail {

struct ThreadState;

struct SentCall {
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool wide = false;
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<ThreadState> sender;
};

struct PostedMessage {
    MSG msg;
    bool wide = false;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    std::uint64_t interval = 0;
    std::uint64_t due = 0;
    TIMERPROC proc = nullptr;
};

struct ThreadState {
    DWORD id = 0;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<SentCall>> sent;
    std::deque<PostedMessage> posted;
    std::vector<Timer> timers;
    bool quit = false;
    int quitCode = 0;
    bool dead = false;
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND active = nullptr;
};

// The calling thread's state, made on its first window call.
ThreadState& Current();
// The calling thread's state as shared, or another thread's (null once that thread ended).
std::shared_ptr<ThreadState> CurrentShared();
std::shared_ptr<ThreadState> StateOf(DWORD threadId);

// Every live window by handle; guarded by TableMutex().
std::unordered_map<HWND, std::shared_ptr<Window>>& Table();

}  // namespace platform::ui::detail
