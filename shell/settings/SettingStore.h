#pragma once

#include "CommuDefine.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class CKSLanHandle;

// The communication and refresh settings of the program, held in memory and written to
// setting.ini key by key, only when a value really changes. Link time-outs and retries
// are pushed to every running communication manager at once. Written from the
// user-interface thread; the held values are read by machine objects on their own
// threads, so each one is an atomic.
//
// A setter returns false when its key could not be written to the settings file (the
// program folder or the file is not writable): the new value is held and in effect, but
// it is not saved. IDS_CSettingStore_str1 tells the user so.
class CSettingStore {
public:
    // Where link changes go: the manager registry unless a test installs its own.
    using LinkModifier = std::function<void(const tagUserAction&, uint16_t wValue, int nSerial)>;

    static constexpr uint32_t kSaveTimeMin = 1;
    static constexpr uint32_t kSaveTimeMax = 65535;
    // The message that a settings write failed.
    static constexpr const char* kWriteFailedKey = "IDS_CSettingStore_str1";

    // The process-wide store.
    static CSettingStore& Instance();

    // The settings file is the one the language store names.
    void SetLanHandle(const CKSLanHandle* lanHandle) { m_lan = lanHandle; }
    void SetLinkModifier(LinkModifier modifier);

    // Reads the nine communication and refresh keys.
    void LoadAll();

    int32_t ComTimeOut() const { return m_comTimeOut; }
    int32_t EthTimeOut() const { return m_ethTimeOut; }
    int32_t ComRetry() const { return m_comRetry; }
    int32_t EthRetry() const { return m_ethRetry; }
    bool RetryConnect() const { return m_retryConnect; }
    int32_t RetryTime() const { return m_retryTime; }
    int32_t SaveTime() const { return m_saveTime; }
    // Seconds; positive: refresh on, negative: off, 0 counts as 15 s off.
    int32_t FuncodeTime() const { return m_funcodeTime; }
    bool OsciSet() const { return m_osciSet; }

    bool SetComTimeOut(int32_t value);
    bool SetEthTimeOut(int32_t value);
    bool SetComRetry(int32_t value);
    bool SetEthRetry(int32_t value);
    bool SetRetryConnect(bool value);
    bool SetRetryTime(int32_t value);
    bool SetSaveTime(int32_t value);
    bool SetFuncodeTime(int32_t value);
    bool SetOsciSet(bool value);

    // The pane layout's free keys of section "Window".
    bool WriteWindowValue(const std::string& key, const std::string& value) const;
    std::string ReadWindowValue(const std::string& key, const std::string& defaultValue) const;

    // The log-in password in clear text; empty when none is set (a file without the key
    // counts as having none).
    std::string Password() const;
    bool WritePassword(const std::string& password) const;

    // A key of section "Setting" as the program reads it: "Not Found" when missing, every
    // backslash-n pair turned into a line break.
    std::string ReadSetting(const std::string& key) const;

private:
    CSettingStore();

    std::string Path() const;
    bool Write(const char* key, const std::string& text) const;
    bool SetInt(std::atomic<int32_t>& held, int32_t value, const char* key);
    bool SetFlag(std::atomic<bool>& held, bool value, const char* key);
    bool SetLink(std::atomic<int32_t>& held, int32_t value, const char* key, int field, int serial);

    std::atomic<const CKSLanHandle*> m_lan{nullptr};
    LinkModifier m_modifier;
    std::atomic<int32_t> m_comTimeOut{0};
    std::atomic<int32_t> m_ethTimeOut{0};
    std::atomic<int32_t> m_comRetry{0};
    std::atomic<int32_t> m_ethRetry{0};
    std::atomic<bool> m_retryConnect{false};
    std::atomic<int32_t> m_retryTime{0};
    std::atomic<int32_t> m_saveTime{0};
    std::atomic<int32_t> m_funcodeTime{0};
    std::atomic<bool> m_osciSet{false};
};
