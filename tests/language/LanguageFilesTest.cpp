// The shipped language files must answer every key that the program looks up, in every
// language, exactly as the language store reads them.
#include "KSLanHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSourceDir = ZOR_SOURCE_DIR;
// The shipped data folder; LoadLanguage receives it as the program folder, so texts come from
// data/Language.
const fs::path kDataDir = kSourceDir / "data";
const fs::path kLanguageDir = kDataDir / "Language";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Drops the carriage return of CRLF files so that keys and values compare the same
        // whatever the line endings.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::set<std::string> RequiredListKeys() {
    std::set<std::string> keys;
    // ZOR_REQUIRED_KEYS lists keys one per line; blank lines and lines starting with '#' are
    // skipped.
    for (const auto& line : Lines(ReadFile(ZOR_REQUIRED_KEYS))) {
        if (!line.empty() && line[0] != '#')
            keys.insert(line);
    }
    return keys;
}

bool SkippedFolder(const fs::path& path) {
    const std::string name = path.filename().string();
    // Test sources are skipped so that keys written only by tests, such as IDS_Hello or
    // IDS_Missing, are not required. Folders whose names start with build and .git are skipped as
    // well.
    return name.rfind("build", 0) == 0 || name == ".git" || name == "tests";
}

// Every whole key in a string literal of the program's sources.
std::set<std::string> KeysInCode() {
    // The quote on each side means only a literal that is nothing but the key counts: "IDS_Ok"
    // matches, while a literal like "IDS_%d" or "x IDS_Ok" does not. Group 1 is the key without
    // quotes.
    static const std::regex literal(R"re("((IDS_\w+)|(IDD\d+_\w+))")re");
    std::set<std::string> keys;
    for (auto it = fs::recursive_directory_iterator(kSourceDir);
         it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory() && SkippedFolder(it->path())) {
            // Stops the iterator from descending into the skipped folder; the folder entry itself
            // is then passed over.
            it.disable_recursion_pending();
            continue;
        }
        const auto ext = it->path().extension();
        if (!it->is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        const std::string text = ReadFile(it->path());
        for (std::sregex_iterator m(text.begin(), text.end(), literal), end; m != end; ++m)
            keys.insert((*m)[1]);
    }
    return keys;
}

struct tagLanguageFile {
    std::string code;
    fs::path path;
};

std::vector<tagLanguageFile> ShippedLanguages() {
    CKSLanHandle store;
    // The index is parsed by the store itself, so the test sees the same list, in the same order,
    // that the program uses.
    store.InitLanguage((kLanguageDir / "language.ini").string());
    std::vector<tagLanguageFile> files;
    for (int i = 0; i < store.LanguageCount(); ++i) {
        const tagLanguage* entry = store.GetLanaugeByIndex(i);
        // FILE names in the index are relative to the Language folder.
        files.push_back({entry->index, kLanguageDir / entry->file});
    }
    return files;
}

// key -> raw value of a "[String]" file, checked line by line the way the store splits it.
std::map<std::string, std::string> ParseTextFile(const fs::path& path) {
    std::map<std::string, std::string> values;
    std::set<std::string> lowerKeys;
    int sections = 0;
    for (const auto& line : Lines(ReadFile(path))) {
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // Only the first section of a file is read by the store, so every file must have
            // exactly one section, named [String].
            EXPECT_EQ(line, "[String]") << path;
            ++sections;
            continue;
        }
        const auto eq = line.find('=');
        EXPECT_NE(eq, std::string::npos) << path << ": " << line;
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        std::string lower = key;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        // The store finds keys regardless of case; a second spelling would never be read.
        EXPECT_TRUE(lowerKeys.insert(lower).second) << path << ": duplicate " << key;
        // The map keeps the key as written, because callers look keys up by that exact spelling.
        values[key] = line.substr(eq + 1);
    }
    EXPECT_EQ(sections, 1) << path;
    return values;
}

