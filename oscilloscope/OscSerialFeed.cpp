/*
 * Feeds the intake from polled serial drives. Each answer updates the drive's remembered register
 * words and turns the time since the last step into whole 32 ms steps. Each step gets the next key
 * of the drive's counter and appends one block per used channel of that drive, every sample being
 * the current word at the channel's address. One mutex covers all drives' state, and the Append
 * calls are made while it is held.
 */
#include "OscSerialFeed.h"

#include "CommuDefine.h"
#include "OscData.h"
#include "OscIntake.h"

#include <algorithm>

COscSerialFeed::COscSerialFeed(COscData& data, COscIntake& intake)
    : m_data(data), m_intake(intake) {}

void COscSerialFeed::Reset(int driveNumber) {
    std::lock_guard lock(m_lock);
    // A fresh state makes the next answer count as the drive's first step and makes Counter return
    // 0.
    m_drives[driveNumber] = tagDriveFeed{};
}

uint32_t COscSerialFeed::Counter(int driveNumber) const {
    std::lock_guard lock(m_lock);
    const auto it = m_drives.find(driveNumber);
    return it == m_drives.end() ? 0 : it->second.nCounter;
}

void COscSerialFeed::OnAnswer(int driveNumber, uint32_t reg, uint32_t count, const uint16_t* words,
                              uint32_t nowMs) {
    if (!words)
        return;
    std::lock_guard lock(m_lock);
    tagDriveFeed& feed = m_drives[driveNumber];
    Remember(feed, reg, count, words);
    const uint32_t steps = TakeSteps(feed, nowMs);
    // A long gap needs no more blocks than the ring holds; while acquisition does not run
    // only the last few are shown.
    const uint32_t limit =
        m_intake.Running() ? uint32_t(kOscRingSamples / kOscBlockSamples) : kIdleSteps;
    const uint32_t appended = std::min(steps, limit);
    feed.nCounter += steps - appended;
    for (uint32_t s = 0; s < appended; ++s)
        AppendStep(driveNumber, feed, ++feed.nCounter);
}

void COscSerialFeed::Remember(tagDriveFeed& feed, uint32_t reg, uint32_t count,
                              const uint16_t* words) {
    for (uint32_t k = 0; k < count; ++k) {
        const auto it = std::find_if(feed.words.begin(), feed.words.end(),
                                     [&](auto& w) { return w.first == reg + k; });
        if (it != feed.words.end())
            it->second = words[k];
        else
            feed.words.emplace_back(reg + k, words[k]);
    }
}

// Steps of 32 ms since the last step (the clock wraps at midnight); the first answer
// makes one. The remainder below 32 ms is carried to the next answer.
uint32_t COscSerialFeed::TakeSteps(tagDriveFeed& feed, uint32_t nowMs) const {
    // The first answer yields one step and starts the step clock at the answer's time.
    if (!feed.bStarted) {
        feed.bStarted = true;
        feed.nLastMs = nowMs % kDayMs;
        return 1;
    }
    // Example across midnight: last 86399990 and now 50 give elapsed 60, one step, and a new last
    // of 22. The 28 ms beyond that step carry over to the next answer.
    const uint32_t elapsed = (nowMs % kDayMs + kDayMs - feed.nLastMs) % kDayMs;
    const uint32_t steps = elapsed / kStepMs;
    feed.nLastMs = (feed.nLastMs + steps * kStepMs) % kDayMs;
    return steps;
}

void COscSerialFeed::AppendStep(int driveNumber, const tagDriveFeed& feed, uint32_t key) {
    tagEthernetOscilloBody block{};
    for (int i = 0; i < kOscChannels; ++i) {
        const tagOscChannel& c = m_data.Channel(i);
        // Only used channels of this drive whose address has been read in some answer get a block;
        // others wait for their register.
        if (!c.bUsed || c.nDrive != driveNumber)
            continue;
        const auto it = std::find_if(feed.words.begin(), feed.words.end(),
                                     [&](auto& w) { return w.first == uint32_t(c.nAddr); });
        if (it == feed.words.end())
            continue;
        std::fill(std::begin(block.wSample), std::end(block.wSample), it->second);
        // Append is given the channel index i directly; the 1-based channel field is only filled
        // into the block.
        block.wChannel = static_cast<uint16_t>(i + 1);
        m_intake.Append(key, i, block);
    }
}
