// Start-up and exit of the program, the main frame's panes, language switch, extended
// mode and what the desktop's accessibility interface can read.
#include "CommandIds.h"
#include "DlgPass.h"
#include "FormViewPane.h"
#include "LinkStatusKeys.h"
#include "MachineDefine.h"
#include "MainFrame.h"
#include "PasswordScramble.h"
#include "ProgramFixture.h"
#include "ProjectView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>

namespace {

namespace fs = std::filesystem;

class ProgramStartTest : public ProgramFixture {};

// Each case damages one thing in a fresh program folder, then checks that the start fails with
// exactly one message, no main frame exists, and the welcome dialog was or was not shown first.
TEST_F(ProgramStartTest, StopsWithItsMessageWhenAStepFails) {
    const struct {
        const char* name;
        // Gets the program folder path and removes or replaces one file or folder in it.
        std::function<void(const std::string& folder)> spoil;
        std::string message; // empty: the text of IDS_CKELMStudioApp_str1
        // Whether "CDlgWelcome" must be the first recorded dialog, that is, whether the failure
        // comes after the welcome dialog was shown.
        bool splash;
    } cases[] = {
        {"no settings file", [](const std::string& f) { fs::remove(f + "/setting.ini"); },
         "[setting.ini] not found!", false},
        {"no language files", [](const std::string& f) { fs::remove(f + "/Language"); },
         "Load language file failed!", false},
        {"no machine list",
         [](const std::string& f) {
             // The Database folder is replaced by an empty one rather than only removed, so the
             // folder exists but holds no machine list; this failure is expected only after the
             // welcome dialog.
             fs::remove(f + "/Database");
             fs::create_directory(f + "/Database");
         },
         "*", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The instance of the previous case is ended first so that its state does not reach the
        // next case; on the first pass m_app can still be null.
        if (m_app)
            m_app->ExitInstance();
        // Both logs are cleared so that the size checks below count only what this case produced.
        m_messages.clear();
        m_dialogs.clear();
        // Each case gets a folder named after itself, so cases share no files.
        MakeProgramFolder(c.name);
        c.spoil(m_folder);
        EXPECT_FALSE(Start());
        // ASSERT rather than EXPECT, because m_messages[0] below would be out of range on an empty
        // log.
        ASSERT_EQ(m_messages.size(), 1u);
        // "*" marks a message whose text the case does not fix; for it, only the presence of some
        // text is checked.
        if (c.message != "*")
            EXPECT_EQ(m_messages[0], c.message);
        else
            EXPECT_FALSE(m_messages[0].empty());
        // An empty dialog log compares as false, so a case with splash false also passes when no
        // dialog opened at all.
        EXPECT_EQ(!m_dialogs.empty() && m_dialogs[0] == "CDlgWelcome", c.splash);
        EXPECT_EQ(m_app->MainFrame(), nullptr);
        // Only the settings and language cases, whose messages start with '[' or 'L', expect the
        // application name "Error"; the "*" case is not checked here.
        if (c.message[0] == '[' || c.message[0] == 'L') {
            EXPECT_EQ(QApplication::applicationName(), "Error");
        }
    }
}

TEST_F(ProgramStartTest, ASecondCopyEndsBeforeTheSplash) {
    // Taking the instance lock here makes Start meet a lock already held; tryLock(0) returns at
    // once instead of waiting.
    QLockFile first(CKELMStudioApp::InstanceLockPath());
    ASSERT_TRUE(first.tryLock(0));
    EXPECT_FALSE(Start());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], Text("IDS_CKELMStudioApp_str1"));
    // No dialog at all shows that the refusal comes before the welcome dialog.
    EXPECT_TRUE(m_dialogs.empty());
    first.unlock();
    m_messages.clear();
    // The refused instance is ended before the second Start, which then finds the lock free.
    m_app->ExitInstance();
    EXPECT_TRUE(Start()); // the lock of the first copy is gone with it
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ProgramStartTest, LogsInOnlyWhenAPasswordIsSet) {
    // An empty PALO value means no password, so the start logs in by itself and the welcome dialog
    // is the only dialog.
    Setting("PALO", "");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(m_app->IsLoggedIn());
    EXPECT_EQ(m_dialogs, std::vector<std::string>{"CDlgWelcome"});
    m_app->ExitInstance();

    // A cancelled log-in leaves the program running, and every command that changes
    // stored data asks for the log-in again; declining ends the command.
    Setting("PALO", ScramblePassword("secret"));
    m_dialogs.clear();
    ASSERT_TRUE(Start());
    ASSERT_NE(m_app->MainFrame(), nullptr);
    EXPECT_FALSE(m_app->IsLoggedIn());
    EXPECT_EQ(m_dialogs, (std::vector<std::string>{"CDlgWelcome", "CDlgLoading"}));
    // Cancel to this question declines the log-in, so each command below must stop right after
    // asking.
    m_replies[Text("IDS_CDlgLoading_str3")] = QMessageBox::Cancel;
    for (int command : {ID_PRO_NEW, ID_PRO_OPEN, ID_SOFT_SET, ID_PASSWORD}) {
        m_messages.clear();
        m_app->MainFrame()->OnCommand(command);
        // Each command shows only the log-in question; the command id is streamed to name the
        // failing one.
        EXPECT_EQ(m_messages, std::vector<std::string>{Text("IDS_CDlgLoading_str3")}) << command;
    }
    // Still two dialogs: declining the question opens neither a log-in dialog nor the dialog of
    // the command.
    EXPECT_EQ(m_dialogs.size(), 2u);

    // Logging in through the question lets the command go on.
    m_replies.clear();
    // From now on the log-in dialog gets the stored password typed in and is accepted.
    m_answers["CDlgLoading"] = [](QDialog& dialog) {
        dialog.show();
        dialog.findChild<QLineEdit*>()->setText("secret");
        dialog.accept();
        return dialog.result();
    };
    // With the log-in done through the question, the command goes on and its new-project dialog is
    // the last one opened.
    m_app->MainFrame()->OnCommand(ID_PRO_NEW);
    EXPECT_TRUE(m_app->IsLoggedIn());
    EXPECT_EQ(m_dialogs.back(), "CNewProjectDlg");
}

