/*
 * Builds one drive's tabs: the all-parameters view and the history come first, then a grid for
 * each group up to kGroups that the model fills and that is not the hidden group. The route and
 * the machine go to the first two views at once. Each group grid gets only the route when it is
 * built and receives the machine in OnTab when its tab is first chosen.
 */
#include "AllParaTabPane.h"

#include "FormViewMould.h"
#include "FormviewModifyPara.h"
#include "FormviewParaEdit.h"
#include "KSLanHandle.h"
#include "Machine.h"
#include "ModelData.h"

#include <QTabBar>

CAllParaTabPane::CAllParaTabPane(const CKSLanHandle* lan, CMachine* machine,
                                 const ParaMessageRoute& route, QWidget* parent)
    : QTabWidget(parent), m_machine(machine), m_all(new CFormviewParaEdit(lan, this)),
      m_history(new CFormviewModifyPara(lan, this)) {
    setObjectName("CAllParaTabPane");
    setAccessibleName("CAllParaTabPane");
    tabBar()->setAccessibleName("CAllParaTabPane.tabs");
    const auto text = [lan](const char* key) {
        // Without a language handle, a tab shows its key as its title.
        return lan ? QString::fromStdString(lan->LoadIniString(key)) : QString(key);
    };
    addTab(m_all, text("IDS_CAllParaTabPane_str1"));
    addTab(m_history, text("IDS_CAllParaTabPane_str2"));
    if (route)
        m_all->Route(route);
    m_all->SetMachine(machine);
    m_history->SetMachine(machine);
    const CModelData* model = machine ? machine->ModelData().get() : nullptr;
    const int hidden = machine ? machine->HiddenGroup() : -1;
    // Without a model, only the two fixed tabs exist, and each m_grids slot stays null, so Grid
    // returns null.
    for (int group = 0; model && group < kGroups; ++group) {
        if (group == hidden || model->ParameterCount(group) == 0)
            continue;
        m_grids[size_t(group)] = new CFormViewMould(lan, group, this);
        if (route)
            m_grids[size_t(group)]->Route(route);
        // Tab titles always use two decimal digits, P00 to P29.
        addTab(m_grids[size_t(group)], QString::asprintf("P%.2d", group));
    }
    connect(this, &QTabWidget::currentChanged, this, &CAllParaTabPane::OnTab);
}

CFormViewMould* CAllParaTabPane::Grid(int group) const {
    return group >= 0 && group < kGroups ? m_grids[size_t(group)] : nullptr;
}

void CAllParaTabPane::OnTab(int index) {
    // A large model has thousands of codes: a group grid fills when first looked at.
    if (auto* grid = qobject_cast<CFormViewMould*>(widget(index)); grid && !grid->Machine())
        grid->SetMachine(m_machine);
}
