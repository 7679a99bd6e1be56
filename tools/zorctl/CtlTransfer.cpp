/*
 * Carries out the upload, compare and download commands over a CCtlSession. Each command checks
 * its input before Connect, then reads the drives through ForEachDrive with a CCtlProgress on
 * standard error, and writes its result to m_out as CSV rows or, with bJson, as one JSON document.
 * CompareText and DefaultCompareText bring values to one form, so that equal settings match across
 * drives, files and defaults. CheckOutFolder only checks the output folder, and WriteSet or the
 * download backup makes it at the first write, so a command that fails early creates nothing.
 */
#include "CtlTransfer.h"

#include "CodePage.h"
#include "CtlDrive.h"
#include "CtlOutput.h"
#include "CtlProgress.h"
#include "CtlSession.h"
#include "CtlText.h"
#include "GridCells.h"
#include "LocalClock.h"
#include "ModelData.h"
#include "ValueText.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

namespace fs = std::filesystem;

namespace {

// A CSV line with its terminating zero fits a buffer of 260 bytes.
constexpr size_t kCsvLineBytes = 259;

// snprintf cuts any output longer than 95 characters.
std::string Printf(const char* format, auto... args) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

std::vector<std::string> Names(CCtlSession& session) {
    std::vector<std::string> names;
    for (auto& drive : session.Drives())
        names.push_back(drive->Name());
    return names;
}

// Writes the whole text beside the path and renames it over the path.
bool WriteWhole(const std::string& path, const std::string& text) {
    const std::string part = path + ".part";
    {
        std::ofstream file(part, std::ios::binary | std::ios::trunc);
        // When the write fails, the partial file is removed and the path is left untouched.
        if (!file.write(text.data(), static_cast<std::streamsize>(text.size())) || !file.flush()) {
            std::error_code ignored;
            fs::remove(part, ignored);
            return false;
        }
    }
    std::error_code ec;
    // The rename replaces the path in one step, so the path holds either its previous content or
    // the whole new text.
    fs::rename(part, path, ec);
    return !ec;
}

std::string ReadMessage(CParameterFile::enReadResult result, CCtlSession& session) {
    // READ_OPEN_FAILED gets one program text, and every other failed result gets the other.
    return session.Text(result == CParameterFile::READ_OPEN_FAILED ? "IDS_CViewControl_str5"
                                                                   : "IDS_CViewControl_str6");
}

bool IsChinese(CCtlSession& session) {
    const tagLanguage* language = session.Lan().CurrentLanguage();
    // Chinese CSV files are written in code page 936, all others in code page 1252.
    return language && language->index == "CN";
}

} // namespace

// ---- value texts ----------------------------------------------------------------------

std::string CCtlTransfer::CompareText(const CCtlDrive& drive, int group, int position,
                                      uint16_t value) {
    const tagParameter* p = drive.ModelData().Parameter(group, position);
    // A parameter that the model does not know is compared by its raw number.
    if (p == nullptr)
        return std::to_string(value);
    switch (p->nDisplayType) {
    case kDisplayOptions: {
        // The integer before the first ":" (or full-width colon) of the shown text.
        const std::string text = drive.ValueText(group, position, value);
        // Example: a shown text "2: Off" compares as "2", so only the option number decides
        // equality.
        size_t colon = text.find(':');
        if (colon == std::string::npos)
            colon = text.find("\xEF\xBC\x9A");
        return colon == std::string::npos
                   ? std::to_string(value)
                   : std::to_string(GridCells::ToInt(std::string_view(text).substr(0, colon)));
    }
    case kDisplayDecimal: {
        // A negative scale marks a signed value. Example: scale -10 and raw 0xFFF6 read as -10,
        // which compares as -1 with Decimals(10) places.
        const int scale = std::max(1, std::abs(static_cast<int>(p->nScale)));
        const int v = p->nScale < 0 ? static_cast<int16_t>(value) : value;
        return Printf("%0.*f", CValueText::Decimals(scale),
                      static_cast<double>(static_cast<float>(v) / static_cast<float>(scale)));
    }
    case kDisplayHex:
        return Printf("0x%x", static_cast<unsigned>(value));
    default:
        return std::to_string(value);
    }
}

