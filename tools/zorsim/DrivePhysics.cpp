/*
 * Models a simulated drive as plain arithmetic. Run, Stop, Jog, Trip and Reset set a target
 * frequency and the fault state. Advance moves the output frequency toward the target by the
 * elapsed time and lets the heatsink temperature follow. Value derives each monitored quantity
 * from the frequency and target, and Classify and Nominal map a parameter's English name to a
 * quantity and its typical size. Frequency only moves when Advance is called with a rising clock.
 */
#include "DrivePhysics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr double kRunHz = 50.0;
constexpr double kJogHz = 5.0;
// At 10 Hz per second a run from rest reaches 50 Hz in 5 s.
constexpr double kRampHzPerSecond = 10.0;
constexpr double kRatedCurrent = 20.0;
constexpr double kRatedVoltage = 380.0;
constexpr double kPi = 3.14159265358979323846;

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

enQuantity CDrivePhysics::Classify(const std::string& englishName) {
    // Earlier phrases win: "DC bus voltage" is a DC bus value, not an output voltage.
    static const std::vector<std::pair<const char*, enQuantity>> kPhrases = {
        {"phase u", enQuantity::PhaseU},
        {"phase v", enQuantity::PhaseV},
        {"phase w", enQuantity::PhaseW},
        {"set frequency", enQuantity::SetFrequency},
        {"reference frequency", enQuantity::SetFrequency},
        {"grid frequency", enQuantity::GridFrequency},
        {"pulse", enQuantity::None},
        {"frequency", enQuantity::Frequency},
        {"dc bus", enQuantity::DcBus},
        {"dc voltage", enQuantity::DcBus},
        {"grid voltage", enQuantity::GridVoltage},
        {"input voltage", enQuantity::GridVoltage},
        {"power factor", enQuantity::PowerFactor},
        {"current", enQuantity::Current},
        {"voltage", enQuantity::Voltage},
        {"speed", enQuantity::Speed},
        {"torque", enQuantity::Torque},
        {"power", enQuantity::Power},
        {"status word", enQuantity::StatusWord},
        {"fault code", enQuantity::FaultCode},
        {"fault word", enQuantity::FaultWord},
        {"alarm word", enQuantity::AlarmWord},
        {"temperature", enQuantity::Temperature},
        {"time", enQuantity::Hours},
    };
    // Matching is case-insensitive by substring, first hit in list order, so "Output pulse
    // frequency" stops at "pulse" and yields None.
    const std::string name = Lower(englishName);
    for (const auto& [phrase, quantity] : kPhrases)
        if (name.find(phrase) != std::string::npos)
            return quantity;
    return enQuantity::None;
}

double CDrivePhysics::Nominal(enQuantity quantity) {
    switch (quantity) {
    case enQuantity::Frequency:
    case enQuantity::SetFrequency:
    case enQuantity::GridFrequency:
        return kRunHz;
    case enQuantity::Current:
    case enQuantity::PhaseU:
    case enQuantity::PhaseV:
    case enQuantity::PhaseW:
        return kRatedCurrent;
    case enQuantity::Voltage:
    case enQuantity::GridVoltage:
        return kRatedVoltage;
    case enQuantity::DcBus:
        return 540.0;
    case enQuantity::Speed:
        return 1500.0;
    case enQuantity::Power:
        return 11.0;
    default:
        return 100.0;
    }
}

void CDrivePhysics::Run() {
    if (m_faultCode != 0)
        return;
    m_jog = false;
    m_target = kRunHz;
}

void CDrivePhysics::Stop(bool coast) {
    m_jog = false;
    m_target = 0;
    // Without coast the frequency ramps down in Advance; coasting drops it to zero at once.
    if (coast)
        m_frequency = 0;
}

void CDrivePhysics::Jog(bool on) {
    // Jog acts only from rest or while already jogging, so it never disturbs a run; Jog(false)
    // sends a jog back toward 0.
    if (m_faultCode != 0 || (m_target > 0 && !m_jog))
        return;
    m_jog = on;
    m_target = on ? kJogHz : 0;
}

void CDrivePhysics::Trip(uint16_t code, bool bitMapped) {
    Stop(true);
    m_faultCode = code;
    // Code 35 sets bit 3 of fault word 2 and bit 3 of alarm word 0, since the alarm bit uses only
    // code % 16.
    if (bitMapped && code < 16 * kFaultWords) {
        m_faultWords.at(code / 16) |= static_cast<uint16_t>(1u << (code % 16));
        m_alarmWords.at(0) |= static_cast<uint16_t>(1u << (code % 16));
    }
}

