/*
 * Moves a drive's parameter set between the machine object and files, with the dialogs each step
 * needs. Every transfer queues blocks on the machine. RunProgress then shows a progress dialog
 * that OnMachineMessage advances until the dialog ends, and TransferResults gives the outcome. A
 * download reads the drive, lets the user choose in CDownloadDlg, saves a backup, writes the
 * chosen values, retries refusals one by one and reads back to find values the drive did not take.
 * ShowFailures ends each transfer by listing the failures and clearing what is still queued.
 */
#include "ParameterTransfer.h"

#include "DlgFileType.h"
#include "DlgProgress.h"
#include "DlgUpDownResult.h"
#include "DownloadDlg.h"
#include "KSLanHandle.h"
#include "LocalClock.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "ModelRegistry.h"
#include "ParameterCsv.h"
#include "ParameterJson.h"

#include <QFileDialog>
#include <QLayout>
#include <QPushButton>

#include <cstdio>
#include <filesystem>

namespace {

// The default runDialog: the dialog's own modal loop.
int ExecDialog(QDialog& dialog) {
    return dialog.exec();
}

// The default pickFile. A save dialog accepts new names and an open dialog only existing files;
// the result is empty when cancelled or when nothing was selected.
QString AskFile(QWidget* parent, bool save, const QString& filter, const QString& suffix) {
    QFileDialog dialog(parent);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Local time laid out as four-digit year, then month and day, a dash, then hour, minute and
// second, each two digits; used in backup file names.
std::string Stamp() {
    const tagLocalTime t = CLocalClock::Now();
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", t.nYear, t.nMonth, t.nDay,
                  t.nHour, t.nMinute, t.nSecond);
    return text;
}

} // namespace

CParameterTransfer::CParameterTransfer(CMachine& machine, tagTransferSetup setup, QWidget* parent)
    : QObject(parent), m_machine(machine), m_setup(std::move(setup)), m_parent(parent) {
    // Fills the hooks the setup left empty with the dialog defaults. m_parent is already set at
    // this point, so the default file dialog gets the parent.
    SetPrompts(std::move(m_setup.prompts));
}

void CParameterTransfer::SetPrompts(tagTransferPrompts prompts) {
    m_setup.prompts = std::move(prompts);
    if (!m_setup.prompts.runDialog)
        m_setup.prompts.runDialog = ExecDialog;
    if (!m_setup.prompts.pickFile)
        m_setup.prompts.pickFile = [parent = m_parent](bool save, const QString& filter,
                                                       const QString& suffix) {
            return AskFile(parent, save, filter, suffix);
        };
}

CParameterTransfer::~CParameterTransfer() = default;

QString CParameterTransfer::DataFilter() {
    return "VD File (*.dat)";
}

QString CParameterTransfer::CsvFilter() {
    return "VD File (*.csv)";
}

QString CParameterTransfer::JsonFilter() {
    return "JSON (*.json)";
}

bool CParameterTransfer::Upload() {
    CDlgFileType type(m_parent);
    type.SetLanHandlePoint(m_setup.lan);
    // Cancelling the file type dialog, or choosing none, ends the upload with no read and no
    // failure list.
    if (RunDialog(type) != QDialog::Accepted || type.GetChosen() == CDlgFileType::kChoiceNone)
        return false;
    // Off line the values held are saved as they are.
    const bool complete = m_machine.GetConnectState() != kMachineConnected || ReadAll();
    const bool saved = complete && SaveUpload(type.GetChosen());
    // The failure list runs even when the read was incomplete or the save was cancelled, and it
    // clears the transfer.
    ShowFailures();
    return saved;
}

bool CParameterTransfer::SaveUpload(int fileType) {
    // The parameter file choice saves through the machine as .dat. Any other choice writes CSV
    // from the values the machine holds, using the text of key IDS_CViewControl_str18 and the
    // language flag.
    const bool data = fileType == CDlgFileType::kChoiceParameterFile;
    const QString path =
        m_setup.prompts.pickFile(true, data ? DataFilter() : CsvFilter(), data ? "dat" : "csv");
    if (path.isEmpty())
        return false;
    if (data) {
        if (m_machine.SaveParameterFile(path.toStdString()) == FILE_SUCCESS)
            return true;
        Message("IDS_CMainFrame_str17");
        return false;
    }
    const auto lines = CParameterCsv::Lines(
        m_machine, CurrentRecords(), Text("IDS_CViewControl_str18").toStdString(), IsChinese());
    switch (CParameterCsv::Save(path.toStdString(), lines)) {
    case CParameterCsv::CSV_OK:
        return true;
    case CParameterCsv::CSV_CREATE_FAILED:
        Message("IDS_CViewControl_str16");
        return false;
    case CParameterCsv::CSV_WRITE_FAILED:
        Message("IDS_CViewControl_str17");
        return false;
    }
    // A CSV result the switch does not list counts as a failure.
    return false;
}

