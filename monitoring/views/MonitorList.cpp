/*
 * Applies the look every monitoring list shares: grid lines, whole-row selection, branches unless
 * flat, and object and accessible names.
 */
#include "MonitorList.h"

#include "TreeListCtrl.h"

#include <QHeaderView>

void CMonitorList::Prepare(CTreeListCtrl* list, const QString& name, bool flat) {
    list->SetExtendedStyle(TLS_EX_GRIDLINES | TLS_EX_FULLROWSELECT);
    list->setRootIsDecorated(!flat);
    list->setObjectName(name);
    list->setAccessibleName(name);
    list->header()->setAccessibleName(name + ".header");
}
