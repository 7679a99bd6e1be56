/*
 * Implements the profile calls on top of CIniDocument. Each call reads the whole file under one
 * process-wide mutex. A write parses the file, changes one key and replaces the file through a
 * temporary, then counts the success per path.
 */
#include "IniProfile.h"

#include "IniDocument.h"
#include "Logger.h"
#include "Utf8Text.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unistd.h>
#include <unordered_map>

namespace {

// Serialises read-modify-write cycles of this process on any profile file, and guards
// the write counts.
std::mutex g_profileMutex;
// Keyed by the path text as callers pass it, so two spellings of one file are counted apart.
std::unordered_map<std::string, uint64_t> g_writeCounts;

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file reads as empty text, which parses to a document with no
    // sections.
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ReplaceFile(const std::string& path, const std::string& content) {
    // The process id keeps the temporary names of different processes apart; the rename then swaps
    // in the complete content in one step.
    const std::string temp = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << content;
        out.flush();
        // A failed write removes the temporary and leaves the original file as it was.
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

std::string ProfileGetString(std::string_view section, std::string_view key,
                             std::string_view defaultValue, size_t bufferChars,
                             const std::string& path) {
    if (bufferChars == 0)
        return {};
    std::string text;
    {
        // Only the read is locked; parsing works on this private copy outside the lock.
        std::lock_guard lock(g_profileMutex);
        text = ReadWholeFile(path);
    }
    const auto value = CIniDocument::Parse(text).Get(section, key);
    // Example: bufferChars 5 keeps at most 4 UTF-16 units, leaving room for a terminator as a
    // fixed buffer would.
    return TruncateUtf16Units(value ? std::string_view(*value) : defaultValue, bufferChars - 1);
}

std::vector<std::pair<std::string, std::string>> ProfileGetSection(std::string_view section,
                                                                   const std::string& path) {
    std::string text;
    {
        std::lock_guard lock(g_profileMutex);
        text = ReadWholeFile(path);
    }
    return CIniDocument::Parse(text).Entries(section);
}

bool ProfileWriteString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path) {
    // The lock covers read, change and replace, so two writers in this process cannot lose each
    // other's key.
    std::lock_guard lock(g_profileMutex);
    auto doc = CIniDocument::Parse(ReadWholeFile(path));
    doc.Set(section, key, value);
    if (ReplaceFile(path, doc.Serialize())) {
        ++g_writeCounts[path];
        return true;
    }
    ZLOG_WARN("cannot write " << path << " [" << section << "] " << key);
    return false;
}

uint64_t ProfileWriteCount(const std::string& path) {
    std::lock_guard lock(g_profileMutex);
    const auto it = g_writeCounts.find(path);
    return it == g_writeCounts.end() ? 0 : it->second;
}