bool CParameterTransfer::Download() {
    // Only data files are offered, and the choice of parameters is stored back into the same file.
    const QString path = m_setup.prompts.pickFile(false, DataFilter(), "dat");
    if (path.isEmpty())
        return false;
    std::vector<tagParameterRecord> records;
    if (!OpenFile(path.toStdString(), records))
        return false;
    return DownloadRecords(records, path.toStdString());
}

bool CParameterTransfer::ExportJson() {
    // When the read is incomplete, no file is asked for and nothing is saved, yet the failures
    // still show.
    const bool complete = m_machine.GetConnectState() != kMachineConnected || ReadAll();
    bool saved = false;
    if (complete) {
        const QString path = m_setup.prompts.pickFile(true, JsonFilter(), "json");
        saved = !path.isEmpty() &&
                CParameterJson::Write(m_machine, CurrentRecords(), path.toStdString());
        // A cancelled file dialog gives no message.
        if (!path.isEmpty() && !saved)
            Message("IDS_CMainFrame_str17");
    }
    ShowFailures();
    return saved;
}

bool CParameterTransfer::ImportJson() {
    const QString path = m_setup.prompts.pickFile(false, JsonFilter(), "json");
    if (path.isEmpty())
        return false;
    std::string modelName;
    std::vector<tagParameterRecord> records;
    if (!CheckRead(CParameterJson::Read(path.toStdString(), modelName, records), modelName))
        return false;
    // The choice path is empty, so a JSON import never rewrites its file.
    return DownloadRecords(records, {});
}

std::vector<tagParameterRecord> CParameterTransfer::CurrentRecords() const {
    const auto model = CModelRegistry::Instance().Find(m_machine.ModelName(), "");
    if (!model)
        return {};
    // Values come from the machine's data by group and number, for the codes the model's tables
    // list, with the machine's hidden group passed along. The result is empty when the model is
    // unknown.
    return CParameterFile::Records(*model, m_machine.HiddenGroup(), [this](int group, int number) {
        return m_machine.Data().ParameterValue(group, number);
    });
}

bool CParameterTransfer::DownloadRecords(std::vector<tagParameterRecord> records,
                                         const std::string& choicePath) {
    // The drive's own values go beside the file's, and are kept before they change.
    if (m_machine.GetConnectState() == kMachineConnected) {
        // The transfer is cleared whether or not the read completed, so a failed read leaves
        // nothing queued. Off line, the dialog gets only what the machine already holds.
        const bool read = ReadAll();
        m_machine.ClearTransfer();
        if (!read) {
            Message("IDS_CViewControl_str24");
            return false;
        }
    }
    CDownloadDlg choice(m_machine, records, m_setup.lan, m_parent);
    if (RunDialog(choice) != QDialog::Accepted)
        return false;
    // The dialog's records replace the file's and carry the user's choice flags.
    records = choice.Records();
    if (!choicePath.empty() &&
        CParameterFile::Write(choicePath, m_machine.ModelName(), records) != FILE_SUCCESS)
        Message("IDS_CMainFrame_str17"); // the choice is not kept; the download goes on
    // Checked after the dialog as well as before: a drive that is off line now gets no writes,
    // although the choice has already been saved.
    if (m_machine.GetConnectState() != kMachineConnected) {
        Message("IDS_CViewControl_str20");
        return false;
    }
    // The drive's current set is saved before any write; when that save fails, nothing is written.
    if (!SaveBackup()) {
        Message("IDS_CViewControl_str25");
        return false;
    }
    return WriteChosen(records);
}

// Unlike a download, there is no choice dialog, no read and no backup: the file's own choice flags
// decide what is written.
bool CParameterTransfer::WriteFile(const std::string& path) {
    std::vector<tagParameterRecord> records;
    if (!OpenFile(path, records))
        return false;
    if (m_machine.GetConnectState() != kMachineConnected) {
        Message("IDS_CViewControl_str20");
        return false;
    }
    return WriteChosen(records);
}

