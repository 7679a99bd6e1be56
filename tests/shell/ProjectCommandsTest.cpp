// The project commands of the main frame: their messages, refusals and what they leave
// on disk, and the rule that messages of a removed drive reach nobody.
#include "ProjectCommands.h"
#include "CommandIds.h"
#include "DlgSet.h"
#include "FormViewPane.h"
#include "LinkControls.h"
#include "MachineDefine.h"
#include "MainFrame.h"
#include "ModelRegistry.h"
#include "NewMachineDlg.h"
#include "NewProjectDlg.h"
#include "ProgramFixture.h"
#include "ProjectHolder.h"
#include "ProjectView.h"
#include "SelectDelDlg.h"
#include "TreeListCtrl.h"

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QUrl>

#include <fstream>

namespace {

// Builds converter settings for one drive; each host number gives its own address, e.g. host 2
// gives 0x7F000002, and both ports are fixed.
tagConverterInfo EthernetDrive(uint32_t host) {
    tagConverterInfo info;
    info.nLinkType = 1;
    info.nEthernetAddress = int32_t(0x7F000000u + host);
    info.nEthernetPort1 = 6000;
    info.nEthernetPort2 = 6001;
    return info;
}

// SetUp registers answers for the new-project and new-machine dialogs that read the fields below
// when a dialog opens, then starts the program.
class ProjectCommandsTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // Projects are created inside the temporary folder of the fixture.
        m_projects = m_temp.filePath("projects");
        QDir().mkpath(m_projects);
        // Name and folder are taken from the fields when the dialog opens, so a test sets the
        // fields before sending the command.
        m_answers["CNewProjectDlg"] = [this](QDialog& dialog) {
            dialog.show();
            auto& d = static_cast<CNewProjectDlg&>(dialog);
            d.ControlAs<QLineEdit>(CNewProjectDlg::kNameEdit)->setText(m_projectName);
            d.ControlAs<QLineEdit>(CNewProjectDlg::kFolderEdit)->setText(m_projects);
            d.accept();
            return d.result();
        };
        // Picks the model whose item data equals m_model, gives the link the next host number and
        // the drive the name in m_driveName.
        m_answers["CNewMachineDlg"] = [this](QDialog& dialog) {
            dialog.show();
            auto& d = static_cast<CNewMachineDlg&>(dialog);
            auto* models = d.ControlAs<QComboBox>(CNewMachineDlg::kModelList);
            models->setCurrentIndex(models->findData(QString::fromStdString(m_model)));
            // Post-increment: the first drive gets host 2, the second host 3, so no two drives
            // share an address.
            d.Link().Load(EthernetDrive(m_nextHost++));
            d.ControlAs<QLineEdit>(CNewMachineDlg::kNameEdit)->setText(m_driveName);
            d.accept();
            return d.result();
        };
        // If the start fails, ASSERT ends the test before any command is sent.
        ASSERT_TRUE(Start());
    }

    CMainFrame& Frame() { return *m_app->MainFrame(); }
    CProjectHolder& Holder() { return CProjectHolder::Instance(); }
    // A project file sits in a folder of its own name: "Plant" gives projects/Plant/Plant.ipj.
    QString ProjectFile(const QString& name) const {
        return m_projects + "/" + name + "/" + name + ".ipj";
    }
    // Drive names as the tree shows them, in tree order, read from the first column of each
    // top-level item.
    std::vector<std::string> TreeDrives() const {
        std::vector<std::string> names;
        const CProjectView& tree = *m_app->MainFrame()->ProjectView();
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            names.push_back(tree.topLevelItem(i)->text(0).toStdString());
        return names;
    }
    // The drive name goes to the first drive, since the new-project command also opens the
    // new-machine dialog, e.g. ("Plant", "fan") gives one drive "fan".
    void NewProject(const char* name, const char* drive) {
        m_projectName = name;
        m_driveName = drive;
        Frame().OnCommand(ID_PRO_NEW);
    }

    QString m_projects;
    QString m_projectName;
    QString m_driveName;
    // Model for the next drive; m_nextHost is the host number of the next new drive.
    std::string m_model = "VX410";
    uint32_t m_nextHost = 2;
};

