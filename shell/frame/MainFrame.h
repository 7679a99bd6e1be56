#pragma once

#include "MessageRouter.h"
#include "MessageTarget.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <string>

class CFormViewPane;
class CKSLanHandle;
class CLoginRule;
class CMachine;
class CProjectCommands;
class CProjectHolder;
class CProjectView;
class CSelectedDrive;
struct tagViewContext;
class CDlgTypeError;
class CFaultNotice;
class CSettingStore;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

// The main window: menus and toolbar whose actions carry the command identifiers, the
// status bar with the active drive's link state, the docking panes (project tree, run
// parameters, the bottom tab pane, total view) and the drive views as MDI children.
// Posted messages of the machine objects arrive here and go on to the views that
// registered for them.
class CMainFrame : public QMainWindow, public IMessageTarget {
    Q_OBJECT
public:
    // The status bar's sections.
    enum enStatusPart { STATUS_LINK = 0, STATUS_STATE, STATUS_NOTICE };

    CMainFrame(CKSLanHandle& lan, CSettingStore& settings, CProjectHolder& holder,
               CLoginRule& login, std::string programFolder);
    ~CMainFrame() override;

    // IMessageTarget: any thread; handled on the user-interface thread.
    void PostMessage(uint32_t nMessage, uintptr_t wParam, intptr_t lParam) override;

    // One dispatch on the command identifier of every action, shortcut and menu.
    void OnCommand(int id);
    void RegisterCommand(int id, std::function<void()> handler);
    QAction* Action(int id) const;

    CMessageRouter& Router() { return m_router; }
    CProjectCommands& Commands() { return *m_commands; }
    CProjectView* ProjectView() const { return m_projectView; }
    CFormViewPane* BottomPane() const { return m_bottom; }
    // The drive the panes show.
    CSelectedDrive* Selection() const { return m_selection; }
    QMdiArea* MdiArea() const { return m_mdi; }
    QDockWidget* Dock(const QString& objectName) const;
    QString StatusText(enStatusPart part) const;
    // The notice of the newest unacknowledged fault in the status bar.
    CFaultNotice* FaultNotice() const { return m_faultNotice; }
    // The model check's list of drives, while it is open.
    CDlgTypeError* TypeErrorDialog() const;
    // Opens the manual at the page of a help context (CHelpContext); views call it from
    // their help commands.
    void OpenHelp(int context);

    // The extended parameter mode shows every drive's hidden group.
    static bool IsExtendedMode();
    // Sampling of the oscilloscope refuses the language switch and the layout reset.
    void SetSampling(bool sampling) { m_sampling = sampling; }
    // The layout reset was confirmed: the stored layout goes at exit.
    bool ResetRequested() const { return m_resetRequested; }

    // Where the window layout is kept; the reset removes the folder below it.
    static QString ConfigFolder();
    static QString LayoutFolderName() { return QStringLiteral("Layout"); }
    void RestoreLayout();
    // Closes the project and the program without the exit question.
    void CloseWithoutAsking();

protected:
    void closeEvent(QCloseEvent* event) override;
    void customEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateDocks();
    void RegisterCommands();
    void RegisterRoutes();
    void LabelMenus();
    void FillLanguageMenu();
    void OnLanguage(int id);
    void OnResetView();
    void OnExtendEnter();
    void SetExtendedMode(bool on);
    void OnSettings();
    void OnPassword();
    void OpenFrameMonitor();
    void OnAbout();
    void OnUserManual();
    void OnHelp();
    // Opens a file of Help/ ("page" or "page#anchor") in the desktop's browser; says
    // where the file is when no browser starts.
    void OpenHelpFile(const std::string& target);
    void OnMessage(uint32_t nMessage, uintptr_t wParam, intptr_t lParam);
    void UpdateStatus();
    void ShowTypeError();
    void UpdateCommandStates();
    void UpdateTitle();
    void OnProjectChanged();
    void OpenTreeItem(CMachine* machine, int kind, int group);
    // Selects a parameter's group in the project tree, opens its grid and shows its row.
    void RevealParameter(CMachine* machine, int group, int number);
    // What a view opened by the frame gets (tagViewContext) for a drive's MDI child.
    tagViewContext ViewContext(CMachine* machine, int kind, int group);
    void CloseDriveViews(CMachine* machine);
    void ToggleDock(QDockWidget* dock);
    // The dark Fusion palette, or the desktop's style and palette as the process found
    // them.
    void ApplyPalette(bool dark);
    void ToggleTab(int index);
    void SaveLayout() const;
    QString Text(const char* key) const;

    CKSLanHandle& m_lan;
    CSettingStore& m_settings;
    CProjectHolder& m_holder;
    CLoginRule& m_login;
    std::string m_programFolder;

    CMessageRouter m_router;
    std::map<int, std::function<void()>> m_handlers;
    std::map<int, QAction*> m_actions;
    std::map<QMenu*, const char*> m_menuKeys;
    std::map<uintptr_t, intptr_t> m_lastNotice; // per machine object
    QMenu* m_languageMenu = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMdiArea* m_mdi;
    CProjectView* m_projectView = nullptr;
    CFormViewPane* m_bottom = nullptr;
    CSelectedDrive* m_selection;
    CProjectCommands* m_commands;
    QLabel* m_status[3] = {};
    CFaultNotice* m_faultNotice = nullptr;
    QPointer<CDlgTypeError> m_typeError;
    bool m_sampling = false;
    bool m_resetRequested = false;
    bool m_closeWithoutAsking = false;
};
