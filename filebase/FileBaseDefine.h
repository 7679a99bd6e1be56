#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Result of every project storage operation that can fail.
enum enErrorMessage : int {
    FILE_SUCCESS = 0,
    FILE_CREATE_FAILED = 1,    // a file or folder could not be created (or written)
    FILE_OPEN_FAILED = 2,      // an existing file could not be opened (or read)
    FILE_NOT_STORAGE = 3,      // marks missing, project text unreadable, no folder part
    FILE_NOT_OPEN = 4,         // the file is not open
    FILE_BAD_ARGUMENT = 5,     // null buffer, negative offset or length, read past data, ...
    PROJECT_CREATE_FAILED = 7, // the new project could not be written
    CONVERTER_NOT_FOUND = 8,   // no drive with the given key
    CONVERTER_ONLY_ONE = 9,    // the only drive of a project cannot be deleted
    CONVERTER_KEY_EXISTS = 10, // a drive with this key is already in the project
    PROJECT_FULL = 11,         // the project holds the most drives, or text, it can
};

// One drive of a project, in stored order. Only the model and the key mean something
// to the storage; the link fields belong to the machine object and the transports.
struct tagConverterInfo {
    std::string strMachineType; // model name as the device database names it
    std::string strSecondName;
    std::string strKey;    // unique within the project; the drive's folder name
    int32_t nLinkType = 3; // 1 Ethernet (UDP), anything else serial
    int32_t nEthernetAddress = -1;
    int32_t nEthernetPort1 = -1;
    int32_t nEthernetPort2 = 0;
    int32_t nSerialPort = -1;
    int32_t nSerialAddress = 0;
    int32_t nBaudRate = -1;
    int32_t nDataBits = -1;
    char cParity = '0';
    int32_t nStopBits = -1;

    bool operator==(const tagConverterInfo&) const = default;
};

// A date as the project stores it: (year - 1900) * 65536 + month * 256 + day. Later
// dates give larger numbers.
constexpr int32_t EncodeDate(int year, int month, int day) {
    return (year - 1900) * 65536 + month * 256 + day;
}

// A plant has hundreds of drives; the bound keeps a hostile project file from
// claiming unbounded memory.
constexpr int kMaxConverterCount = 1000;

// The project's header record; the project file owns the drive records it points to.
struct tagProjectSaveInfo {
    std::string strProjectName;
    std::string strMaxNameNum = "1"; // counter for naming new drives
    int32_t nConverterNum = 0;
    int32_t nCloseDate = 0; // (year - 1900) * 65536 + month * 256 + day; 0 while unset
    std::array<tagConverterInfo*, kMaxConverterCount> pConverterInfo{};
};

// A damaged record file that was moved aside so that its drive could open with a new,
// empty file in its place. The file keeps its bytes at the new path.
struct tagMovedFile {
    std::string strKey;     // the drive's key
    std::string strPath;    // where the file was
    std::string strMovedTo; // where it is now

    bool operator==(const tagMovedFile&) const = default;
};

constexpr int kMaxTipItems = 60;

// One record of a record file: up to 60 strings and up to 60 signed 32-bit values.
struct tagValueInfo {
    int32_t nStrNum = 0;
    std::array<std::string, kMaxTipItems> strValue;
    int32_t nValueNum = 8;
    std::array<int32_t, kMaxTipItems> nValue{};
};

// The records of one record file, in file order; the file object owns them.
using CTipList = std::vector<std::unique_ptr<tagValueInfo>>;
