// Messages to every top-level window, and their enumeration.
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/ui/messages.h"
#include "platform/ui/window_api.h"
#include "test_support.h"

namespace {

struct Received {
    HWND hwnd;
    UINT msg;
};
// Only NoteProc writes to this, and only on the main thread, so it needs no lock.
std::vector<Received> g_received;  // windows of the test's own thread only
// Atomic because the worker thread increments it while the main thread reads it.
std::atomic<int> g_workerFontChanges{0};

// Records each WM_FONTCHANGE and WM_APP with the window that got it.
LRESULT NoteProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_FONTCHANGE || msg == WM_APP) {
        g_received.push_back({hwnd, msg});
        return 5;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// After counting the font change, posts a quit message so the worker's GetMessageW loop ends and
// the join below returns.
LRESULT WorkerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_FONTCHANGE) {
        ++g_workerFontChanges;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Registers both classes only once; a failure fails the test that calls it.
void RegisterClasses() {
    static const bool registered = [] {
        WNDCLASSA note;
        note.lpfnWndProc = &NoteProc;
        note.lpszClassName = "note";
        WNDCLASSA worker;
        worker.lpfnWndProc = &WorkerProc;
        worker.lpszClassName = "fontworker";
        return RegisterClassA(&note) && RegisterClassA(&worker);
    }();
    ASSERT_TRUE(registered);
}

// Stops the enumeration after two windows by returning FALSE, which is why EnumWindows itself then
// returns FALSE.
BOOL Collect(HWND hwnd, LPARAM list) {
    auto* windows = reinterpret_cast<std::vector<HWND>*>(list);
    windows->push_back(hwnd);
    return windows->size() < 2 ? TRUE : FALSE;
}

class BroadcastTest : public UiTest {};

}  // namespace

TEST_F(BroadcastTest, TopLevelWindowsOfEveryThreadHearABroadcast) {
    RegisterClasses();
    g_received.clear();
    const HWND first = CreateWindowExA(0, "note", "first", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const HWND second = CreateWindowExA(0, "note", "second", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // A child window; it must be left out of both the enumeration and the broadcast.
    const HWND child = CreateWindowExA(0, "note", "child", WS_CHILD, 0, 0, 5, 5, first, nullptr, nullptr, nullptr);
    ASSERT_TRUE(first && second && child);

    // The main thread waits until the worker has created its window, so the worker's window is
    // already present for the enumeration and the broadcast.
    std::atomic<bool> ready{false};
    std::thread worker([&] {
        const HWND own = CreateWindowExA(0, "fontworker", "w", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ready = true;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        DestroyWindow(own);
    });
    while (!ready)
        std::this_thread::yield();

    std::vector<HWND> all;
    EXPECT_TRUE(EnumWindows(
        [](HWND hwnd, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all)));
    // Three top-level windows: first, second and the worker's, with first enumerated first; the
    // child is not among them.
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], first);
    EXPECT_EQ(std::count(all.begin(), all.end(), child), 0);
    std::vector<HWND> two;
    EXPECT_FALSE(EnumWindows(&Collect, reinterpret_cast<LPARAM>(&two)));
    EXPECT_EQ(two, (std::vector<HWND>{first, second}));

    // The send returns once the other thread's window has handled it too.
    EXPECT_EQ(SendMessageW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0), 0);
    // The count is already 1 when the send returns, with no waiting, because the send finishes
    // only after the worker's window has handled the message.
    EXPECT_EQ(g_workerFontChanges, 1);
    worker.join();
    // Each of the two top-level note windows heard the broadcast once and the child did not.
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[0].hwnd, first);
    EXPECT_EQ(g_received[1].hwnd, second);

    // Posted: nothing until the loop runs, then each top-level window once.
    g_received.clear();
    // By now the worker has ended, so only this thread's two top-level windows receive the posted
    // message, once each, while the queue below is pumped.
    EXPECT_TRUE(PostMessageW(HWND_BROADCAST, WM_APP, 0, 0));
    EXPECT_TRUE(g_received.empty());
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    EXPECT_EQ(g_received.size(), 2u);
    DestroyWindow(first);
    DestroyWindow(second);
}
