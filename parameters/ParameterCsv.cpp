/*
 * Builds the ".csv" lines for uploaded parameter records and writes them to disk. Lines looks up
 * the machine's model and starts with the heading line. It then formats each record's code label,
 * name and value, passing every line through Line for the code page and CR LF. Save writes those
 * bytes unchanged.
 */
#include "ParameterCsv.h"

#include "CodePage.h"
#include "Machine.h"
#include "ModelData.h"
#include "ModelRegistry.h"
#include "ValueText.h"

#include <cstdio>
#include <memory>

std::string CParameterCsv::ValueText(const CMachine& machine, int group, int position,
                                     uint16_t value) {
    // Each call looks the model up again by the machine's model name.
    const auto model = CModelRegistry::Instance().Find(machine.ModelName(), "");
    const tagParameter* p = model ? model->Parameter(group, position) : nullptr;
    if (p == nullptr)
        return CValueText::Scaled(1, value, machine.HexNumbering());
    if (p->nDisplayType == kDisplayOptions) {
        for (const tagOption& option : p->options)
            if (option.nValue == value)
                return option.text;
        // An option value that no option carries is written as its decimal number.
        return std::to_string(value);
    }
    // The parameter's own number is passed, not its table position, because numbers may skip.
    return machine.ParameterText(group, p->nNumber, value);
}

std::string CParameterCsv::Line(const std::string& utf8, bool chinese) {
    return Utf8ToCodePage(utf8, chinese ? enCodePage::Chinese936 : enCodePage::Western1252) +
           "\r\n";
}

std::vector<std::string> CParameterCsv::Lines(const CMachine& machine,
                                              const std::vector<tagParameterRecord>& records,
                                              const std::string& heading, bool chinese) {
    const auto model = CModelRegistry::Instance().Find(machine.ModelName(), "");
    std::vector<std::string> lines{Line(heading, chinese)};
    if (!model)
        return lines;
    for (const tagParameterRecord& r : records) {
        const tagParameter* p = model->Parameter(r.nGroup, r.nPosition);
        if (p == nullptr)
            continue;
        lines.push_back(Line(CValueText::CodeLabel(r.nGroup, p->nNumber, machine.HexNumbering()) +
                                 "," + p->name + "," +
                                 ValueText(machine, r.nGroup, r.nPosition, r.wValue),
                             chinese));
    }
    return lines;
}

CParameterCsv::enResult CParameterCsv::Save(const std::string& path,
                                            const std::vector<std::string>& lines) {
    // Binary mode keeps the CR LF bytes as they are. The unique_ptr closes the file on every
    // return.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        return CSV_CREATE_FAILED;
    for (const std::string& line : lines)
        if (std::fwrite(line.data(), 1, line.size(), file.get()) != line.size())
            return CSV_WRITE_FAILED;
    // fflush pushes the buffered bytes out, so a write that fails late still reports
    // CSV_WRITE_FAILED.
    return std::fflush(file.get()) == 0 ? CSV_OK : CSV_WRITE_FAILED;
}
