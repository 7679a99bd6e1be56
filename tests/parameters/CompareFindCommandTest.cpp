// The main frame's compare and find commands on the drive selected in the project tree.
#include "CommandIds.h"
#include "DlgCompareCode.h"
#include "DlgFindCode.h"
#include "LinkControls.h"
#include "MainFrame.h"
#include "NewMachineDlg.h"
#include "NewProjectDlg.h"
#include "ProgramFixture.h"
#include "ProjectHolder.h"
#include "ProjectView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

class CompareFindCommandTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        const QString projects = m_temp.filePath("projects");
        m_answers["CNewProjectDlg"] = [projects](QDialog& dialog) {
            dialog.show();
            auto& d = static_cast<CNewProjectDlg&>(dialog);
            d.ControlAs<QLineEdit>(CNewProjectDlg::kNameEdit)->setText("Plant");
            d.ControlAs<QLineEdit>(CNewProjectDlg::kFolderEdit)->setText(projects);
            d.accept();
            return d.result();
        };
        // A drive on a UDP address where nothing answers: it never comes on line.
        m_answers["CNewMachineDlg"] = [](QDialog& dialog) {
            dialog.show();
            auto& d = static_cast<CNewMachineDlg&>(dialog);
            auto* models = d.ControlAs<QComboBox>(CNewMachineDlg::kModelList);
            models->setCurrentIndex(models->findData(QString("VX410")));
            tagConverterInfo link;
            link.nLinkType = 1;
            link.nEthernetAddress = int32_t(0x7F0000FEu);
            link.nEthernetPort1 = 6000;
            link.nEthernetPort2 = 6001;
            d.Link().Load(link);
            d.ControlAs<QLineEdit>(CNewMachineDlg::kNameEdit)->setText("fan");
            d.accept();
            return d.result();
        };
        ASSERT_TRUE(Start());
        QDir().mkpath(projects);
        Frame().OnCommand(ID_PRO_NEW);
        m_drive = CProjectHolder::Instance().FindMachine("fan");
        ASSERT_NE(m_drive, nullptr);
        Frame().ProjectView()->SelectMachine(m_drive);
    }

    CMainFrame& Frame() { return *m_app->MainFrame(); }
    CDlgFindCode* FindDialog() { return Frame().findChild<CDlgFindCode*>(); }

    CMachine* m_drive = nullptr;
};

TEST_F(CompareFindCommandTest, FindSelectsTheGroupOfTheParameterFoundAndIsOpenedOnce) {
    Frame().OnCommand(ID_FUNCCODE_FIND);
    QPointer<CDlgFindCode> find = FindDialog();
    ASSERT_TRUE(find);
    EXPECT_TRUE(find->isVisible());
    find->TextEdit()->setText("p3.7");
    find->ControlAs<QPushButton>(1)->click();
    const tagMachineTreeitem item = CProjectView::ItemOf(Frame().ProjectView()->currentItem());
    EXPECT_EQ(item.pMachine, m_drive);
    EXPECT_EQ(item.nKind, TREE_GROUP);
    EXPECT_EQ(item.nGroup, 3);

    Frame().OnCommand(ID_FUNCCODE_FIND);
    EXPECT_EQ(Frame().findChildren<CDlgFindCode*>().size(), 1);
    find->close();
    Pump();
    EXPECT_TRUE(find.isNull());
    Frame().OnCommand(ID_FUNCCODE_FIND);
    EXPECT_NE(FindDialog(), nullptr);
}

TEST_F(CompareFindCommandTest, CompareOfADriveOffLineAsksFirstAndListsOnlyWhenTold) {
    ASSERT_NE(m_drive->GetConnectState(), 0);
    m_replies[Text("IDS_CDlgCompareCode_str4")] = QMessageBox::No;
    Frame().OnCommand(ID_FUNCCODE_COMPARE);
    EXPECT_EQ(m_messages.back(), Text("IDS_CDlgCompareCode_str4"));
    EXPECT_EQ(std::count(m_dialogs.begin(), m_dialogs.end(), "CDlgCompareCode"), 0);

    m_replies[Text("IDS_CDlgCompareCode_str4")] = QMessageBox::Yes;
    Frame().OnCommand(ID_FUNCCODE_COMPARE);
    EXPECT_EQ(std::count(m_dialogs.begin(), m_dialogs.end(), "CDlgCompareCode"), 1);
}

} // namespace