TEST_F(ProjectCommandsTest, NewOpenAndCloseWithTheirQuestionsAndRefusals) {
    NewProject("Plant", "fan");
    ASSERT_TRUE(Holder().IsOpen());
    EXPECT_TRUE(QFileInfo::exists(ProjectFile("Plant")));
    EXPECT_EQ(TreeDrives(), std::vector<std::string>{"fan"});
    EXPECT_TRUE(Frame().windowTitle().endsWith("Plant"));
    EXPECT_TRUE(Frame().Action(ID_PRO_CLOSE)->isEnabled());
    EXPECT_TRUE(m_messages.empty());

    // The open project again: refused, and it stays open.
    m_openFile = ProjectFile("Plant");
    // Opening the project already open is refused with IDS_CMainFrame_str13, and the project stays
    // open.
    Frame().OnCommand(ID_PRO_OPEN);
    EXPECT_EQ(m_messages, std::vector<std::string>{Text("IDS_CMainFrame_str13")});
    EXPECT_TRUE(Holder().IsOpen());

    // A new project while one is open: No keeps it untouched, Yes replaces it.
    m_messages.clear();
    // IDS_CMainFrame_str14 asks before an open project is replaced; No keeps the path and writes
    // no file for the new project.
    m_replies[Text("IDS_CMainFrame_str14")] = QMessageBox::No;
    NewProject("Other", "pump");
    EXPECT_EQ(m_messages, std::vector<std::string>{Text("IDS_CMainFrame_str14")});
    EXPECT_EQ(Holder().ProjectPath(), ProjectFile("Plant").toStdString());
    EXPECT_FALSE(QFileInfo::exists(ProjectFile("Other")));
    m_replies.clear();
    // With no reply registered the answer is yes: the new project replaces the old one and the
    // tree shows only its drive.
    NewProject("Other", "pump");
    EXPECT_EQ(Holder().ProjectPath(), ProjectFile("Other").toStdString());
    EXPECT_EQ(TreeDrives(), std::vector<std::string>{"pump"});

    // Opening another one: No keeps the open project.
    m_messages.clear();
    m_replies[Text("IDS_CMainFrame_str14")] = QMessageBox::No;
    m_openFile = ProjectFile("Plant");
    Frame().OnCommand(ID_PRO_OPEN);
    EXPECT_EQ(Holder().ProjectPath(), ProjectFile("Other").toStdString());
    m_replies.clear();

    // A file that is no project: the open fails and leaves no project open.
    const QString broken = m_projects + "/broken.ipj";
    std::ofstream(broken.toStdString()) << "not a project";
    m_openFile = broken;
    m_messages.clear();
    Frame().OnCommand(ID_PRO_OPEN);
    // The question comes first and the old project is closed on yes, so when the open then fails
    // with IDS_CMainFrame_str38 no project is left open.
    EXPECT_EQ(m_messages, (std::vector<std::string>{Text("IDS_CMainFrame_str14"),
                                                    Text("IDS_CMainFrame_str38")}));
    EXPECT_FALSE(Holder().IsOpen());
    EXPECT_TRUE(TreeDrives().empty());
    EXPECT_FALSE(Frame().Action(ID_PRO_CLOSE)->isEnabled());

    m_openFile = ProjectFile("Plant");
    Frame().OnCommand(ID_PRO_OPEN);
    EXPECT_EQ(TreeDrives(), std::vector<std::string>{"fan"});

    // Close asks; No keeps the project.
    m_replies[Text("IDS_CChildFrame_str1")] = QMessageBox::No;
    Frame().OnCommand(ID_PRO_CLOSE);
    EXPECT_TRUE(Holder().IsOpen());
    m_replies.clear();
    Frame().OnCommand(ID_PRO_CLOSE);
    EXPECT_FALSE(Holder().IsOpen());
    EXPECT_TRUE(TreeDrives().empty());
}

