#pragma once

#include "MonitorHost.h"
#include "UnitInfo.h"

#include <QWidget>

#include <vector>

class CKSLanHandle;
class CMachine;
class CTreeListCtrl;
class QStandardItem;
using HTREEITEM = QStandardItem*;

// The power units of the selected drive: per section the fitted units with state, DC
// voltage and software version, as the machine object read them. The rows are rebuilt
// when the presence words change, otherwise only their values are set.
class CFormviewUnit : public QWidget {
    Q_OBJECT
public:
    explicit CFormviewUnit(const CKSLanHandle* lan, QWidget* parent = nullptr);

    void Follow(const tagMonitorHost& host);
    void SetMachine(CMachine* machine);
    void Refresh();

    CTreeListCtrl* List() const { return m_list; }

private:
    QString Text(const char* key) const;
    QString StateText(uint16_t state) const;
    void Rebuild(const std::vector<tagUnitRow>& rows);
    void SetValues(const std::vector<tagUnitRow>& rows);

    const CKSLanHandle* m_lan;
    tagMonitorHost m_host;
    CMachine* m_machine = nullptr;
    CTreeListCtrl* m_list;
    std::vector<uint16_t> m_presence;
    std::vector<HTREEITEM> m_rows; // per unit row, in the order of CUnitInfo::Rows
};
