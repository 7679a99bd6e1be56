/*
 * Works out the fault-parameter columns of the fault history for a drive. Build asks a CFaultWatch
 * for the first record register and the count of recorded parameters. It then places parameter i
 * at record value FirstValue + i, looks up the function code at register start + i, and titles the
 * column. Titles are shortened per language: English loses the repeated "current fault" phrases,
 * Chinese loses leading characters.
 */
#include "FaultColumns.h"

#include "FaultWatch.h"
#include "ModelData.h"

#include <algorithm>

namespace {

// Removes every occurrence of a phrase.
void Erase(std::string& text, const std::string& phrase) {
    // The search resumes at the same offset, because the erase moves the following text into that
    // place.
    for (size_t at = text.find(phrase); at != std::string::npos; at = text.find(phrase, at))
        text.erase(at, phrase.size());
}

// Drops the first characters of a UTF-8 text (whole characters, not bytes).
std::string DropCharacters(const std::string& text, int characters) {
    size_t at = 0;
    for (int n = 0; n < characters && at < text.size(); ++n) {
        // The lead byte of a character is skipped first. Continuation bytes (10xxxxxx, so & 0xC0
        // == 0x80) are then skipped too, so a multi-byte character counts once.
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return text.substr(at);
}

// The rectifier records two parameters that its history does not show; the one after
// them takes their place.
bool IsHiddenParameter(const std::string& model, int position) {
    return model == "VX4100RECTIFIER" && (position == 5 || position == 6);
}

} // namespace

int CFaultColumns::FirstValue(const std::string& model) {
    // For example, a VX7100 parameter 0 sits in value 4, while other models start at value 2.
    return model == "VX7100" ? 4 : model == "eVARG" ? 5 : 2;
}

std::string CFaultColumns::Shorten(const std::string& title, const std::string& model, int position,
                                   int count, const std::string& languageCode) {
    if (languageCode == "EN") {
        std::string text = title;
        // Matching is case-sensitive, so "Current fault" only catches the capitalised form. For
        // example "Current fault frequency" becomes " frequency", then has its leading space
        // trimmed and its first letter raised, giving "Frequency".
        for (const char* phrase : {"at the current fault", "at current fault", "Current fault"})
            Erase(text, phrase);
        text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
        if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
            text[0] = static_cast<char>(text[0] - 'a' + 'A');
        return text;
    }
    if (languageCode == "CN") {
        int drop = 4;
        // On the VX7100, positions 0 to 2 and the last position drop 2 characters, and every other
        // title drops 4.
        if (model == "VX7100" && (position < 3 || position == count - 1))
            drop = 2;
        return DropCharacters(title, drop);
    }
    return title;
}

std::string CFaultColumns::Title(const tagParameter& parameter, const std::string& model,
                                 int position, int count, const std::string& languageCode) {
    std::string title = parameter.name;
    if (parameter.shortText != "-")
        title += "(" + parameter.shortText + ")";
    return Shorten(title, model, position, count, languageCode);
}

std::vector<tagFaultColumn> CFaultColumns::Build(const tagRecordModel& model) {
    std::vector<tagFaultColumn> columns;
    if (model.record == nullptr || model.data == nullptr)
        return columns;
    // The machine object finds the record parameters by the same rule.
    const CFaultWatch watch(model.model, model.record, model.data, model.linkType);
    const int32_t start = watch.RecordRegister();
    const int count = static_cast<int>(watch.RecordCount());
    const int first = FirstValue(model.model);
    // Columns stop where the value index would pass kMaxTipItems, the number of values a record
    // holds.
    for (int i = 0; i < count && first + i < kMaxTipItems; ++i) {
        // The hidden positions still advance i, so the parameters after them keep value index
        // first + i. For example position 7 stays at value 9.
        if (IsHiddenParameter(model.model, i))
            continue;
        tagFaultColumn column;
        column.nValueIndex = first + i;
        column.nParameter = i;
        // A negative result means no function code has this address; the column then keeps a null
        // parameter and an empty title. Otherwise the code is split into its quotient and
        // remainder by 65536 for the lookup.
        const int32_t code = model.data->ParameterByAddress(start + i, model.linkType);
        if (code >= 0)
            column.parameter = model.data->Parameter(code / 65536, code % 65536);
        if (column.parameter)
            column.title = Title(*column.parameter, model.model, i, count, model.languageCode);
        columns.push_back(std::move(column));
    }
    return columns;
}
