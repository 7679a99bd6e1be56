#pragma once

#include "CurrentFaults.h"
#include "MonitorHost.h"

#include <QWidget>

class CKSLanHandle;
class CMachine;
class CTreeListCtrl;

// The faults the selected drive reports now, with name, cause and remedy from the alarm
// table. Redrawn from the machine object's readings when the drive's notices, readings or
// records arrive, only when what it shows changed.
class CFormviewAlarm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 60002;

    explicit CFormviewAlarm(const CKSLanHandle* lan, QWidget* parent = nullptr);

    void Follow(const tagMonitorHost& host);
    void SetMachine(CMachine* machine);
    // Reads the drive's readings again.
    void Refresh();

    CTreeListCtrl* List() const { return m_list; }

private:
    QString Text(const char* key) const;
    // The one row shown instead of faults: none reported, or the drive not connected.
    QString StateRow(int32_t connectState) const;

    const CKSLanHandle* m_lan;
    tagMonitorHost m_host;
    CMachine* m_machine = nullptr;
    tagRecordModel m_model;
    CTreeListCtrl* m_list;
    std::vector<tagCurrentFault> m_shown;
    QString m_shownState;
};
