/*
 * Builds the simulated drives from the parsed options and attaches them either to one shared
 * serial line or to one UDP endpoint each. It then waits on standard input and a signal
 * descriptor. Start must succeed before Run: it loads the model catalogue, creates every drive and
 * opens every link, and only then starts the link threads. Stop halts those threads, and the
 * destructor calls it again. All drives and links share the one clock built from the step option.
 */
#include "Simulator.h"

#include "ControlInput.h"
#include "ModelData.h"
#include "SerialLine.h"
#include "SimDrive.h"
#include "UdpDrive.h"

#include <poll.h>
#include <unistd.h>

#include <map>

namespace {

// Upper bound on each poll in Run; the loop only has to wake for input or a signal, so this merely
// limits a single wait.
constexpr int kInputWaitMs = 1000;

} // namespace

CSimulator::CSimulator(const CSimOptions& options) : m_options(options), m_clock(options.nStepMs) {}

CSimulator::~CSimulator() {
    Stop();
}

bool CSimulator::Start(const std::string& defaultProgramFolder, std::string& error) {
    // An empty programFolder option falls back to the caller's folder, which main takes from the
    // executable's location.
    const std::string folder =
        m_options.programFolder.empty() ? defaultProgramFolder : m_options.programFolder;
    if (!m_catalogue.Open(folder, error) || !CreateDrives(error) || !OpenLinks(error))
        return false;
    // Threads start only after every drive and link exists, so nothing is served while a later
    // link could still fail to open.
    if (m_serial)
        m_serial->Start();
    for (auto& u : m_udp)
        u->Start();
    return true;
}

bool CSimulator::CreateDrives(std::string& error) {
    const std::string modelDependent = m_catalogue.ModelDependentText();
    // Each drive gets its own seed, counted up from the option: with seed 1 and three drives, they
    // get 1, 2 and 3 in command-line order.
    uint32_t seed = m_options.nSeed;
    for (const auto& setup : m_options.drives) {
        tagMachineListRecord record;
        auto data = m_catalogue.Load(setup.model, record, error);
        if (!data) {
            error = "drive " + setup.id + ": " + error;
            return false;
        }
        const auto it = m_options.misbehaviour.find(setup.id);
        m_drives.push_back(std::make_unique<CSimDrive>(
            setup, data, record, modelDependent, m_clock,
            it == m_options.misbehaviour.end() ? tagMisbehaviourSetup{} : it->second, seed++));
        // Faults are matched by drive id, so a fault naming no configured drive schedules nothing.
        for (const auto& fault : m_options.faults)
            if (fault.drive == setup.id)
                m_drives.back()->Schedule(fault);
        if (const auto version = m_options.versions.find(setup.id);
            version != m_options.versions.end())
            m_drives.back()->SetVersion(version->second);
    }
    return true;
}

bool CSimulator::OpenLinks(std::string& error) {
    std::vector<CSimDrive*> serialDrives;
    for (auto& d : m_drives) {
        if (d->Setup().bSerial) {
            serialDrives.push_back(d.get());
            continue;
        }
        m_udp.push_back(std::make_unique<CUdpDrive>(*d, m_clock, m_options.wPort,
                                                    m_options.wScopePort, m_options.nPeriodMs));
        if (!m_udp.back()->Open(error))
            return false;
    }
    // Serial drives share one line, which is created only when at least one drive is serial.
    if (serialDrives.empty())
        return true;
    m_serial = std::make_unique<CSerialLine>(m_options.serialLink, serialDrives, m_clock);
    return m_serial->Open(error);
}

void CSimulator::PrintReady(std::ostream& out) const {
    for (const auto& d : m_drives) {
        const tagDriveSetup& s = d->Setup();
        if (s.bSerial)
            out << "zorsim: serial " << m_options.serialLink << " slave " << s.id << ": " << s.model
                << "\n";
        else
            out << "zorsim: udp " << s.id << ":" << m_options.wPort << ": " << s.model << "\n";
    }
    out << "zorsim: ready" << std::endl;
}

void CSimulator::Run(int signalFd, std::ostream& out) {
    std::map<std::string, CSimDrive*> byId;
    for (auto& d : m_drives)
        byId[d->Setup().id] = d.get();
    CControlInput control(byId, out);
    std::string pending;
    bool inputOpen = true;
    while (true) {
        // After end of input the stdin slot gets fd -1, which poll ignores; only the signal and
        // the timeout wake the loop then.
        pollfd fds[2] = {{signalFd, POLLIN, 0}, {inputOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        // EINTR repeats the wait, while any other poll error ends Run.
        if (poll(fds, 2, kInputWaitMs) < 0 && errno != EINTR)
            return;
        if (fds[0].revents != 0)
            return;
        if (fds[1].revents != 0) {
            bool atEnd = false;
            if (!ReadInput(pending, control, atEnd))
                return;
            inputOpen = !atEnd;
        }
    }
}

// Reads what standard input holds and carries out each complete line; false on "quit".
// At the end of input the loop goes on without it.
bool CSimulator::ReadInput(std::string& pending, CControlInput& control, bool& atEnd) {
    char buffer[512];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        atEnd = true;
        // A read error is treated like end of input. A last line without a newline still runs, and
        // an empty remainder is skipped.
        const bool go = pending.empty() || control.Execute(pending);
        pending.clear();
        return go;
    }
    pending.append(buffer, static_cast<size_t>(n));
    // Only complete lines run; a partial line stays in pending until a later read finishes it.
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (!control.Execute(line))
            return false;
    }
    return true;
}

void CSimulator::Stop() {
    for (auto& u : m_udp)
        u->Stop();
    if (m_serial)
        m_serial->Stop();
}
