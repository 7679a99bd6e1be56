// Any bytes are a workbook someone may send: loading it must never crash or hang the
// caller, must say what happened, must keep the map when it fails before the rows, and
// what it keeps must be trimmed text.
#include "SoftConfig.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

const std::string kDone = "数据读取成功！";
// Messages of the failures that come before the rows are read.
const std::string_view kBeforeRows[] = {"没有找到驱动！", "Excel文件打开失败！",
                                        "Excel表读取失败！没有[KELM]这张表!", "配置表列数小于2!"};

// The file each input is written to, removed when the run ends.
struct tagWorkbookFile {
    std::string path = "/tmp/zor-fuzz-softconfig-" + std::to_string(getpid()) + ".xls";
    ~tagWorkbookFile() { unlink(path.c_str()); }
};

bool FailedBeforeRows(const std::string& message) {
    for (const std::string_view start : kBeforeRows) {
        if (message.compare(0, start.size(), start) == 0)
            return true;
    }
    return false;
}

bool IsTrimmed(const std::string& text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    return text.empty() || (kSpace.find(text.front()) == std::string_view::npos &&
                            kSpace.find(text.back()) == std::string_view::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const tagWorkbookFile workbook;
    const std::string& path = workbook.path;
    // One object across inputs, so a failing input is checked against a real map.
    static CSoftConfig config;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    const auto before = config.getConfigData();
    std::string message;
    const bool loaded = config.LoadExcelFile(path, message);
    if (loaded != (message == kDone) || message.empty())
        std::abort();
    if (!loaded && FailedBeforeRows(message) && config.getConfigData() != before)
        std::abort();
    for (const auto& [key, text] : config.getConfigData()) {
        if (!IsTrimmed(text))
            std::abort();
    }
    return 0;
}
