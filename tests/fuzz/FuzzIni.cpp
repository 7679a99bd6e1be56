// Any bytes are a settings or language file someone may hand us: parsing must keep
// them byte for byte, and a write must change only the written key.
#include "IniDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CIniDocument doc = CIniDocument::Parse(text);
    if (doc.Serialize() != text)
        std::abort();

    const std::string section = size > 0 ? text.substr(0, size % 7) : "Setting";
    const auto before = doc.Get("Setting", "Language");
    doc.Set(section, "Fuzz", "value\nwith break");
    const CIniDocument reread = CIniDocument::Parse(doc.Serialize());
    if (reread.Serialize() != doc.Serialize())
        std::abort();
    const auto written = reread.Get(section, "Fuzz");
    const bool cleanName =
        section.find_first_of("[]=;\r\n \t") == std::string::npos && !section.empty();
    if (cleanName && (!written || *written != "value\\nwith break"))
        std::abort();
    if (cleanName && section != "Setting" && reread.Get("Setting", "Language") != before)
        std::abort();
    return 0;
}
