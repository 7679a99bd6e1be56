/*
 * Shows a drive's modification history as a flat list, with columns for code, name, time, old and
 * new value, limits and default. The constructor builds the columns from language keys. It also
 * refills the list whenever the hub announces a history record for the current drive, and
 * SetMachine sets that drive and refills. Refill rebuilds every row from the drive's stored
 * records, newest first. It formats the values through the parameter's edit rules while the model
 * still knows the parameter.
 */
#include "FormviewModifyPara.h"

#include "KSLanHandle.h"
#include "Machine.h"
#include "ModelData.h"
#include "ParaEditRules.h"
#include "ParaViewHub.h"
#include "PollPlan.h"
#include "TreeListCtrl.h"
#include "ValueText.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace {

// The order must match the header table in the constructor; no row ever fills COL_SELECT.
enum enColumn {
    COL_SELECT,
    COL_CODE,
    COL_NAME,
    COL_TIME,
    COL_OLD,
    COL_NEW,
    COL_MIN,
    COL_MAX,
    COL_DEFAULT
};

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

CFormviewModifyPara::CFormviewModifyPara(const CKSLanHandle* lan, QWidget* parent)
    : QWidget(parent), m_lan(lan), m_list(new CTreeListCtrl(this)) {
    setObjectName("CFormviewModifyPara");
    setAccessibleName("CFormviewModifyPara");
    m_list->setAccessibleName("CFormviewModifyPara.list");
    m_list->header()->setAccessibleName("CFormviewModifyPara.columns");
    m_list->SetExtendedStyle(TLS_EX_GRIDLINES | TLS_EX_FULLROWSELECT);
    m_list->setRootIsDecorated(false);
    // Keys and widths are in column order; without a language handle, Text shows the key itself as
    // the header.
    const struct {
        const char* key;
        int width;
    } columns[] = {
        {"IDS_CDownloadDlg_str1", 56},         {"IDS_CDownloadDlg_str2", 72},
        {"IDS_CDownloadDlg_str3", 200},        {"IDS_CFormviewModifyPara_str1", 150},
        {"IDS_CFormviewModifyPara_str2", 110}, {"IDS_CFormviewModifyPara_str3", 110},
        {"IDS_CFormviewModifyPara_str4", 80},  {"IDS_CFormviewModifyPara_str5", 80},
        {"IDS_CFormviewModifyPara_str6", 100},
    };
    int c = 0;
    for (const auto& column : columns)
        m_list->InsertColumn(c++, Text(column.key), TLCFMT_LEFT, column.width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    // Writes in the grids emit historyAdded for their drive, so the list is rebuilt after each
    // write; records of other drives are ignored.
    connect(&CParaViewHub::Instance(), &CParaViewHub::historyAdded, this,
            [this](CMachine* machine) {
                if (machine == m_machine)
                    Refill();
            });
}

QString CFormviewModifyPara::Text(const char* key) const {
    return m_lan ? Q(m_lan->LoadIniString(key)) : QString(key);
}

void CFormviewModifyPara::SetMachine(CMachine* machine) {
    m_machine = machine;
    Refill();
}

void CFormviewModifyPara::Refill() {
    // The rows are cleared first, so a null drive or one without model data leaves an empty list.
    m_list->DeleteAllItems();
    if (m_machine == nullptr || !m_machine->ModelData())
        return;
    const CModelData& model = *m_machine->ModelData();
    const std::vector<tagValueInfo> records = m_machine->ModifyRecords();
    // The file holds the oldest first; the list shows the newest on top.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const tagValueInfo& r = *it;
        // nValue[0] holds the code as group times 65536 plus number; nValue[1] and nValue[2] go
        // with the old and new texts.
        const int group = r.nValue[0] / 65536;
        const int number = r.nValue[0] % 65536;
        const int position = CPollPlan::Position(model, group, number);
        // A negative position means the model does not list the code. p then stays null and the
        // row keeps the stored old and new texts unformatted, with no name or limits.
        const tagParameter* p = position < 0 ? nullptr : model.Parameter(group, position);
        HTREEITEM row = m_list->InsertItem(QString());
        m_list->SetItemText(row, COL_CODE,
                            Q(CValueText::CodeLabel(group, number, m_machine->HexNumbering())));
        m_list->SetItemText(row, COL_TIME, Q(r.strValue[1]));
        if (p == nullptr) {
            m_list->SetItemText(row, COL_OLD, Q(r.strValue[2]));
            m_list->SetItemText(row, COL_NEW, Q(r.strValue[3]));
            continue;
        }
        m_list->SetItemText(row, COL_NAME, Q(p->name));
        m_list->SetItemText(row, COL_OLD,
                            Q(CParaEditRules::HistoryText(*p, r.strValue[2], r.nValue[1])));
        m_list->SetItemText(row, COL_NEW,
                            Q(CParaEditRules::HistoryText(*p, r.strValue[3], r.nValue[2])));
        m_list->SetItemText(row, COL_MIN, Q(CParaEditRules::LimitText(*p, p->minimumText)));
        m_list->SetItemText(row, COL_MAX, Q(CParaEditRules::LimitText(*p, p->maximumText)));
        m_list->SetItemText(row, COL_DEFAULT, Q(CParaEditRules::LimitText(*p, p->defaultText)));
    }
}
