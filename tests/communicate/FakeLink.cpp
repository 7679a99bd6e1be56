/*
 * Simulates a transport for the link manager tests, plus builders for the answers a drive would
 * send. The base class's send thread hands each pending frame to CFakeLink, which copies it with
 * the current destination into m_frames under m_mutex and wakes waiters on m_cond. Tests read
 * frames through a cursor (m_taken) or as a full copy. They push answers back through Deliver,
 * byte by byte for serial links, as a receive thread would. CFakeManager builds a CCommuManage
 * whose link factory returns the fake and keeps a raw pointer to it. The free functions build UDP
 * answer packets and Modbus read and exception frames, each with its CRC.
 */
#include "FakeLink.h"

#include "Crc16.h"

#include <poll.h>

namespace linktest {

// The base gets the owner and the state and receive callbacks. The whole callback set is also
// kept, because Oscillo calls pfnRecvOscillo from it directly.
CFakeLink::CFakeLink(enCommuType type, const tagLinkCallbacks& callbacks)
    : CCommuBase(type, callbacks.pOwner, callbacks.pfnState, callbacks.pfnRecv),
      m_callbacks(callbacks) {}

CFakeLink::~CFakeLink() {
    // Ends the threads and leaves the state disconnected, as an explicit Disconnect would.
    Disconnect();
}

bool CFakeLink::Connect() {
    // A second Connect while connected fails and starts no second pair of threads.
    if (IsConnected())
        return false;
    SetCurCommuState(COMMU_STATE_CONNECTING);
    // If the threads cannot be created, the state goes back to disconnected so that a later
    // Connect can try again.
    if (!CreateThread_Base()) {
        SetCurCommuState(COMMU_STATE_DISCONNECTED);
        return false;
    }
    SetCurCommuState(COMMU_STATE_CONNECTED);
    return true;
}

void CFakeLink::Disconnect() {
    ExitThread_Base();
    SetCurCommuState(COMMU_STATE_DISCONNECTED);
}

bool CFakeLink::ClearComBuf() {
    // Nothing is buffered to purge. The counter only lets tests check how often the manager asked
    // for a clear.
    ++m_purges;
    return true;
}

bool CFakeLink::WaitFrames(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    // Counts every recorded frame, including those NextFrame already took. For example,
    // WaitFrames(3) after two of three frames were taken returns true at once.
    return m_cond.wait_for(lock, timeout, [&] { return m_frames.size() >= count; });
}

Bytes CFakeLink::NextFrame(std::chrono::milliseconds timeout, uint32_t* dest) {
    std::unique_lock lock(m_mutex);
    // Waits for a frame past the cursor. On time-out it returns empty bytes and leaves *dest
    // unchanged.
    if (!m_cond.wait_for(lock, timeout, [&] { return m_frames.size() > m_taken; }))
        return {};
    if (dest)
        *dest = m_frames[m_taken].dest;
    // The post-increment hands out each frame once, while m_frames keeps all of them for Frames().
    return m_frames[m_taken++].bytes;
}

std::vector<CFakeLink::tagFrame> CFakeLink::Frames() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, so the send thread can keep appending while the test
    // inspects it.
    return m_frames;
}

size_t CFakeLink::FrameCount() const {
    std::lock_guard lock(m_mutex);
    return m_frames.size();
}

void CFakeLink::Answer(const Bytes& bytes, uint32_t sender) {
    // The serial transport delivers one byte at a time.
    if (GetCommuType() == COMMU_TYPE_SERIAL) {
        // Each byte goes through its own Deliver call of length 1, so the manager's reassembly of
        // split frames is exercised.
        for (const uint8_t b : bytes)
            Deliver(&b, sender, 1);
    } else {
        Deliver(bytes.data(), sender, static_cast<int>(bytes.size()));
    }
}

void CFakeLink::Oscillo(const Bytes& bytes, uint32_t sender) {
    // As the UDP transport: not under the link's lock.
    m_callbacks.pfnRecvOscillo(m_callbacks.pOwner, GetCommuType(), bytes.data(), sender,
                               static_cast<int>(bytes.size()));
}

