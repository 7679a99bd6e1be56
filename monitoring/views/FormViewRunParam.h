#pragma once

#include "MachineDecoder.h"
#include "MonitorHost.h"
#include "RecordModel.h"

#include <QWidget>

#include <vector>

class CKSLanHandle;
class CMachine;
class CTreeListCtrl;

// The run parameters of the selected drive: the status entries its run-parameter file
// selects (every entry the first time) that have an address on the drive's link, with
// name, unit and the machine object's current value text. Values follow the drive's
// polling answers; the rows follow a change of link.
class CFormViewRunParam : public QWidget {
    Q_OBJECT
public:
    explicit CFormViewRunParam(const CKSLanHandle* lan, QWidget* parent = nullptr);

    void Follow(const tagMonitorHost& host);
    void SetMachine(CMachine* machine);
    // Sets the value column from the machine object's readings.
    void RefreshValues();
    // The help context of the selected row: 10000 plus the number of the two characters
    // after the first of its name, 60000 without a name.
    int HelpContext() const;

    CTreeListCtrl* List() const { return m_list; }

private:
    QString Text(const char* key) const;
    bool IsRead(int entry, const tagMachineReadings& readings) const;

    const CKSLanHandle* m_lan;
    tagMonitorHost m_host;
    CMachine* m_machine = nullptr;
    int m_linkShown = -1;
    tagRecordModel m_model;
    CTreeListCtrl* m_list;
    std::vector<int> m_entries; // status entry of each row
};
