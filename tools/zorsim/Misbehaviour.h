#pragma once

#include "SimOptions.h"

#include <atomic>
#include <cstdint>
#include <random>

// The misbehaviour switches of one drive. The random draws come from a seeded generator
// and are only made by the thread that serves the drive.
class CMisbehaviour {
public:
    CMisbehaviour(const tagMisbehaviourSetup& setup, uint32_t seed);

    bool IsSilent(uint64_t nowMs) const;
    // Silence switched from standard input, on top of the time window.
    void SetSilent(bool silent) { m_forcedSilent = silent; }
    bool DrawBadCrc() { return Draw(m_setup.fBadCrc); }
    bool DrawWrongKey() { return Draw(m_setup.fWrongKey); }
    bool DrawWrongAddress() { return Draw(m_setup.fWrongAddress); }
    uint32_t LateMs() const { return m_setup.nLateMs; }
    bool NoIdentity() const { return m_setup.bNoIdentity; }

private:
    bool Draw(double rate);

    const tagMisbehaviourSetup m_setup;
    std::mt19937 m_random;
    std::atomic<bool> m_forcedSilent{false};
};
