#pragma once

#include "CommuDefine.h"
#include "OscDefine.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class COscData;
class COscRecorder;
class CTrendState;
class IMessageTarget;
struct tagSignalTable;

// Why a configuration packet was stopped (the message the view shows).
enum class enOscPacketError {
    None,
    ChannelOutOfRange, // "IDS_CFormviewOsciView_str1"
    TagOutOfBounds,    // "IDS_CFormviewOsciView_str2"
};

// What one stream packet did.
struct tagOscPacketResult {
    int nTaken = 0; // blocks appended (late ones count: the key decides, not the caller)
    bool bConfig = false;
    // A configuration packet carried a tag outside the drive's table: its blocks belong
    // in the wrong-data dump.
    bool bWrongData = false;
    enOscPacketError error = enOscPacketError::None;
    bool bRefreshPanes = false; // data packet with key 4 or above in device-driven mode
};

// The drive a stream packet came from, with the table its tags index.
struct tagOscStreamDrive {
    tagOscDrive drive;
    const tagSignalTable* pSignals = nullptr;
};

// Takes the blocks of the oscilloscope stream into the rings: configuration packets in
// device-driven mode, late packets dropped, word and bit signals, the seen range, and
// the common key that moves the trend.
//
// Threads: the flags are set on the user-interface thread; OnStreamPacket and Append run
// on the stream's receive thread (or the polling sink), one at a time.
class COscIntake {
public:
    static constexpr uint32_t kHoldBackKeys = 30;

    COscIntake(COscData& data, CTrendState& trend, IMessageTarget* pTarget = nullptr);

    void SetDeviceDriven(bool on) { m_deviceDriven = on; }
    bool DeviceDriven() const { return m_deviceDriven; }
    void SetRunning(bool on) { m_running = on; }
    bool Running() const { return m_running; }
    // Raised while drives are being removed from the project: every block is ignored.
    void SetRemovingDrives(bool on) { m_removing = on; }
    // Automatic recording sees every block before it is stored (null: none).
    void SetRecorder(COscRecorder* recorder) { m_recorder = recorder; }
    // Whether the drive numbered n (1-based) is connected; without it every drive is.
    void SetConnectedProbe(std::function<bool(int driveNumber)> probe);

    // A packet of the stream callback: nBlocks blocks from pFirst with the packet's key.
    tagOscPacketResult OnStreamPacket(const tagOscStreamDrive& source, uint16_t nBlocks,
                                      uint32_t nKey, const tagEthernetOscilloBody* pFirst);
    // Stores the samples of one block under key K in channel 0 … 19 (the block's own
    // channel field is not read); false when it was ignored (removing drives, a channel
    // not in use or beyond 19, a key older than the channel's last). Safe from several
    // threads (the stream and the polling sinks).
    bool Append(uint32_t nKey, int channel, const tagEthernetOscilloBody& block);

private:
    tagOscPacketResult OnConfigPacket(const tagOscStreamDrive& source, uint16_t nBlocks,
                                      const tagEthernetOscilloBody* pFirst);
    bool TagInBounds(const tagOscStreamDrive& source, uint16_t wTag) const;
    void StoreBits(int channel, uint32_t nKey, int64_t base, const tagEthernetOscilloBody& block);
    void AdvanceTrend(uint32_t nKey);

    COscData& m_data;
    CTrendState& m_trend;
    IMessageTarget* const m_pTarget;
    std::function<bool(int)> m_connected;
    COscRecorder* m_recorder = nullptr;
    std::mutex m_appendLock; // channel records written by the stream and the polling sinks
    std::atomic<bool> m_deviceDriven{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_removing{false};
};
