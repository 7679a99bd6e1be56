#pragma once

#include "DialogBase.h"
#include "FileBaseDefine.h"

#include <vector>

class CLinkControls;
class CMachine;

// Changes the link settings of a drive of the project. On OK the drive's record takes
// the new settings and, when one is given, its machine object reconnects with them.
class CDlgSetCommu : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 431;

    // project: every drive of the project; edited: the position of the drive changed
    // (a position outside the project edits a drive not in it yet); machine may be null.
    CDlgSetCommu(CKSLanHandle* lanHandle, std::vector<tagConverterInfo> project, int edited,
                 CMachine* machine, QWidget* parent = nullptr);

    // The drive's record with the settings shown; after OK the ones confirmed.
    const tagConverterInfo& Info() const { return m_info; }
    CLinkControls& Link() const { return *m_link; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<tagConverterInfo> m_project;
    int m_edited;
    CMachine* m_machine;
    tagConverterInfo m_info;
    CLinkControls* m_link = nullptr;
};
