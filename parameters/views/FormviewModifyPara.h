#pragma once

#include <QWidget>

class CKSLanHandle;
class CMachine;
class CTreeListCtrl;

// The modification history of a drive: one row per value written from the grids, the
// newest first, at most the hundred records the drive file keeps.
class CFormviewModifyPara : public QWidget {
    Q_OBJECT
public:
    explicit CFormviewModifyPara(const CKSLanHandle* lan, QWidget* parent = nullptr);

    // The drive must outlive the view or the next call; null shows nothing.
    void SetMachine(CMachine* machine);
    CTreeListCtrl* List() const { return m_list; }
    void Refill();

private:
    QString Text(const char* key) const;

    const CKSLanHandle* m_lan;
    CTreeListCtrl* m_list;
    CMachine* m_machine = nullptr;
};
