/*
 * Starts worker threads and keeps each thread object. The UI thread can then wait for the newest
 * one while still taking messages sent to it. Start records the thread in both started_ and
 * running_. WaitForRunning waits on running_ and then clears it.
 */
#include "setup/wizard/worker_threads.h"

#include "platform/ui/window_api.h"

namespace Setup {

// A thread still running here is released rather than destroyed, so its object outlives the list;
// finished threads are destroyed with it.
WorkerThreads::~WorkerThreads() {
    for (auto& thread : started_) {
        if (WaitForSingleObject(thread->m_hThread, 0) != WAIT_OBJECT_0)
            (void)thread.release();
    }
}

CWinThread* WorkerThreads::Start(AFX_THREADPROC proc, LPVOID param) {
    // The thread starts suspended so that m_bAutoDelete can be cleared and the object stored
    // before the thread can run; with auto-delete on, MFC deletes the object when the thread ends.
    CWinThread* thread = AfxBeginThread(proc, param, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!thread)
        return nullptr;
    thread->m_bAutoDelete = FALSE;
    started_.emplace_back(thread);
    running_ = thread;
    thread->ResumeThread();
    return thread;
}

void WorkerThreads::WaitForRunning() {
    if (!running_)
        return;
    MSG msg;
    // Each 50 ms slice calls PeekMessageA, which delivers messages sent from other threads, so a
    // worker that sends to this thread's windows can go on while we wait.
    while (WaitForSingleObject(running_->m_hThread, 50) == WAIT_TIMEOUT)
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    running_ = nullptr;
}

}  // namespace Setup
