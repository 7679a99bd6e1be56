#pragma once

#include <array>
#include <string>

class CKSLanHandle;

// The texts of the result codes that drives report, filled once at start-up: the first
// table for the codes of the drive's own protocol, the second for the Modbus
// exception codes 1 to 9. A slot that was not filled is empty.
class CResultTexts {
public:
    static constexpr size_t kFirstSlots = 20;
    static constexpr size_t kSecondSlots = 10;
    static constexpr size_t kMaxChars = 199; // UTF-16 units, as the slots hold them

    static CResultTexts& Instance();

    void Fill(const CKSLanHandle& lan);
    const std::string& First(int code) const;
    const std::string& Second(int code) const;
    // The text of a code a drive reported on a link of this kind (kLinkSerial: the
    // Modbus exceptions, otherwise the drive's own codes); empty when none is known.
    const std::string& Named(int linkKind, int code) const;

private:
    std::array<std::string, kFirstSlots> m_first;
    std::array<std::string, kSecondSlots> m_second;
};
