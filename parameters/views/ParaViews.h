#pragma once

#include "ParaGridView.h"

class CFormViewSelectPara;

// What the frame gives a parameter view.
struct tagParaViewContext {
    const CKSLanHandle* lan = nullptr;
    CMachine* machine = nullptr;
    int group = -1; // a group item's group; -1 for the all-parameters item
    ParaMessageRoute route;
};

// The parameter views the frame opens.
class CParaViews {
public:
    // A group item's grid, or for the all-parameters item the drive's tab pane.
    static QWidget* CreateParaEdit(const tagParaViewContext& context, QWidget* parent);
    // The selection tab of the bottom pane, showing no drive until SetMachine.
    static CFormViewSelectPara* CreateSelectPara(const tagParaViewContext& context,
                                                 QWidget* parent);
};
