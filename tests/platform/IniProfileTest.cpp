/*
 * Tests the INI layer at two levels. CIniDocument parses text, answers lookups and serializes back
 * to the same bytes. ProfileGetString and ProfileWriteString read and rewrite a file on disk. One
 * case table drives both the lookup rules and the byte-exact round trip, and the fixture gives
 * every test its own temporary folder and setting.ini.
 */
#include "IniProfile.h"
#include "IniDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class IniProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the run's random seed and the test's name, so each test of a run
        // gets its own folder. Anything a crashed earlier run left there is removed first.
        m_dir = fs::temp_directory_path() /
                ("zor_ini_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_path = (m_dir / "setting.ini").string();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Binary mode keeps the bytes exactly as written, so CRLF, lone CR and byte-order-mark cases
    // reach the parser unchanged.
    void WriteFile(const std::string& text) { std::ofstream(m_path, std::ios::binary) << text; }
    std::string ReadFile() const {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path m_dir;
    std::string m_path;
};

struct tagGetCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    const char* expected; // nullptr: not found
};

// Every text here is both looked up and round-tripped. So the cases with CR line ends, a byte
// order mark or no final line end also check that serialization keeps those bytes.
const tagGetCase kGetCases[] = {
    {"plain", "[Setting]\nCOM-RETRY=3\n", "Setting", "COM-RETRY", "3"},
    {"names ignore case", "[setting]\ncom-retry=3\n", "SETTING", "Com-Retry", "3"},
    {"blanks around", "  [ Setting ]  \n\t KEY  =  a b  \n", "Setting", "KEY", "a b"},
    {"windows line ends", "[A]\r\nX=1\r\nY=2\r\n", "A", "Y", "2"},
    {"lone CR", "[A]\rX=1\rY=2", "A", "Y", "2"},
    {"byte order mark", "\xEF\xBB\xBF[A]\nX=1\n", "A", "X", "1"},
    {"quotes stripped", "[A]\nX=\"quoted text\"\n", "A", "X", "quoted text"},
    {"single quote alone kept", "[A]\nX=\"open\n", "A", "X", "\"open"},
    {"comment is no key", "[A]\n;X=1\n", "A", "X", nullptr},
    {"first duplicate wins", "[A]\nX=1\nX=2\n", "A", "X", "1"},
    {"key of other section", "[A]\nX=1\n[B]\nY=2\n", "A", "Y", nullptr},
    {"missing section", "[A]\nX=1\n", "B", "X", nullptr},
    {"empty value", "[A]\nX=\n", "A", "X", ""},
    {"equals in value", "[A]\nX=a=b\n", "A", "X", "a=b"},
    {"utf8 value", "[String]\nIDS_T=设置\n", "String", "IDS_T", "设置"},
    {"no final line end", "[A]\nX=last", "A", "X", "last"},
    {"key before any section", "X=1\n[A]\n", "A", "X", nullptr},
};

TEST(IniDocumentTest, GetFollowsProfileRules) {
    for (const auto& c : kGetCases) {
        SCOPED_TRACE(c.name);
        const auto value = CIniDocument::Parse(c.text).Get(c.section, c.key);
        if (c.expected) {
            ASSERT_TRUE(value.has_value());
            EXPECT_EQ(*value, c.expected);
        } else {
            EXPECT_FALSE(value.has_value());
        }
    }
}

// Serialize must return the input exactly, even the comments, duplicate keys and keys before any
// section that lookups ignore.
TEST(IniDocumentTest, ParseThenSerializeIsByteExact) {
    for (const auto& c : kGetCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CIniDocument::Parse(c.text).Serialize(), c.text);
    }
}

// The size acts like a buffer counted in 16-bit units, with one unit kept for the terminator. Size
// 5 leaves four units, so "abcd". Each CJK character takes one unit, so size 3 gives two
// characters. A cut never leaves part of a character.
TEST_F(IniProfileTest, ReadCutsAtBufferSizeWithoutSplittingCharacters) {
    WriteFile("[A]\nASCII=abcdefgh\nCJK=设置文件\nEMOJI=a\xF0\x9F\x98\x80z\n");
    EXPECT_EQ(ProfileGetString("A", "ASCII", "", 5, m_path), "abcd");
    EXPECT_EQ(ProfileGetString("A", "ASCII", "", 1000, m_path), "abcdefgh");
    EXPECT_EQ(ProfileGetString("A", "CJK", "", 3, m_path), "设置");
    // The emoji takes two 16-bit units: with room for two units only 'a' fits.
    EXPECT_EQ(ProfileGetString("A", "EMOJI", "", 3, m_path), "a");
    EXPECT_EQ(ProfileGetString("A", "EMOJI", "", 4, m_path), "a\xF0\x9F\x98\x80");
    // A size of zero gives empty text rather than a failure.
    EXPECT_EQ(ProfileGetString("A", "ASCII", "", 0, m_path), "");
}