void CDrivePhysics::Reset() {
    // Reset clears faults but does not restart, since Trip left the target at 0.
    m_faultCode = 0;
    m_faultWords.fill(0);
    m_alarmWords.fill(0);
}

void CDrivePhysics::Advance(uint64_t nowMs) {
    if (nowMs <= m_lastMs)
        return;
    const double seconds = static_cast<double>(nowMs - m_lastMs) / 1000.0;
    m_lastMs = nowMs;
    // A 200 ms step moves the frequency by 2 Hz; the min/max clamp stops it exactly at the target
    // without overshoot.
    const double step = kRampHzPerSecond * seconds;
    m_frequency = m_frequency < m_target ? std::min(m_target, m_frequency + step)
                                         : std::max(m_target, m_frequency - step);
    // The heatsink settles with a time constant of a minute.
    const double settled = 30.0 + 25.0 * m_frequency / kRunHz;
    // The settled value is 30 at rest and 55 at 50 Hz; a 6 s step at 50 Hz from 30 adds 2.5, and a
    // gap of a minute or more jumps straight to settled.
    m_temperature += (settled - m_temperature) * std::min(1.0, seconds / 60.0);
}

double CDrivePhysics::Current() const {
    if (m_frequency <= 0)
        return 0;
    // At 50 Hz this gives 20 × 0.8 = 16 A, at 25 Hz 11 A.
    return kRatedCurrent * (0.3 + 0.5 * m_frequency / kRunHz);
}

double CDrivePhysics::Value(enQuantity quantity, double tMs) const {
    // The phase angle uses the caller's tMs, separate from the clock given to Advance, so the
    // phase currents can be sampled at any instant.
    const double angle = 2.0 * kPi * m_frequency * tMs / 1000.0;
    const double peak = std::sqrt(2.0) * Current();
    const double voltage = kRatedVoltage * m_frequency / kRunHz;
    switch (quantity) {
    case enQuantity::Frequency:
        return m_frequency;
    case enQuantity::SetFrequency:
        return m_target;
    case enQuantity::GridFrequency:
        return kRunHz;
    case enQuantity::GridVoltage:
        return kRatedVoltage;
    case enQuantity::Current:
        return Current();
    case enQuantity::PhaseU:
        return peak * std::sin(angle);
    case enQuantity::PhaseV:
        return peak * std::sin(angle - 2.0 * kPi / 3.0);
    case enQuantity::PhaseW:
        return peak * std::sin(angle + 2.0 * kPi / 3.0);
    case enQuantity::Voltage:
        return voltage;
    case enQuantity::DcBus:
        return 540.0 - 10.0 * m_frequency / kRunHz;
    case enQuantity::Speed:
        return m_frequency * 30.0;
    case enQuantity::Torque:
        // 70 while accelerating, 40 otherwise while turning.
        return m_frequency > 0 ? 40.0 + (m_frequency < m_target ? 30.0 : 0.0) : 0.0;
    case enQuantity::Power:
        // At 50 Hz: √3 × 380 × 16 × 0.85 / 1000 ≈ 8.95 kW.
        return std::sqrt(3.0) * voltage * Current() * 0.85 / 1000.0;
    case enQuantity::PowerFactor:
        return m_frequency > 0 ? 0.85 : 0.0;
    case enQuantity::StatusWord:
        return StatusWord();
    case enQuantity::FaultCode:
        return m_faultCode;
    case enQuantity::FaultWord:
        return m_faultWords[0];
    case enQuantity::AlarmWord:
        return m_alarmWords[0];
    case enQuantity::Temperature:
        return m_temperature;
    case enQuantity::Hours:
        return 1000.0 + static_cast<double>(m_lastMs) / 3'600'000.0;
    default:
        return 0;
    }
}

uint16_t CDrivePhysics::StatusWord() const {
    uint16_t word = 0;
    auto set = [&word](int bit, bool on) {
        if (on)
            word |= static_cast<uint16_t>(1u << bit);
    };
    set(0, IsRunning());
    set(2, m_faultCode == 0);
    set(3, m_faultCode != 0);
    set(4, m_alarmWords[0] != 0);
    set(5, m_jog);
    set(6, m_frequency > 0 && m_frequency == m_target);
    set(11, true);
    set(12, m_frequency < m_target);
    set(13, m_frequency > m_target);
    set(14, m_frequency == 0);
    return word;
}
