#pragma once

// A link that records the frames a manager hands over and lets the test deliver
// answers as the link's receive thread would, so the manager's rules run without
// wires.

#include "CommuManage.h"
#include "LinkTestSupport.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace linktest {

class CFakeLink : public CCommuBase {
public:
    struct tagFrame {
        Bytes bytes;
        uint32_t dest;
    };

    CFakeLink(enCommuType type, const tagLinkCallbacks& callbacks);
    ~CFakeLink() override;

    bool Connect() override;
    void Disconnect() override;
    void SetIPAddr(uint32_t nAddr) override { m_dest = nAddr; }
    bool ClearComBuf() override;

    // The oldest frame not taken yet (empty on time-out).
    Bytes NextFrame(std::chrono::milliseconds timeout = kPatience, uint32_t* dest = nullptr);
    bool WaitFrames(size_t count, std::chrono::milliseconds timeout = kPatience) const;
    std::vector<tagFrame> Frames() const;
    size_t FrameCount() const;
    int Purges() const { return m_purges.load(); }

    void Answer(const Bytes& bytes, uint32_t sender = kSenderSerial);
    void Oscillo(const Bytes& bytes, uint32_t sender);

protected:
    void ThreadProc_SendNormal() override;
    void ThreadProc_ReceiveNormal() override;

private:
    tagLinkCallbacks m_callbacks;
    std::atomic<uint32_t> m_dest{0};
    std::atomic<int> m_purges{0};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cond;
    std::vector<tagFrame> m_frames;
    size_t m_taken = 0;
};

// A manager over a fake link; Link() is the fake.
class CFakeManager {
public:
    explicit CFakeManager(enCommuType type);
    CCommuManage& operator*() { return *m_manager; }
    CCommuManage* operator->() { return m_manager.get(); }
    CFakeLink& Link() { return *m_link; }

private:
    CFakeLink* m_link = nullptr;
    std::unique_ptr<CCommuManage> m_manager;
};

// Answers of a drive to a request frame.
Bytes UdpAnswer(const Bytes& request, uint8_t status, const std::vector<uint16_t>& words = {},
                uint8_t function = 0);
Bytes ModbusReadAnswer(uint8_t slave, const std::vector<uint16_t>& words);
Bytes ModbusException(uint8_t slave, uint8_t function, uint8_t code);
uint32_t UdpKey(const Bytes& frame);

} // namespace linktest