// A default is cut by the same rule: "Not Found" in a size of 4 keeps three characters. A missing
// file, or a file without the section, gives the default.
TEST_F(IniProfileTest, MissingFileSectionOrKeyGivesDefaultCutToBuffer) {
    EXPECT_EQ(ProfileGetString("Setting", "Language", "EN", 1000, m_path), "EN");
    EXPECT_EQ(ProfileGetString("Setting", "X", "Not Found", 4, m_path), "Not");
    WriteFile("[Other]\nLanguage=CN\n");
    EXPECT_EQ(ProfileGetString("Setting", "Language", "EN", 1000, m_path), "EN");
}

// A new file gets LF line ends, and a new section is appended after the last one.
TEST_F(IniProfileTest, WriteCreatesFileAndSection) {
    ASSERT_TRUE(ProfileWriteString("Setting", "Language", "CN", m_path));
    EXPECT_EQ(ReadFile(), "[Setting]\nLanguage=CN\n");
    ASSERT_TRUE(ProfileWriteString("Window", "Pane1", "1,2", m_path));
    EXPECT_EQ(ReadFile(), "[Setting]\nLanguage=CN\n[Window]\nPane1=1,2\n");
}

TEST_F(IniProfileTest, WriteKeepsEverythingElseOfAForeignFile) {
    // As another editor on another system would leave it: BOM, CRLF, comments,
    // tabs, blank lines, a missing final line end.
    const std::string foreign = "\xEF\xBB\xBF; settings of the plant\r\n"
                                "[Setting]\r\n"
                                "\tCOM-TIME_OUT = 1000\r\n"
                                "Language=EN\r\n"
                                "\r\n"
                                "[Window]\r\n"
                                "Pane=3";
    WriteFile(foreign);
    // Section and key names match without regard to case. The replaced line takes the caller's
    // spelling of the key, "language", while the lines around it are kept as they were.
    ASSERT_TRUE(ProfileWriteString("SETTING", "language", "CN", m_path));
    // New keys go after the last key of their section, before the blank line, and use the file's
    // CRLF. The final line had no line end, so it gets one before Tree is appended.
    ASSERT_TRUE(ProfileWriteString("Setting", "COM-RETRY", "3", m_path));
    ASSERT_TRUE(ProfileWriteString("Window", "Tree", "on", m_path));
    EXPECT_EQ(ReadFile(), "\xEF\xBB\xBF; settings of the plant\r\n"
                          "[Setting]\r\n"
                          "\tCOM-TIME_OUT = 1000\r\n"
                          "language=CN\r\n"
                          "COM-RETRY=3\r\n"
                          "\r\n"
                          "[Window]\r\n"
                          "Pane=3\r\n"
                          "Tree=on\r\n");
    // The untouched line, with its tab and the blanks around its equals sign, still reads back.
    EXPECT_EQ(ProfileGetString("Setting", "COM-TIME_OUT", "", 1000, m_path), "1000");
}

// Line breaks are stored as a literal backslash and n, with a CR LF pair becoming a single one.
// The value therefore stays on one line, and the text after a break never reads as a key of its
// own.
TEST_F(IniProfileTest, LineBreaksInValuesCannotInjectKeys) {
    ASSERT_TRUE(ProfileWriteString("A", "X", "one\r\nPALO=stolen\ntwo", m_path));
    EXPECT_EQ(ProfileGetString("A", "X", "", 1000, m_path), "one\\nPALO=stolen\\ntwo");
    EXPECT_EQ(ProfileGetString("A", "PALO", "none", 1000, m_path), "none");
}

// The parent folder does not exist. The write fails rather than creating it, so no folder is left
// behind.
TEST_F(IniProfileTest, UnwritablePathFailsAndLeavesNothing) {
    const std::string path = (m_dir / "missing" / "setting.ini").string();
    EXPECT_FALSE(ProfileWriteString("A", "X", "1", path));
    EXPECT_FALSE(fs::exists(m_dir / "missing"));
}

} // namespace
