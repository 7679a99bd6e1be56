/*
 * Looks up message patterns in the language store installed by Use and fills their %s slots. The
 * store pointer is atomic because worker threads call Get while the main thread may install or
 * clear it.
 */
#include "CtlText.h"

#include "KSLanHandle.h"

#include <atomic>

namespace {
std::atomic<const CKSLanHandle*> g_lan{nullptr};
constexpr const char* kMissing = "Not Found";
} // namespace

void CCtlText::Use(const CKSLanHandle* lan) {
    g_lan = lan;
}

std::string CCtlText::Get(const char* key, const char* english,
                          std::initializer_list<std::string> args) {
    const CKSLanHandle* lan = g_lan.load();
    std::string pattern = lan && lan->CurrentLanguage() ? lan->LoadIniString(key) : "";
    // An empty result or the store's "Not Found" marker means the key is missing.
    if (pattern.empty() || pattern == kMissing)
        pattern = english;
    return Fill(pattern, args);
}

std::string CCtlText::Fill(const std::string& pattern, std::initializer_list<std::string> args) {
    std::string text;
    auto next = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Example: Fill("%s of %s", {"3"}) gives "3 of %s". Slots beyond the arguments stay as
        // they are, and extra arguments are dropped.
        if (next != args.end() && pattern.compare(i, 2, "%s") == 0) {
            text += *next++;
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}
