#pragma once

#include "ParaGridView.h"

// The grid of one function-code group of a drive.
class CFormViewMould : public CParaGridView {
    Q_OBJECT
public:
    CFormViewMould(const CKSLanHandle* lan, int group, QWidget* parent = nullptr);

    int Group() const { return m_group; }
    // "Group P%02d" (or its hexadecimal form), a blank and the group's name.
    QString Caption() const;

protected:
    void Fill() override;
    uint32_t ShownGroups() const override { return 1u << m_group; }

private:
    const int m_group;
};
