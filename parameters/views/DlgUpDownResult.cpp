/*
 * Builds a read-only table of transfer entries that went wrong. Entries whose status is zero come
 * first, then writes the drive did not keep, each with code, name, value, direction, result number
 * and reason. The first constructor takes the machine's own transfer results and no not-taken
 * list, while the second takes lists a transfer gathered. Parameter names come from the model
 * registered under the machine's model name.
 */
#include "DlgUpDownResult.h"

#include "Machine.h"
#include "TreeListCtrl.h"
#include "ValueText.h"

#include "ModelData.h"
#include "ModelRegistry.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Looks up the parameter's name in the model by group and number; the result is empty when there
// is no model, the group is unknown or no parameter in it has that number.
std::string NameOf(const CModelData* model, const tagTransferResult& result) {
    if (model == nullptr)
        return "";
    const auto group = model->groups.find(result.nGroup);
    if (group == model->groups.end())
        return "";
    for (const tagParameter& p : group->second.parameters)
        if (p.nNumber == result.nNumber)
            return p.name;
    return "";
}

} // namespace

CDlgUpDownResult::CDlgUpDownResult(const CMachine& machine, CKSLanHandle* lanHandle,
                                   QWidget* parent)
    : CDlgUpDownResult(machine, machine.TransferResults(), {}, lanHandle, parent) {}

CDlgUpDownResult::CDlgUpDownResult(const CMachine& machine,
                                   const std::vector<tagTransferResult>& results,
                                   const std::vector<tagNotTaken>& notTaken,
                                   CKSLanHandle* lanHandle, QWidget* parent)
    : CDialogBase(0, parent), m_notTaken(notTaken), m_list(new CTreeListCtrl(this)) {
    SetLanHandlePoint(lanHandle);
    setWindowTitle(Text("IDS_DlgUpDownResult_str1"));
    // Only entries with status 0 count as failed and all others are dropped, so FailedCount is
    // these plus the not-taken writes.
    for (const tagTransferResult& r : results)
        if (r.nStatus == 0)
            m_failed.push_back(r);

    m_list->SetExtendedStyle(TLS_EX_GRIDLINES | TLS_EX_FULLROWSELECT);
    m_list->setAccessibleName(windowTitle());
    m_list->setRootIsDecorated(false);
    const int widths[] = {70, 200, 80, 80, 60, 330};
    const char* titles[] = {"IDS_DlgUpDownResult_str2", "IDS_DlgUpDownResult_str3",
                            "IDS_DlgUpDownResult_str4", "IDS_DlgUpDownResult_str5",
                            "IDS_DlgUpDownResult_str6", "IDS_DlgUpDownResult_str7"};
    for (int c = 0; c < 6; ++c)
        m_list->InsertColumn(c, Text(titles[c]), TLCFMT_LEFT, widths[c]);
    const auto model = CModelRegistry::Instance().Find(machine.ModelName(), "");
    // Failed entries come first, then not-taken ones, whose reason fills the held value's text
    // into the format's placeholder.
    for (const tagTransferResult& r : m_failed)
        AddRow(model.get(), machine, r, Reason(r));
    for (const tagNotTaken& n : m_notTaken)
        AddRow(model.get(), machine, n.written,
               Text("IDS_DlgUpDownResult_str16").arg(QString::fromStdString(n.held.strText)));

    auto* ok = new QPushButton(Text("IDS_DlgUpDownResult_str15"), this);
    ok->setAccessibleName(ok->text());
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(880, 360);
}

void CDlgUpDownResult::AddRow(const CModelData* model, const CMachine& machine,
                              const tagTransferResult& result, const QString& reason) {
    const QString code = QString::fromStdString(
        CValueText::CodeLabel(result.nGroup, result.nNumber, machine.HexNumbering()));
    HTREEITEM row = m_list->InsertItem(code);
    m_list->SetItemText(row, kColumnName, QString::fromStdString(NameOf(model, result)));
    m_list->SetItemText(row, kColumnValue, QString::fromStdString(result.strText));
    m_list->SetItemText(
        row, kColumnDirection,
        Text(result.bWrite ? "IDS_DlgUpDownResult_str14" : "IDS_DlgUpDownResult_str13"));
    // The raw result byte is shown as a decimal number.
    m_list->SetItemText(row, kColumnResult, QString::number(result.byResult));
    m_list->SetItemText(row, kColumnReason, reason);
}

QString CDlgUpDownResult::Reason(const tagTransferResult& result) const {
    // Two localized texts are joined without a separator, one chosen by the entry's reason and one
    // by its direction.
    return Text(result.ReasonKey()) + Text(result.DirectionKey());
}
