#pragma once

#include <initializer_list>
#include <string>

class CKSLanHandle;

// zorctl's messages from the language store of the program folder. The English text
// given with each key stands while no store is in use (a folder that is no program
// folder) or the store lacks the key.
class CCtlText {
public:
    static void Use(const CKSLanHandle* lan);
    // The text of the key with each "%s" filled by the next argument; any other '%' is
    // copied as it stands, so a damaged language file cannot break the format.
    static std::string Get(const char* key, const char* english,
                           std::initializer_list<std::string> args = {});
    static std::string Fill(const std::string& pattern, std::initializer_list<std::string> args);
};
