#include "Misbehaviour.h"

CMisbehaviour::CMisbehaviour(const tagMisbehaviourSetup& setup, uint32_t seed)
    : m_setup(setup), m_random(seed) {}

bool CMisbehaviour::IsSilent(uint64_t nowMs) const {
    return m_forcedSilent || (nowMs >= m_setup.nSilentFrom && nowMs < m_setup.nSilentTo);
}

bool CMisbehaviour::Draw(double rate) {
    if (rate <= 0.0)
        return false;
    // One draw per answer and switch keeps a seeded run reproducible.
    const double draw = static_cast<double>(m_random()) / 4294967296.0;
    return draw < rate;
}
