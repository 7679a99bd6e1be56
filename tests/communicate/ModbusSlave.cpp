/*
 * Runs a libmodbus RTU slave with kRegisters holding registers on a device path and answers
 * requests on its own thread until it is destroyed. If any libmodbus setup step fails, the
 * constructor returns with Ready false and starts no thread, and the destructor copes with null
 * handles. Serve and the register accessors share the register map under m_mutex. A one-shot flag
 * makes the next answer carry a spoilt CRC.
 */
#include "ModbusSlave.h"

#include "Crc16.h"

#include <modbus.h>
#include <unistd.h>
#include <vector>

namespace linktest {

CModbusSlave::CModbusSlave(const std::string& device, int slave) {
    m_ctx = modbus_new_rtu(device.c_str(), 19200, 'N', 8, 1);
    // Zero coils, zero discrete inputs and zero input registers; only kRegisters holding
    // registers.
    m_map = modbus_mapping_new(0, 0, kRegisters, 0);
    if (m_ctx == nullptr || m_map == nullptr || modbus_set_slave(m_ctx, slave) != 0 ||
        modbus_connect(m_ctx) != 0)
        return;
    // Wake up regularly to see whether the test is over.
    modbus_set_indication_timeout(m_ctx, 0, 100000);
    m_ready = true;
    m_thread = std::thread([this] { Serve(); });
}

CModbusSlave::~CModbusSlave() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_ctx) {
        modbus_close(m_ctx);
        modbus_free(m_ctx);
    }
    if (m_map)
        modbus_mapping_free(m_map);
}

uint16_t CModbusSlave::Register(int index) const {
    std::lock_guard lock(m_mutex);
    return m_map->tab_registers[index];
}

void CModbusSlave::SetRegister(int index, uint16_t value) {
    std::lock_guard lock(m_mutex);
    m_map->tab_registers[index] = value;
}

void CModbusSlave::Serve() {
    while (!m_stop) {
        uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
        // Returns 0 for a request addressed to another slave, which is counted as ignored, and a
        // negative value when the 100 ms wait passes.
        const int length = modbus_receive(m_ctx, query);
        if (length == 0)
            ++m_ignored;
        if (length <= 0)
            continue;
        ++m_requests;
        // Holding the lock while replying keeps Register and SetRegister from racing with
        // modbus_reply on the same map.
        std::lock_guard lock(m_mutex);
        // exchange clears the flag as it reads it, so only one answer is spoilt.
        if (m_corrupt.exchange(false))
            SendCorrupted(query);
        else
            modbus_reply(m_ctx, query, length, m_map);
    }
}

void CModbusSlave::SendCorrupted(const uint8_t* query) {
    // The answer to a one-register read, its CRC spoilt.
    const int address = (query[2] << 8) | query[3];
    // Assumes a one-register read whose address lies below kRegisters.
    const uint16_t value = m_map->tab_registers[address];
    std::vector<uint8_t> answer{query[0], query[1], 2, static_cast<uint8_t>(value >> 8),
                                static_cast<uint8_t>(value)};
    const uint16_t crc = Crc16Modbus(answer);
    // The CRC goes out low byte first, as on the wire; the low byte is inverted, so the frame can
    // never check out.
    answer.push_back(static_cast<uint8_t>(crc ^ 0xFF));
    answer.push_back(static_cast<uint8_t>(crc >> 8));
    if (write(modbus_get_socket(m_ctx), answer.data(), answer.size()) < 0)
        return;
}

} // namespace linktest
