#pragma once

#include "ParaGridView.h"

// The parameters selected in any grid of the drive the project tree has selected, with
// the grids' columns and editing rules; clearing a row's box takes it out.
class CFormViewSelectPara : public CParaGridView {
    Q_OBJECT
public:
    explicit CFormViewSelectPara(const CKSLanHandle* lan, QWidget* parent = nullptr);

protected:
    void Fill() override;
    void OnSelectionChanged(int group, int number, bool selected) override;
};
