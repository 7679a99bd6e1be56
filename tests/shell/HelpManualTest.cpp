#include "HelpContext.h"
#include "KSLanHandle.h"
#include "ShippedLanguage.h"

#include <gtest/gtest.h>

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

const fs::path kHelp = fs::path(ZOR_DATA_DIR) / "Help";
const std::vector<std::string> kLanguages = {"EN", "CN"};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].str());
    return found;
}

std::set<std::string> Anchors(const fs::path& page) {
    const auto ids = Matches(ReadFile(page), std::regex(R"re(\sid="([^"]+)")re"));
    return {ids.begin(), ids.end()};
}

// The manual's first page of a shipped language file (IDS_CDlghelp), below Help/.
std::string ManualPage(const std::string& code) {
    CKSLanHandle lan;
    const fs::path settings = fs::temp_directory_path() / ("help-test-" + code + ".ini");
    LoadShippedLanguage(lan, settings.string(), code);
    const std::string page = lan.LoadIniString("IDS_CDlghelp");
    fs::remove(settings);
    return page;
}

// Whether "page#anchor" (or "page") below folder names an existing file and, when it
// has one, an id on that page.
::testing::AssertionResult Resolves(const fs::path& folder, const std::string& target) {
    const size_t hash = target.find('#');
    const fs::path file = folder / target.substr(0, hash);
    if (!fs::is_regular_file(file))
        return ::testing::AssertionFailure() << file << " does not exist";
    if (hash != std::string::npos && !Anchors(file).contains(target.substr(hash + 1)))
        return ::testing::AssertionFailure() << file << " has no anchor " << target.substr(hash);
    return ::testing::AssertionSuccess();
}

std::map<std::string, std::set<std::string>> PagesWithAnchors(const fs::path& folder) {
    std::map<std::string, std::set<std::string>> pages;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".html")
            pages[entry.path().filename().string()] = Anchors(entry.path());
    return pages;
}

} // namespace

// Each language file names its own manual, and the help contexts open pages of it.
TEST(HelpManual, EveryContextOpensAnAnchorInEveryLanguage) {
    std::set<std::string> folders;
    for (const auto& code : kLanguages) {
        const std::string manual = ManualPage(code);
        ASSERT_TRUE(Resolves(kHelp, manual)) << code;
        folders.insert(fs::path(manual).parent_path().string());
        for (const auto& topic : CHelpContext::Topics())
            for (int context = topic.first; context <= topic.last; ++context)
                EXPECT_TRUE(Resolves(kHelp, CHelpContext::PagePath(manual, context)))
                    << code << " context " << context;
    }
    EXPECT_EQ(folders.size(), kLanguages.size()) << "two languages share one manual folder";
}

// The numbers the views hand to the frame each have a row of their own; a number the
// table does not know opens the first page instead of a missing file.
TEST(HelpManual, ContextNumbersOfTheViewsHaveTheirOwnRows) {
    const tagHelpTopic& general = CHelpContext::Topic(CHelpContext::kGeneral);
    for (int context :
         {CHelpContext::kStatusBase + 1, CHelpContext::kStatusBase + 99, CHelpContext::kStatusNone,
          CHelpContext::kParameters, CHelpContext::kFaultRecords, CHelpContext::kOscilloscope})
        EXPECT_NE(&CHelpContext::Topic(context), &general) << context;
    EXPECT_EQ(CHelpContext::Target(CHelpContext::kStatusNone), "monitoring.html#status");
    EXPECT_EQ(CHelpContext::Target(CHelpContext::kFaultRecords), "monitoring.html#faults");
    EXPECT_EQ(CHelpContext::Target(12345), CHelpContext::Target(CHelpContext::kGeneral));
    EXPECT_EQ(CHelpContext::PagePath("cn/index.html", CHelpContext::kFaultRecords),
              "cn/monitoring.html#faults");
    EXPECT_EQ(CHelpContext::PagePath("index.html", CHelpContext::kGeneral), "index.html");
}

// Help is opened only through the table's names, so no view can open a number the
// table and the manual do not know.
TEST(HelpManual, SourcesOpenHelpOnlyThroughTheTable) {
    const fs::path source = fs::path(ZOR_DATA_DIR).parent_path();
    const std::regex call(R"re((?:OpenHelp\(|kWidgetProperty,)\s*([^;{}\n]*?)\s*\)\s*;)re");
    int calls = 0;
    for (const char* folder : {"shell", "machines", "monitoring", "parameters", "oscilloscope"}) {
        if (!fs::exists(source / folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(source / folder)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h")
                continue;
            for (const auto& argument : Matches(ReadFile(entry.path()), call)) {
                // The declaration, and the frame's hand-over of a view's context.
                if (argument == "int context" || argument == "context")
                    continue;
                ++calls;
                EXPECT_TRUE(argument.starts_with("CHelpContext::k") ||
                            argument == "context.toInt()")
                    << entry.path() << ": help opened with " << argument;
            }
        }
    }
    EXPECT_GT(calls, 0) << "the scan found no help command";
}

// Every link and picture of every page exists; both languages have the same pages with
// the same anchors.
TEST(HelpManual, LinksPicturesAndLanguagesAgree) {
    const std::regex reference(R"re((?:href|src)="([^"]+)")re");
    std::vector<std::map<std::string, std::set<std::string>>> languages;
    for (const auto& code : kLanguages) {
        const fs::path folder = kHelp / fs::path(ManualPage(code)).parent_path();
        languages.push_back(PagesWithAnchors(folder));
        ASSERT_FALSE(languages.back().empty()) << folder;
        for (const auto& [page, anchors] : languages.back()) {
            for (const auto& target : Matches(ReadFile(folder / page), reference)) {
                if (target.starts_with("http:") || target.starts_with("https:"))
                    continue;
                const std::string local = target.starts_with("#") ? page + target : target;
                EXPECT_TRUE(Resolves(folder, local)) << code << " " << page;
            }
        }
    }
    EXPECT_EQ(languages[0], languages[1]);
}
