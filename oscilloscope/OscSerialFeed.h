#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

class COscData;
class COscIntake;

// Turns the polling answers of drives on serial links into blocks: each drive keeps the
// words last read and a sample counter that advances by one block per 32 ms of the
// clock; every step appends one block (64 copies of the current word) per channel of
// the drive.
//
// Threads: OnAnswer runs on the polling sinks of the drives' managers.
class COscSerialFeed {
public:
    static constexpr uint32_t kStepMs = 32;
    static constexpr uint32_t kDayMs = 86400000;
    // Steps appended per answer while acquisition does not run.
    static constexpr uint32_t kIdleSteps = 5;

    COscSerialFeed(COscData& data, COscIntake& intake);

    // Forgets the drive's words and counter (before its polling starts).
    void Reset(int driveNumber);
    // An answer of the drive numbered driveNumber (1-based): count words from register
    // reg, read at nowMs milliseconds of the day.
    void OnAnswer(int driveNumber, uint32_t reg, uint32_t count, const uint16_t* words,
                  uint32_t nowMs);
    // Key of the drive's newest block (0 before the first).
    uint32_t Counter(int driveNumber) const;

private:
    struct tagDriveFeed {
        std::vector<std::pair<uint32_t, uint16_t>> words; // register, word
        uint32_t nCounter = 0;
        uint32_t nLastMs = 0;
        bool bStarted = false;
    };

    static void Remember(tagDriveFeed& feed, uint32_t reg, uint32_t count, const uint16_t* words);
    uint32_t TakeSteps(tagDriveFeed& feed, uint32_t nowMs) const;
    void AppendStep(int driveNumber, const tagDriveFeed& feed, uint32_t key);

    COscData& m_data;
    COscIntake& m_intake;
    mutable std::mutex m_lock;
    std::map<int, tagDriveFeed> m_drives;
};
