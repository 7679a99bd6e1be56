/*
 * Holds the program's communication and refresh settings in atomics and keeps them in section
 * "Setting" of the file named by the language handle. LoadAll reads every key at once, each setter
 * stores the new value first and writes its key only when the value changed, and the four link
 * setters also pass the change to the link modifier. The language handle must be set before
 * LoadAll or any write, because without it the file path is empty.
 */
#include "SettingStore.h"

#include "CommuAction.h"
#include "IniProfile.h"
#include "KSLanHandle.h"
#include "PasswordScramble.h"

#include <cstdlib>

namespace {

constexpr const char* kSection = "Setting";
constexpr const char* kWindowSection = "Window";
constexpr const char* kNotFound = "Not Found";
// Passed as the buffer size to every read.
constexpr size_t kBufferChars = 1000;

// tagUserAction fields that the link setters change in every task.
constexpr int kFieldTimeOut = 2;
constexpr int kFieldRetry = 3;
constexpr int kLinkEthernet = 0;
constexpr int kLinkSerial = 1;

// Turns each two-character pair backslash-n into one line break, e.g. the text a\nb becomes two
// lines; a backslash at the very end is kept as it is.
std::string WithLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const bool pair = text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n';
        out.push_back(pair ? '\n' : text[i]);
        i += pair ? 1 : 0;
    }
    return out;
}

} // namespace

CSettingStore& CSettingStore::Instance() {
    // A function-local static, so the store is built on first use and C++ makes that construction
    // thread-safe.
    static CSettingStore store;
    return store;
}

CSettingStore::CSettingStore() {
    // Installs the default modifier so m_modifier is never empty.
    SetLinkModifier(nullptr);
}

void CSettingStore::SetLinkModifier(LinkModifier modifier) {
    // An empty modifier restores the default, which passes each change to
    // g_CommuAction.ModifyTask.
    m_modifier = modifier ? std::move(modifier)
                          : [](const tagUserAction& action, uint16_t value, int serial) {
                                g_CommuAction.ModifyTask(action, value, serial);
                            };
}

std::string CSettingStore::Path() const {
    const CKSLanHandle* lan = m_lan;
    return lan ? lan->GetSettingIniPathName() : "";
}

std::string CSettingStore::ReadSetting(const std::string& key) const {
    return WithLineBreaks(ProfileGetString(kSection, key, kNotFound, kBufferChars, Path()));
}

void CSettingStore::LoadAll() {
    auto number = [this](const char* key, const char* defaultText) {
        const std::string text = ReadSetting(key);
        // A missing key takes the default text; a present but non-numeric value reads as 0 through
        // atoi, e.g. "abc" gives 0.
        return static_cast<int32_t>(std::atoi(text == kNotFound ? defaultText : text.c_str()));
    };
    m_comTimeOut = number("COM-TIME_OUT", "0");
    m_ethTimeOut = number("ETH-TIME_OUT", "0");
    m_comRetry = number("COM-RETRY", "1");
    m_ethRetry = number("ETH-RETRY", "1");
    // Retry-connect is on unless the key is exactly "FALSE", so a missing key means on; OSCI-SET
    // below is off unless exactly "TRUE".
    m_retryConnect = ReadSetting("RETRY-CONNECT") != "FALSE";
    m_retryTime = number("RETRY-TIME", "300000");
    m_saveTime = number("SAVE-TIME", "30");
    m_funcodeTime = number("FUNCODE-TIME", "5");
    m_osciSet = ReadSetting("OSCI-SET") == "TRUE";
}

bool CSettingStore::Write(const char* key, const std::string& text) const {
    return ProfileWriteString(kSection, key, text, Path());
}

bool CSettingStore::SetInt(std::atomic<int32_t>& held, int32_t value, const char* key) {
    // exchange stores the new value before the write, so it is in effect even when the write
    // fails; an unchanged value leaves the file untouched.
    if (held.exchange(value) == value)
        return true;
    return Write(key, std::to_string(value));
}

bool CSettingStore::SetFlag(std::atomic<bool>& held, bool value, const char* key) {
    if (held.exchange(value) == value)
        return true;
    return Write(key, value ? "TRUE" : "FALSE");
}

bool CSettingStore::SetLink(std::atomic<int32_t>& held, int32_t value, const char* key, int field,
                            int serial) {
    // Returning early skips the modifier as well as the write when the value is unchanged.
    if (held == value)
        return true;
    const bool written = SetInt(held, value, key);
    // The value is narrowed to 16 bits for the tasks, e.g. 70000 becomes 4464 and -1 becomes
    // 65535, while the full value is what gets written to the file.
    tagUserAction action{};
    action.nMode = 0;
    action.nField = field;
    // The modifier runs even when the write failed, and the result reports only the write.
    m_modifier(action, static_cast<uint16_t>(value), serial);
    return written;
}

bool CSettingStore::SetComTimeOut(int32_t v) {
    return SetLink(m_comTimeOut, v, "COM-TIME_OUT", kFieldTimeOut, kLinkSerial);
}
bool CSettingStore::SetEthTimeOut(int32_t v) {
    return SetLink(m_ethTimeOut, v, "ETH-TIME_OUT", kFieldTimeOut, kLinkEthernet);
}
bool CSettingStore::SetComRetry(int32_t v) {
    return SetLink(m_comRetry, v, "COM-RETRY", kFieldRetry, kLinkSerial);
}
bool CSettingStore::SetEthRetry(int32_t v) {
    return SetLink(m_ethRetry, v, "ETH-RETRY", kFieldRetry, kLinkEthernet);
}
bool CSettingStore::SetRetryConnect(bool v) {
    return SetFlag(m_retryConnect, v, "RETRY-CONNECT");
}
bool CSettingStore::SetRetryTime(int32_t v) {
    return SetInt(m_retryTime, v, "RETRY-TIME");
}
bool CSettingStore::SetSaveTime(int32_t v) {
    return SetInt(m_saveTime, v, "SAVE-TIME");
}
bool CSettingStore::SetFuncodeTime(int32_t v) {
    return SetInt(m_funcodeTime, v, "FUNCODE-TIME");
}
bool CSettingStore::SetOsciSet(bool v) {
    return SetFlag(m_osciSet, v, "OSCI-SET");
}

bool CSettingStore::WriteWindowValue(const std::string& key, const std::string& value) const {
    return ProfileWriteString(kWindowSection, key, value, Path());
}

std::string CSettingStore::ReadWindowValue(const std::string& key,
                                           const std::string& defaultValue) const {
    // Window values are not passed through WithLineBreaks and use the caller's default instead of
    // "Not Found".
    return ProfileGetString(kWindowSection, key, defaultValue, kBufferChars, Path());
}

std::string CSettingStore::Password() const {
    return ReadLoginPassword(Path());
}

bool CSettingStore::WritePassword(const std::string& password) const {
    // Stored scrambled under key PALO in section "Setting"; Password reads it back through
    // ReadLoginPassword.
    return Write("PALO", ScramblePassword(password));
}