TEST_F(ProgramStartTest, BottomTabsFollowTheWindowSection) {
    // Tab 3 is hidden and also made active, to check that a hidden tab keeps the active index.
    Setting("pane_3", "false", "Window");
    Setting("pane_active", "3", "Window");
    ASSERT_TRUE(Start());
    CMainFrame& frame = *m_app->MainFrame();
    CFormViewPane& pane = *frame.BottomPane();
    ASSERT_EQ(pane.count(), CFormViewPane::kTabCount);
    // Expected captions in tab order; the caption at index 2 comes from the texts of CProjectView,
    // the others from CMainFrame.
    const char* captions[] = {"IDS_CMainFrame_str2", "IDS_CMainFrame_str3", "IDS_CProjectView_str3",
                              "IDS_CMainFrame_str4", "IDS_CMainFrame_str5", "IDS_CMainFrame_str6",
                              "IDS_CMainFrame_str7"};
    for (int i = 0; i < pane.count(); ++i) {
        EXPECT_EQ(pane.tabText(i).toStdString(), Text(captions[i]));
        // Only tab 3 is hidden, following pane_3=false; every other tab is shown by default.
        EXPECT_EQ(pane.IsTabShown(i), i != 3) << i;
    }
    EXPECT_EQ(pane.ActiveIndex(), 3); // a hidden tab still holds the active index

    // Each view command toggles one tab and stores its pane_N value at once: ID_VIEW_PROPERTIESWND
    // goes with tab 3, ID_VIEW_OUTPUTALARM with tab 0.
    frame.OnCommand(ID_VIEW_PROPERTIESWND);
    EXPECT_TRUE(pane.IsTabShown(3));
    EXPECT_EQ(Stored("pane_3", "Window"), "true");
    frame.OnCommand(ID_VIEW_OUTPUTALARM);
    EXPECT_FALSE(pane.IsTabShown(0));
    EXPECT_EQ(Stored("pane_0", "Window"), "false");
    frame.OnCommand(ID_VIEW_OUTPUTUNIT); // shown already: hides
    frame.OnCommand(ID_VIEW_OUTPUTUNIT); // and shows and activates again
    // ID_VIEW_OUTPUTUNIT goes with tab 6; showing it again makes it active, and pane_active is
    // stored as "6".
    EXPECT_EQ(pane.ActiveIndex(), 6);
    EXPECT_EQ(Stored("pane_active", "Window"), "6");
}

