/*
 * Tests of the settings singleton CSettingStore, which reads the [Setting] section of the ini file
 * that a CKSLanHandle names and writes changed values back to it. Each test writes its own
 * temporary file, binds the store to the handle, and records every call the store makes to its
 * link modifier. The cases cover defaults for missing keys, exact flag texts, skipped writes of
 * unchanged values, which setters also forward to the link, failed writes that still change the
 * value held in memory, escaped line breaks, window keys and passwords.
 */
#include "SettingStore.h"
#include "IniProfile.h"
#include "KSLanHandle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// One recorded call to the link modifier.
struct tagSent {
    tagUserAction action;
    uint16_t value;
    int serial;
};

class SettingStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The file is named after the test so no two tests share a file, and it is removed first
        // so no earlier content is read.
        m_path = (fs::temp_directory_path() /
                  ("zor_settings_" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                   ".ini"))
                     .string();
        fs::remove(m_path);
        m_lan.SetSettingIniPathName(m_path);
        // The store is one shared instance, so SetUp binds the handle and modifier again for each
        // test, and TearDown clears the modifier so the callback, which holds this, does not
        // outlive the fixture.
        m_store.SetLanHandle(&m_lan);
        m_store.SetLinkModifier([this](const tagUserAction& a, uint16_t v, int serial) {
            m_sent.push_back({a, v, serial});
        });
    }
    void TearDown() override {
        m_store.SetLinkModifier(nullptr);
        fs::remove(m_path);
    }

    // Binary mode writes the text byte for byte.
    void Write(const std::string& text) { std::ofstream(m_path, std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string m_path;
    CKSLanHandle m_lan;
    CSettingStore& m_store = CSettingStore::Instance();
    std::vector<tagSent> m_sent;
};

TEST_F(SettingStoreTest, MissingKeysGiveTheDefaults) {
    // Only Language is present, so every value reads its default.
    Write("[Setting]\nLanguage=EN\n");
    m_store.LoadAll();
    EXPECT_EQ(m_store.ComTimeOut(), 0);
    EXPECT_EQ(m_store.EthTimeOut(), 0);
    EXPECT_EQ(m_store.ComRetry(), 1);
    EXPECT_EQ(m_store.EthRetry(), 1);
    EXPECT_TRUE(m_store.RetryConnect());
    EXPECT_EQ(m_store.RetryTime(), 300000);
    EXPECT_EQ(m_store.SaveTime(), 30);
    EXPECT_EQ(m_store.FuncodeTime(), 5);
    EXPECT_FALSE(m_store.OsciSet());
    EXPECT_EQ(m_store.Password(), "");
}

TEST_F(SettingStoreTest, FlagsFollowTheirExactTexts) {
    const struct {
        const char* retryConnect;
        const char* osciSet;
        bool expectRetry;
        bool expectOsci;
    } cases[] = {{"FALSE", "TRUE", false, true},
                 {"false", "true", true, false},
                 {"TRUE", "FALSE", true, false},
                 {"no", "yes", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.retryConnect);
        Write(std::string("[Setting]\nRETRY-CONNECT=") + c.retryConnect +
              "\nOSCI-SET=" + c.osciSet + "\nCOM-TIME_OUT=abc\nFUNCODE-TIME=-30\n");
        m_store.LoadAll();
        EXPECT_EQ(m_store.RetryConnect(), c.expectRetry);
        EXPECT_EQ(m_store.OsciSet(), c.expectOsci);
        EXPECT_EQ(m_store.ComTimeOut(), 0); // not a number
        // A negative value is kept as read.
        EXPECT_EQ(m_store.FuncodeTime(), -30);
    }
}

TEST_F(SettingStoreTest, AnUnchangedValueWritesNothingAndSendsNothing) {
    Write("[Setting]\nCOM-TIME_OUT=1000\nETH-RETRY=3\nSAVE-TIME=30\nRETRY-CONNECT=TRUE\n");
    m_store.LoadAll();
    const std::string before = Read();
    // Setting the value already held still returns true, but leaves the file byte for byte
    // unchanged and sends nothing.
    EXPECT_TRUE(m_store.SetComTimeOut(1000));
    EXPECT_TRUE(m_store.SetEthRetry(3));
    EXPECT_TRUE(m_store.SetSaveTime(30));
    EXPECT_TRUE(m_store.SetRetryConnect(true));
    EXPECT_EQ(Read(), before);
    EXPECT_TRUE(m_sent.empty());
}

TEST_F(SettingStoreTest, LinkSettersWriteAndReachTheManagersOfTheirLinkType) {
    Write("[Setting]\n");
    m_store.LoadAll();
    const struct {
        std::function<bool(CSettingStore&, int32_t)> set;
        int32_t value;
        const char* key;
        int field;
        int serial;
    } cases[] = {{&CSettingStore::SetComTimeOut, 1500, "COM-TIME_OUT", 2, 1},
                 {&CSettingStore::SetEthTimeOut, 2000, "ETH-TIME_OUT", 2, 0},
                 {&CSettingStore::SetComRetry, 5, "COM-RETRY", 3, 1},
                 {&CSettingStore::SetEthRetry, 7, "ETH-RETRY", 3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        m_sent.clear();
        EXPECT_TRUE(c.set(m_store, c.value));
        EXPECT_EQ(ProfileGetString("Setting", c.key, "", 100, m_path), std::to_string(c.value));
        ASSERT_EQ(m_sent.size(), 1u);
        EXPECT_EQ(m_sent[0].action.nMode, 0);
        EXPECT_EQ(m_sent[0].action.nField, c.field);
        EXPECT_EQ(m_sent[0].value, c.value);
        EXPECT_EQ(m_sent[0].serial, c.serial);
    }
    // These four setters write their keys but send nothing to the link.
    m_sent.clear();
    m_store.SetRetryTime(600000);
    m_store.SetFuncodeTime(-15);
    m_store.SetOsciSet(true);
    m_store.SetRetryConnect(false);
    EXPECT_TRUE(m_sent.empty());
    EXPECT_EQ(ProfileGetString("Setting", "FUNCODE-TIME", "", 100, m_path), "-15");
    // Flags are written as "TRUE" and "FALSE".
    EXPECT_EQ(ProfileGetString("Setting", "OSCI-SET", "", 100, m_path), "TRUE");
    EXPECT_EQ(ProfileGetString("Setting", "RETRY-CONNECT", "", 100, m_path), "FALSE");
}

TEST_F(SettingStoreTest, AFailedWriteIsReportedWhileTheValueTakesEffect) {
    Write("[Setting]\n");
    m_store.LoadAll();
    // A settings file in a folder that does not exist cannot be written.
    m_lan.SetSettingIniPathName(
        (fs::path(m_path).parent_path() / "zor_no_folder" / "s.ini").string());
    const struct {
        const char* name;
        std::function<bool(CSettingStore&)> write;
        std::function<bool(const CSettingStore&)> held;
    } cases[] = {
        {"COM-TIME_OUT", [](CSettingStore& s) { return s.SetComTimeOut(2000); },
         [](const CSettingStore& s) { return s.ComTimeOut() == 2000; }},
        {"ETH-RETRY", [](CSettingStore& s) { return s.SetEthRetry(9); },
         [](const CSettingStore& s) { return s.EthRetry() == 9; }},
        {"RETRY-CONNECT", [](CSettingStore& s) { return s.SetRetryConnect(false); },
         [](const CSettingStore& s) { return !s.RetryConnect(); }},
        {"SAVE-TIME", [](CSettingStore& s) { return s.SetSaveTime(60); },
         [](const CSettingStore& s) { return s.SaveTime() == 60; }},
        {"OSCI-SET", [](CSettingStore& s) { return s.SetOsciSet(true); },
         [](const CSettingStore& s) { return s.OsciSet(); }},
        {"PALO", [](CSettingStore& s) { return s.WritePassword("secret"); },
         [](const CSettingStore& s) { return s.Password().empty(); }},
        {"Window", [](CSettingStore& s) { return s.WriteWindowValue("Pane", "1"); },
         [](const CSettingStore& s) { return s.ReadWindowValue("Pane", "none") == "none"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.write(m_store));
        EXPECT_TRUE(c.held(m_store));
    }
    // The running managers still adopt the new link value.
    EXPECT_EQ(m_sent.size(), 2u);
    // Setting the held value again has nothing to write.
    EXPECT_TRUE(m_store.SetComTimeOut(2000));
}

TEST_F(SettingStoreTest, ValuesAndWindowKeys) {
    // The file holds a backslash and n, and ReadSetting gives back a real line break.
    Write("[Setting]\nSoftTitle=Line one\\nLine two\n");
    EXPECT_EQ(m_store.ReadSetting("SoftTitle"), "Line one\nLine two");
    // A missing key reads as "Not Found".
    EXPECT_EQ(m_store.ReadSetting("Missing"), "Not Found");
    m_store.WriteWindowValue("ProjectPane", "1,0,240");
    EXPECT_EQ(m_store.ReadWindowValue("ProjectPane", "none"), "1,0,240");
    // A missing window key gives the default passed by the caller.
    EXPECT_EQ(m_store.ReadWindowValue("OutputPane", "none"), "none");
}

TEST_F(SettingStoreTest, PasswordsSurviveTheFileInAnyScript) {
    // Non-Latin text, an empty password and one with a space all read back unchanged.
    for (const char* password : {"Zugang-Ä€", "变频器调试", "", "a b"}) {
        SCOPED_TRACE(password);
        m_store.WritePassword(password);
        EXPECT_EQ(m_store.Password(), password);
    }
}

} // namespace