TEST_F(ProjectCommandsTest, SaveAsTellsWhetherTheCopyWasWritten) {
    NewProject("Plant", "fan");
    // A plain file used as the folder of the save path makes the copy impossible to write, which
    // gives IDS_CMainFrame_str17.
    const QString blocker = m_temp.filePath("a-file");
    std::ofstream(blocker.toStdString()) << "x";
    m_saveFile = blocker + "/Copy.ipj"; // a folder that cannot exist
    Frame().OnCommand(ID_PRO_SAVE_AS);
    EXPECT_EQ(m_messages, std::vector<std::string>{Text("IDS_CMainFrame_str17")});

    m_messages.clear();
    // With the folder made first, the copy is written with IDS_CMainFrame_str16 and a drive folder
    // "fan" beside it.
    QDir().mkpath(m_projects + "/Copy");
    m_saveFile = m_projects + "/Copy/Copy.ipj";
    Frame().OnCommand(ID_PRO_SAVE_AS);
    EXPECT_EQ(m_messages, std::vector<std::string>{Text("IDS_CMainFrame_str16")});
    EXPECT_TRUE(QFileInfo::exists(m_saveFile));
    EXPECT_TRUE(QFileInfo(m_projects + "/Copy/fan").isDir());
    // The copy opens with the same drives.
    m_openFile = m_saveFile;
    Frame().OnCommand(ID_PRO_OPEN);
    EXPECT_EQ(Holder().ProjectPath(), m_saveFile.toStdString());
    EXPECT_EQ(TreeDrives(), std::vector<std::string>{"fan"});
}

TEST_F(ProjectCommandsTest, AddsAndRemovesDrives) {
    NewProject("Plant", "fan");
    m_driveName = "pump";
    // The second drive gets another model, to check that the model is kept for each drive.
    m_model = "VX7100";
    Frame().OnCommand(ID_MENU_OPERATE_ADD);
    EXPECT_EQ(TreeDrives(), (std::vector<std::string>{"fan", "pump"}));
    // After two drives MaxNameNum is 2.
    EXPECT_EQ(Holder().MaxNameNum(), 2);
    ASSERT_EQ(Holder().Drives().size(), 2u);
    EXPECT_EQ(Holder().Drives()[1].strMachineType, "VX7100");

    // The remove dialog lists the drives; OK without a choice is refused.
    int chosen = -1;
    m_answers["CSelectDelDlg"] = [&chosen](QDialog& dialog) {
        dialog.show();
        auto& d = static_cast<CSelectDelDlg&>(dialog);
        // The dialog lists both drives each time it opens.
        EXPECT_EQ(d.List()->GetItemCount(), 2);
        if (chosen >= 0)
            d.List()->SetFocusItem(d.List()->GetItemOfRow(chosen));
        d.accept();
        return d.result();
    };
    // OK with no row chosen is refused with IDS_CSelectDelDlg_str4 and removes nothing.
    Frame().OnCommand(ID_MENU_OPERATE_DEL);
    EXPECT_EQ(m_messages, std::vector<std::string>{Text("IDS_CSelectDelDlg_str4")});
    EXPECT_EQ(TreeDrives().size(), 2u);

    m_messages.clear();
    // Row 0 is "fan"; removing it shows IDS_CSelectDelDlg_str3, drops it from the tree and deletes
    // its folder.
    chosen = 0;
    Frame().OnCommand(ID_MENU_OPERATE_DEL);
    EXPECT_EQ(m_messages, std::vector<std::string>{Text("IDS_CSelectDelDlg_str3")});
    EXPECT_EQ(TreeDrives(), std::vector<std::string>{"pump"});
    EXPECT_FALSE(QFileInfo::exists(m_projects + "/Plant/fan"));
}