TEST_F(ProgramStartTest, LanguageSwitchAsksAndEndsTheProgram) {
    ASSERT_TRUE(Start());
    CMainFrame& frame = *m_app->MainFrame();
    // Language commands are ID_LANGUAGE_FIRST plus a language index: 0 is English, the language in
    // use, and 1 is Chinese.
    const int english = ID_LANGUAGE_FIRST;
    const int chinese = ID_LANGUAGE_FIRST + 1;

    frame.OnCommand(english); // the current language: nothing, not even the question
    EXPECT_TRUE(m_messages.empty());

    // While sampling runs, both the language switch and the layout reset are refused with
    // IDS_CMainFrame_str37, one message for each command.
    frame.SetSampling(true);
    frame.OnCommand(chinese);
    frame.OnCommand(ID_OPERATOR_RESETVIEW);
    EXPECT_EQ(m_messages, std::vector<std::string>(2, Text("IDS_CMainFrame_str37")));
    // Sampling is turned off again so that the switch below gets as far as its question.
    frame.SetSampling(false);

    // Chosen in the menu, as a user does.
    QAction* chineseItem = nullptr;
    // Every menu is searched for the action whose data is the Chinese command id; actions that
    // open a submenu are skipped.
    for (QMenu* menu : frame.menuBar()->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (action->data().toInt() == chinese && !action->menu())
                chineseItem = action;
    ASSERT_NE(chineseItem, nullptr);
    m_messages.clear();
    // No to the question keeps everything: the stored language stays "EN" and the frame stays
    // open.
    m_replies[Text("IDS_CMainFrame_str33")] = QMessageBox::No;
    chineseItem->trigger();
    EXPECT_EQ(m_messages, std::vector<std::string>{Text("IDS_CMainFrame_str33")});
    EXPECT_EQ(Stored("Language"), "EN");
    EXPECT_TRUE(frame.isVisible());
    EXPECT_FALSE(chineseItem->isChecked()); // the mark stays on the current language

    // With no reply registered the switch goes through: "CN" is stored and the frame is closed.
    m_replies.clear();
    frame.OnCommand(chinese);
    EXPECT_EQ(Stored("Language"), "CN");
    EXPECT_FALSE(frame.isVisible());
    // A language switch does not request a layout reset.
    EXPECT_FALSE(frame.ResetRequested());
}

TEST_F(ProgramStartTest, LayoutResetRemovesTheStoredLayoutAtExit) {
    ASSERT_TRUE(Start());
    m_app->MainFrame()->close(); // the exit question is answered Yes: the layout is kept
    // The stored layout lives in the config folder under Layout/CMainFrame.
    const QString layout = CMainFrame::ConfigFolder() + "/Layout/CMainFrame/layout.dat";
    m_app->ExitInstance();
    EXPECT_TRUE(QFileInfo::exists(layout));

    ASSERT_TRUE(Start());
    // The reset command only shows IDS_CMainFrame_str34 and marks the request; the layout file is
    // removed during ExitInstance.
    m_app->MainFrame()->OnCommand(ID_OPERATOR_RESETVIEW);
    EXPECT_EQ(m_messages.back(), Text("IDS_CMainFrame_str34"));
    EXPECT_TRUE(m_app->MainFrame()->ResetRequested());
    m_app->ExitInstance();
    EXPECT_FALSE(QFileInfo::exists(layout));
}

TEST_F(ProgramStartTest, ExitAsksFirstAndNoKeepsTheWindow) {
    ASSERT_TRUE(Start());
    CMainFrame& frame = *m_app->MainFrame();
    // Exit asks IDS_CMainFrame_str18 first; No keeps the main frame visible.
    m_replies[Text("IDS_CMainFrame_str18")] = QMessageBox::No;
    frame.OnCommand(ID_APP_EXIT);
    EXPECT_TRUE(frame.isVisible());
    m_replies.clear();
    // With no reply registered the exit goes through and the frame closes.
    frame.OnCommand(ID_APP_EXIT);
    EXPECT_FALSE(frame.isVisible());
}

TEST_F(ProgramStartTest, ExtendedModeTakesOnlyTheExactAccessCode) {
    ASSERT_TRUE(Start());
    CMainFrame& frame = *m_app->MainFrame();
    QString typed;
    // typed is captured by reference, so each loop pass changes the text typed into the dialog
    // without registering the answer again.
    m_answers["CDlgPass"] = [&typed](QDialog& dialog) {
        dialog.show();
        dialog.findChild<QLineEdit*>()->setText(typed);
        dialog.accept();
        return dialog.result();
    };
    // Leading or trailing spaces, a prefix, empty text and an extra character are each refused, so
    // the input is compared as typed, with no trimming.
    for (const char* code : {" 58316", "58316 ", "5831", "", "58316x"}) {
        typed = code;
        m_messages.clear();
        frame.OnCommand(ID_EXTEND_ENTER);
        // Each refusal shows IDS_CMainFrame_str15 once; the tried code is streamed to name the
        // failing case.
        EXPECT_EQ(m_messages, std::vector<std::string>{Text("IDS_CMainFrame_str15")}) << code;
        EXPECT_FALSE(CMainFrame::IsExtendedMode()) << code;
    }
    typed = "58316";
    frame.OnCommand(ID_EXTEND_ENTER);
    EXPECT_TRUE(CMainFrame::IsExtendedMode());
    // Leaving turns the static mode flag off again.
    frame.OnCommand(ID_EXTEND_LEAVE);
    EXPECT_FALSE(CMainFrame::IsExtendedMode());
}

TEST_F(ProgramStartTest, MenusCarryTheirCommandsAndTexts) {
    ASSERT_TRUE(Start());
    CMainFrame& frame = *m_app->MainFrame();
    // Each action must carry its command id as data and the translated text of its key.
    const std::pair<int, const char*> items[] = {
        {ID_PRO_NEW, "IDS_Pro_NEW"},
        {ID_PRO_OPEN, "IDS_Pro_OPEN"},
        {ID_PRO_CLOSE, "IDS_Pro_CLOSE"},
        {ID_PRO_SAVE_AS, "IDS_FILE_SAVE_AS"},
        {ID_APP_EXIT, "IDS_APP_EXIT"},
        {ID_VIEW_CLASSVIEW, "IDS_VIEW_CLASSVIEW"},
        {ID_VIEW_OUTPUTWND, "IDS_VIEW_OUTPUTWND"},
        {ID_VIEW_RUNPARA, "IDS_VIEW_RUNPARA"},
        {ID_VIEW_TOTAL, "IDS_MENU_VIEW_TOTAL"},
        {ID_OPERATOR_RESETVIEW, "IDS_OPERATOR_RESETVIEW"},
        {ID_SOFT_SET, "IDS_SOFT_SET"},
        {ID_PASSWORD, "IDS_PASSWORD"},
        {ID_MENU_OPERATE_ADD, "IDS_MENU_OPERATE_ADD"},
        {ID_MENU_OPERATE_DEL, "IDS_MENU_OPERATE_DEL"},
        {ID_MENU_OPERATE_OFFLINE, "IDS_MENU_OPERATE_OFFLINE"},
        {ID_MENU_OPERATE_ONLINE, "IDS_MENU_OPERATE_ONLINE"},
        {ID_APP_ABOUT, "IDS_MENU_HELP_ABOUT"},
        {ID_HELP_USER, "IDS_MENU_HELP_USER"},
        {ID_HELP_HELP, "IDS_MENU_HELP_HELP"},
    };
    for (const auto& [id, key] : items) {
        QAction* action = frame.Action(id);
        ASSERT_NE(action, nullptr) << key;
        EXPECT_EQ(action->data().toInt(), id);
        EXPECT_EQ(action->text().toStdString(), Text(key));
    }
    // Without a project the commands on a project or drive are off.
    for (int id : {ID_PRO_CLOSE, ID_PRO_SAVE_AS, ID_MENU_OPERATE_ADD, ID_MENU_OPERATE_DEL,
                   ID_MENU_OPERATE_ONLINE, ID_MENU_OPERATE_OFFLINE})
        EXPECT_FALSE(frame.Action(id)->isEnabled()) << id;
    // The language submenu is found by its translated title.
    const QList<QMenu*> menus = frame.menuBar()->findChildren<QMenu*>();
    const auto language = std::find_if(menus.begin(), menus.end(), [this](QMenu* m) {
        return m->title().toStdString() == Text("IDS_MENU_VIEW_LAN");
    });
    ASSERT_NE(language, menus.end());
    // Two entries; the first, English, carries the check mark since it is the language in use, and
    // the second carries the Chinese command id.
    ASSERT_EQ((*language)->actions().size(), 2);
    EXPECT_TRUE((*language)->actions()[0]->isChecked());
    EXPECT_EQ((*language)->actions()[1]->data().toInt(), ID_LANGUAGE_FIRST + 1);
}

// Every widget a user acts on or reads has a name the accessibility interface reports.
TEST_F(ProgramStartTest, EveryWidgetHasAnAccessibleName) {
    ASSERT_TRUE(Start());
    CMainFrame& frame = *m_app->MainFrame();
    // Pending events are processed before the widgets are collected.
    Pump();
    // The frame itself is checked along with all its descendants.
    std::vector<QWidget*> widgets{&frame};
    for (QWidget* w : frame.findChildren<QWidget*>())
        widgets.push_back(w);
    int checked = 0;
    for (QWidget* w : widgets) {
        // Only these control kinds are checked; widgets of any other kind are skipped.
        const bool acted = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                           qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                           qobject_cast<QTabBar*>(w) || qobject_cast<QMenu*>(w) ||
                           qobject_cast<QDockWidget*>(w) || qobject_cast<QMenuBar*>(w) ||
                           qobject_cast<QTabWidget*>(w);
        if (!acted)
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(face, nullptr);
        // The failure text names the widget class, its object name and the class of its parent, so
        // the widget can be found.
        EXPECT_FALSE(face->text(QAccessible::Name).isEmpty())
            << w->metaObject()->className() << " " << w->objectName().toStdString() << " in "
            << (w->parentWidget() ? w->parentWidget()->metaObject()->className() : "-");
        ++checked;
    }
    // More than ten checked widgets keeps the test from passing when the filter matched almost
    // nothing.
    EXPECT_GT(checked, 10);
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(frame.ProjectView());
    // The project tree reports exactly "CProjectView" as its name.
    EXPECT_EQ(tree->text(QAccessible::Name), "CProjectView");
}

TEST(LinkStatusKeysTest, NamesLinkStateAndLastNotice) {
    // Rows: without a drive only the state key is set; link 0 or 1 picks str23 or str24;
    // kNoticeOpenFailed gives IDS_CMachine_str45; notices with 0x2000 in the upper 16 bits and
    // 100, 101, 102 or 3 below give str25 to str28; a notice of 7 above kNoticeFaultLow gives no
    // notice key; mismatch gives str36 even with notice 0.
    const struct {
        bool drive;
        int link;
        int32_t state;
        intptr_t notice;
        bool mismatch;
        tagLinkStatusKeys keys;
    } cases[] = {
        {false, 0, 0, 0, false, {"", "IDS_CMainFrame_str35", ""}},
        {true,
         0,
         kMachineConnected,
         0,
         false,
         {"IDS_CMainFrame_str23", "IDS_CMainFrame_str20", ""}},
        {true, 1, kMachineReopened, 0, false, {"IDS_CMainFrame_str24", "IDS_CMainFrame_str22", ""}},
        {true,
         1,
         kMachineLost,
         kNoticeReleased,
         false,
         {"IDS_CMainFrame_str24", "IDS_CMainFrame_str21", ""}},
        {true,
         0,
         kMachineNeverConnected,
         kNoticeOpenFailed,
         false,
         {"IDS_CMainFrame_str23", "IDS_CMainFrame_str21", "IDS_CMachine_str45"}},
        {true,
         0,
         kMachineLost,
         (0x2000 << 16) + 100,
         false,
         {"IDS_CMainFrame_str23", "IDS_CMainFrame_str21", "IDS_CMainFrame_str25"}},
        {true,
         0,
         kMachineConnected,
         (0x2000 << 16) + 101,
         false,
         {"IDS_CMainFrame_str23", "IDS_CMainFrame_str20", "IDS_CMainFrame_str26"}},
        {true,
         0,
         kMachineConnected,
         (0x2000 << 16) + 102,
         false,
         {"IDS_CMainFrame_str23", "IDS_CMainFrame_str20", "IDS_CMainFrame_str27"}},
        {true,
         0,
         kMachineConnected,
         (0x2000 << 16) + 3,
         false,
         {"IDS_CMainFrame_str23", "IDS_CMainFrame_str20", "IDS_CMainFrame_str28"}},
        {true,
         0,
         kMachineConnected,
         (7 << 16) + kNoticeFaultLow,
         false,
         {"IDS_CMainFrame_str23", "IDS_CMainFrame_str20", ""}},
        {true,
         1,
         kMachineConnected,
         0,
         true,
         {"IDS_CMainFrame_str24", "IDS_CMainFrame_str20", "IDS_CMainFrame_str36"}},
    };
    for (const auto& c : cases) {
        // Returns three text keys, for the link, the state and the last notice; an empty key means
        // that field shows nothing.
        const tagLinkStatusKeys keys =
            LinkStatusKeys(c.drive, c.link, c.state, c.notice, c.mismatch);
        // The notice is streamed to tell which case failed.
        EXPECT_EQ(keys.link, c.keys.link) << c.notice;
        EXPECT_EQ(keys.state, c.keys.state) << c.notice;
        EXPECT_EQ(keys.notice, c.keys.notice) << c.notice;
    }
}

} // namespace

