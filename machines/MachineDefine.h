#pragma once

// Messages a machine object posts to the main frame (argument 1 is the machine object)
// and the task keys it gives its tasks.

#include "CommuDefine.h"

#include <cstdint>

inline constexpr uint32_t WM_MACHINE_WRITE_DONE = 0x446;   // (register << 16) + result
inline constexpr uint32_t WM_MACHINE_POLL_STORED = 0x500;  // (count << 16) + first register
inline constexpr uint32_t WM_MACHINE_STATE_RECORD = 0x501; // 0
inline constexpr uint32_t WM_MACHINE_CONFIG_SAVED = 0x502;
inline constexpr uint32_t WM_MACHINE_FAULT_RECORD = 0x503;
inline constexpr uint32_t WM_MACHINE_LINK_STATE = 0x504; // new connection state
inline constexpr uint32_t WM_MACHINE_UPLOAD_STOPPED = 0x505;
inline constexpr uint32_t WM_MACHINE_UPLOAD_BLOCK = 0x507;
inline constexpr uint32_t WM_MACHINE_NOTICE = 0x50A; // see the kNotice… arguments
inline constexpr uint32_t WM_MACHINE_STATUS_ZERO = 0x51E;

inline constexpr intptr_t kNoticeLinkUp = 0;
inline constexpr intptr_t kNoticeOpenFailed = 0xFE00;
inline constexpr intptr_t kNoticeReleased = 0xFC00;
inline constexpr intptr_t kNoticeFaultLow = 0xFF00; // (fault code << 16) + 0xFF00
// (model code received << 16) + 0xFD00: the drive is of another model than its record.
inline constexpr intptr_t kNoticeModelMismatchLow = 0xFD00;

// Connection states of a machine object.
inline constexpr int32_t kMachineNeverConnected = -1;
inline constexpr int32_t kMachineConnected = 0;
inline constexpr int32_t kMachineLost = 1;
inline constexpr int32_t kMachineReopened = 2;

// Key of a task: queue in bits 24..31, register count in 16..23, register in 0..15.
// The manager treats (key, device) as identity, so asking again re-activates a task.
constexpr uint32_t MachineTaskKey(uint32_t queue, uint32_t count, uint32_t reg) {
    return (queue << 24) | ((count & 0xFF) << 16) | (reg & 0xFFFF);
}
constexpr uint32_t KeyQueue(uint32_t key) {
    return key >> 24;
}

// Transfer keys (upload reads, download writes): (0xF000 + count) << 16 + register.
constexpr uint32_t TransferKey(uint32_t count, uint32_t reg) {
    return ((0xF000u + count) << 16) + (reg & 0xFFFF);
}
constexpr bool IsTransferKey(uint32_t key) {
    return (key >> 28) == 0xF;
}

inline constexpr uint32_t kLinkCheckKey = 0x02010000;
inline constexpr uint32_t kReconnectRegister = 0x3200;
inline constexpr uint32_t kKeepAliveRegisterVx7100 = 0x3200;
inline constexpr uint32_t kKeepAliveRegister = 0x3202;
inline constexpr uint32_t kOscilloPollKeyBase = 0x4FFF0000;
// The oscilloscope stream's keep-alive (UDP only), and the key the UDP manager gives
// every announcement in its place.
inline constexpr uint32_t kOscilloAliveKey = 0x02010000;
inline constexpr uint32_t kAnnounceKeyOnLink = 0;
// nExtra of the parts of a write split over several tasks: the flag and its first register.
inline constexpr uint32_t kSplitWriteFlag = 0x80000000u;
// Reads of the identification registers at connect: key base + register (queue 11).
inline constexpr uint32_t kIdentityKeyBase = 0x0B010000;

// Run-parameter polling keys: a run closed by a change of group, the run that ends the
// table, and the fault-record read that completes a fault.
inline constexpr uint32_t kRunKeyClosedBase = 1100;
inline constexpr uint32_t kRunKeyLastBase = 1000;
inline constexpr uint32_t kFaultRecordKeyBase = 2000;
constexpr bool IsRunKey(uint32_t key) {
    return key >= kRunKeyLastBase && key < kFaultRecordKeyBase;
}
