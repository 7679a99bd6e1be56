/*
 * Lists the parameter codes the drive has selected as rows of the shared grid and keeps that list
 * in step with selection changes. Fill adds a row for each selected code that the model can place.
 * OnSelectionChanged adds a row when a code becomes selected and queues the removal of a row whose
 * selection is cleared.
 */
#include "FormViewSelectPara.h"

#include "Machine.h"
#include "ModelData.h"
#include "PollPlan.h"

CFormViewSelectPara::CFormViewSelectPara(const CKSLanHandle* lan, QWidget* parent)
    : CParaGridView(lan, "CFormViewSelectPara", parent) {
    List()->setRootIsDecorated(false);
}

void CFormViewSelectPara::Fill() {
    const CModelData& model = *Machine()->ModelData();
    // Each code holds the group above 65536 and the number below it: 196613 gives group 3, number
    // 5. A code with no position in the model gets no row.
    for (int32_t code : Machine()->SelectedCodes())
        if (const int position = CPollPlan::Position(model, code / 65536, code % 65536);
            position >= 0)
            AddRow(nullptr, code / 65536, position);
}

void CFormViewSelectPara::OnSelectionChanged(int group, int number, bool selected) {
    // A selected code that already has a row needs nothing.
    if (selected && RowOf(group, number) == nullptr) {
        const int position = CPollPlan::Position(*Machine()->ModelData(), group, number);
        if (position >= 0)
            AddRow(nullptr, group, position);
        return;
    }
    // The row may be the one whose box is being cleared: it goes once that is done.
    if (!selected)
        QMetaObject::invokeMethod(
            this,
            [this, group, number] {
                // The row and the selection are checked again when the queued call runs, because a
                // refill or a new selection may come first.
                if (HTREEITEM row = RowOf(group, number);
                    row && !Machine()->IsSelected(group, number))
                    RemoveRow(row);
            },
            Qt::QueuedConnection);
}
