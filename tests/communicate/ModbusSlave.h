#pragma once

// An independent Modbus RTU slave (libmodbus) serving holding registers on one end of
// a serial line, on a thread of its own.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

struct _modbus;
struct _modbus_mapping_t;

namespace linktest {

class CModbusSlave {
public:
    static constexpr int kRegisters = 100;

    CModbusSlave(const std::string& device, int slave);
    ~CModbusSlave();
    bool Ready() const { return m_ready; }

    uint16_t Register(int index) const;
    void SetRegister(int index, uint16_t value);
    // The next answer goes out with a broken CRC.
    void CorruptNextAnswer() { m_corrupt = true; }
    int Requests() const { return m_requests.load(); }
    // Requests addressed to another slave, which the slave stays silent to.
    int Ignored() const { return m_ignored.load(); }

private:
    void Serve();
    void SendCorrupted(const uint8_t* query);

    _modbus* m_ctx = nullptr;
    _modbus_mapping_t* m_map = nullptr;
    mutable std::mutex m_mutex;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_corrupt{false};
    std::atomic<int> m_requests{0};
    std::atomic<int> m_ignored{0};
    bool m_ready = false;
    std::thread m_thread;
};

} // namespace linktest