std::string CCtlTransfer::DefaultCompareText(const tagParameter& p,
                                             const std::string& modelDependentText) {
    switch (p.nDisplayType) {
    case kDisplayOptions:
        // The default text is brought to the form that CompareText gives a read value, so a drive
        // at its default compares equal to the defaults column.
        return std::to_string(GridCells::ToInt(p.defaultText));
    case kDisplayDecimal:
        return Printf("%0.*f", CValueText::Decimals(p.nScale),
                      std::strtod(p.defaultText.c_str(), nullptr));
    case kDisplayHex:
        return Printf("0x%x",
                      static_cast<unsigned>(CModelData::DefaultValue(p, modelDependentText)));
    default:
        return std::to_string(CModelData::DefaultValue(p, modelDependentText));
    }
}

// ---- files ------------------------------------------------------------------------

std::string CCtlTransfer::CsvLine(const std::string& utf8, bool chinese) {
    const std::string bytes =
        Utf8ToCodePage(utf8, chinese ? enCodePage::Chinese936 : enCodePage::Western1252);
    // A longer line is cut before its end, never inside a double-byte character, and
    // keeps its CR LF, so that it cannot run into the next line.
    size_t keep = 0;
    // Example: with 256 bytes kept, a double-byte character starting next would end at 258, past
    // the limit of 257, so the line stops at 256.
    for (size_t i = 0; i < bytes.size();) {
        const bool pair =
            chinese && static_cast<unsigned char>(bytes[i]) >= 0x81 && i + 1 < bytes.size();
        i += pair ? 2 : 1;
        if (i > kCsvLineBytes - 2)
            break;
        keep = i;
    }
    return bytes.substr(0, keep) + "\r\n";
}

std::string CCtlTransfer::CsvFile(const CCtlDrive& drive,
                                  const std::vector<tagParameterRecord>& set,
                                  const std::string& heading, bool chinese) {
    std::string text = CsvLine(heading, chinese);
    for (const tagParameterRecord& r : set) {
        // Precondition: every record in set names a parameter of the drive's model.
        const tagParameter& p = *drive.ModelData().Parameter(r.nGroup, r.nPosition);
        // A row holds the code label, the parameter name and the shown value.
        text += CsvLine(drive.CodeLabel(r.nGroup, p.nNumber) + "," + p.name + "," +
                            drive.ValueText(r.nGroup, r.nPosition, r.wValue),
                        chinese);
    }
    return text;
}

std::string CCtlTransfer::JsonFile(const CCtlDrive& drive,
                                   const std::vector<tagParameterRecord>& set) {
    std::vector<std::string> parameters;
    for (const tagParameterRecord& r : set) {
        const tagParameter& p = *drive.ModelData().Parameter(r.nGroup, r.nPosition);
        // value is the raw 16-bit number, and text is what the drive's view shows for it.
        parameters.push_back(CCtlOutput::JsonObject(
            {{"code", CCtlOutput::Json(drive.CodeLabel(r.nGroup, p.nNumber))},
             {"name", CCtlOutput::Json(p.name)},
             {"value", std::to_string(r.wValue)},
             {"text", CCtlOutput::Json(drive.ValueText(r.nGroup, r.nPosition, r.wValue))}}));
    }
    return CCtlOutput::JsonObject({{"drive", CCtlOutput::Json(drive.Name())},
                                   {"key", CCtlOutput::Json(drive.Key())},
                                   {"model", CCtlOutput::Json(drive.Model())},
                                   {"parameters", CCtlOutput::JsonArray(parameters)}}) +
           "\n";
}

bool CCtlTransfer::CheckOutFolder(const std::string& folder, std::string& error) {
    // A missing folder is made at the first write; its nearest existing parent must
    // take it. Nothing is created here, so a command that fails first leaves no trace.
    std::error_code ec;
    // Walks up to the nearest folder that exists, and the comparison with the parent stops at the
    // root. Example: for out/a/b where only out exists, out is the folder checked.
    fs::path existing = fs::absolute(folder, ec);
    while (!ec && !fs::exists(existing, ec) && existing.has_parent_path() &&
           existing != existing.parent_path())
        existing = existing.parent_path();
    // The existing folder needs write and search permission to take new entries.
    if (ec || !fs::is_directory(existing, ec) || access(existing.c_str(), W_OK | X_OK) != 0) {
        error =
            CCtlText::Get("IDS_ZorCtl_str26", "the output folder %s cannot be written", {folder});
        return false;
    }
    return true;
}