// Messages carry the machine object as a raw pointer; one posted for a drive that was
// removed meanwhile must reach no view.
TEST_F(ProjectCommandsTest, MessagesOfARemovedDriveReachNoView) {
    NewProject("Plant", "fan");
    m_driveName = "pump";
    Frame().OnCommand(ID_MENU_OPERATE_ADD);
    ASSERT_EQ(Holder().Count(), 2u);
    std::vector<uintptr_t> seen;
    QObject owner;
    // The handler belongs to owner and records the machine pointer of each link-state message.
    Frame().Router().Register(
        WM_MACHINE_LINK_STATE, &owner,
        [&seen](uint32_t, uintptr_t machine, intptr_t) { seen.push_back(machine); });
    const auto fan = uintptr_t(Holder().FindMachine("fan"));
    // A posted message is handled only when events are processed, so the record stays empty until
    // Pump.
    Frame().PostMessage(WM_MACHINE_LINK_STATE, fan, kMachineLost);
    Pump();
    EXPECT_EQ(seen, std::vector<uintptr_t>{fan});

    // Posted before the drive is removed, so it is still queued when "fan" goes; after Pump the
    // record must still hold only the first message.
    Frame().PostMessage(WM_MACHINE_LINK_STATE, fan, kMachineLost);
    m_answers["CSelectDelDlg"] = [](QDialog& dialog) {
        auto& d = static_cast<CSelectDelDlg&>(dialog);
        d.List()->SetFocusItem(d.List()->GetItemOfRow(0));
        d.accept();
        return d.result();
    };
    Frame().OnCommand(ID_MENU_OPERATE_DEL);
    ASSERT_EQ(Holder().Count(), 1u);
    Pump();
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ProjectCommandsTest, ExtendedModeListsTheHiddenGroup) {
    NewProject("Plant", "fan");
    const auto data = CModelRegistry::Instance().Find("VX410", "");
    ASSERT_TRUE(data);
    // The hidden group number is entry 4 of the machine-list record of the model; checking its
    // parameter count keeps its absence from being due to an empty group.
    const int hidden = CModelRegistry::Instance().MachineListRecord("VX410")->values[4];
    ASSERT_GT(data->ParameterCount(hidden), 0);
    CMachine* fan = Holder().FindMachine("fan");
    const auto groups = Frame().ProjectView()->GroupsOf(fan);
    // In normal mode the hidden group is missing, and every group listed has parameters.
    EXPECT_EQ(std::count(groups.begin(), groups.end(), hidden), 0);
    for (int group : groups)
        EXPECT_GT(data->ParameterCount(group), 0);

    m_answers["CDlgPass"] = [](QDialog& dialog) {
        dialog.findChild<QLineEdit*>()->setText("58316");
        dialog.accept();
        return dialog.result();
    };
    // Entering extended mode with the access code; Pump lets the tree rebuild before it is read.
    Frame().OnCommand(ID_EXTEND_ENTER);
    Pump();
    auto extended = Frame().ProjectView()->GroupsOf(Holder().FindMachine("fan"));
    // Extended mode adds exactly the hidden group and keeps the list sorted.
    EXPECT_EQ(extended.size(), groups.size() + 1);
    EXPECT_TRUE(std::is_sorted(extended.begin(), extended.end()));
    EXPECT_EQ(std::count(extended.begin(), extended.end(), hidden), 1);
    Frame().OnCommand(ID_EXTEND_LEAVE);
    Pump();
    // Leaving gives back the very same list as before.
    EXPECT_EQ(Frame().ProjectView()->GroupsOf(fan), groups);
}

} // namespace

namespace {

TEST_F(ProjectCommandsTest, OpeningNamesTheDamagedRecordFilesItMovedAside) {
    NewProject("Plant", "fan");
    // Closes with no question, so the log holds only what the open produces.
    Frame().Commands().CloseWithoutAsking();
    const std::string mark = (m_projects + "/Plant/fan/mark.db").toStdString();
    ASSERT_TRUE(std::filesystem::exists(mark));
    // The record file is overwritten with plain text so that it no longer reads as a record file.
    std::ofstream(mark, std::ios::trunc) << "no container";
    m_openFile = ProjectFile("Plant");
    Frame().OnCommand(ID_PRO_OPEN);
    // The open still succeeds and gives one message naming both the drive and the full file path,
    // with no placeholder left unfilled.
    EXPECT_TRUE(Holder().IsOpen());
    ASSERT_EQ(m_messages.size(), 1u);
    const std::string& text = m_messages[0];
    EXPECT_NE(text.find("fan"), std::string::npos) << text;
    EXPECT_NE(text.find(mark), std::string::npos) << text;
    EXPECT_EQ(text.find("%s"), std::string::npos) << text;
}

} // namespace