bool CParameterTransfer::OpenFile(const std::string& path,
                                  std::vector<tagParameterRecord>& records) {
    std::string modelName;
    // Data files carry their model name, and CheckRead refuses a file of another model.
    return CheckRead(CParameterFile::Read(path, modelName, records), modelName);
}

bool CParameterTransfer::CheckRead(CParameterFile::enReadResult result,
                                   const std::string& modelName) {
    switch (result) {
    case CParameterFile::READ_OK:
        // Model names must match exactly.
        if (modelName == m_machine.ModelName())
            return true;
        Message("IDS_CViewControl_str7");
        return false;
    case CParameterFile::READ_OPEN_FAILED:
        Message("IDS_CViewControl_str5");
        return false;
    case CParameterFile::READ_NOT_PARAMETERS:
        Message("IDS_CViewControl_str6");
        return false;
    }
    // A result the switch does not list counts as a failure.
    return false;
}

bool CParameterTransfer::SaveBackup() {
    // With no folder configured there is no backup, and LastBackup keeps its earlier value.
    if (m_setup.backupFolder.empty())
        return true;
    std::error_code ec;
    // Errors are ignored here; a missing folder makes the save below fail instead.
    std::filesystem::create_directories(m_setup.backupFolder, ec);
    // For example, model M1 in folder B gives B/M1_<stamp>_backup.dat, with the stamp down to the
    // second.
    const std::string path = (std::filesystem::path(m_setup.backupFolder) /
                              (m_machine.ModelName() + "_" + Stamp() + "_backup.dat"))
                                 .string();
    if (m_machine.SaveParameterFile(path) != FILE_SUCCESS)
        return false;
    // Only a backup that was saved is remembered.
    m_lastBackup = path;
    return true;
}

bool CParameterTransfer::WriteChosen(const std::vector<tagParameterRecord>& records) {
    const auto model = CModelRegistry::Instance().Find(m_machine.ModelName(), "");
    if (!model)
        return false;
    std::vector<tagDownloadItem> items;
    // Records that are not chosen, or whose position the model does not have, are skipped. The
    // items carry the parameter number, not the position.
    for (const tagParameterRecord& r : records)
        if (r.bChosen)
            if (const tagParameter* p = model->Parameter(r.nGroup, r.nPosition))
                items.push_back({r.nGroup, p->nNumber, r.wValue});
    // Nothing chosen means success without touching the drive or showing a list.
    if (items.empty())
        return true;
    m_machine.ClearTransfer();
    if (!m_machine.WriteParameterList(items)) {
        Message("IDS_CViewControl_str20");
        return false;
    }
    // Each later step runs only when the one before completed. The failure list shows in every
    // case, and the result needs both no failures and completion.
    bool complete = RunProgress();
    std::vector<tagTransferResult> results = m_machine.TransferResults();
    if (complete)
        complete = RetryRefused(items, results);
    std::vector<tagNotTaken> notTaken;
    if (complete)
        complete = ReadBack(results, notTaken);
    return ShowFailures(results, notTaken) && complete;
}

bool CParameterTransfer::ReadBack(std::vector<tagTransferResult>& results,
                                  std::vector<tagNotTaken>& notTaken) {
    // ReadAll clears the machine's write results, so from here they survive only in the results
    // passed in.
    const bool complete = ReadAll();
    const std::vector<tagTransferResult> reads = m_machine.TransferResults();
    // Only failed reads (status 0) join the write results; the successful ones serve the
    // comparison.
    for (const tagTransferResult& r : reads)
        if (r.nStatus == 0)
            results.push_back(r);
    notTaken = CWriteCheck::NotTaken(results, reads);
    return complete;
}

