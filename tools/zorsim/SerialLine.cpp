#include "SerialLine.h"

#include "DriveRegisters.h"
#include "Logger.h"
#include "SimClock.h"
#include "SimCrc.h"
#include "SimDrive.h"

#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

constexpr int kIdleWaitMs = 100;
constexpr uint16_t kMaxReadWords = 125;
constexpr uint16_t kMaxWriteWords = 123;

uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

} // namespace

CSerialLine::CSerialLine(std::string link, std::vector<CSimDrive*> drives, CSimClock& clock)
    : m_link(std::move(link)), m_drives(std::move(drives)), m_clock(clock) {}

CSerialLine::~CSerialLine() {
    Stop();
    if (m_modbus != nullptr)
        modbus_free(m_modbus); // does not close the master: it is ours
    if (m_mapping != nullptr)
        modbus_mapping_free(m_mapping);
    for (int fd : {m_master, m_slave})
        if (fd >= 0)
            close(fd);
    RemoveLink();
}

bool CSerialLine::Open(std::string& error) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(m_link, ec)) &&
        !std::filesystem::is_symlink(std::filesystem::symlink_status(m_link, ec))) {
        error = m_link + " exists and is not a symbolic link; choose another --serial path";
        return false;
    }
    char name[128] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    m_slaveName = name;
    // Raw, so that nothing is echoed or translated before the program sets its own mode.
    // We keep the slave end open: the master then never reads a hang-up between the
    // program's sessions.
    termios tio{};
    tcgetattr(m_slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(m_slave, TCSANOW, &tio);
    std::filesystem::remove(m_link, ec); // a link left behind by an earlier run
    if (symlink(name, m_link.c_str()) != 0) {
        error = "cannot create the link " + m_link + ": " + std::strerror(errno);
        return false;
    }
    m_mapping = modbus_mapping_new(0, 0, 0x10000, 0);
    if (!UseContextFor(m_drives.front()->Setup().bySlave) || m_mapping == nullptr) {
        error = "libmodbus cannot set up the RTU slave";
        return false;
    }
    return true;
}

// libmodbus serves one slave address, and after a request for another address it takes
// the next frame on the line for that drive's answer and skips it. A fresh context for
// the addressed drive forgets that, so the master's next request is read as a request.
bool CSerialLine::UseContextFor(uint8_t slave) {
    if (m_modbus != nullptr)
        modbus_free(m_modbus);
    m_modbus = modbus_new_rtu(m_slaveName.c_str(), 9600, 'N', 8, 1);
    if (m_modbus == nullptr)
        return false;
    modbus_set_socket(m_modbus, m_master);
    modbus_set_slave(m_modbus, slave);
    return true;
}

void CSerialLine::Start() {
    m_thread = std::thread([this] { Run(); });
}

void CSerialLine::Stop() {
    m_stop.Signal();
    if (m_thread.joinable())
        m_thread.join();
}

void CSerialLine::RemoveLink() {
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(m_link, ec)) &&
        std::filesystem::read_symlink(m_link, ec) == m_slaveName)
        std::filesystem::remove(m_link, ec);
}

void CSerialLine::Run() {
    try {
        Loop();
    } catch (const std::exception& e) {
        ZLOG_ERROR("serial line " << m_link << " stopped: " << e.what());
    }
}

void CSerialLine::Loop() {
    pollfd fds[2] = {{m_master, POLLIN, 0}, {m_stop.Fd(), POLLIN, 0}};
    while (true) {
        fds[0].revents = fds[1].revents = 0;
        if (poll(fds, 2, kIdleWaitMs) < 0 && errno != EINTR)
            return;
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents & POLLIN)
            ReceiveOne();
    }
}

void CSerialLine::ReceiveOne() {
    uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    int length = modbus_receive(m_modbus, query);
    if (length < 0) {
        modbus_flush(m_modbus); // a broken frame: wait for the master's next one
        return;
    }
    if (length == 0) {
        // libmodbus filters on one slave address; a frame for another drive of the line
        // is complete in the buffer but its CRC is still to be checked.
        length = FrameLength(query);
        if (length == 0 || DriveAt(query[0]) == nullptr ||
            CSimCrc::Compute(query, length - 2) != (query[length - 2] | (query[length - 1] << 8)) ||
            !UseContextFor(query[0]))
            return;
    }
    if (query[0] == 0) {
        Broadcast(query, length);
        return;
    }
    if (CSimDrive* drive = DriveAt(query[0]))
        Serve(*drive, query, length);
}

int CSerialLine::FrameLength(const uint8_t* query) const {
    switch (query[1]) {
    case 3:
    case 6:
        return 8;
    case 16:
        return 9 + query[6];
    default:
        return 0;
    }
}

