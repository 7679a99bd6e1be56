#include "PlatformThread.h"

#include "Logger.h"

#include <exception>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kHighestNice = -20;

void RaisePriority() {
    // On Linux the nice value of PRIO_PROCESS with a thread id applies to that thread only.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kHighestNice) != 0)
        ZLOG_DEBUG("priority not raised, running at normal priority");
}

} // namespace

std::thread StartHighPriorityThread(std::function<void()> body) {
    return std::thread([body = std::move(body)]() {
        RaisePriority();
        try {
            body();
        } catch (const std::exception& e) {
            ZLOG_ERROR("thread ended by exception: " << e.what());
        } catch (...) {
            ZLOG_ERROR("thread ended by unknown exception");
        }
    });
}
