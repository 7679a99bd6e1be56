#pragma once

#include "CodeCompare.h"
#include "DialogBase.h"
#include "MachineMessages.h"

class CMachine;
class CTreeListCtrl;
class QLabel;

// Lists the parameters of a drive whose current values differ from their factory
// defaults, by group. Before the list it offers to read every value from the drive
// first, with the transfer's progress.
class CDlgCompareCode : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 414;
    static constexpr int kList = 1136;

    CDlgCompareCode(CMachine& machine, CKSLanHandle* lan, QWidget* parent = nullptr);

    // Asks whether to read all values first (drive on line) or whether to compare the
    // values read earlier (drive off line), and reads under the progress dialog when
    // asked to. False when the compare stops: declined, or the read did not complete.
    bool ReadFirst(const MachineMessageSubscribe& subscribe);
    // Lists the differences of the values held now.
    void Fill();
    // Lists a compare's result.
    void Show(tagCompareResult result);

    CTreeListCtrl* List() const { return m_list; }
    const tagCompareResult& Result() const { return m_result; }
    // The line under the list: nothing differs, or how many values were never read.
    QString NoteText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool ReadAll(const MachineMessageSubscribe& subscribe);
    tagCompareSource Source() const;
    void NameControls();

    CMachine& m_machine;
    CTreeListCtrl* m_list;
    QLabel* m_note;
    tagCompareResult m_result;
};