bool CCtlTransfer::MakeOutFolder(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Success means the folder exists afterwards, so a folder that already existed counts as made.
    return fs::is_directory(folder, ec);
}

std::string CCtlTransfer::Stamp() {
    const tagLocalTime t = CLocalClock::Now();
    // Fixed-width fields keep the file names sorting by time.
    return Printf("%04d%02d%02d-%02d%02d%02d", t.nYear, t.nMonth, t.nDay, t.nHour, t.nMinute,
                  t.nSecond);
}

bool CCtlTransfer::WriteSet(const CCtlDrive& drive, const std::string& path,
                            const std::string& format, std::string& error) const {
    const std::vector<tagParameterRecord> set = drive.CurrentRecords();
    bool written = false;
    if (!MakeOutFolder(m_options.outFolder))
        error = CCtlText::Get("IDS_ZorCtl_str27", "the output folder %s cannot be made",
                              {m_options.outFolder});
    else if (format == "dat")
        written = CParameterFile::Write(path, drive.Model(), set) == FILE_SUCCESS;
    else if (format == "csv")
        written = WriteWhole(path, CsvFile(drive, set, m_session.Text("IDS_CViewControl_str18"),
                                           IsChinese(m_session)));
    else
        written = WriteWhole(path, JsonFile(drive, set));
    // error is kept when the folder step already set it. A csv failure uses a program text, and
    // the other formats name the path.
    if (!written && error.empty())
        error = format == "csv"
                    ? m_session.Text("IDS_CViewControl_str16")
                    : CCtlText::Get("IDS_ZorCtl_str28", "the file %s cannot be written", {path});
    return written;
}

// ---- upload -----------------------------------------------------------------------

int CCtlTransfer::Upload() {
    std::string error;
    // The folder is checked before Connect, so a bad outFolder fails before any drive is touched.
    if (!CheckOutFolder(m_options.outFolder, error)) {
        std::cerr << "zorctl: " << error << "\n";
        return kExitBadInput;
    }
    m_session.Connect();
    auto& drives = m_session.Drives();
    // One stamp for the whole run gives every file of this upload the same time part.
    const std::string stamp = Stamp();
    std::vector<std::string> files(drives.size());
    std::vector<std::string> errors(drives.size());
    CCtlProgress progress(Names(m_session), stderr, CCtlProgress::StderrIsTerminal());
    // files and errors hold one slot per drive index, so threads of different groups write to
    // distinct elements.
    m_session.ForEachDrive([&](size_t i, CCtlDrive& drive) {
        progress.Start(i, CCtlText::Get("IDS_ZorCtl_str29", "upload"),
                       static_cast<int>(drive.Machine().ReadBlocks().size()));
        // A drive that does not come online within nTimeOutMs is not read at all.
        if (!drive.WaitOnline(m_options.nTimeOutMs))
            errors[i] = CCtlText::Get("IDS_ZorCtl_str30", "the drive does not answer");
        else if (!drive.ReadAll([&](int done, int) { progress.Step(i, done); }))
            errors[i] = CCtlText::Get("IDS_ZorCtl_str31", "the upload did not complete");
        else {
            // Example: drive key K1 with format csv gives out/K1_<stamp>.csv.
            const std::string path = (fs::path(m_options.outFolder) /
                                      (drive.Key() + "_" + stamp + "." + m_options.format))
                                         .string();
            if (WriteSet(drive, path, m_options.format, errors[i]))
                files[i] = path;
        }
        // The progress line shows the file path on success and the error otherwise.
        progress.Finish(i, errors[i].empty()
                               ? files[i]
                               : CCtlText::Get("IDS_ZorCtl_str32", "failed: %s", {errors[i]}));
    });
    int exitCode = kExitOk;
    std::vector<std::string> json;
    if (!m_options.bJson)
        m_out << "drive,file,error\n";
    for (size_t i = 0; i < drives.size(); ++i) {
        // Any failed drive makes the exit code 1, while the other drives' results are still
        // listed.
        if (!errors[i].empty())
            exitCode = kExitDrivesFailed;
        if (m_options.bJson)
            json.push_back(CCtlOutput::JsonObject({{"drive", CCtlOutput::Json(drives[i]->Name())},
                                                   {"file", CCtlOutput::Json(files[i])},
                                                   {"error", CCtlOutput::Json(errors[i])}}));
        else
            m_out << CCtlOutput::CsvRow({drives[i]->Name(), files[i], errors[i]}) << "\n";
    }
    if (m_options.bJson)
        m_out << CCtlOutput::JsonArray(json) << "\n";
    return exitCode;
}