namespace {

TEST_F(ProjectCommandsTest, ADroppedProjectFileOpens) {
    NewProject("Plant", "fan");
    Frame().Commands().CloseWithoutAsking();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(ProjectFile("Plant"))});
    // Dragging a local project file over the frame is accepted.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Frame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Dropping it opens that project.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Frame(), &drop);
    EXPECT_EQ(Holder().ProjectPath(), ProjectFile("Plant").toStdString());

    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(m_projects + "/notes.txt")});
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    // The event is marked refused before sending, so afterwards only the decision of the frame can
    // have accepted it; a .txt file stays refused.
    refused.setAccepted(false);
    QApplication::sendEvent(&Frame(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

} // namespace

namespace {

TEST_F(ProjectCommandsTest, TreeItemsOpenTheirViewOnceAndTheViewsGoWithTheDrive) {
    NewProject("Plant", "fan");
    CProjectView& tree = *Frame().ProjectView();
    QTreeWidgetItem* drive = tree.topLevelItem(0);
    ASSERT_NE(drive, nullptr);
    QTreeWidgetItem* group = nullptr;
    QTreeWidgetItem* status = nullptr;
    // The first group item and the status item among the drive's children are found through the
    // kind that ItemOf reports.
    for (int i = 0; i < drive->childCount(); ++i) {
        const tagMachineTreeitem link = CProjectView::ItemOf(drive->child(i));
        if (link.nKind == TREE_GROUP && !group)
            group = drive->child(i);
        if (link.nKind == TREE_STATUS)
            status = drive->child(i);
    }
    ASSERT_TRUE(group && status);
    // The first group item's caption starts with "P00 ".
    EXPECT_TRUE(group->text(0).startsWith("P00 "));
    // Two double-clicks on the same group open a single view window, titled with drive and group.
    for (int twice = 0; twice < 2; ++twice) {
        tree.setCurrentItem(group);
        emit tree.itemDoubleClicked(group, 0);
    }
    ASSERT_EQ(Frame().MdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(Frame().MdiArea()->subWindowList()[0]->windowTitle().startsWith("fan - P00"));

    // The status item switches the bottom pane to tab 2 and opens no view window.
    emit tree.itemDoubleClicked(status, 0);
    EXPECT_EQ(Frame().BottomPane()->ActiveIndex(), 2);
    EXPECT_EQ(Frame().MdiArea()->subWindowList().size(), 1);

    // With no reply registered the close goes through and takes the view windows of the drive with
    // it.
    Frame().OnCommand(ID_PRO_CLOSE);
    EXPECT_TRUE(Frame().MdiArea()->subWindowList().isEmpty());
}

} // namespace

namespace {

TEST_F(ProjectCommandsTest, SettingsDialogReachesTheRunningDrives) {
    NewProject("Plant", "fan");
    CMachine* fan = Holder().FindMachine("fan");
    // The interval must not already be 7000, so that the check below proves a change.
    ASSERT_NE(fan->RecordInterval(), 7000u);
    m_answers["CDlgSet"] = [](QDialog& dialog) {
        dialog.show();
        // A save time of "7" is stored as typed and reaches the running drive as 7000.
        static_cast<CDlgSet&>(dialog).ControlAs<QLineEdit>(CDlgSet::kSaveTimeEdit)->setText("7");
        dialog.accept();
        return dialog.result();
    };
    Frame().OnCommand(ID_SOFT_SET);
    EXPECT_EQ(Stored("SAVE-TIME"), "7");
    EXPECT_EQ(fan->RecordInterval(), 7000u);
}

} // namespace

namespace {

TEST_F(ProjectCommandsTest, StatusBarNamesTheCodeADriveReported) {
    NewProject("Plant", "fan");
    const auto fan = uintptr_t(Holder().FindMachine("fan"));
    // Selecting the drive makes the status bar show what it reports.
    Frame().ProjectView()->SelectMachine(Holder().FindMachine("fan"));
    const struct {
        // Notices of 0x2000 in the upper 16 bits differ in the low part: 2 gives
        // IDS_CMainFrame_str28 and IDS_CMachine_str49 joined by a space, 5 only str28, 100 str25,
        // and kNoticeLinkUp clears the field.
        intptr_t notice;
        std::string shown;
    } cases[] = {
        {(0x2000 << 16) + 2, Text("IDS_CMainFrame_str28") + " " + Text("IDS_CMachine_str49")},
        {(0x2000 << 16) + 5, Text("IDS_CMainFrame_str28")}, // a slot the texts leave empty
        {(0x2000 << 16) + 100, Text("IDS_CMainFrame_str25")},
        {kNoticeLinkUp, ""},
    };
    for (const auto& c : cases) {
        Frame().PostMessage(WM_MACHINE_NOTICE, fan, c.notice);
        Pump();
        EXPECT_EQ(Frame().StatusText(CMainFrame::STATUS_NOTICE).toStdString(), c.shown) << c.notice;
    }
    // The link field shows IDS_CMainFrame_str24 for this drive.
    EXPECT_EQ(Frame().StatusText(CMainFrame::STATUS_LINK).toStdString(),
              Text("IDS_CMainFrame_str24"));
}

} // namespace