bool CParameterTransfer::RetryRefused(const std::vector<tagDownloadItem>& items,
                                      std::vector<tagTransferResult>& results) {
    // A drive checks a block against the limits it holds before the block, so a block
    // whose limits another parameter of the set raises is refused whole. Written one by
    // one in order, the limit comes first and the rest follows.
    std::vector<tagDownloadItem> refused;
    // Status 0 marks a failed result. A failure whose result is no answer or beyond, or one marked
    // accepted, stops the retry, so a set is written again only when every failure is a refusal.
    for (const tagTransferResult& r : results) {
        if (r.nStatus != 0)
            continue;
        if (r.byResult >= RESULT_NO_ANSWER || r.byResult == RESULT_ACCEPTED)
            return true; // a drive that did not answer is not asked again
        for (const tagDownloadItem& item : items)
            if (item.nGroup == r.nGroup && item.nNumber == r.nNumber)
                refused.push_back(item);
    }
    if (refused.empty())
        return true;
    // The failures are dropped before the retry, and the retry's results take their place.
    std::erase_if(results, [](const tagTransferResult& r) { return r.nStatus == 0; });
    m_machine.ClearTransfer();
    bool complete = true;
    // One list per item keeps each item in its own block, in the download's order. Once a queueing
    // fails, the remaining items are not queued and the progress dialog does not run.
    for (const tagDownloadItem& item : refused)
        complete = complete && m_machine.WriteParameterList({item});
    complete = complete && RunProgress();
    const std::vector<tagTransferResult> again = m_machine.TransferResults();
    results.insert(results.end(), again.begin(), again.end());
    return complete;
}

bool CParameterTransfer::ReadAll() {
    // Cleared first so that the dialog's total and the results cover this read only.
    m_machine.ClearTransfer();
    return m_machine.ReadAllParameters() && RunProgress();
}

bool CParameterTransfer::RunProgress() {
    CDlgProgress dialog(m_parent);
    dialog.SetLanHandlePoint(m_setup.lan);
    dialog.setAccessibleName(Text("IDS_CViewControl_str26"));
    dialog.SetCancelAllowed(true);
    // Sets the timeout and adds a cancel button that rejects the dialog, as a stop message does.
    dialog.SetTimeOut(m_setup.timeoutMs);
    auto* cancel = new QPushButton(Text("IDS_CViewControl_str23"), &dialog);
    cancel->setAccessibleName(cancel->text());
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    dialog.layout()->addWidget(cancel);
    // The position restarts at zero against the machine's queued total. m_progress is set only
    // while the dialog runs, so messages that arrive at other times are ignored.
    m_done = 0;
    dialog.SetTotal(static_cast<int>(m_machine.TransferTotal()));
    m_progress = &dialog;
    RunDialog(dialog);
    m_progress = nullptr;
    // The dialog itself reports whether the transfer completed; m_progress is already cleared.
    return dialog.IsCompleted();
}

void CParameterTransfer::OnMachineMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Messages from other machines (wParam is the sender's address), and messages with no dialog
    // running, are dropped.
    if (!m_progress || wParam != reinterpret_cast<uintptr_t>(&m_machine))
        return;
    if (message == WM_MACHINE_UPLOAD_BLOCK) {
        // lParam adds the blocks done: blocks of 10 and then 5 move the bar to 15.
        m_done += static_cast<int>(lParam);
        m_progress->SetPos(m_done);
    } else if (message == WM_MACHINE_UPLOAD_STOPPED) {
        m_progress->reject();
    }
}

bool CParameterTransfer::ShowFailures() {
    return ShowFailures(m_machine.TransferResults(), {});
}

bool CParameterTransfer::ShowFailures(const std::vector<tagTransferResult>& results,
                                      const std::vector<tagNotTaken>& notTaken) {
    CDlgUpDownResult result(m_machine, results, notTaken, m_setup.lan, m_parent);
    // The dialog opens only when the list has failures.
    const bool none = result.FailedCount() == 0;
    if (!none)
        RunDialog(result);
    // What a cancelled transfer still had queued goes too.
    m_machine.ClearTransfer();
    return none;
}

void CParameterTransfer::Message(const char* key) const {
    const QString title =
        m_setup.lan ? QString::fromStdString(m_setup.lan->GetSoftTitle()) : QString();
    CDialogBase::RunMessageBox(m_parent, title, Text(key), QMessageBox::Ok, QMessageBox::Warning);
}

QString CParameterTransfer::Text(const char* key) const {
    // Gives the key itself when there is no language handle.
    return m_setup.lan ? QString::fromStdString(m_setup.lan->LoadIniString(key)) : QString(key);
}

int CParameterTransfer::RunDialog(QDialog& dialog) const {
    return m_setup.prompts.runDialog(dialog);
}

bool CParameterTransfer::IsChinese() const {
    const tagLanguage* language = m_setup.lan ? m_setup.lan->CurrentLanguage() : nullptr;
    // True only when the current language's index is "CN"; false when there is no handle or no
    // language.
    return language && language->index == "CN";
}