void CFakeLink::ThreadProc_SendNormal() {
    while (WaitForPendingFrame()) {
        {
            std::lock_guard lock(m_lock);
            const uint8_t* data = PendingData();
            std::lock_guard frames(m_mutex);
            // The destination is the value of the latest SetIPAddr at the moment the frame is
            // recorded. Lock order here is m_lock, then m_mutex.
            m_frames.push_back({Bytes(data, data + PendingLength()), m_dest.load()});
        }
        // Notifies after m_mutex is released, so a woken waiter can take it at once.
        m_cond.notify_all();
        // The send slot is given back only once the frame has been copied and the waiters woken.
        ReleaseSendSlot();
    }
}

void CFakeLink::ThreadProc_ReceiveNormal() {
    // Reads nothing. It blocks until the stop descriptor becomes readable, and calls poll again
    // whenever poll reports an error.
    pollfd stop{StopFd(), POLLIN, 0};
    while (poll(&stop, 1, -1) < 0) {
    }
}

CFakeManager::CFakeManager(enCommuType type)
    : m_manager(std::make_unique<CCommuManage>(type, [&](const tagLinkCallbacks& callbacks) {
          // m_link is declared before m_manager, so its nullptr default is set before this factory
          // can assign it. Link() is valid only after the manager has called the factory.
          auto link = std::make_unique<CFakeLink>(type, callbacks);
          m_link = link.get();
          return link;
      })) {}

namespace {

void Put32(Bytes& b, uint32_t v) {
    // Little-endian: 0x01020304 appends 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The CRC covers bytes from `from` to the end. It is appended low byte first, or written low byte
// first into bytes 0 and 1, which the UDP header keeps for it.
void PutCrc(Bytes& b, size_t from, bool lowFirstAtEnd) {
    const uint16_t crc = Crc16Modbus(std::span<const uint8_t>(b).subspan(from));
    if (lowFirstAtEnd) {
        b.push_back(static_cast<uint8_t>(crc));
        b.push_back(static_cast<uint8_t>(crc >> 8));
    } else {
        b[0] = static_cast<uint8_t>(crc);
        b[1] = static_cast<uint8_t>(crc >> 8);
    }
}

} // namespace

uint32_t UdpKey(const Bytes& frame) {
    // The key is bytes 4 to 7, little-endian. A frame shorter than 8 bytes gives 0.
    return frame.size() < 8 ? 0
                            : uint32_t(frame[4]) | uint32_t(frame[5]) << 8 |
                                  uint32_t(frame[6]) << 16 | uint32_t(frame[7]) << 24;
}

Bytes UdpAnswer(const Bytes& request, uint8_t status, const std::vector<uint16_t>& words,
                uint8_t function) {
    Bytes body{status, 0, 0, 0};
    // Only answers to reads carry a word count and the words, each low byte first. For two words
    // the body is 4 + 4 + 4 = 12 bytes.
    if (request[2] == FUNC_READ_REGISTERS) {
        Put32(body, static_cast<uint32_t>(words.size()));
        for (const uint16_t w : words) {
            body.push_back(static_cast<uint8_t>(w));
            body.push_back(static_cast<uint8_t>(w >> 8));
        }
    }
    // The header is two CRC bytes, the function (the override, or else the request's), kind 1, the
    // echoed key, four zero bytes and the body length: 16 bytes. A two-word read answer is
    // therefore 28 bytes.
    Bytes packet{0, 0, function ? function : request[2], 1};
    Put32(packet, UdpKey(request));
    Put32(packet, 0);
    Put32(packet, static_cast<uint32_t>(body.size()));
    packet.insert(packet.end(), body.begin(), body.end());
    PutCrc(packet, 2, false);
    return packet;
}

Bytes ModbusReadAnswer(uint8_t slave, const std::vector<uint16_t>& words) {
    // The byte count is two per word, for example 4 for two words. Unlike UDP, the words go high
    // byte first.
    Bytes b{slave, FUNC_READ_REGISTERS, static_cast<uint8_t>(2 * words.size())};
    for (const uint16_t w : words) {
        b.push_back(static_cast<uint8_t>(w >> 8));
        b.push_back(static_cast<uint8_t>(w));
    }
    PutCrc(b, 0, true);
    return b;
}

Bytes ModbusException(uint8_t slave, uint8_t function, uint8_t code) {
    // An exception echoes the function with its top bit set, so function 6 becomes 0x86.
    Bytes b{slave, static_cast<uint8_t>(function | 0x80), code};
    PutCrc(b, 0, true);
    return b;
}

} // namespace linktest
