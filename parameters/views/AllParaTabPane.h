#pragma once

#include "ParaGridView.h"

#include <QTabWidget>

#include <array>

class CFormViewMould;
class CFormviewModifyPara;
class CFormviewParaEdit;

// The parameter views of one drive as tabs: all parameters, the modification history and
// a grid per function-code group, filled when its tab is first shown.
class CAllParaTabPane : public QTabWidget {
    Q_OBJECT
public:
    static constexpr int kGroups = 30;

    CAllParaTabPane(const CKSLanHandle* lan, CMachine* machine, const ParaMessageRoute& route,
                    QWidget* parent = nullptr);

    CFormviewParaEdit* AllParameters() const { return m_all; }
    CFormviewModifyPara* History() const { return m_history; }
    // The grid of a group; null for a group the drive's model does not have.
    CFormViewMould* Grid(int group) const;

private:
    void OnTab(int index);

    CMachine* m_machine;
    CFormviewParaEdit* m_all;
    CFormviewModifyPara* m_history;
    std::array<CFormViewMould*, kGroups> m_grids{};
};
