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
constexpr size_t kBufferChars = 1000;

// tagUserAction fields that the link setters change in every task.
constexpr int kFieldTimeOut = 2;
constexpr int kFieldRetry = 3;
constexpr int kLinkEthernet = 0;
constexpr int kLinkSerial = 1;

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
    static CSettingStore store;
    return store;
}

CSettingStore::CSettingStore() {
    SetLinkModifier(nullptr);
}

void CSettingStore::SetLinkModifier(LinkModifier modifier) {
    m_modifier = modifier ? std::move(modifier)
                          : [](const tagUserAction& action, uint16_t value, int serial) {
                                g_CommuAction.ModifyTask(action, value, serial);
                            };
}

std::string CSettingStore::Path() const {
    return m_lan ? m_lan->GetSettingIniPathName() : "";
}

std::string CSettingStore::ReadSetting(const std::string& key) const {
    return WithLineBreaks(ProfileGetString(kSection, key, kNotFound, kBufferChars, Path()));
}

void CSettingStore::LoadAll() {
    auto number = [this](const char* key, const char* defaultText) {
        const std::string text = ReadSetting(key);
        return static_cast<int32_t>(std::atoi(text == kNotFound ? defaultText : text.c_str()));
    };
    m_comTimeOut = number("COM-TIME_OUT", "0");
    m_ethTimeOut = number("ETH-TIME_OUT", "0");
    m_comRetry = number("COM-RETRY", "1");
    m_ethRetry = number("ETH-RETRY", "1");
    m_retryConnect = ReadSetting("RETRY-CONNECT") != "FALSE";
    m_retryTime = number("RETRY-TIME", "300000");
    m_saveTime = number("SAVE-TIME", "30");
    m_funcodeTime = number("FUNCODE-TIME", "5");
    m_osciSet = ReadSetting("OSCI-SET") == "TRUE";
}

void CSettingStore::Write(const char* key, const std::string& text) const {
    // A failed write changes nothing the user could act on; the held value stays.
    ProfileWriteString(kSection, key, text, Path());
}

void CSettingStore::SetInt(int32_t& held, int32_t value, const char* key) {
    if (held == value)
        return;
    held = value;
    Write(key, std::to_string(value));
}

void CSettingStore::SetFlag(bool& held, bool value, const char* key) {
    if (held == value)
        return;
    held = value;
    Write(key, value ? "TRUE" : "FALSE");
}

void CSettingStore::SetLink(int32_t& held, int32_t value, const char* key, int field, int serial) {
    if (held == value)
        return;
    SetInt(held, value, key);
    tagUserAction action{};
    action.nMode = 0;
    action.nField = field;
    m_modifier(action, static_cast<uint16_t>(value), serial);
}

void CSettingStore::SetComTimeOut(int32_t v) {
    SetLink(m_comTimeOut, v, "COM-TIME_OUT", kFieldTimeOut, kLinkSerial);
}
void CSettingStore::SetEthTimeOut(int32_t v) {
    SetLink(m_ethTimeOut, v, "ETH-TIME_OUT", kFieldTimeOut, kLinkEthernet);
}
void CSettingStore::SetComRetry(int32_t v) {
    SetLink(m_comRetry, v, "COM-RETRY", kFieldRetry, kLinkSerial);
}
void CSettingStore::SetEthRetry(int32_t v) {
    SetLink(m_ethRetry, v, "ETH-RETRY", kFieldRetry, kLinkEthernet);
}
void CSettingStore::SetRetryConnect(bool v) {
    SetFlag(m_retryConnect, v, "RETRY-CONNECT");
}
void CSettingStore::SetRetryTime(int32_t v) {
    SetInt(m_retryTime, v, "RETRY-TIME");
}
void CSettingStore::SetSaveTime(int32_t v) {
    SetInt(m_saveTime, v, "SAVE-TIME");
}
void CSettingStore::SetFuncodeTime(int32_t v) {
    SetInt(m_funcodeTime, v, "FUNCODE-TIME");
}
void CSettingStore::SetOsciSet(bool v) {
    SetFlag(m_osciSet, v, "OSCI-SET");
}

void CSettingStore::WriteWindowValue(const std::string& key, const std::string& value) const {
    ProfileWriteString(kWindowSection, key, value, Path());
}

std::string CSettingStore::ReadWindowValue(const std::string& key,
                                           const std::string& defaultValue) const {
    return ProfileGetString(kWindowSection, key, defaultValue, kBufferChars, Path());
}

std::string CSettingStore::Password() const {
    return ReadLoginPassword(Path());
}

void CSettingStore::WritePassword(const std::string& password) const {
    Write("PALO", ScramblePassword(password));
}
