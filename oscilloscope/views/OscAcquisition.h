#pragma once

#include "OscExchange.h"
#include "OscIntake.h"
#include "OscMachineDrive.h"
#include "OscRecorder.h"
#include "OscSerialFeed.h"
#include "OscTrendFile.h"

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CMachine;
class CTrend;

// The oscilloscope's acquisition over the drives of the open project: the stream
// callbacks of the streaming drives' managers, the polling of drives on serial lines,
// the start and stop exchange, automatic recording, the replay file of the project and
// the trend files. Free of windows: the view gives it hooks and forwards the machine
// objects' write completions.
//
// Threads: every operation on the user-interface thread; the stream callback and the
// polling sinks on the links' threads. onPacket runs on the stream's thread.
class COscAcquisition {
public:
    static constexpr int kMaxDrives = 64;
    static constexpr const char* kReplayFile = "ReplayOsc.osc";

    struct tagHooks {
        std::function<void()> onRunning;
        // Acquisition stopped; replayWritten is false when the replay file could not be
        // written.
        std::function<void(bool replayWritten)> onStopped;
        // A configuration packet, or a packet that was stopped (its error).
        std::function<void(const tagOscPacketResult&)> onPacket;
    };

    COscAcquisition(COscData& data, CTrend& trend, tagHooks hooks);
    ~COscAcquisition();
    COscAcquisition(const COscAcquisition&) = delete;
    COscAcquisition& operator=(const COscAcquisition&) = delete;

    // The project's drives in list order (drive number n is machines[n - 1]) and its
    // folder. A running acquisition is left without a word to the drives first.
    void SetDrives(const std::vector<CMachine*>& machines, std::string projectFolder);
    // Lets go of every drive: polling and stream callbacks end, nothing is written.
    void Detach();
    int DriveCount() const { return static_cast<int>(m_drives.size()); }
    CMachine* Machine(int driveNumber) const;
    int DriveNumberOf(const CMachine* machine) const;
    COscMachineDrive* Drive(int driveNumber) const;

    // Takes the signal table row of a drive into use; the channel or -1.
    int AddSignal(int driveNumber, int row);

    // Starts every drive with channels; the samples held so far are dropped. The drives
    // started (streaming ones still have their exchange ahead).
    int Start();
    // Asks every running drive to stop.
    void Stop();
    // Ends acquisition without waiting for the drives still to answer their stop.
    void Abandon() { m_exchange.Abandon(); }
    // Pause: the display stays while blocks are still stored.
    void SetFrozen(bool frozen);
    bool Running() const { return m_exchange.AnyRunning(); }
    // A write of a drive's machine object completed (message 0x446).
    void OnWriteDone(const CMachine* machine, uint32_t reg, uint8_t result);
    // Takes the drives' connection states for the intake (the newest index follows only
    // connected drives).
    void UpdateConnected();

    // Automatic recording into the folder (a new trend file per segment).
    void SetAutoRecord(bool on, const std::string& folder);
    // Ring indexes of every sample held: first, last (first > last across the wrap);
    // false when none.
    bool HeldRange(int32_t& first, int32_t& last) const;
    // Trend files: writes everything held as a one-segment file; loads a whole file into
    // the view as a replay. 0 on success; Open gives a check code of COscTrendFile on a
    // damaged file and -1 on a read failure.
    int Save(const std::string& path);
    int Open(const std::string& path);
    bool Replay() const { return m_replay; }
    COscIntake& Intake() { return m_intake; }
    COscRecorder& Recorder() { return m_recorder; }

private:
    static void OnStream(void* user, uint32_t sender, uint16_t blocks, uint16_t mode, uint32_t key,
                         const tagEthernetOscilloBody* first);
    void Stream(uint32_t sender, uint16_t blocks, uint32_t key,
                const tagEthernetOscilloBody* first);
    void AttachStreams();
    void DetachStreams();
    void OnRunning();
    void OnStopped();
    bool WriteReplay();
    // The trend file's fields from the trend, and back.
    void TakeTiming();
    void GiveTiming();
    std::vector<std::string> DriveNames() const;
    // The channels of a file read take their signal rows from the model tables.
    void AttachRows();

    COscData& m_data;
    CTrend& m_trend;
    const tagHooks m_hooks;
    COscIntake m_intake;
    COscSerialFeed m_feed;
    tagOscFileTiming m_timing;
    tagOscFileTiming m_recordTiming; // of the recordings: live, as they are written
    COscTrendFile m_recordFile;      // the recorder's writer, on the stream's thread
    COscRecorder m_recorder;
    COscExchange m_exchange;
    COscTrendFile m_file; // the user-interface thread's
    std::vector<std::unique_ptr<COscMachineDrive>> m_drives;
    std::string m_folder;
    std::array<std::atomic<bool>, kMaxDrives> m_connected{};
    mutable std::mutex m_streamLock; // the stream drives, read by the stream's thread
    std::map<uint32_t, tagOscStreamDrive> m_streamDrives; // by sender address
    std::vector<CCommuManage*> m_managers;                // with our stream callback
    bool m_sampling = false;
    bool m_replay = false;
    int m_replaySegment = 0;
    std::string m_recordFolder;
};
