#pragma once

#include "ParameterFile.h"
#include "PollPlan.h"
#include "WriteCheck.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDlgProgress;
class CKSLanHandle;
class CMachine;
class QDialog;
class QWidget;

// How a transfer asks the user: modal dialogs and the file dialogs. Tests decide in
// place of a person; the defaults run the dialogs.
struct tagTransferPrompts {
    // Runs a modal dialog; its result.
    std::function<int(QDialog& dialog)> runDialog;
    // A file to save (save true) or to open; empty when cancelled.
    std::function<QString(bool save, const QString& filter, const QString& suffix)> pickFile;
};

// What a transfer needs besides its drive.
struct tagTransferSetup {
    CKSLanHandle* lan = nullptr;
    // The progress dialog gives up when no block is answered for this long.
    uint32_t timeoutMs = 0;
    // The folder where a download first saves the drive's set; none when empty.
    std::string backupFolder;
    tagTransferPrompts prompts;
};

// The upload of a drive's whole parameter set to a parameter data file or a spreadsheet
// file, and the download of a data file's chosen parameters, each under a progress
// dialog that the machine's transfer messages move; both end with the list of the
// parameters that failed. The machine's messages reach it through OnMachineMessage.
class CParameterTransfer : public QObject {
    Q_OBJECT
public:
    CParameterTransfer(CMachine& machine, tagTransferSetup setup, QWidget* parent);
    ~CParameterTransfer() override;

    // The whole upload: file type, read (when on line), save, failures. True when a file
    // was written.
    bool Upload();
    // The whole download from a data file. True when the chosen parameters were written,
    // every one went through and the drive, read back, holds what was written.
    bool Download();
    // The set as JSON: read (when on line) and saved; or opened, checked against the
    // drive's model and downloaded as a data file is.
    bool ExportJson();
    bool ImportJson();
    // Writes the data file back into the drive, all its chosen parameters (the undo of a
    // download). True when every one went through.
    bool WriteFile(const std::string& path);

    // The machine messages 0x505 and 0x507 move the running progress dialog.
    void OnMachineMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    // The prompts the program decides with (the shell's hooks).
    void SetPrompts(tagTransferPrompts prompts);

    // Runs a modal dialog through the prompts.
    int RunDialog(QDialog& dialog) const;

    // The backup a download saved before writing; empty when none.
    const std::string& LastBackup() const { return m_lastBackup; }

    static QString DataFilter();
    static QString CsvFilter();
    static QString JsonFilter();

private:
    // Reads every parameter under the progress dialog; true when all blocks came.
    bool ReadAll();
    bool WriteChosen(const std::vector<tagParameterRecord>& records);
    // Writes the parameters the drive refused one by one, when refusals were all that
    // failed; true when that pass (or none) completed. The refused entries of results
    // give way to the outcome of that pass.
    bool RetryRefused(const std::vector<tagDownloadItem>& items,
                      std::vector<tagTransferResult>& results);
    // Reads the drive back after the writes: the reads that failed join results, the
    // accepted writes the drive does not hold go to notTaken. True when the read completed.
    bool ReadBack(std::vector<tagTransferResult>& results, std::vector<tagNotTaken>& notTaken);
    // Runs the progress dialog over the blocks just queued; true when completed.
    bool RunProgress();
    bool SaveUpload(int fileType);
    bool SaveBackup();
    // Shows the failed parameters, when any; then forgets the transfer and drops what of
    // it is still queued. True when none failed.
    bool ShowFailures();
    bool ShowFailures(const std::vector<tagTransferResult>& results,
                      const std::vector<tagNotTaken>& notTaken);
    // Opens a data file of the drive's model; false after the message.
    bool OpenFile(const std::string& path, std::vector<tagParameterRecord>& records);
    // False after the message of a failed read or of another model's file.
    bool CheckRead(CParameterFile::enReadResult result, const std::string& modelName);
    // The choice, the backup and the writes of a download; the choice is stored back
    // into choicePath when one is given.
    bool DownloadRecords(std::vector<tagParameterRecord> records, const std::string& choicePath);
    // The values the machine holds, as an upload saves them.
    std::vector<tagParameterRecord> CurrentRecords() const;
    void Message(const char* key) const;
    QString Text(const char* key) const;
    bool IsChinese() const;

    CMachine& m_machine;
    tagTransferSetup m_setup;
    QWidget* m_parent;
    QPointer<CDlgProgress> m_progress;
    int m_done = 0;
    std::string m_lastBackup;
};
