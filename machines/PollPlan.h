#pragma once

#include "DatabaseTypes.h"

#include <cstdint>
#include <vector>

class CModelData;

// One read task of the run-parameter polling: consecutive status entries of one group
// digit, read from the first entry's register.
struct tagPollRun {
    uint32_t nKey;
    uint32_t nRegister;
    uint32_t nCount;
    uint32_t nPeriod; // ms; 0: not polled
    int nFirstEntry;
};

// A parameter to write in a download, with its new value.
struct tagDownloadItem {
    int nGroup;
    int nNumber;
    uint16_t wValue;
};

// One write task of a download.
struct tagDownloadWrite {
    uint32_t nRegister;
    std::vector<uint16_t> values;
};

// What a machine object asks of a drive, worked out from the model's tables alone.
class CPollPlan {
public:
    static constexpr uint32_t kSerialBlock = 15;
    static constexpr uint32_t kEthernetBlock = 100;

    // The polling runs of the status table on the link kind (kLinkSerial,
    // kLinkEthernet). Entries without a register on the link are skipped; a run's period
    // comes from its first entry's refresh digit.
    static std::vector<tagPollRun> RunParameterRuns(const tagStatusTable& table, int linkKind);
    // Period of a refresh digit: {0, 10000, 5000, 2000, 1500, 1000, 500, 200} ms.
    static uint32_t RefreshPeriod(int digit);
    // The upload blocks (start register << 16 | count): consecutive addresses of the
    // groups 0 to 29 in table order, at most 15 registers (serial) or 100 (Ethernet).
    // The hidden group, which the views never show, is left out.
    static std::vector<uint32_t> ReadBlocks(const CModelData& model, int linkKind, int hiddenGroup);
    // The same blocks of one group.
    static std::vector<uint32_t> GroupBlocks(const CModelData& model, int linkKind, int group);
    // The writes of a download: one per parameter on a serial link; on Ethernet,
    // parameters of one group with consecutive addresses share one write of at most 100.
    // Parameters the model does not have are left out.
    static std::vector<tagDownloadWrite> DownloadWrites(const CModelData& model, int linkKind,
                                                        const std::vector<tagDownloadItem>& items);
    // The reads of a register range in blocks of at most blockSize registers.
    static std::vector<uint32_t> SplitRange(uint32_t first, uint32_t last, uint32_t blockSize);
    // Position of the parameter with this number in its group, or -1.
    static int Position(const CModelData& model, int group, int number);
};
