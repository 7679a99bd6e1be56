/*
 * Builds the parameter views the frame opens: the all-parameters tab pane for a negative group,
 * otherwise one group's grid, and the selection tab. The grid and the selection view get the
 * message route, when one is given, before their drive is set, so they are registered before they
 * show any values.
 */
#include "ParaViews.h"

#include "AllParaTabPane.h"
#include "FormViewMould.h"
#include "FormViewSelectPara.h"

QWidget* CParaViews::CreateParaEdit(const tagParaViewContext& context, QWidget* parent) {
    if (context.group < 0)
        return new CAllParaTabPane(context.lan, context.machine, context.route, parent);
    auto* grid = new CFormViewMould(context.lan, context.group, parent);
    if (context.route)
        grid->Route(context.route);
    grid->SetMachine(context.machine);
    return grid;
}

CFormViewSelectPara* CParaViews::CreateSelectPara(const tagParaViewContext& context,
                                                  QWidget* parent) {
    auto* view = new CFormViewSelectPara(context.lan, parent);
    if (context.route)
        view->Route(context.route);
    view->SetMachine(context.machine);
    return view;
}