// ---- compare ----------------------------------------------------------------------

namespace {

// Where the first column of the matrix comes from.
struct tagReference {
    enum { NONE, DEFAULTS, DRIVE, FILE } kind = NONE;
    std::string name;
    std::string model;                                  // DRIVE, FILE
    std::map<std::pair<int, int>, uint16_t> fileValues; // FILE: (group, position) -> value
};

} // namespace

int CCtlTransfer::Compare() {
    tagReference ref;
    const std::string& against = m_options.against;
    // "defaults" is checked first, so a drive or file of that name cannot be the reference.
    if (against == "defaults") {
        ref.kind = tagReference::DEFAULTS;
        ref.name = "default";
    } else if (const tagConverterInfo* info =
                   against.empty() ? nullptr : m_session.FindInProject(against)) {
        ref.kind = tagReference::DRIVE;
        ref.name = info->strSecondName.empty() ? info->strKey : info->strSecondName;
        ref.model = info->strMachineType;
    } else if (!against.empty()) {
        std::vector<tagParameterRecord> records;
        // The file's model goes into ref.model, which the model check below uses.
        const auto result = CParameterFile::Read(against, ref.model, records);
        if (result != CParameterFile::READ_OK) {
            std::cerr << "zorctl: " << against << ": " << ReadMessage(result, m_session) << "\n";
            return kExitBadInput;
        }
        ref.kind = tagReference::FILE;
        ref.name = fs::path(against).filename().string();
        // A later record with the same group and position overwrites an earlier one.
        for (const tagParameterRecord& r : records)
            ref.fileValues[{r.nGroup, r.nPosition}] = r.wValue;
    }
    m_session.Connect();
    auto& drives = m_session.Drives();
    // A drive or file reference fixes one model, and any chosen drive of another model ends the
    // command with 2 before any read.
    if (!ref.model.empty())
        for (const auto& drive : drives)
            if (drive->Model() != ref.model) {
                std::cerr << "zorctl: "
                          << CCtlText::Get("IDS_ZorCtl_str33", "%s is a %s, %s belongs to %s: %s",
                                           {drive->Name(), drive->Model(), ref.name, ref.model,
                                            m_session.Text("IDS_CViewControl_str7")})
                          << "\n";
                return kExitBadInput;
            }
    std::vector<char> read(drives.size(), 0); // not vector<bool>: written from several threads
    CCtlProgress progress(Names(m_session), stderr, CCtlProgress::StderrIsTerminal());
    m_session.ForEachDrive([&](size_t i, CCtlDrive& drive) {
        progress.Start(i, CCtlText::Get("IDS_ZorCtl_str34", "reading"),
                       static_cast<int>(drive.Machine().ReadBlocks().size()));
        // WaitOnline comes first and short-circuits, so an offline drive is never read.
        read[i] = drive.WaitOnline(m_options.nTimeOutMs) &&
                  drive.ReadAll([&](int done, int) { progress.Step(i, done); });
        progress.Finish(
            i, read[i] ? CCtlText::Get("IDS_ZorCtl_str35", "read")
                       : CCtlText::Get("IDS_ZorCtl_str32", "failed: %s",
                                       {CCtlText::Get("IDS_ZorCtl_str36",
                                                      "the drive did not answer every read")}));
    });
    int exitCode = kExitOk;
    const CCtlDrive* refDrive = nullptr;
    // Drives that were not read set the exit code and are left out of the matrix.
    for (size_t i = 0; i < drives.size(); ++i) {
        if (!read[i])
            exitCode = kExitDrivesFailed;
        else if (ref.kind == tagReference::DRIVE && drives[i]->Name() == ref.name)
            refDrive = drives[i].get();
    }
    // Without a reference drive that was read, there is nothing to compare against.
    if (ref.kind == tagReference::DRIVE && refDrive == nullptr)
        return kExitDrivesFailed;

    const std::string modelDependent = m_session.Text("IDS_TYPE_MACHINE");
    std::vector<std::string> models;
    // Models appear in the order of their first read drive, with one matrix each.
    for (size_t i = 0; i < drives.size(); ++i)
        if (read[i] && std::find(models.begin(), models.end(), drives[i]->Model()) == models.end())
            models.push_back(drives[i]->Model());
    std::vector<std::string> jsonModels;
    for (const std::string& model : models) {
        std::vector<const CCtlDrive*> members;
        // The reference drive supplies the first column, so it is left out of the members.
        for (size_t i = 0; i < drives.size(); ++i)
            if (read[i] && drives[i]->Model() == model && drives[i].get() != refDrive)
                members.push_back(drives[i].get());
        if (members.empty())
            continue;
        // The columns are the reference name, if there is one, then each member drive; CSV prints
        // them as a header for each model.
        std::vector<std::string> columns;
        if (ref.kind != tagReference::NONE)
            columns.push_back(ref.name);
        for (const CCtlDrive* d : members)
            columns.push_back(d->Name());
        if (!m_options.bJson) {
            std::vector<std::string> header = {"model", "code", "name"};
            header.insert(header.end(), columns.begin(), columns.end());
            m_out << CCtlOutput::CsvRow(header) << "\n";
        }
        std::vector<std::string> jsonRows;
        const CCtlDrive& first = *members.front();
        // Rows follow the parameters of the first member, and the other drives are read at the
        // same group and number.
        for (const tagParameterRecord& r : first.CurrentRecords()) {
            const tagParameter& p = *first.ModelData().Parameter(r.nGroup, r.nPosition);
            if (p.defaultText == modelDependent)
                continue; // the default depends on the drive
            std::vector<std::string> keys, texts;
            // keys hold the normalized texts that decide equality, and texts hold the shown values
            // that are printed.
            if (ref.kind == tagReference::DEFAULTS) {
                keys.push_back(DefaultCompareText(p, modelDependent));
                texts.push_back(p.defaultText);
            } else if (ref.kind == tagReference::DRIVE) {
                const uint16_t v = refDrive->Value(r.nGroup, p.nNumber);
                keys.push_back(CompareText(*refDrive, r.nGroup, r.nPosition, v));
                texts.push_back(refDrive->ValueText(r.nGroup, r.nPosition, v));
            } else if (ref.kind == tagReference::FILE) {
                const auto it = ref.fileValues.find({r.nGroup, r.nPosition});
                // A parameter missing from the file adds no key, so its row appears only when the
                // drives differ among themselves. It still gets an empty text, which keeps the
                // columns aligned.
                if (it != ref.fileValues.end())
                    keys.push_back(CompareText(first, r.nGroup, r.nPosition, it->second));
                texts.push_back(it == ref.fileValues.end()
                                    ? ""
                                    : first.ValueText(r.nGroup, r.nPosition, it->second));
            }
            for (const CCtlDrive* d : members) {
                const uint16_t v = d->Value(r.nGroup, p.nNumber);
                keys.push_back(CompareText(*d, r.nGroup, r.nPosition, v));
                texts.push_back(d->ValueText(r.nGroup, r.nPosition, v));
            }
            // Rows where every key equals the first are dropped, so only differing parameters are
            // listed, and a single column never differs.
            if (std::all_of(keys.begin(), keys.end(), [&](const auto& k) { return k == keys[0]; }))
                continue;
            const std::string code = first.CodeLabel(r.nGroup, p.nNumber);
            if (m_options.bJson) {
                std::vector<std::string> values;
                for (const std::string& t : texts)
                    values.push_back(CCtlOutput::Json(t));
                jsonRows.push_back(
                    CCtlOutput::JsonObject({{"code", CCtlOutput::Json(code)},
                                            {"name", CCtlOutput::Json(p.name)},
                                            {"values", CCtlOutput::JsonArray(values)}}));
            } else {
                std::vector<std::string> row = {model, code, p.name};
                row.insert(row.end(), texts.begin(), texts.end());
                m_out << CCtlOutput::CsvRow(row) << "\n";
            }
        }
        std::vector<std::string> jsonColumns;
        for (const std::string& c : columns)
            jsonColumns.push_back(CCtlOutput::Json(c));
        // A model's entry is written even when none of its parameters differ, with empty rows.
        jsonModels.push_back(
            CCtlOutput::JsonObject({{"model", CCtlOutput::Json(model)},
                                    {"columns", CCtlOutput::JsonArray(jsonColumns)},
                                    {"rows", CCtlOutput::JsonArray(jsonRows)}}));
    }
    if (m_options.bJson)
        m_out << CCtlOutput::JsonObject({{"models", CCtlOutput::JsonArray(jsonModels)}}) << "\n";
    return exitCode;
}

