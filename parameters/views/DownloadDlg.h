#pragma once

#include "DialogBase.h"
#include "ParameterFile.h"
#include "TreeListCtrl.h"

#include <vector>

class CMachine;
class QCheckBox;
class QMenu;

// The choice of the parameters a download writes: one node per function-code group, one
// ticked or cleared row per parameter of the file with the file's value and, when the
// drive's own value is known, the drive's value beside it (rows that differ marked).
class CDownloadDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 428;
    static constexpr int kPromptLabel = 1202;
    static constexpr int kOkButton = 1;
    static constexpr int kCancelButton = 2;
    enum { kColumnCheck, kColumnCode, kColumnName, kColumnValue, kColumnDrive };
    enum enMenu { MenuSelectGroup, MenuClearGroup, MenuSelectAll, MenuClearAll };

    CDownloadDlg(const CMachine& machine, std::vector<tagParameterRecord> records,
                 CKSLanHandle* lanHandle, QWidget* parent = nullptr);

    // The file's records with the choice as ticked.
    std::vector<tagParameterRecord> Records() const;
    CTreeListCtrl& List() const { return *m_list; }
    QCheckBox& OnlyDiffering() const { return *m_onlyDiffering; }
    // Ticks or clears the rows of the focused row's group, or of all groups.
    void ApplyMenu(enMenu command);
    // Rows whose file value differs from the drive's.
    int DifferingCount() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill(const CMachine& machine);
    void TickGroup(HTREEITEM group, bool ticked);
    void ShowGroupCheck(HTREEITEM group);
    void OnCheck(HTREEITEM item, bool checked);
    void ShowMenu(const QPoint& at);
    void TickOnlyDiffering(bool only);

    std::vector<tagParameterRecord> m_records;
    std::vector<bool> m_differs; // per record; false while the drive's value is unknown
    CTreeListCtrl* m_list;
    QCheckBox* m_onlyDiffering;
    bool m_syncing = false; // a check change made here, not by the user
};
