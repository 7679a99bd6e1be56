/*
 * Works out a machine object's drive traffic from the model's tables alone. RunParameterRuns
 * groups status-table entries into polling runs; ReadBlocks and GroupBlocks pack consecutive
 * parameter addresses into upload blocks; DownloadWrites turns download items into register
 * writes; SplitRange cuts a plain register range into blocks. The link kind selects the address
 * column, the digit of the two-digit status fields, and the block limit of 15 (serial) or 100
 * (Ethernet) registers. Blocks are packed as start << 16 | count.
 */
#include "PollPlan.h"

#include "MachineDefine.h"
#include "ModelData.h"

#include <algorithm>
#include <array>

namespace {

// Ethernet takes the tens digit, any other link the ones digit: 37 gives 3 on Ethernet and 7 on
// serial.
int LinkDigit(int32_t twoDigits, int linkKind) {
    return linkKind == kLinkEthernet ? (twoDigits / 10) % 10 : twoDigits % 10;
}

int32_t EntryAddress(const tagStatusEntry& entry, int linkKind) {
    return linkKind == kLinkEthernet ? entry.nEthernetAddr : entry.nSerialAddr;
}

void AppendBlock(std::vector<uint32_t>& blocks, uint32_t start, uint32_t count) {
    // A zero count adds nothing. Start 0x2000 with count 15 packs to 0x2000000F.
    if (count > 0)
        blocks.push_back((start << 16) | count);
}

} // namespace

uint32_t CPollPlan::RefreshPeriod(int digit) {
    static constexpr std::array<uint32_t, 8> kPeriods = {0,    10000, 5000, 2000,
                                                         1500, 1000,  500,  200};
    // Any digit outside 0 to 7 gives 0, the same as digit 0: not polled.
    return digit >= 0 && digit < 8 ? kPeriods[static_cast<size_t>(digit)] : 0;
}

std::vector<tagPollRun> CPollPlan::RunParameterRuns(const tagStatusTable& table, int linkKind) {
    std::vector<tagPollRun> runs;
    tagPollRun open{};
    int openGroup = -1;
    int lastIndex = -1;
    for (size_t i = 0; i < table.entries.size(); ++i) {
        const tagStatusEntry& entry = table.entries[i];
        const int32_t address = EntryAddress(entry, linkKind);
        // An entry without an address on this link neither closes nor extends the open run.
        if (address < 1)
            continue;
        const int group = LinkDigit(entry.wPollGroup, linkKind);
        // A new group digit closes the open run, keyed by the index of the entry that starts the
        // next run. With entries 0-2 in one group and 3-4 in another, the first run has count 3
        // and key kRunKeyClosedBase + 3, and the last has count 2 and key kRunKeyLastBase + 4.
        if (openGroup >= 0 && group != openGroup) {
            open.nKey = kRunKeyClosedBase + static_cast<uint32_t>(i);
            runs.push_back(open);
            openGroup = -1;
        }
        if (openGroup < 0) {
            // Register and period both come from the run's first entry only.
            open = {0, static_cast<uint32_t>(address), 0,
                    RefreshPeriod(LinkDigit(entry.nRefreshClass, linkKind)), static_cast<int>(i)};
            openGroup = group;
        }
        // The count grows per addressed entry; the run reads that many registers from the first
        // entry's register.
        ++open.nCount;
        lastIndex = static_cast<int>(i);
    }
    if (openGroup >= 0) {
        // The final run is keyed by the index of its own last entry, on a separate base from the
        // closed runs.
        open.nKey = kRunKeyLastBase + static_cast<uint32_t>(lastIndex);
        runs.push_back(open);
    }
    return runs;
}

std::vector<uint32_t> CPollPlan::ReadBlocks(const CModelData& model, int linkKind,
                                            int hiddenGroup) {
    std::vector<uint32_t> blocks;
    for (int group = 0; group < CModelData::kMachineGroups; ++group) {
        if (group == hiddenGroup)
            continue;
        const std::vector<uint32_t> own = GroupBlocks(model, linkKind, group);
        blocks.insert(blocks.end(), own.begin(), own.end());
    }
    return blocks;
}

std::vector<uint32_t> CPollPlan::GroupBlocks(const CModelData& model, int linkKind, int group) {
    const uint32_t limit = linkKind == kLinkEthernet ? kEthernetBlock : kSerialBlock;
    std::vector<uint32_t> blocks;
    uint32_t start = 0;
    uint32_t count = 0;
    for (int position = 0; position < model.ParameterCount(group); ++position) {
        const int32_t address = model.ParameterAddress(group, position, linkKind);
        // Addresses outside 0 to 0xFFFF are dropped so a start fits the upper 16 bits; a dropped
        // parameter does not break the block around it.
        if (address < 0 || address > 0xFFFF)
            continue;
        const auto a = static_cast<uint32_t>(address);
        // Only the next register extends a block, up to the limit: 16 serial addresses 100 to 115
        // give 0x0064000F and 0x00730001.
        if (count > 0 && a == start + count && count < limit) {
            ++count;
            continue;
        }
        AppendBlock(blocks, start, count);
        start = a;
        count = 1;
    }
    // Flushes the last block; a group with no usable address gives none.
    AppendBlock(blocks, start, count);
    return blocks;
}

std::vector<tagDownloadWrite> CPollPlan::DownloadWrites(const CModelData& model, int linkKind,
                                                        const std::vector<tagDownloadItem>& items) {
    std::vector<tagDownloadWrite> writes;
    int lastGroup = -1;
    for (const tagDownloadItem& item : items) {
        const int position = Position(model, item.nGroup, item.nNumber);
        const int32_t address =
            position < 0 ? -1 : model.ParameterAddress(item.nGroup, position, linkKind);
        if (address < 0 || address > 0xFFFF)
            continue;
        const auto a = static_cast<uint32_t>(address);
        // Joining needs Ethernet, the same group as the last item written, the next register after
        // the last write and room under 100. Items are taken in the given order, so an address out
        // of order starts a new write.
        const bool joins = linkKind == kLinkEthernet && !writes.empty() &&
                           item.nGroup == lastGroup &&
                           writes.back().nRegister + writes.back().values.size() == a &&
                           writes.back().values.size() < kEthernetBlock;
        if (joins)
            writes.back().values.push_back(item.wValue);
        else
            writes.push_back({a, {item.wValue}});
        // Skipped items do not update lastGroup.
        lastGroup = item.nGroup;
    }
    return writes;
}

std::vector<uint32_t> CPollPlan::SplitRange(uint32_t first, uint32_t last, uint32_t blockSize) {
    std::vector<uint32_t> blocks;
    // The last block is trimmed to the range's end: 10 to 34 in blocks of 15 gives (10, 15) and
    // (25, 10). A size of 0, or last below first, gives no blocks.
    for (uint32_t start = first; start <= last && blockSize > 0; start += blockSize)
        AppendBlock(blocks, start, std::min(blockSize, last - start + 1));
    return blocks;
}

int CPollPlan::Position(const CModelData& model, int group, int number) {
    const int count = model.ParameterCount(group);
    for (int position = 0; position < count; ++position)
        if (model.Parameter(group, position)->nNumber == number)
            return position;
    return -1;
}
