/*
 * Runs a body on a high-priority thread and lets another thread wait for it while calling the
 * GUI's pump hook every 10 ms. Start shares a tagFinish with the thread, which marks it done and
 * notifies its signal on exit. WaitForThreadFinish waits on that signal and joins only after done
 * is set.
 */
#include "ThreadHandle.h"

#include "Logger.h"
#include "PlatformThread.h"

#include <pthread.h>

#include <chrono>
#include <system_error>

namespace {

constexpr std::chrono::milliseconds kPumpInterval{10};

// Atomic so that the GUI thread may install the hook while other threads read it.
std::atomic<PFN_WAIT_PUMP> g_pump{nullptr};

} // namespace

void SetWaitPumpHook(PFN_WAIT_PUMP hook) {
    g_pump.store(hook);
}

CThreadHandle::~CThreadHandle() {
    WaitForThreadFinish();
}

bool CThreadHandle::Start(std::function<void()> body, const std::string& name) {
    if (m_thread.joinable())
        return false;
    // Shared so the thread's copy keeps the signal alive even if the handle gives up its own.
    auto finish = std::make_shared<tagFinish>();
    try {
        // The thread records its own id first, so IsCurrentThread is correct inside body; the name
        // is cut to 15 characters to fit the system's thread-name limit.
        m_thread = StartHighPriorityThread([this, finish, body = std::move(body), name] {
            m_id = std::this_thread::get_id();
            if (!name.empty())
                pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
            // Marks the end also when body throws (the starter logs the exception).
            struct tagMarkDone {
                tagFinish& finish;
                ~tagMarkDone() {
                    finish.done = true;
                    finish.signal.Notify();
                }
            } markDone{*finish};
            body();
        });
    } catch (const std::system_error& e) {
        ZLOG_ERROR("thread not created: " << e.what());
        return false;
    }
    m_finish = std::move(finish);
    return true;
}

void CThreadHandle::WaitForThreadFinish() {
    if (!m_thread.joinable())
        return;
    if (IsCurrentThread()) {
        // A thread cannot wait for itself; let it end on its own.
        ZLOG_ERROR("a thread asked to wait for its own end");
        // Detaching keeps the destructor from joining its own thread; m_finish is left in place.
        m_thread.detach();
        m_id = std::thread::id();
        return;
    }
    // A wake that comes without done set just loops; a time-out runs the pump so user-interface
    // events keep flowing during the wait.
    while (!m_finish->done) {
        if (m_finish->signal.WaitFor(kPumpInterval))
            continue;
        if (const PFN_WAIT_PUMP pump = g_pump.load())
            pump();
    }
    m_thread.join();
    m_id = std::thread::id();
    m_finish.reset();
}
