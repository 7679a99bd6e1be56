#pragma once

#include "OscCommands.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class COscData;
class COscIntake;
class COscRecorder;
struct tagSignalTable;

// What the exchange asks of one drive; the view adapts the drive's machine object.
class IOscDrive {
public:
    virtual ~IOscDrive() = default;
    virtual bool IsEthernet() const = 0;
    virtual bool IsBusy() const = 0;
    virtual std::string Model() const = 0;
    virtual const tagSignalTable* Signals() const = 0;
    // One word (task type 6), and a block of words (task type 7).
    virtual bool WriteWord(uint32_t reg, uint16_t value) = 0;
    virtual bool WriteBlock(uint32_t reg, const std::vector<uint16_t>& words) = 0;
    virtual bool ReadCyclic(uint32_t reg, uint32_t periodMs, uint32_t count) = 0;
    // Cyclic reads of the channel registers of a drive on a serial link, and their end.
    virtual bool StartPolling(const std::vector<uint32_t>& registers) = 0;
    virtual void StopPolling() = 0;
};

// The start, device-driven setup and stop exchange with the drives of the project, driven
// by the completions of the commands it writes: first, configure, configuration block,
// started; stop; and a failed command written again unless its drive is busy.
//
// Threads: Start, Stop and RequestOwnSetup on the user-interface thread; OnTaskDone on
// the managers' worker threads.
class COscExchange {
public:
    struct tagHooks {
        std::function<void()> onRunning; // acquisition runs: set span, period, start time
        std::function<void()> onStopped; // the last drive stopped
    };

    COscExchange(COscData& data, COscIntake& intake, COscRecorder* recorder, tagHooks hooks);

    // The project's drives; drive number n is drives[n - 1] (null: none).
    void SetDrives(std::vector<IOscDrive*> drives);
    // Starts every drive with channels in use that is not busy: streaming drives get the
    // first command, polled ones their polling (they run at once). Returns the drives
    // started.
    int Start();
    // Writes the stop command to every streaming drive still running; polled drives stop
    // at once.
    void Stop();
    // Gives up on the drives still running (a stop that no drive answers): polled drives
    // stop, streaming ones are taken as stopped, and acquisition ends as on their stop.
    void Abandon();
    // Asks a drive for its own channel setup (the channel set must be cleared already);
    // false when the request could not be queued (device-driven mode is left again).
    bool RequestOwnSetup(int driveNumber);
    // A command of the drive numbered driveNumber finished.
    void OnTaskDone(int driveNumber, uint32_t reg, bool ok);

    bool Running(int driveNumber) const;
    bool AnyRunning() const;

private:
    IOscDrive* Drive(int driveNumber) const;
    void SetStarting(int driveNumber, bool starting);
    bool Starting(int driveNumber) const;
    bool WriteConfigBlock(int driveNumber, IOscDrive& drive);
    void Retry(int driveNumber, IOscDrive& drive, uint32_t reg);
    void OnStarted(int driveNumber, IOscDrive& drive);
    void OnStopped(int driveNumber);

    COscData& m_data;
    COscIntake& m_intake;
    COscRecorder* const m_recorder;
    const tagHooks m_hooks;
    mutable std::mutex m_lock;
    std::vector<IOscDrive*> m_drives;
    std::vector<bool> m_running;
    std::vector<bool> m_starting; // first command written, started not yet completed
};