// ---- download ---------------------------------------------------------------------

int CCtlTransfer::Download() {
    std::string fileModel;
    std::vector<tagParameterRecord> records;
    // The file decides the model, and its records carry the chosen flag used below.
    const auto result = CParameterFile::Read(m_options.file, fileModel, records);
    if (result != CParameterFile::READ_OK) {
        std::cerr << "zorctl: " << m_options.file << ": " << ReadMessage(result, m_session) << "\n";
        return kExitBadInput;
    }
    // The target is the first --drive, looked up in the whole project, and its model must match
    // the file.
    const tagConverterInfo* info = m_session.FindInProject(m_options.drives.front());
    if (info->strMachineType != fileModel) {
        std::cerr << "zorctl: "
                  << CCtlText::Get("IDS_ZorCtl_str37", "%s holds a %s set, %s is a %s: %s",
                                   {m_options.file, fileModel, m_options.drives.front(),
                                    info->strMachineType, m_session.Text("IDS_CViewControl_str7")})
                  << "\n";
        return kExitBadInput;
    }
    std::string error;
    // A dry run writes no backup, so it needs no output folder.
    if (!m_options.bDryRun && !CheckOutFolder(m_options.outFolder, error)) {
        std::cerr << "zorctl: " << error << "\n";
        return kExitBadInput;
    }
    m_session.Connect();
    CCtlDrive& drive = *m_session.Drives().front();
    CCtlProgress progress({drive.Name()}, stderr, CCtlProgress::StderrIsTerminal());
    auto step = [&](int done, int) { progress.Step(0, done); };
    const int blocks = static_cast<int>(drive.Machine().ReadBlocks().size());
    // The current values are read first, because they decide which parameters differ and they form
    // the backup.
    progress.Start(0, CCtlText::Get("IDS_ZorCtl_str38", "reading the current set"), blocks);
    if (!drive.WaitOnline(m_options.nTimeOutMs) || !drive.ReadAll(step)) {
        progress.Finish(0, CCtlText::Get("IDS_ZorCtl_str32", "failed: %s",
                                         {CCtlText::Get("IDS_ZorCtl_str36",
                                                        "the drive did not answer every read")}));
        return kExitDrivesFailed;
    }
    // The file's chosen parameters that the drive's model has, outside the hidden group.
    std::vector<tagDownloadItem> chosen, differing;
    for (const tagParameterRecord& r : records) {
        const tagParameter* p = drive.ModelData().Parameter(r.nGroup, r.nPosition);
        if (!r.bChosen || p == nullptr || r.nGroup == drive.HiddenGroup())
            continue;
        chosen.push_back({r.nGroup, p->nNumber, r.wValue});
        // A parameter is addressed by group and number on the drive but by group and position in
        // the file. differing holds copies of chosen items.
        if (drive.Value(r.nGroup, p->nNumber) != r.wValue)
            differing.push_back(chosen.back());
    }
    auto position = [&](const tagDownloadItem& item) {
        // Turns a group and number back into the position that ModelData and ValueText expect.
        return CPollPlan::Position(drive.ModelData(), item.nGroup, item.nNumber);
    };
    auto label = [&](const tagDownloadItem& item) {
        return drive.CodeLabel(item.nGroup, item.nNumber);
    };
    std::vector<std::string> jsonDiffs;
    if (!m_options.bJson)
        m_out << "code,name,drive,file\n";
    for (const tagDownloadItem& item : differing) {
        const int pos = position(item);
        // Names and texts use the position derived from the number, since items hold numbers.
        const std::string name = drive.ModelData().Parameter(item.nGroup, pos)->name;
        const std::string now =
            drive.ValueText(item.nGroup, pos, drive.Value(item.nGroup, item.nNumber));
        const std::string file = drive.ValueText(item.nGroup, pos, item.wValue);
        if (m_options.bJson)
            jsonDiffs.push_back(CCtlOutput::JsonObject({{"code", CCtlOutput::Json(label(item))},
                                                        {"name", CCtlOutput::Json(name)},
                                                        {"drive", CCtlOutput::Json(now)},
                                                        {"file", CCtlOutput::Json(file)}}));
        else
            m_out << CCtlOutput::CsvRow({label(item), name, now, file}) << "\n";
    }
    // The differences are flushed before writing, so they are visible while the write runs and
    // also when it fails.
    m_out << std::flush;
    std::string backup;
    std::vector<tagDownloadItem> refused, mismatched;
    bool complete = true;
    // With bOnlyDiffering only the changed values are written; otherwise every chosen value is
    // written again.
    const std::vector<tagDownloadItem>& items = m_options.bOnlyDiffering ? differing : chosen;
    if (!m_options.bDryRun) {
        backup = (fs::path(m_options.outFolder) / (drive.Key() + "_" + Stamp() + "_backup.dat"))
                     .string();
        // The backup of the current set must be on disk before anything is written. If it fails,
        // the drive is left untouched and the command ends with 1.
        if (!MakeOutFolder(m_options.outFolder) ||
            CParameterFile::Write(backup, drive.Model(), drive.CurrentRecords()) != FILE_SUCCESS) {
            progress.Finish(0, CCtlText::Get("IDS_ZorCtl_str32", "failed: %s",
                                             {m_session.Text("IDS_CMainFrame_str17")}));
            return kExitDrivesFailed;
        }
        // A total of 0 shows an empty bar without a count while writing.
        progress.Start(0, CCtlText::Get("IDS_ZorCtl_str39", "writing"), 0);
        complete = drive.Write(items, step, refused);
        progress.Start(0, CCtlText::Get("IDS_ZorCtl_str40", "reading back"), blocks);
        // The read-back runs even after a failed write, so mismatched reflects what the drive
        // holds.
        complete = drive.ReadAll(step) && complete;
        for (const tagDownloadItem& item : items)
            if (drive.Value(item.nGroup, item.nNumber) != item.wValue)
                mismatched.push_back(item);
        // Example: 10 items with 2 mismatched report 8 of 10.
        progress.Finish(0, CCtlText::Get("IDS_ZorCtl_str41", "%s of %s parameters written",
                                         {std::to_string(items.size() - mismatched.size()),
                                          std::to_string(items.size())}));
    } else {
        progress.Finish(0,
                        CCtlText::Get("IDS_ZorCtl_str42", "%s parameters differ, nothing written",
                                      {std::to_string(differing.size())}));
    }
    auto labels = [&](const std::vector<tagDownloadItem>& list) {
        std::vector<std::string> out;
        // Labels are JSON strings with bJson and bare codes for CSV.
        for (const tagDownloadItem& item : list)
            out.push_back(m_options.bJson ? CCtlOutput::Json(label(item)) : label(item));
        return out;
    };
    if (m_options.bJson) {
        m_out << CCtlOutput::JsonObject(
                     {{"drive", CCtlOutput::Json(drive.Name())},
                      {"differences", CCtlOutput::JsonArray(jsonDiffs)},
                      {"dryRun", m_options.bDryRun ? "true" : "false"},
                      {"backup", CCtlOutput::Json(backup)},
                      {"written", std::to_string(m_options.bDryRun ? 0 : items.size())},
                      {"refused", CCtlOutput::JsonArray(labels(refused))},
                      {"mismatched", CCtlOutput::JsonArray(labels(mismatched))}})
              << "\n";
    } else if (!m_options.bDryRun) {
        // Reached only when writing, since a CSV dry run ends with the differences table.
        m_out << "backup," << CCtlOutput::CsvField(backup) << "\n";
        m_out << "written," << items.size() << "\n";
        for (const std::string& code : labels(refused))
            m_out << "refused," << code << "\n";
        for (const std::string& code : labels(mismatched))
            m_out << "mismatched," << code << "\n";
    }
    // Exit 0 needs a complete write and read-back with nothing refused or mismatched; anything
    // else gives 1.
    return complete && refused.empty() && mismatched.empty() ? kExitOk : kExitDrivesFailed;
}