// The printf conversions of a text, in order ("%%" excluded), so that a caller's
// arguments fit the text in every language.
std::vector<std::string> Conversions(const std::string& text) {
    static const std::regex conversion(R"(%[-+ #0]*\d*(\.\d+)?[a-zA-Z])");
    std::vector<std::string> found;
    // Removing "%%" first keeps a literal percent from being read as a conversion: "%5.2f of %d%%"
    // yields {"%5.2f", "%d"}.
    std::string plain = std::regex_replace(text, std::regex("%%"), "");
    for (std::sregex_iterator m(plain.begin(), plain.end(), conversion), end; m != end; ++m)
        found.push_back(m->str());
    return found;
}

class LanguageFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // LoadLanguage writes the chosen code into this settings file, so it is put in the
        // temporary directory rather than among the shipped files.
        m_settings = fs::temp_directory_path() /
                     ("zor_lanfiles_" +
                      std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".ini");
    }
    void TearDown() override { fs::remove(m_settings); }

    fs::path m_settings;
};

TEST_F(LanguageFilesTest, EnglishAndChineseAreListed) {
    const auto languages = ShippedLanguages();
    ASSERT_EQ(languages.size(), 2u);
    EXPECT_EQ(languages[0].code, "EN");
    EXPECT_EQ(languages[1].code, "CN");
    for (const auto& language : languages)
        EXPECT_TRUE(fs::is_regular_file(language.path)) << language.path;
}

TEST_F(LanguageFilesTest, EveryKeyInUseHasATextInEveryLanguage) {
    std::set<std::string> keys = RequiredListKeys();
    ASSERT_FALSE(keys.empty());
    const auto codeKeys = KeysInCode();
    keys.insert(codeKeys.begin(), codeKeys.end());

    CKSLanHandle store;
    store.InitLanguage((kLanguageDir / "language.ini").string());
    for (const auto& language : ShippedLanguages()) {
        store.LoadLanguage(m_settings.string(), kDataDir.string(), language.code);
        // The store must really have switched to the language being checked; otherwise a fallback
        // language would be tested twice.
        ASSERT_EQ(store.CurrentLanguage()->index, language.code);
        for (const auto& key : keys) {
            const std::string text = store.LoadIniString(key);
            // Both "Not Found" and an empty value count as missing.
            EXPECT_TRUE(text != "Not Found" && !text.empty()) << language.code << ": " << key;
        }
    }
}

TEST_F(LanguageFilesTest, FilesAgreeAndReadBackAsWritten) {
    const auto languages = ShippedLanguages();
    ASSERT_FALSE(languages.empty());
    // The first listed language is the reference: every other file must have the same keys and the
    // same printf conversions for each key.
    const auto reference = ParseTextFile(languages.front().path);

    CKSLanHandle store;
    store.InitLanguage((kLanguageDir / "language.ini").string());
    for (const auto& language : languages) {
        const auto values = ParseTextFile(language.path);
        store.LoadLanguage(m_settings.string(), kDataDir.string(), language.code);
        for (const auto& [key, raw] : values) {
            EXPECT_TRUE(reference.count(key)) << language.code << " only: " << key;
            // What the store hands out is the stored text: nothing cut, nothing trimmed,
            // only quotes that protect blanks removed.
            std::string expected = raw;
            // Quotes around the whole value are removed, and then each backslash-n pair becomes a
            // break, matching what the store returns.
            if (expected.size() >= 2 && expected.front() == '"' && expected.back() == '"')
                expected = expected.substr(1, expected.size() - 2);
            for (size_t pos = 0; (pos = expected.find("\\n", pos)) != std::string::npos;)
                expected.replace(pos, 2, "\n");
            EXPECT_EQ(store.LoadIniString(key), expected) << language.code << ": " << key;
            const auto ref = reference.find(key);
            if (ref != reference.end()) {
                // A caller passes one set of arguments whatever the language, so the conversions
                // must match in kind and in order.
                EXPECT_EQ(Conversions(raw), Conversions(ref->second))
                    << language.code << ": " << key;
            }
        }
        // Finds keys the reference has but this language lacks, the opposite direction of the
        // check at the top of the loop.
        for (const auto& [key, raw] : reference)
            EXPECT_TRUE(values.count(key)) << language.code << " lacks " << key;
    }
}

} // namespace
