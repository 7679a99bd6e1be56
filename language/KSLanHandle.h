#pragma once

#include "LanDialog.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// One language offered by the language index file.
struct tagLanguage {
    std::string name;  // display name, shown as a menu item
    std::string file;  // file name of the language file inside the Language folder
    std::string index; // language code used in the settings file, such as "EN"
    int commandId = 0; // menu command identifier, assigned by the main frame
};

// The language text store: the list of languages, the chosen one and text look-ups by
// key. It also remembers where the settings file is, for every reader of a setting.
// Texts are UTF-8. The language is chosen on the user-interface thread; texts are looked
// up from any thread (the table loader's workers read their markers and messages). The
// texts of the language file are kept from the moment the language loads, and read
// again after the file was written through the profile functions.
class CKSLanHandle {
public:
    CKSLanHandle() = default;
    CKSLanHandle(const CKSLanHandle&) = delete;
    CKSLanHandle& operator=(const CKSLanHandle&) = delete;

    // Reads the language list from the index file (section "LNAGUAGE"); an entry with an
    // empty name, file or code is left out. Clears the current language.
    void InitLanguage(const std::string& indexPath);

    void SetSettingIniPathName(const std::string& settingsPath);
    const std::string& GetSettingIniPathName() const { return m_settingsPath; }

    // Selects the language with the wanted code, or the code of the settings file when
    // wantedCode is empty (then also reading the software title and version). An unknown
    // code selects the first language; the chosen code is written back to the settings.
    void LoadLanguage(const std::string& settingsPath, const std::string& programFolder,
                      const std::string& wantedCode);

    tagLanguage* CurrentLanguage() const { return m_current; }
    int LanguageCount() const { return static_cast<int>(m_languages.size()); }
    // The entry at a zero-based position, or null outside 0 .. LanguageCount() - 1.
    tagLanguage* GetLanaugeByIndex(int position) const;

    // The text of a key of the current language file with every backslash-n pair turned
    // into a line break; "Not Found" when the key is missing.
    std::string LoadIniString(const std::string& key) const;

    // Captions a dialog and its direct children from the keys "IDD<number>_Title" and
    // "IDD<number>_<control id>"; a missing or empty text keeps the dialog's own caption.
    void SetDialogStrings(CLanDialog& dialog, int dialogNumber) const;

    const std::string& GetSoftTitle() const { return m_softTitle; }
    const std::string& GetSoftVersion() const { return m_softVersion; }

    // Frees every entry; no language is current until InitLanguage and LoadLanguage run.
    void ReleaseLanguage();

private:
    // Texts of section "String" by key in ASCII lower case, the first of equal keys.
    using TextMap = std::unordered_map<std::string, std::string>;

    std::string ReadText(const std::string& key, const std::string& defaultValue) const;
    // The kept texts, read again when the file was written since they were read.
    std::shared_ptr<const TextMap> Texts() const;
    void ForgetTexts();

    std::vector<std::unique_ptr<tagLanguage>> m_languages;
    tagLanguage* m_current = nullptr;
    std::string m_languageFilePath;
    std::string m_softTitle;
    std::string m_softVersion;
    std::string m_settingsPath;

    mutable std::mutex m_textsMutex;
    mutable std::shared_ptr<const TextMap> m_texts;
    mutable uint64_t m_textsWriteCount = 0;
};
