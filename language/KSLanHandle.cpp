/*
 * Loads user-interface texts from profile files. InitLanguage reads an index listing languages.
 * LoadLanguage picks one by code, writes that choice to the settings file and points
 * m_languageFilePath at the language's file. That file's whole text section is read into a map
 * with lowercase keys, cached behind a mutex and read again when the profile layer's write count
 * for the file changes. ReadText, LoadIniString and SetDialogStrings look keys up in that map and
 * return their defaults when no language is selected.
 */
#include "KSLanHandle.h"

#include "IniProfile.h"
#include "Logger.h"
#include "Utf8Text.h"

#include <cstdlib>

namespace {

constexpr const char* kIndexSection = "LNAGUAGE";
constexpr const char* kSettingSection = "Setting";
constexpr const char* kTextSection = "String";
constexpr const char* kNotFound = "Not Found";
// Every text is read into a buffer of this many 16-bit characters, terminator included.
constexpr size_t kTextBufferChars = 1000;
// Far more languages than a menu can offer; a damaged COUNT must not stall the start-up
// with millions of file reads.
constexpr int kMaxLanguages = 256;

std::string ReadIndexKey(const std::string& pattern, int n, const std::string& path) {
    // Example: n = 3 and pattern "NAME" give the key "LAN_3_NAME".
    const std::string key = "LAN_" + std::to_string(n) + "_" + pattern;
    return ProfileGetString(kIndexSection, key, "", kTextBufferChars, path);
}

// Turns each two-character sequence backslash, n into a line break.
std::string ExpandLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Profile keys compare without regard to ASCII case.
std::string LowerAscii(std::string text) {
    for (char& c : text)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

// Stored paths may come with either separator; new parts are joined with '/'.
std::string JoinFolder(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\')
        return folder + name;
    return folder + "/" + name;
}

} // namespace

void CKSLanHandle::InitLanguage(const std::string& indexPath) {
    ReleaseLanguage();
    // atoi reads a non-numeric COUNT as 0, and a negative count skips the loop, so no languages
    // are listed.
    int count = std::atoi(
        ProfileGetString(kIndexSection, "COUNT", "0", kTextBufferChars, indexPath).c_str());
    if (count > kMaxLanguages) {
        ZLOG_WARN(indexPath << ": COUNT " << count << " read as " << kMaxLanguages);
        count = kMaxLanguages;
    }
    for (int n = 1; n <= count; ++n) {
        auto entry = std::make_unique<tagLanguage>();
        entry->name = ReadIndexKey("NAME", n, indexPath);
        // An entry missing any of its three keys is skipped, so positions in m_languages need not
        // match n.
        if (entry->name.empty())
            continue;
        entry->file = ReadIndexKey("FILE", n, indexPath);
        if (entry->file.empty())
            continue;
        entry->index = ReadIndexKey("INDEX", n, indexPath);
        if (entry->index.empty())
            continue;
        m_languages.push_back(std::move(entry));
    }
}

void CKSLanHandle::SetSettingIniPathName(const std::string& settingsPath) {
    m_settingsPath = settingsPath;
}

void CKSLanHandle::LoadLanguage(const std::string& settingsPath, const std::string& programFolder,
                                const std::string& wantedCode) {
    std::string code = wantedCode;
    // Title and version are read only when no code is passed in.
    if (code.empty()) {
        code = ProfileGetString(kSettingSection, "Language", "EN", kTextBufferChars, settingsPath);
        m_softTitle =
            ProfileGetString(kSettingSection, "SoftTitle", "", kTextBufferChars, settingsPath);
        m_softVersion =
            ProfileGetString(kSettingSection, "SoftVersion", "", kTextBufferChars, settingsPath);
    }
    if (m_languages.empty())
        return;
    // An unmatched code falls back to the first language. The chosen index is written back, so the
    // settings always name a listed language.
    m_current = m_languages.front().get();
    for (const auto& entry : m_languages) {
        if (entry->index == code) {
            m_current = entry.get();
            break;
        }
    }
    ProfileWriteString(kSettingSection, "Language", m_current->index, settingsPath);
    // Example: program folder "C:\app\" and file "de.ini" give "C:\app\Language/de.ini".
    m_languageFilePath = JoinFolder(JoinFolder(programFolder, "Language"), m_current->file);
    ForgetTexts();
    // Dropping the cache and then reading makes the new file load now rather than at the first
    // look-up.
    Texts();
}

tagLanguage* CKSLanHandle::GetLanaugeByIndex(int position) const {
    // A position outside the list gives null.
    if (position < 0 || position >= LanguageCount())
        return nullptr;
    return m_languages[static_cast<size_t>(position)].get();
}

std::string CKSLanHandle::LoadIniString(const std::string& key) const {
    return ExpandLineBreaks(ReadText(key, kNotFound));
}

void CKSLanHandle::SetDialogStrings(CLanDialog& dialog, int dialogNumber) const {
    // Example: dialog 101 looks up "IDD101_Title" and, for a child with id 1000, "IDD101_1000".
    const std::string prefix = "IDD" + std::to_string(dialogNumber) + "_";
    const std::string title = ReadText(prefix + "Title", "");
    // An empty or missing text leaves the dialog's own caption or child text in place.
    if (!title.empty())
        dialog.SetCaption(title);
    for (size_t i = 0; i < dialog.ChildCount(); ++i) {
        const std::string text = ReadText(prefix + std::to_string(dialog.ChildId(i)), "");
        if (!text.empty())
            dialog.SetChildText(i, text);
    }
}

void CKSLanHandle::ReleaseLanguage() {
    m_current = nullptr;
    m_languageFilePath.clear();
    m_languages.clear();
    ForgetTexts();
}

std::string CKSLanHandle::ReadText(const std::string& key, const std::string& defaultValue) const {
    // With no language selected, nothing is read and the default is returned.
    if (m_current == nullptr)
        return defaultValue;
    // The shared pointer keeps this map alive even if another call replaces m_texts meanwhile.
    const auto texts = Texts();
    // Example: a stored text of 1200 UTF-16 units comes back as its first 999.
    const auto it = texts->find(LowerAscii(key));
    // As read through a buffer of kTextBufferChars characters.
    return TruncateUtf16Units(it != texts->end() ? it->second : defaultValue, kTextBufferChars - 1);
}

std::shared_ptr<const CKSLanHandle::TextMap> CKSLanHandle::Texts() const {
    std::lock_guard lock(m_textsMutex);
    // Counted before reading, so that a write in between makes the next look-up read again.
    const uint64_t writes = ProfileWriteCount(m_languageFilePath);
    // A null cache, after ForgetTexts, forces a read.
    if (!m_texts || writes != m_textsWriteCount) {
        auto texts = std::make_shared<TextMap>();
        for (auto& [key, value] : ProfileGetSection(kTextSection, m_languageFilePath))
            texts->emplace(LowerAscii(key), std::move(value));
        m_texts = std::move(texts);
        m_textsWriteCount = writes;
    }
    return m_texts;
}

void CKSLanHandle::ForgetTexts() {
    std::lock_guard lock(m_textsMutex);
    // Taken under the same lock as Texts, so a reader never sees a half-replaced cache.
    m_texts.reset();
}
