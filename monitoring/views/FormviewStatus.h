#pragma once

#include "CurrentFaults.h"
#include "MonitorHost.h"

#include <QWidget>

#include <vector>

class CKSLanHandle;
class CMachine;
class CTreeListCtrl;
class QStandardItem;
using HTREEITEM = QStandardItem*;

// The alarm bits of every drive of the project: one node per drive with its link state,
// and under it one row per fault or alarm the drive reports, in red. A drive's node is
// refreshed when that drive's readings, notices or records arrive.
class CFormviewStatus : public QWidget {
    Q_OBJECT
public:
    explicit CFormviewStatus(const CKSLanHandle* lan, QWidget* parent = nullptr);

    void Follow(const tagMonitorHost& host);
    // The selection changed (the project may have too): the nodes follow the drives.
    void SetMachine(CMachine* machine);
    // Refills a drive's node from its readings.
    void UpdateDrive(CMachine* machine);

    CTreeListCtrl* List() const { return m_list; }

private:
    struct tagNode {
        CMachine* machine = nullptr;
        HTREEITEM item = nullptr;
        tagRecordModel model;
        std::vector<tagCurrentFault> shown;
        int32_t shownState = -2;
    };
    QString Text(const char* key) const;
    // Rebuilds the nodes when the project's drives are not those shown.
    void SyncDrives();
    void Fill(tagNode& node);

    const CKSLanHandle* m_lan;
    tagMonitorHost m_host;
    CTreeListCtrl* m_list;
    std::vector<tagNode> m_nodes;
};