CSimDrive* CSerialLine::DriveAt(uint8_t slave) const {
    for (CSimDrive* d : m_drives)
        if (d->Setup().bySlave == slave)
            return d;
    return nullptr;
}

void CSerialLine::Broadcast(const uint8_t* query, int /*length*/) {
    uint16_t words[kMaxReadWords];
    int count = 0;
    if (query[1] == 6 || query[1] == 16)
        for (CSimDrive* d : m_drives) {
            m_clock.OnRequest();
            if (!d->Misbehaviour().IsSilent(m_clock.Now()))
                Apply(*d, query, words, count); // broadcasts get no answer
        }
}

void CSerialLine::Serve(CSimDrive& drive, const uint8_t* query, int length) {
    m_clock.OnRequest();
    if (drive.Misbehaviour().IsSilent(m_clock.Now()))
        return;
    uint16_t words[kMaxReadWords];
    int count = 0;
    const uint8_t exception = Apply(drive, query, words, count);
    if (const uint32_t late = drive.Misbehaviour().LateMs(); late > 0 && !Wait(late))
        return;
    Reply(drive, query, length, exception, words, count);
}

// Carries out the request on the drive: 0 with the words read, or an exception code.
uint8_t CSerialLine::Apply(CSimDrive& drive, const uint8_t* query, uint16_t* words, int& count) {
    const uint16_t address = Get16(query + 2);
    switch (query[1]) {
    case 3: {
        const uint16_t n = Get16(query + 4);
        if (n == 0 || n > kMaxReadWords)
            return kExceptionValue;
        count = n;
        return drive.Read(address, n, words);
    }
    case 6: {
        const uint16_t value = Get16(query + 4);
        return drive.Write(address, &value, 1);
    }
    case 16: {
        const uint16_t n = Get16(query + 4);
        if (n == 0 || n > kMaxWriteWords || query[6] != 2 * n)
            return kExceptionValue;
        uint16_t values[kMaxWriteWords];
        for (uint16_t i = 0; i < n; ++i)
            values[i] = Get16(query + 7 + 2 * i);
        return drive.Write(address, values, n);
    }
    default:
        return kExceptionFunction;
    }
}

void CSerialLine::Reply(CSimDrive& drive, const uint8_t* query, int length, uint8_t exception,
                        const uint16_t* words, int count) {
    CMisbehaviour& m = drive.Misbehaviour();
    const bool badCrc = m.DrawBadCrc();
    const bool wrongAddress = m.DrawWrongAddress();
    if (badCrc || wrongAddress) {
        WriteOwnAnswer(query, exception, words, count, badCrc, wrongAddress);
        return;
    }
    if (exception != 0) {
        modbus_reply_exception(m_modbus, query, exception);
        return;
    }
    // libmodbus answers from its mapping: give it the words just read.
    const uint16_t address = Get16(query + 2);
    for (int i = 0; i < count; ++i)
        m_mapping->tab_registers[address + i] = words[i];
    modbus_reply(m_modbus, query, length, m_mapping);
}

// The answer of a misbehaving drive, which libmodbus would never send.
void CSerialLine::WriteOwnAnswer(const uint8_t* query, uint8_t exception, const uint16_t* words,
                                 int count, bool badCrc, bool wrongAddress) {
    std::vector<uint8_t> frame = {query[0], query[1]};
    if (exception != 0) {
        frame[1] |= 0x80;
        frame.push_back(exception);
    } else if (query[1] == 3) {
        frame.push_back(static_cast<uint8_t>(2 * count));
        for (int i = 0; i < count; ++i) {
            frame.push_back(static_cast<uint8_t>(words[i] >> 8));
            frame.push_back(static_cast<uint8_t>(words[i]));
        }
    } else {
        frame.insert(frame.end(), query + 2, query + 6); // echo of address and value/count
    }
    if (wrongAddress)
        frame[0] = static_cast<uint8_t>(frame[0] % 247 + 1);
    uint16_t crc = CSimCrc::Compute(frame.data(), frame.size());
    if (badCrc)
        crc ^= 0xFFFF;
    frame.push_back(static_cast<uint8_t>(crc));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    if (write(m_master, frame.data(), frame.size()) < 0)
        ZLOG_WARN("serial line " << m_link << ": write failed: " << std::strerror(errno));
}

// Waits a while unless asked to stop; false on stop.
bool CSerialLine::Wait(uint32_t ms) {
    pollfd fd = {m_stop.Fd(), POLLIN, 0};
    return poll(&fd, 1, static_cast<int>(ms)) == 0;
}
