/*
 * Saves and loads the colour settings as text lines in one fixed order: magic, colour block, TRUE
 * or FALSE, the folder in code page 936, and the end marker. Load reads the same order and stops
 * at the first line that fails or differs.
 */
#include "OscColorSet.h"

#include "CodePage.h"
#include "OscTextReader.h"
#include "OscTextWriter.h"
#include "OscTrendFile.h"

#include <fstream>
#include <vector>

bool tagOscColorSet::Save(const std::string& path) const {
    COscTextWriter out;
    out.Line(kMagic);
    out.Block(std::vector<int32_t>(colors.begin(), colors.end()));
    out.Line(bAutoRecord ? "TRUE" : "FALSE");
    out.Line(Utf8ToCodePage(folder, enCodePage::Chinese936));
    out.Line(COscTrendFile::kEndMarker);
    return out.SaveTo(path);
}

bool tagOscColorSet::Load(std::istream& in) {
    COscTextReader reader(in);
    std::string line;
    std::vector<int32_t> read;
    std::string record;
    std::string stored;
    if (!reader.ReadLine(line) || line != kMagic || !reader.ReadBlock(colors.size(), read) ||
        !reader.ReadLine(record) || !reader.ReadLine(stored))
        return false;
    folder = CodePageToUtf8(stored, enCodePage::Chinese936);
    if (!reader.ReadLine(line) || line != COscTrendFile::kEndMarker)
        return false;
    // Colours and the recording switch are taken only here, after the end marker was checked.
    for (size_t i = 0; i < colors.size(); ++i)
        colors[i] = COLORREF(read[i]);
    bAutoRecord = record == "TRUE";
    return true;
}

bool tagOscColorSet::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in && Load(in);
}
