/*
 * Tests CKSLanHandle against a scratch program folder holding Language/language.ini, per-language
 * text files and setting.ini. Each test writes the files it needs, then calls InitLanguage with
 * the index and LoadLanguage with the settings path, folder and wanted code, in that order. It
 * checks which language is current, what LoadIniString returns and what is written back to the
 * settings file. CFakeDialog stands in for a dialog so that SetDialogStrings can be checked
 * without a window.
 */
#include "KSLanHandle.h"
#include "IniProfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A program folder in the temporary directory with a Language/ folder and setting.ini.
class LanHandleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test name make the folder name differ between tests and between
        // runs.
        m_dir = fs::temp_directory_path() /
                ("zor_lan_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything a crashed earlier run left under the same name, so every test starts
        // from empty folders.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "Language");
        m_settings = (m_dir / "setting.ini").string();
        m_index = (m_dir / "Language" / "language.ini").string();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void Write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string Read(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Index with English and Chinese, each with one text file.
    void WriteTwoLanguages() {
        Write(m_index, "[LNAGUAGE]\nCOUNT=2\n"
                       "LAN_1_NAME=English\nLAN_1_FILE=English.ini\nLAN_1_INDEX=EN\n"
                       "LAN_2_NAME=中文\nLAN_2_FILE=Chinese.ini\nLAN_2_INDEX=CN\n");
        Write(m_dir / "Language" / "English.ini", "[String]\nIDS_Hello=Hello\n");
        Write(m_dir / "Language" / "Chinese.ini", "[String]\nIDS_Hello=你好\n");
    }
    std::string Folder() const { return m_dir.string(); }

    fs::path m_dir;
    std::string m_settings;
    std::string m_index;
    CKSLanHandle m_store;
};

TEST_F(LanHandleTest, EntryMissingAKeyIsDroppedAndTheRestKeepTheirOrder) {
    // Entry 2 has no FILE key and entry 4 has an empty INDEX, so only entries 1 and 3 should
    // survive, in their original order.
    Write(m_index, "[LNAGUAGE]\nCOUNT=4\n"
                   "LAN_1_NAME=One\nLAN_1_FILE=one.ini\nLAN_1_INDEX=A1\n"
                   "LAN_2_NAME=Two\nLAN_2_INDEX=A2\n"
                   "LAN_3_NAME=Three\nLAN_3_FILE=three.ini\nLAN_3_INDEX=A3\n"
                   "LAN_4_NAME=Four\nLAN_4_FILE=four.ini\nLAN_4_INDEX=\n");
    m_store.InitLanguage(m_index);

    // Two entries remain out of COUNT=4, and the store sets no current language until LoadLanguage
    // runs.
    ASSERT_EQ(m_store.LanguageCount(), 2);
    EXPECT_EQ(m_store.GetLanaugeByIndex(0)->index, "A1");
    EXPECT_EQ(m_store.GetLanaugeByIndex(1)->name, "Three");
    EXPECT_EQ(m_store.GetLanaugeByIndex(1)->file, "three.ini");
    EXPECT_EQ(m_store.GetLanaugeByIndex(1)->commandId, 0);
    EXPECT_EQ(m_store.CurrentLanguage(), nullptr);
}

TEST_F(LanHandleTest, DamagedCountReadsOnlyWhatCanExist) {
    // COUNT claims two billion entries while only one exists, and the test expects exactly that
    // one entry, read without running through the whole count.
    Write(m_index, "[LNAGUAGE]\nCOUNT=2000000000\n"
                   "LAN_1_NAME=English\nLAN_1_FILE=English.ini\nLAN_1_INDEX=EN\n");
    m_store.InitLanguage(m_index);
    EXPECT_EQ(m_store.LanguageCount(), 1);
}

TEST_F(LanHandleTest, IndexBoundsGiveNoEntry) {
    WriteTwoLanguages();
    m_store.InitLanguage(m_index);
    EXPECT_EQ(m_store.GetLanaugeByIndex(-1), nullptr);
    EXPECT_EQ(m_store.GetLanaugeByIndex(m_store.LanguageCount()), nullptr);
    EXPECT_NE(m_store.GetLanaugeByIndex(m_store.LanguageCount() - 1), nullptr);
}

TEST_F(LanHandleTest, MissingIndexFileSelectsNothing) {
    m_store.InitLanguage((m_dir / "none.ini").string());
    // There is no index file, so no language can be chosen, every lookup answers "Not Found", and
    // setting.ini must not be created.
    m_store.LoadLanguage(m_settings, Folder(), "");
    EXPECT_EQ(m_store.LanguageCount(), 0);
    EXPECT_EQ(m_store.CurrentLanguage(), nullptr);
    EXPECT_EQ(m_store.LoadIniString("IDS_Hello"), "Not Found");
    EXPECT_FALSE(fs::exists(m_settings));
}

TEST_F(LanHandleTest, SettingsCodeSelectsLanguageAndReadsTitleAndVersion) {
    WriteTwoLanguages();
    Write(m_settings, "[Setting]\nLanguage=CN\nSoftTitle=ZorStudio\nSoftVersion=V1.2\n");
    m_store.InitLanguage(m_index);
    // An empty wanted code leaves the choice to Language= in setting.ini, which here picks CN.
    m_store.LoadLanguage(m_settings, Folder(), "");

    ASSERT_NE(m_store.CurrentLanguage(), nullptr);
    EXPECT_EQ(m_store.CurrentLanguage()->index, "CN");
    EXPECT_EQ(m_store.LoadIniString("IDS_Hello"), "你好");
    EXPECT_EQ(m_store.GetSoftTitle(), "ZorStudio");
    EXPECT_EQ(m_store.GetSoftVersion(), "V1.2");
}

TEST_F(LanHandleTest, UnknownCodeFallsBackToFirstAndIsWrittenBack) {
    WriteTwoLanguages();
    // Codes compare exactly: "cn" is not "CN".
    Write(m_settings, "[Setting]\n; chosen language\nLanguage=cn\nCOM-RETRY=3\n");
    m_store.InitLanguage(m_index);
    m_store.LoadLanguage(m_settings, Folder(), "");

    EXPECT_EQ(m_store.CurrentLanguage(), m_store.GetLanaugeByIndex(0));
    EXPECT_EQ(m_store.LoadIniString("IDS_Hello"), "Hello");
    // The fallback code EN replaces only the Language value; the comment line, the key order and
    // COM-RETRY stay exactly as they were.
    EXPECT_EQ(Read(m_settings), "[Setting]\n; chosen language\nLanguage=EN\nCOM-RETRY=3\n");
}

TEST_F(LanHandleTest, WantedCodeWinsAndKeepsEarlierTitle) {
    WriteTwoLanguages();
    Write(m_settings, "[Setting]\nLanguage=EN\nSoftTitle=First\n");
    m_store.InitLanguage(m_index);
    m_store.LoadLanguage(m_settings, Folder(), "");
    // The title changes on disk after the first load, so the next assertion shows whether
    // LoadLanguage reads it again.
    Write(m_settings, "[Setting]\nLanguage=EN\nSoftTitle=Second\n");

    // The trailing slash on the folder must still resolve Language/Chinese.ini. The wanted CN
    // beats Language=EN in the file and is written back.
    m_store.LoadLanguage(m_settings, Folder() + "/", "CN");

    EXPECT_EQ(m_store.LoadIniString("IDS_Hello"), "你好");
    EXPECT_EQ(m_store.GetSoftTitle(), "First");
    EXPECT_EQ(ProfileGetString("Setting", "Language", "", 100, m_settings), "CN");
}

TEST_F(LanHandleTest, TextLookUps) {
    WriteTwoLanguages();
    Write(m_dir / "Language" / "English.ini",
          "[String]\nIDS_Two=first\\nsecond\nIDS_Path=C:\\\\temp\\\\new\nIDS_Empty=\n"
          "ids_two=again\n[Other]\nIDS_Other=elsewhere\n[String]\nIDS_Late=late\n");
    m_store.InitLanguage(m_index);
    m_store.LoadLanguage(m_settings, Folder(), "EN");

    EXPECT_EQ(m_store.LoadIniString("IDS_Two"), "first\nsecond");
    // Keys compare without case, the first of equal keys counts, and only the first
    // section of the name is read, as by the profile functions.
    EXPECT_EQ(m_store.LoadIniString("Ids_TWO"), "first\nsecond");
    EXPECT_EQ(m_store.LoadIniString("IDS_Other"), "Not Found");
    EXPECT_EQ(m_store.LoadIniString("IDS_Late"), "Not Found");
    // Every backslash-n pair becomes a break, even one that follows another backslash.
    EXPECT_EQ(m_store.LoadIniString("IDS_Path"), "C:\\\\temp\\\new");
    EXPECT_EQ(m_store.LoadIniString("IDS_Missing"), "Not Found");
    // A key that is present but empty gives "", not "Not Found".
    EXPECT_EQ(m_store.LoadIniString("IDS_Empty"), "");
}

TEST_F(LanHandleTest, TextsFollowWritesThroughTheProfileFunctions) {
    WriteTwoLanguages();
    m_store.InitLanguage(m_index);
    m_store.LoadLanguage(m_settings, Folder(), "EN");
    const std::string english = (m_dir / "Language" / "English.ini").string();
    EXPECT_EQ(m_store.LoadIniString("IDS_Hello"), "Hello");
    // The file is changed after the language was loaded, and the next lookups must see the change.
    ASSERT_TRUE(ProfileWriteString("String", "IDS_Hello", "Hi", english));
    ASSERT_TRUE(ProfileWriteString("String", "IDS_New", "Line\nbreak", english));
    EXPECT_EQ(m_store.LoadIniString("IDS_Hello"), "Hi");
    EXPECT_EQ(m_store.LoadIniString("IDS_New"), "Line\nbreak");
    // Another language is read from its own file.
    m_store.LoadLanguage(m_settings, Folder(), "CN");
    EXPECT_EQ(m_store.LoadIniString("IDS_Hello"), "你好");
}

TEST_F(LanHandleTest, LongTextIsCutTo999Characters) {
    WriteTwoLanguages();
    Write(m_dir / "Language" / "English.ini",
          "[String]\nIDS_Long=" + std::string(1200, 'x') + "\n");
    m_store.InitLanguage(m_index);
    m_store.LoadLanguage(m_settings, Folder(), "EN");
    // 1200 characters are stored and only the first 999 come back.
    EXPECT_EQ(m_store.LoadIniString("IDS_Long"), std::string(999, 'x'));
}

TEST_F(LanHandleTest, ReleaseLeavesNoLanguage) {
    WriteTwoLanguages();
    m_store.InitLanguage(m_index);
    m_store.LoadLanguage(m_settings, Folder(), "EN");
    // After release the store is as if nothing had been read: no entries, no current language, no
    // texts.
    m_store.ReleaseLanguage();
    EXPECT_EQ(m_store.LanguageCount(), 0);
    EXPECT_EQ(m_store.CurrentLanguage(), nullptr);
    EXPECT_EQ(m_store.LoadIniString("IDS_Hello"), "Not Found");
}

// Records what the store does to a dialog with the given child identifiers.
class CFakeDialog : public CLanDialog {
public:
    // Every child starts with "resource", so a child the store leaves alone is easy to tell from
    // one it rewrote.
    explicit CFakeDialog(std::vector<int> ids)
        : m_ids(std::move(ids)), m_texts(m_ids.size(), "resource") {}

    void SetCaption(const std::string& text) override { m_caption = text; }
    size_t ChildCount() const override { return m_ids.size(); }
    int ChildId(size_t position) const override { return m_ids[position]; }
    void SetChildText(size_t position, const std::string& text) override {
        m_texts[position] = text;
    }

    std::string m_caption = "resource";
    std::vector<int> m_ids;
    std::vector<std::string> m_texts;
};

TEST_F(LanHandleTest, DialogStrings) {
    WriteTwoLanguages();
    Write(m_dir / "Language" / "English.ini", "[String]\nIDD416_Title=Settings\n"
                                              "IDD416_1=OK\nIDD416_1181=Serial\\ntime-out\n"
                                              "IDD416_1195=\nIDD417_Title=Other\n");
    m_store.InitLanguage(m_index);
    m_store.LoadLanguage(m_settings, Folder(), "EN");

    // Children are looked up as IDD416_<id>: 1195 has an empty value and 9999 has none, so both
    // keep their text, and 1 appears twice and both get OK. IDD417_Title belongs to another dialog
    // and must be ignored.
    CFakeDialog dialog({1181, 1, 1195, 9999, 1});
    m_store.SetDialogStrings(dialog, 416);

    EXPECT_EQ(dialog.m_caption, "Settings");
    // No line-break conversion for control captions; empty and missing keys keep theirs.
    EXPECT_EQ(dialog.m_texts,
              (std::vector<std::string>{"Serial\\ntime-out", "OK", "resource", "resource", "OK"}));
}

TEST_F(LanHandleTest, EmptyTitleKeyKeepsTheCaption) {
    WriteTwoLanguages();
    // An empty _Title value must not blank the caption, just as an empty control key leaves the
    // control's text.
    Write(m_dir / "Language" / "English.ini", "[String]\nIDD413_Title=\nIDD413_1194=Code\n");
    m_store.InitLanguage(m_index);
    m_store.LoadLanguage(m_settings, Folder(), "EN");

    CFakeDialog dialog({1194});
    m_store.SetDialogStrings(dialog, 413);
    EXPECT_EQ(dialog.m_caption, "resource");
    EXPECT_EQ(dialog.m_texts[0], "Code");
}

} // namespace
