/*
 * Holds the process-wide texts of drive result codes, read from the language store by Fill and cut
 * to 199 UTF-16 units each. Lookups check the code against the table size and return references
 * into the tables, so Fill is expected to run before they return any text. Named chooses the table
 * by link kind.
 */
#include "ResultTexts.h"

#include "DatabaseTypes.h"
#include "KSLanHandle.h"
#include "Utf8Text.h"

#include <utility>

namespace {

std::string Slot(const CKSLanHandle& lan, const std::string& key) {
    return TruncateUtf16Units(lan.LoadIniString(key), CResultTexts::kMaxChars);
}

// Codes out of range, negative ones included, return one static empty string, so the reference
// stays valid after the call.
const std::string& At(const auto& table, int code) {
    static const std::string empty;
    return code >= 0 && size_t(code) < table.size() ? table[size_t(code)] : empty;
}

} // namespace

CResultTexts& CResultTexts::Instance() {
    static CResultTexts texts;
    return texts;
}

void CResultTexts::Fill(const CKSLanHandle& lan) {
    // Only the listed slots of the first table are filled; all others stay empty.
    const std::pair<size_t, const char*> first[] = {
        {1, "IDS_CMachine_str57"},  {2, "IDS_CMachine_str49"},  {3, "IDS_CMachine_str50"},
        {6, "IDS_CMachine_str58"},  {16, "IDS_CMachine_str52"}, {17, "IDS_CMachine_str59"},
        {18, "IDS_CMachine_str60"}, {19, "IDS_CMachine_str61"},
    };
    for (const auto& [slot, key] : first)
        m_first[slot] = Slot(lan, key);
    const char* second[] = {"IDS_CMachine_str48", "IDS_CMachine_str49", "IDS_CMachine_str50",
                            "IDS_CMachine_str51", "IDS_CMachine_str52", "IDS_CMachine_str53",
                            "IDS_CMachine_str54", "IDS_CMachine_str55", "IDS_CMachine_str56"};
    // Slot 1 takes IDS_CMachine_str48 up to slot 9 with str56; slot 0 stays empty, as the
    // exception codes start at 1.
    for (size_t slot = 1; slot < kSecondSlots; ++slot)
        m_second[slot] = Slot(lan, second[slot - 1]);
}

const std::string& CResultTexts::First(int code) const {
    return At(m_first, code);
}

const std::string& CResultTexts::Second(int code) const {
    return At(m_second, code);
}

// Every link kind other than serial uses the first table.
const std::string& CResultTexts::Named(int linkKind, int code) const {
    return linkKind == kLinkSerial ? Second(code) : First(code);
}
