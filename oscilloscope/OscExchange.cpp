/*
 * Runs the start and stop handshake with each drive. For each streaming drive, Start marks it
 * starting and writes the first command. Each completed write reaches OnTaskDone, which, only
 * while the drive is starting, writes the next step: configure, then the configuration block, then
 * started. The completion of started or stop sets or clears the drive's running flag. Polled
 * drives skip the handshake, since StartPolling and StopPolling make them run or stop at once. The
 * per-drive flags are guarded by m_lock because completions arrive on worker threads, and
 * acquisition ends only when no drive runs.
 */
#include "OscExchange.h"

#include "DatabaseTypes.h"
#include "OscData.h"
#include "OscIntake.h"
#include "OscRecorder.h"

#include <algorithm>

namespace {

// Period and count passed to ReadCyclic for each register OscCyclicReads names once a drive runs.
constexpr uint32_t kCyclicPeriodMs = 1000;
constexpr uint32_t kCyclicCount = 10;

// The configuration block is written at the configuration address of the table's first row.
bool IsConfigBlock(const IOscDrive& drive, uint32_t reg) {
    // A completion is recognised as the configuration block by its register alone; a drive without
    // a table, or with an empty one, never matches.
    const tagSignalTable* table = drive.Signals();
    return table && !table->entries.empty() &&
           reg == static_cast<uint32_t>(table->entries.front().nValueF);
}

} // namespace

COscExchange::COscExchange(COscData& data, COscIntake& intake, COscRecorder* recorder,
                           tagHooks hooks)
    : m_data(data), m_intake(intake), m_recorder(recorder), m_hooks(std::move(hooks)) {}

void COscExchange::SetDrives(std::vector<IOscDrive*> drives) {
    std::lock_guard lock(m_lock);
    m_drives = std::move(drives);
    // Both flag lists are resized to the new drive list and cleared, so no drive counts as running
    // or starting afterwards.
    m_running.assign(m_drives.size(), false);
    m_starting.assign(m_drives.size(), false);
}

IOscDrive* COscExchange::Drive(int driveNumber) const {
    std::lock_guard lock(m_lock);
    if (driveNumber < 1 || driveNumber > static_cast<int>(m_drives.size()))
        return nullptr;
    return m_drives[static_cast<size_t>(driveNumber - 1)];
}

int COscExchange::Start() {
    int started = 0;
    // The lock is held only to read the count; Drive(n) takes it again per drive, so no command is
    // written under the lock, and a drive list shrunk meanwhile just yields null.
    const int count = [&] {
        std::lock_guard lock(m_lock);
        return static_cast<int>(m_drives.size());
    }();
    for (int n = 1; n <= count; ++n) {
        IOscDrive* drive = Drive(n);
        // Busy drives and drives without any channel in use are neither started nor counted.
        if (!drive || drive->IsBusy() || m_data.DriveChannelCount(n) == 0)
            continue;
        if (!drive->IsEthernet()) {
            const bool polled = drive->StartPolling(OscPollRegisters(m_data, n));
            if (polled)
                OnStarted(n, *drive);
            // A polled drive counts only when StartPolling succeeds, and it is marked running at
            // once.
            started += polled ? 1 : 0;
            continue;
        }
        // Marked before the write, so a completion arriving on a worker thread right away already
        // finds the flag set.
        SetStarting(n, true);
        // Counted once the first command is queued; the drive runs only after its started command
        // completes.
        started += drive->WriteWord(OscCommandsFor(drive->Model()).wFirst, kOscCommandValue);
    }
    return started;
}

void COscExchange::Stop() {
    const int count = [&] {
        std::lock_guard lock(m_lock);
        return static_cast<int>(m_drives.size());
    }();
    for (int n = 1; n <= count; ++n) {
        IOscDrive* drive = Drive(n);
        // Streaming drives stop when their stop command completes, which reaches OnStopped through
        // OnTaskDone; polled drives stop here.
        if (!drive || !Running(n))
            continue;
        if (drive->IsEthernet()) {
            drive->WriteWord(OscCommandsFor(drive->Model()).wStop, kOscCommandValue);
        } else {
            drive->StopPolling();
            OnStopped(n);
        }
    }
}

void COscExchange::Abandon() {
    const int count = [&] {
        std::lock_guard lock(m_lock);
        return static_cast<int>(m_drives.size());
    }();
    for (int n = 1; n <= count; ++n) {
        IOscDrive* drive = Drive(n);
        if (!drive || !Running(n))
            continue;
        if (!drive->IsEthernet())
            drive->StopPolling();
        // No command is written to streaming drives; each drive is taken as stopped directly, so
        // the last one ends acquisition as a normal stop does.
        OnStopped(n);
    }
}

bool COscExchange::RequestOwnSetup(int driveNumber) {
    IOscDrive* drive = Drive(driveNumber);
    if (!drive)
        return false;
    // Set before writing so that configuration packets (key 0) arriving right after the request
    // are taken as the drive's setup.
    m_intake.SetDeviceDriven(true);
    // Clearing starting keeps completions of these writes from stepping the start handshake.
    SetStarting(driveNumber, false);
    // RTA180 takes one request; other models take two writes, the second one only if the first was
    // queued.
    const bool queued = drive->Model() == "RTA180"
                            ? drive->WriteWord(kOscOwnSetupRta180, kOscCommandValue)
                            : drive->WriteWord(kOscOwnSetupFirst, kOscCommandValue) &&
                                  drive->WriteWord(kOscOwnSetup, kOscCommandValue);
    if (!queued)
        m_intake.SetDeviceDriven(false);
    return queued;
}

