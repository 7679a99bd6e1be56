#pragma once

#include "KSLanHandle.h"

#include <string>

// Binds a language store to the shipped language files, with a settings file of the
// test's own.
inline void LoadShippedLanguage(CKSLanHandle& lan, const std::string& settingsPath,
                                const std::string& code = "EN") {
    lan.InitLanguage(std::string(ZOR_DATA_DIR) + "/Language/language.ini");
    lan.SetSettingIniPathName(settingsPath);
    lan.LoadLanguage(settingsPath, ZOR_DATA_DIR, code);
}
