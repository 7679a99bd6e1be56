#pragma once

#include <QString>

class CTreeListCtrl;

// The look and names every monitoring list shares: grid lines, whole-row selection, and
// accessible names for the list and its header.
class CMonitorList {
public:
    // flat: a list without branches, so no room is kept for them.
    static void Prepare(CTreeListCtrl* list, const QString& name, bool flat);
};
