#pragma once

// A level-triggered wake-up that poll() can wait on beside sockets and serial ports:
// once signalled it stays readable until Reset, so one signal wakes every thread that
// polls it (used for "stop").
class CEventFd {
public:
    CEventFd();
    ~CEventFd();
    CEventFd(const CEventFd&) = delete;
    CEventFd& operator=(const CEventFd&) = delete;

    bool IsValid() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    void Signal();
    void Reset();

private:
    int m_fd;
};
