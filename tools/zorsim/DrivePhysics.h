#pragma once

#include <array>
#include <cstdint>
#include <string>

// What a monitored value or an oscilloscope signal measures, recognised by its name.
enum class enQuantity {
    None,
    Frequency,
    SetFrequency,
    GridFrequency,
    GridVoltage,
    Current,
    PhaseU,
    PhaseV,
    PhaseW,
    Voltage,
    DcBus,
    Speed,
    Torque,
    Power,
    PowerFactor,
    StatusWord,
    FaultCode,
    FaultWord,
    AlarmWord,
    Temperature,
    Hours,
};

// The moving part of a drive: run state, frequency ramp, the measured values that follow
// it, and the pending fault. Not thread-safe; the drive holding it locks.
class CDrivePhysics {
public:
    static constexpr int kFaultWords = 6;
    static constexpr int kAlarmWords = 2;

    static enQuantity Classify(const std::string& englishName);
    // The value a signal of this quantity has at full scale (rated current, ...).
    static double Nominal(enQuantity quantity);

    void Run();
    void Stop(bool coast);
    void Jog(bool on);
    // Trips on a fault: coasts to standstill and refuses to run until reset. Bit-mapped
    // models report the code as bit number code of their fault and alarm words.
    void Trip(uint16_t code, bool bitMapped);
    void Reset();
    void Advance(uint64_t nowMs);

    // The physical value (Hz, A, V, rpm, %, kW, °C, h, or a word) at time tMs.
    double Value(enQuantity quantity, double tMs) const;
    uint16_t StatusWord() const;
    bool IsRunning() const { return m_target > 0 || m_frequency > 0; }
    bool HasFault() const { return m_faultCode != 0; }
    uint16_t FaultCode() const { return m_faultCode; }
    uint16_t FaultWord(int k) const { return m_faultWords.at(k); }
    uint16_t AlarmWord(int k) const { return m_alarmWords.at(k); }

private:
    double Current() const;

    double m_frequency = 0;
    double m_target = 0;
    bool m_jog = false;
    double m_temperature = 30;
    uint64_t m_lastMs = 0;
    uint16_t m_faultCode = 0;
    std::array<uint16_t, kFaultWords> m_faultWords{};
    std::array<uint16_t, kAlarmWords> m_alarmWords{};
};
