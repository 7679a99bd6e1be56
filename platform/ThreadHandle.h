#pragma once

#include "WakeSignal.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// A thread of the system that can be waited for while the waiting thread keeps
// dispatching its window messages (through the pump hook that the GUI installs).
class CThreadHandle {
public:
    CThreadHandle() = default;
    ~CThreadHandle();
    CThreadHandle(const CThreadHandle&) = delete;
    CThreadHandle& operator=(const CThreadHandle&) = delete;

    // Starts body at the highest priority the process may take; false when no thread
    // could be created. An exception escaping body is logged and ends the thread. The
    // name (at most 15 characters kept) shows in top, ps, perf and debuggers.
    bool Start(std::function<void()> body, const std::string& name = {});
    bool IsStarted() const { return m_thread.joinable(); }
    bool IsCurrentThread() const { return m_id.load() == std::this_thread::get_id(); }

    // Waits until the thread has ended, calling the pump hook between short waits, and
    // releases it. Does nothing for a thread that was never started.
    void WaitForThreadFinish();

private:
    struct tagFinish {
        CWakeSignal signal;
        std::atomic<bool> done{false};
    };

    std::thread m_thread;
    // Written by the thread itself before its body runs, so the body may ask.
    std::atomic<std::thread::id> m_id{};
    std::shared_ptr<tagFinish> m_finish;
};

// Installed by the GUI: processes the pending events of the user-interface thread (and
// returns at once when called on another thread). Without a hook waiting just waits.
using PFN_WAIT_PUMP = void (*)();
void SetWaitPumpHook(PFN_WAIT_PUMP hook);