bool COscExchange::WriteConfigBlock(int driveNumber, IOscDrive& drive) {
    const tagSignalTable* table = drive.Signals();
    if (!table)
        return false;
    // The block is built from the drive's channels in use; an empty word list is not written and
    // reports failure.
    const tagOscConfigBlock block = OscConfigBlock(m_data, driveNumber, *table);
    return !block.words.empty() && drive.WriteBlock(block.nAddress, block.words);
}

void COscExchange::OnTaskDone(int driveNumber, uint32_t reg, bool ok) {
    IOscDrive* drive = Drive(driveNumber);
    if (!drive)
        return;
    if (!ok) {
        Retry(driveNumber, *drive, reg);
        return;
    }
    const tagOscCommandSet set = OscCommandsFor(drive->Model());
    const bool isBlock = IsConfigBlock(*drive, reg);
    // The start goes on only for a drive being started: the request for a drive's own
    // setup writes the same register as the first command on some models.
    const bool starting = Starting(driveNumber);
    // Each completed start step writes the next one: first, then configure, then the configuration
    // block, then started; the completion of started is handled further down and makes the drive
    // run.
    if (reg == set.wFirst && starting)
        drive->WriteWord(set.wConfigure, kOscCommandValue);
    else if (reg == set.wConfigure && starting)
        WriteConfigBlock(driveNumber, *drive);
    else if (isBlock && starting)
        drive->WriteWord(set.wStarted, kOscCommandValue);
    else if (reg == set.wDeviceDriven || reg == kOscOwnSetup)
        m_intake.SetDeviceDriven(true);
    else if (reg == set.wStarted)
        OnStarted(driveNumber, *drive);
    else if (reg == set.wStop)
        OnStopped(driveNumber);
}

void COscExchange::Retry(int driveNumber, IOscDrive& drive, uint32_t reg) {
    // A failed command of a busy drive is not written again.
    if (drive.IsBusy())
        return;
    // A failed configuration block is rebuilt from the current channels rather than written as a
    // single word.
    if (IsConfigBlock(drive, reg))
        WriteConfigBlock(driveNumber, drive);
    else
        drive.WriteWord(reg, kOscCommandValue);
}

void COscExchange::SetStarting(int driveNumber, bool starting) {
    std::lock_guard lock(m_lock);
    if (driveNumber >= 1 && driveNumber <= static_cast<int>(m_starting.size()))
        m_starting[static_cast<size_t>(driveNumber - 1)] = starting;
}

bool COscExchange::Starting(int driveNumber) const {
    std::lock_guard lock(m_lock);
    return driveNumber >= 1 && driveNumber <= static_cast<int>(m_starting.size()) &&
           m_starting[static_cast<size_t>(driveNumber - 1)];
}

void COscExchange::OnStarted(int driveNumber, IOscDrive& drive) {
    {
        std::lock_guard lock(m_lock);
        // Clearing starting means a later completion of first or configure no longer steps the
        // handshake for this drive.
        m_running[static_cast<size_t>(driveNumber - 1)] = true;
        m_starting[static_cast<size_t>(driveNumber - 1)] = false;
    }
    // Leaving device-driven mode and setting the intake running make it store stream packets,
    // which OnStreamPacket drops otherwise.
    m_intake.SetDeviceDriven(false);
    m_intake.SetRunning(true);
    for (const uint32_t reg : OscCyclicReads(drive.Model()))
        drive.ReadCyclic(reg, kCyclicPeriodMs, kCyclicCount);
    if (m_hooks.onRunning)
        m_hooks.onRunning();
}

void COscExchange::OnStopped(int driveNumber) {
    {
        std::lock_guard lock(m_lock);
        m_running[static_cast<size_t>(driveNumber - 1)] = false;
        // While another drive still runs, acquisition, recorder and channel flags stay as they
        // are; only the last drive to stop goes on.
        if (std::find(m_running.begin(), m_running.end(), true) != m_running.end())
            return;
    }
    m_intake.SetRunning(false);
    // The recorder is closed at the highest last key among channels in use: keys 120 and 118 close
    // at 120, and 0 when no channel is in use.
    uint32_t lastKey = 0;
    for (int i = 0; i < kOscChannels; ++i)
        if (m_data.Channel(i).bUsed)
            lastKey = std::max(lastKey, m_data.Channel(i).nLastKey);
    if (m_recorder)
        m_recorder->Close(lastKey);
    for (int i = 0; i < kOscChannels; ++i)
        m_data.Channel(i).bHasData = 0;
    if (m_hooks.onStopped)
        m_hooks.onStopped();
}

bool COscExchange::Running(int driveNumber) const {
    std::lock_guard lock(m_lock);
    return driveNumber >= 1 && driveNumber <= static_cast<int>(m_running.size()) &&
           m_running[static_cast<size_t>(driveNumber - 1)];
}

bool COscExchange::AnyRunning() const {
    std::lock_guard lock(m_lock);
    return std::find(m_running.begin(), m_running.end(), true) != m_running.end();
}
