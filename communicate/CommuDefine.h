#pragma once

// The records, enumerations and result codes that cross the boundary of the
// communication library. Wire records are little-endian, like the host.

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "UDP packets and oscilloscope blocks are read in place as little-endian");

enum enCommuType : int32_t {
    COMMU_TYPE_UDP = 0,
    COMMU_TYPE_TCP = 1,
    COMMU_TYPE_SERIAL = 2,
};

enum enCommuState : int32_t {
    COMMU_STATE_CONNECTED = 0,
    COMMU_STATE_DISCONNECTED = 1,
    COMMU_STATE_CONNECTING = 2,
};

// Queues 0 and 1 hold one-shot tasks (0 served first), 2 and 3 cyclic ones (3 is
// re-sorted by how overdue its tasks are).
enum enTaskType : int32_t {
    TASK_TYPE_ONCE_FIRST = 0,
    TASK_TYPE_ONCE = 1,
    TASK_TYPE_CYCLE = 2,
    TASK_TYPE_CYCLE_SORTED = 3,
};

enum enTaskState : int32_t {
    TASK_STATE_READY = 0,
    TASK_STATE_SUSPENDED = 1,
    TASK_STATE_REMOVE = 2,
    TASK_STATE_SENT = 3,
    TASK_STATE_FAILED = 4,
    TASK_STATE_FINISHED = 5,
};

// One-byte outcome of a transaction. 1 to 99 carry a Modbus exception code (serial)
// or the drive's status byte (UDP).
inline constexpr uint8_t RESULT_ACCEPTED = 0;
inline constexpr uint8_t RESULT_NO_ANSWER = 100;
inline constexpr uint8_t RESULT_CHECKSUM_ERROR = 101;
inline constexpr uint8_t RESULT_MISMATCH = 102;

// Modbus function codes on the serial line and request codes of the UDP protocol.
inline constexpr uint8_t FUNC_READ_REGISTERS = 3;
inline constexpr uint8_t FUNC_WRITE_REGISTER = 6;
inline constexpr uint8_t FUNC_WRITE_SEVERAL_UDP = 7;
inline constexpr uint8_t FUNC_ANNOUNCE_UDP = 8;
inline constexpr uint8_t FUNC_WRITE_REGISTERS = 16;

inline constexpr int kTaskDataWords = 258;

struct tagSerialInfo {
    int32_t nPort; // shown as "COM%d"
    int32_t nBaudRate;
    int32_t nDataBits;
    int32_t nStopBits; // 1 or 2
    char cParity;      // 'n', 'o', 'e', ...
};

// Completion of a task: called by the manager's worker with the task's fields, the
// manager's link type and state, and the result code. pData is valid during the call.
using PFN_TASK_CALLBACK = void (*)(void* pUser, uint32_t nKey, uint32_t nDevAddr, uint8_t byFunCode,
                                   uint32_t nRegAddr, uint32_t nCount, uint16_t* pData,
                                   uint32_t nExtra, enCommuType enType, enCommuState enState,
                                   uint8_t byResult);

struct tagTaskItem {
    enTaskType enType;
    enTaskState enState;
    uint32_t nKey;       // with nDevAddr identifies the task; echoed by UDP answers
    uint32_t nCycleTime; // period in ms, queues 2 and 3 only
    uint32_t nLastTime;  // millisecond of the day of the last send
    uint16_t wTimeOut;   // ms
    uint8_t byRetry;     // attempts left
    uint8_t byRetryInit; // attempts per cycle
    PFN_TASK_CALLBACK pfnCallBack;
    void* pUser;
    uint32_t nDevAddr; // serial slave address (low byte) or IPv4 address in host order
    uint8_t byFunCode;
    uint32_t nRegAddr;
    uint32_t nCount; // 16-bit registers
    uint16_t wData[kTaskDataWords];
    uint32_t nExtra; // handed to the callback unchanged
};

struct tagUserAction {
    int32_t nMode; // 0 all; 1 queue+device; 2 device; 3 device+key; 4 device+key range
    int32_t nTaskType;
    int32_t nField; // 0 state, 1 cycle time, 2 time-out, 3 attempts per cycle
    uint32_t nDevAddr;
    uint32_t nKeyFrom;
    uint32_t nKeyTo;
};

class CCommuManage;

struct tagManagerInfo {
    CCommuManage* pManager;
    int32_t nRefCount; // machine objects sharing the manager
};

inline constexpr int kOscilloSamplesPerBlock = 64;

#pragma pack(push, 1)
// One channel block of an oscilloscope packet, exactly as it lies on the wire.
struct tagEthernetOscilloBody {
    uint16_t wChannel; // 1-based
    uint16_t wTag;     // signal tag configured for the channel
    uint16_t wSample[kOscilloSamplesPerBlock];
};
#pragma pack(pop)
static_assert(sizeof(tagEthernetOscilloBody) == 132, "oscilloscope block is a 132-byte record");

// Delivery of an oscilloscope packet: sender, number of blocks, mode word, key and
// the first of nBlocks consecutive blocks (valid during the call).
using PFN_OSCILLO_CALLBACK = void (*)(void* pUser, uint32_t nSenderAddr, uint16_t nBlocks,
                                      uint16_t wMode, uint32_t nKey,
                                      const tagEthernetOscilloBody* pFirst);
