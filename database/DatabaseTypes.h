#pragma once

// The records of the device database: what the tables of a drive model say.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A parameter limit: a number already multiplied by the scale, or a reference to the
// parameter whose current value is the limit (group * 65536 + number).
struct tagLimitValue {
    bool bReference = false;
    int32_t nValue = 0;
};

struct tagOption {
    std::string text;
    int32_t nValue = 0;
};

// Display types of a parameter.
inline constexpr int kDisplayOptions = 0;
inline constexpr int kDisplayDecimal = 1;
inline constexpr int kDisplayHex = 2;
inline constexpr int kDisplayFormatted = 3;

// One function code.
struct tagParameter {
    int32_t nSerialAddr = 0;
    int32_t nEthernetAddr = 0;
    int32_t nNumber = 0;
    std::string name;
    std::string defaultText;
    int32_t nAttribute = 0;
    int32_t nDisplayType = 0;
    int32_t nSpecialMode = 0; // 2 for parameters the machine object formats itself
    tagLimitValue minimum;
    tagLimitValue maximum;
    std::string minimumText;
    std::string maximumText;
    std::string shortText;
    int16_t nScale = 1;
    std::vector<tagOption> options;
};

inline constexpr size_t kMaxGroupParameters = 100;

struct tagFunctionGroup {
    std::string name;
    std::vector<tagParameter> parameters;
};

struct tagStatusEntry {
    uint16_t wPollGroup = 0; // units digit: serial link, tens digit: Ethernet link
    uint16_t wRecord = 0;    // 1: written into the state records
    int32_t nEthernetAddr = 0;
    int32_t nSerialAddr = 0;
    std::string name;
    std::string unit;
    int16_t nScale = 1;
    int32_t nRefreshClass = 0; // units digit: serial link, tens digit: Ethernet link
};

struct tagStatusTable {
    std::vector<tagStatusEntry> entries;
};

struct tagAlarmEntry {
    int32_t nCode = 0;
    std::string shortName;
    std::string name;
    std::string cause;
    std::string remedy;
};

struct tagAlarmTable {
    std::vector<tagAlarmEntry> entries;
};

struct tagSignalTerm {
    int32_t nCode = 0; // group * 65536 + number
    bool bHasFactor = false;
    float fFactor = 0.0f;
};

struct tagSignalEntry {
    int32_t nNumber = 0;
    int32_t nValueA = 0;
    std::string name;
    uint16_t wValueB = 0;
    uint16_t wValueBTail = 10; // the field after value B always holds 10
    uint16_t wValueC = 0;
    std::string unit;
    int32_t nValueD = 0;
    int32_t nValueE = 0;
    int32_t nFlag = 0;
    int32_t nFunctionCode = 0; // group * 65536 + number
    int32_t nValueF = 0;
    int32_t nType = 0;
    float fFactor = 0.0f; // types 1 and 3
    std::vector<tagSignalTerm> terms;
    int32_t nValueG = 0;
};

struct tagSignalTable {
    std::vector<tagSignalEntry> entries;
    int nFlaggedCount = 0;
};

// One row of the machine list.
struct tagMachineListRecord {
    std::string name;
    std::array<int32_t, 14> values{}; // columns 1 to 14
    std::string text;                 // column 15
};

// Link types of the parameter and status addresses.
inline constexpr int kLinkSerial = 0;
inline constexpr int kLinkEthernet = 1;