namespace {

TEST_F(ProgramStartTest, DarkPaletteIsAViewOptionKeptInTheWindowSection) {
    ASSERT_TRUE(Start());
    CMainFrame& frame = *m_app->MainFrame();
    // The desktop style and window colour are saved to check that switching the option off
    // restores them exactly.
    const QString desktopStyle = QApplication::style()->name();
    const QColor desktopWindow = QApplication::palette().color(QPalette::Window);
    EXPECT_FALSE(frame.Action(ID_VIEW_DARK)->isChecked());

    // Turning the option on stores DarkPalette=true, switches the style to "fusion" and gives the
    // window colour a lightness under 100.
    frame.OnCommand(ID_VIEW_DARK);
    EXPECT_EQ(Stored("DarkPalette", "Window"), "true");
    EXPECT_EQ(QApplication::style()->name(), "fusion");
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 100);
    m_app->ExitInstance();

    ASSERT_TRUE(Start()); // the next start takes the stored option
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 100);
    // Turning it off stores "false" and brings back the saved desktop style and colour.
    m_app->MainFrame()->OnCommand(ID_VIEW_DARK);
    EXPECT_EQ(Stored("DarkPalette", "Window"), "false");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), desktopWindow);
    EXPECT_EQ(QApplication::style()->name(), desktopStyle);
}

} // namespace
