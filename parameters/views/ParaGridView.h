#pragma once

#include "TreeListCtrl.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class CKSLanHandle;
class CMachine;
class QMenu;
struct tagParameter;

// How a view is told of the machine objects' messages: the frame's router calls the
// handler for each message while its owner lives.
using ParaMessageHandler = std::function<void(uint32_t message, uintptr_t wParam, intptr_t lParam)>;
using ParaMessageRoute =
    std::function<void(uint32_t message, QObject* owner, ParaMessageHandler handler)>;

// A tree-list of parameters of one drive with their code, name, value, limits, default
// and unit, and the editing rules every parameter grid shares: a click on a value opens
// the editor of the parameter's display mode (options, decimal edit, bit dialog); an
// accepted value is written through the machine object, recorded in the history and
// marked until the next read of it; a value the drive refused turns red with its reason.
// The check box puts a parameter into the drive's selection.
class CParaGridView : public QWidget {
    Q_OBJECT
public:
    enum enColumn {
        COL_SELECT,
        COL_CODE,
        COL_NAME,
        COL_VALUE,
        COL_MINIMUM,
        COL_MAXIMUM,
        COL_DEFAULT,
        COL_UNIT,
        COL_COUNT
    };
    static constexpr COLORREF kChangedColor = 0xC2FF81;
    static constexpr COLORREF kRefusedColor = MakeRgb(0xFF, 0x8C, 0x8C);

    CParaGridView(const CKSLanHandle* lan, const QString& name, QWidget* parent);
    ~CParaGridView() override;

    // Shows the parameters of a drive (null: none); the drive must outlive the view or
    // the next call.
    void SetMachine(CMachine* machine);
    CMachine* Machine() const { return m_machine; }
    CTreeListCtrl* List() const { return m_list; }
    // Registers the view for the machine messages it follows.
    void Route(const ParaMessageRoute& route);
    void OnMachineMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    // The row of a parameter (group, number), or null when the view does not show it.
    HTREEITEM RowOf(int group, int number) const;
    // Opens the value editor of a row, as a click on its value does; false for a row
    // whose value is not edited here.
    bool BeginEdit(HTREEITEM row);
    // Edits a row's value in the bit dialog (any display mode but options).
    bool EditBits(HTREEITEM row);
    // Fills the rows again from the drive's tables.
    void Refill();

    QString Text(const char* key) const;

protected:
    // Adds the rows of the drive's parameters (m_machine is set).
    virtual void Fill() = 0;
    // The context menu's entries before the shared ones.
    virtual void AddMenuEntries(QMenu& menu, HTREEITEM row);
    // The groups (bit g for group g) that the view shows rows of.
    virtual uint32_t ShownGroups() const;
    virtual void OnSelectionChanged(int group, int number, bool selected);
    // New values of the drive were shown.
    virtual void AfterStored() {}

    HTREEITEM AddRow(HTREEITEM parent, int group, int position);
    void RemoveRow(HTREEITEM row);
    const tagParameter* ParameterOf(HTREEITEM row, int* group = nullptr) const;
    // The code label of a row; labels of the all-parameters tree end with a blank.
    std::string Label(int group, int number) const;
    bool IsFilling() const { return m_filling; }
    const CKSLanHandle* Lan() const { return m_lan; }
    void SetLabelSuffix(const std::string& suffix) { m_labelSuffix = suffix; }

private:
    struct tagRow {
        int group;
        int position;
        int number;
    };
    struct tagPendingWrite {
        int group;
        int number;
        uint16_t value;
        QString text;
    };

    void OnClicked(const QModelIndex& index);
    void OnEdited(HTREEITEM row, int column, const QString& text, int comboIndex);
    void OnCheck(HTREEITEM row, bool checked);
    void OnContextMenu(const QPoint& at);
    void Accept(HTREEITEM row, const std::string& text);
    void Write(HTREEITEM row, const tagParameter& parameter, uint16_t value);
    QString ValueText(const tagParameter& parameter, int group) const;
    void ShowValue(HTREEITEM row, const tagParameter& parameter, int group);
    void OnStored(uint32_t first, uint32_t count);
    void OnNotice(intptr_t argument);
    void OnWritten(int group, int number);
    void OnRefused(int group, int number, const QString& reason);
    QString ReasonText(int result) const;
    void Message(const QString& text) const;
    bool IsOnLine() const;
    void SetTip(HTREEITEM row, const QString& tip);
    QStandardItem* Cell(HTREEITEM row, int column) const;

    const CKSLanHandle* m_lan;
    CTreeListCtrl* m_list;
    CMachine* m_machine = nullptr;
    std::map<HTREEITEM, tagRow> m_rows;
    std::map<int, HTREEITEM> m_rowBySlot;                // group * 100 + number
    std::map<uint32_t, tagPendingWrite> m_pendingWrites; // by register
    std::string m_labelSuffix;
    bool m_filling = false;
};
