/*
 * The main window. It builds its actions from a menu table and then the menus, toolbar, status bar
 * and docks, and sends every command id (from actions, hot keys and tree context requests) through
 * OnCommand to a handler table. Messages posted by machine objects come back as custom events;
 * those naming a machine no longer in the project are dropped, and the rest go through m_router to
 * the routes registered here and by views. Project changes from CProjectCommands rebuild the tree,
 * selection, stored notices, title, status and command states. The layout is saved on close unless
 * a view reset was asked for.
 */
#include "MainFrame.h"

#include "AboutDlg.h"
#include "CommandIds.h"
#include "DlgCompareCode.h"
#include "DlgFindCode.h"
#include "DlgLoadPass.h"
#include "DlgPass.h"
#include "DlgSet.h"
#include "DlgTypeError.h"
#include "FaultNotice.h"
#include "FormViewPane.h"
#include "HelpContext.h"
#include "KSLanHandle.h"
#include "LinkStatusKeys.h"
#include "Logger.h"
#include "LoginRule.h"
#include "MachineDefine.h"
#include "ParaGridView.h"
#include "PostedMessageEvent.h"
#include "ProjectCommands.h"
#include "ProjectHolder.h"
#include "ProjectView.h"
#include "ResultTexts.h"
#include "SelectedDrive.h"
#include "SettingStore.h"
#include "SettingsLocation.h"
#include "ShellPrompt.h"
#include "TreeListCtrl.h"
#include "ViewFactory.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include <array>
#include <atomic>

namespace {

// A process-wide flag, read through the static IsExtendedMode; every change of it posts
// WM_EXTEND_MODE_CHANGED so the tree is rebuilt.
std::atomic<bool> g_extendedMode{false};

// key is both the language key of the item's text and the object name of its action, which
// LabelMenus uses to relabel it.
struct tagMenuItem {
    const char* key; // nullptr: a separator
    int id;
};

struct tagMenu {
    const char* key;
    std::vector<tagMenuItem> items;
};

// The menu bar; the View menu's language sub-menu is added after its items.
const std::array<tagMenu, 5>& Menus() {
    // Built once on first use. CreateActions and CreateMenus both walk this table, so its order is
    // the menu order. The save-as item carries ID_PRO_SAVE_AS; ID_FILE_SAVE_AS has a handler but
    // no item here.
    static const std::array<tagMenu, 5> menus = {{
        {"IDS_MENU_FILE",
         {{"IDS_Pro_NEW", ID_PRO_NEW},
          {"IDS_Pro_OPEN", ID_PRO_OPEN},
          {"IDS_Pro_CLOSE", ID_PRO_CLOSE},
          {"IDS_FILE_SAVE_AS", ID_PRO_SAVE_AS},
          {nullptr, 0},
          {"IDS_APP_EXIT", ID_APP_EXIT}}},
        {"IDS_MENU_VIEW",
         {{"IDS_VIEW_CLASSVIEW", ID_VIEW_CLASSVIEW},
          {"IDS_VIEW_OUTPUTWND", ID_VIEW_OUTPUTWND},
          {"IDS_VIEW_OUTPUTALARM", ID_VIEW_OUTPUTALARM},
          {"IDS_VIEW_OUTPUTSELECTPARA", ID_VIEW_OUTPUTSELECTPARA},
          {"IDS_VIEW_RUNPARA", ID_VIEW_RUNPARA},
          {"IDS_VIEW_PROPERTIESWND", ID_VIEW_PROPERTIESWND},
          {"IDS_VIEW_HistoryAlarm", ID_VIEW_HISTORYALARM},
          {"IDS_VIEW_OUTPUTALARMHANDLE", ID_VIEW_OUTPUTALARMHANDLE},
          {"IDS_VIEW_OUTPUTUNIT", ID_VIEW_OUTPUTUNIT},
          {nullptr, 0},
          {"IDS_VIEW_TOOLBAR", ID_VIEW_TOOLBAR},
          {"IDS_VIEW_STATUS_BAR", ID_VIEW_STATUS_BAR},
          {"IDS_MENU_VIEW_TOTAL", ID_VIEW_TOTAL},
          {"IDS_VIEW_DARK", ID_VIEW_DARK}}},
        {"IDS_MENU_OPERATE",
         {{"IDS_FUNCCODE_COMPARE", ID_FUNCCODE_COMPARE},
          {"IDS_FUNCCODE_FIND", ID_FUNCCODE_FIND},
          {nullptr, 0},
          {"IDS_OPERATOR_RESETVIEW", ID_OPERATOR_RESETVIEW},
          {"IDS_SOFT_SET", ID_SOFT_SET},
          {"IDS_PASSWORD", ID_PASSWORD},
          {nullptr, 0},
          {"IDS_MENU_FRAME_MONITOR", ID_FRAME_MONITOR}}},
        {"IDS_MENU_CON",
         {{"IDS_MENU_OPERATE_ADD", ID_MENU_OPERATE_ADD},
          {"IDS_MENU_OPERATE_DEL", ID_MENU_OPERATE_DEL},
          {nullptr, 0},
          {"IDS_MENU_OPERATE_ONLINE", ID_MENU_OPERATE_ONLINE},
          {"IDS_MENU_OPERATE_OFFLINE", ID_MENU_OPERATE_OFFLINE}}},
        {"IDS_MENU_HELP",
         {{"IDS_MENU_HELP_HELP", ID_HELP_HELP},
          {"IDS_MENU_HELP_USER", ID_HELP_USER},
          {nullptr, 0},
          {"IDS_MENU_HELP_ABOUT", ID_APP_ABOUT}}},
    }};
    return menus;
}

// View menu items that toggle a tab of the bottom pane.
constexpr std::array<std::pair<int, int>, 7> kTabCommands = {{
    {ID_VIEW_OUTPUTALARM, 0},
    {ID_VIEW_OUTPUTSELECTPARA, 1},
    {ID_VIEW_OUTPUTWND, 2},
    {ID_VIEW_PROPERTIESWND, 3},
    {ID_VIEW_HISTORYALARM, 4},
    {ID_VIEW_OUTPUTALARMHANDLE, 5},
    {ID_VIEW_OUTPUTUNIT, 6},
}};

// Tree items that show a tab of the bottom pane for their drive.
int TabOfItem(int kind) {
    // -1 means the item opens an MDI child instead. The indices follow the order of the bottom
    // pane's tab table: alarm 0, select parameters 1, status 2 and so on.
    switch (kind) {
    case TREE_ALARM:
        return 0;
    case TREE_SELECT_PARA:
        return 1;
    case TREE_STATUS:
        return 2;
    case TREE_HISTORY_STATUS:
        return 3;
    case TREE_HISTORY_ALARM:
        return 4;
    case TREE_ALARM_HANDLE:
        return 5;
    case TREE_UNIT:
        return 6;
    default:
        return -1;
    }
}

// The view class an MDI child of a tree item stands for.
const char* ViewClassOfItem(int kind) {
    // Kinds not listed open the generic CChildFrame view.
    switch (kind) {
    case TREE_CONTROL_PANEL:
        return "CFormViewControl";
    case TREE_ALL_PARA:
    case TREE_GROUP:
        return "CFormviewParaEdit";
    case TREE_MODIFIED_PARA:
        return "CFormViewTransfer";
    case TREE_OSCILLO:
        return "CFormviewOsciView";
    case TREE_RUN_PARA:
        return "CFormViewDiagram";
    case TREE_LINK:
        return "CFormViewLink";
    default:
        return "CChildFrame";
    }
}

// Dynamic property names on MDI children: the machine pointer (as quintptr), the tree item kind
// and the group. OpenTreeItem uses them to find an open window, and CloseDriveViews uses them to
// find a drive's windows.
constexpr const char* kPropMachine = "zorMachine";
// Section Window: the dark palette instead of the desktop's.
constexpr const char* kDarkKey = "DarkPalette";

// A dark palette for the Fusion style. Disabled text roles get a mid grey so they stay readable
// against the dark window colour.
QPalette DarkPalette() {
    QPalette p;
    const QColor window(45, 45, 48);
    const QColor base(30, 30, 30);
    const QColor text(220, 220, 220);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, QColor(80, 160, 240));
    p.setColor(QPalette::Highlight, QColor(38, 110, 190));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(120, 120, 120));
    return p;
}
// Tree item kind and group, stored per MDI child next to kPropMachine.
constexpr const char* kPropKind = "zorKind";
constexpr const char* kPropGroup = "zorGroup";

} // namespace

// Order matters. Actions must exist before the menus and toolbar look them up in m_actions, the
// docks create m_bottom before RestoreTabs, and LabelMenus needs the docks and the language
// sub-menu. The final OnProjectChanged brings the tree, title, status and command states in line
// with the holder's current project.
CMainFrame::CMainFrame(CKSLanHandle& lan, CSettingStore& settings, CProjectHolder& holder,
                       CLoginRule& login, std::string programFolder)
    : m_lan(lan), m_settings(settings), m_holder(holder), m_login(login),
      m_programFolder(std::move(programFolder)), m_mdi(new QMdiArea(this)),
      m_selection(new CSelectedDrive(this)),
      m_commands(new CProjectCommands(this, lan, holder, login)) {
    setObjectName("CMainFrame");
    setAccessibleName("CMainFrame");
    m_mdi->setObjectName("CMainFrame MDI");
    m_mdi->setAccessibleName("CMainFrame MDI");
    setCentralWidget(m_mdi);
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    CreateDocks();
    m_bottom->RestoreTabs();
    m_settings.LoadAll();
    // The stored dark choice is applied at start; otherwise the desktop look stays.
    if (m_settings.ReadWindowValue(kDarkKey, "false") == "true")
        ApplyPalette(true);
    RegisterCommands();
    RegisterRoutes();
    LabelMenus();
    setAcceptDrops(true);
    resize(1200, 800);
    connect(m_commands, &CProjectCommands::projectChanged, this, &CMainFrame::OnProjectChanged);
    connect(m_commands, &CProjectCommands::closeDriveViews, this, &CMainFrame::CloseDriveViews);
    OnProjectChanged();
}

// CloseDriveViews with nullptr clears the selection and deletes every MDI child before the
// project, with its machine objects, is closed.
CMainFrame::~CMainFrame() {
    // Machine objects post here until they are gone.
    CloseDriveViews(nullptr);
    m_holder.CloseProject();
}

QString CMainFrame::Text(const char* key) const {
    return CShellPrompt::Text(m_lan, key);
}

// Posted messages come back through customEvent, which passes them to OnMessage.
void CMainFrame::PostMessage(uint32_t nMessage, uintptr_t wParam, intptr_t lParam) {
    PostToObject(this, nMessage, wParam, lParam);
}

// Events of any other type go to the base class untouched.
void CMainFrame::customEvent(QEvent* event) {
    if (event->type() != CPostedMessageEvent::EventType())
        return QMainWindow::customEvent(event);
    const auto* message = static_cast<CPostedMessageEvent*>(event);
    OnMessage(message->Message(), message->WParam(), message->LParam());
}

// A zero argument 1 names no machine, so such a message is always dispatched.
void CMainFrame::OnMessage(uint32_t nMessage, uintptr_t wParam, intptr_t lParam) {
    // Argument 1 names a machine object; one removed since the message was posted is
    // gone, and so is the message.
    if (wParam != 0 && !m_holder.Contains(reinterpret_cast<const void*>(wParam)))
        return;
    m_router.Dispatch(nMessage, wParam, lParam);
}

// The notice route keeps each machine's last argument for UpdateStatus. Its low 16 bits select the
// model-mismatch dialog or the fault notice. For a fault, the upper part shifted down by 16 is
// passed as the fault value, so an argument with 5 above bit 16 passes 5.
void CMainFrame::RegisterRoutes() {
    m_router.Register(WM_MACHINE_NOTICE, this, [this](uint32_t, uintptr_t machine, intptr_t arg) {
        if (machine)
            m_lastNotice[machine] = arg;
        UpdateStatus();
        if ((arg & 0xFFFF) == kNoticeModelMismatchLow)
            ShowTypeError();
        if ((arg & 0xFFFF) == kNoticeFaultLow)
            if (const auto info = m_holder.InfoOf(reinterpret_cast<CMachine*>(machine)))
                m_faultNotice->OnFault(reinterpret_cast<CMachine*>(machine), info->strKey,
                                       int32_t(arg >> 16));
    });
    // A link-state change refreshes that drive's tree item, logs its state text under the drive's
    // name, and refreshes the status bar.
    m_router.Register(WM_MACHINE_LINK_STATE, this, [this](uint32_t, uintptr_t machine, intptr_t) {
        const auto* drive = reinterpret_cast<const CMachine*>(machine);
        m_projectView->UpdateDriveState(drive);
        if (const auto info = m_holder.InfoOf(drive))
            ZLOG_INFO("drive " << info->strKey << ": " << drive->GetStateText());
        UpdateStatus();
    });
    // The extended mode changes which tree items exist, so the whole tree is rebuilt.
    m_router.Register(WM_EXTEND_MODE_CHANGED, this, [this](uint32_t, uintptr_t, intptr_t) {
        m_projectView->Rebuild(m_holder, IsExtendedMode());
    });
}

// A second handler for the same id replaces the first.
void CMainFrame::RegisterCommand(int id, std::function<void()> handler) {
    m_handlers[id] = std::move(handler);
}

// The handler table comes first. Language ids fill the range from ID_LANGUAGE_FIRST up to the
// language count, so three languages use 0x123 to 0x125. Any other id is ignored.
void CMainFrame::OnCommand(int id) {
    if (const auto it = m_handlers.find(id); it != m_handlers.end())
        it->second();
    else if (id >= ID_LANGUAGE_FIRST && id < ID_LANGUAGE_FIRST + m_lan.LanguageCount())
        OnLanguage(id);
}

// Returns nullptr for ids with no action, such as language items or ID_FILE_SAVE_AS.
QAction* CMainFrame::Action(int id) const {
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// One action per non-separator table item, keyed by command id and left without text until
// LabelMenus. Each action's lambda captures its id by value.
void CMainFrame::CreateActions() {
    for (const auto& menu : Menus())
        for (const auto& item : menu.items) {
            if (!item.key)
                continue;
            auto* action = new QAction(this);
            action->setData(item.id);
            action->setObjectName(item.key);
            connect(action, &QAction::triggered, this, [this, id = item.id] { OnCommand(id); });
            m_actions[item.id] = action;
        }
    // Every id in kTabCommands has a menu item, so these lookups find existing actions.
    for (const auto& [id, tab] : kTabCommands)
        m_actions[id]->setCheckable(true);
    for (int id : {ID_VIEW_CLASSVIEW, ID_VIEW_RUNPARA, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR,
                   ID_VIEW_TOTAL, ID_VIEW_DARK})
        m_actions[id]->setCheckable(true);
    const std::array<std::pair<int, QStyle::StandardPixmap>, 9> icons = {{
        {ID_PRO_NEW, QStyle::SP_FileIcon},
        {ID_PRO_OPEN, QStyle::SP_DialogOpenButton},
        {ID_PRO_SAVE_AS, QStyle::SP_DialogSaveButton},
        {ID_PRO_CLOSE, QStyle::SP_DialogCloseButton},
        {ID_MENU_OPERATE_ADD, QStyle::SP_FileDialogNewFolder},
        {ID_MENU_OPERATE_DEL, QStyle::SP_TrashIcon},
        {ID_MENU_OPERATE_ONLINE, QStyle::SP_MediaPlay},
        {ID_MENU_OPERATE_OFFLINE, QStyle::SP_MediaStop},
        {ID_APP_ABOUT, QStyle::SP_MessageBoxInformation},
    }};
    for (const auto& [id, pixmap] : icons)
        m_actions[id]->setIcon(style()->standardIcon(pixmap));
    // The platform's standard help key triggers the context help.
    m_actions[ID_HELP_HELP]->setShortcut(QKeySequence::HelpContents);
    // Hot keys without a menu item: the extended mode on and off.
    auto* enter = new QShortcut(QKeySequence("Ctrl+Shift+E"), this);
    connect(enter, &QShortcut::activated, this, [this] { OnCommand(ID_EXTEND_ENTER); });
    auto* leave = new QShortcut(QKeySequence("Ctrl+Shift+L"), this);
    connect(leave, &QShortcut::activated, this, [this] { OnCommand(ID_EXTEND_LEAVE); });
}

// Menu titles stay empty until LabelMenus sets them from m_menuKeys. The language sub-menu is
// appended to the View menu, and its items are made later by FillLanguageMenu.
void CMainFrame::CreateMenus() {
    for (const auto& menu : Menus()) {
        QMenu* popup = menuBar()->addMenu(QString());
        m_menuKeys[popup] = menu.key;
        for (const auto& item : menu.items) {
            if (!item.key)
                popup->addSeparator();
            else
                popup->addAction(m_actions[item.id]);
        }
        if (std::string(menu.key) == "IDS_MENU_VIEW") {
            popup->addSeparator();
            m_languageMenu = popup->addMenu(QString());
            m_menuKeys[m_languageMenu] = "IDS_MENU_VIEW_LAN";
        }
        // Enabled and checked states are refreshed each time a menu is about to open.
        connect(popup, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    }
}

// Id 0 in the list marks a separator, since no command uses 0.
void CMainFrame::CreateToolBar() {
    m_toolBar = addToolBar(QString());
    m_toolBar->setObjectName("CMainFrame toolbar");
    m_toolBar->setFont(QFont("Arial", font().pointSize()));
    for (int id : std::initializer_list<int>{ID_PRO_NEW, ID_PRO_OPEN, ID_PRO_SAVE_AS, ID_PRO_CLOSE,
                                             0, ID_MENU_OPERATE_ADD, ID_MENU_OPERATE_DEL,
                                             ID_MENU_OPERATE_ONLINE, ID_MENU_OPERATE_OFFLINE, 0,
                                             ID_APP_ABOUT}) {
        if (id == 0)
            m_toolBar->addSeparator();
        else
            m_toolBar->addAction(m_actions[id]);
    }
}

// Three permanent labels indexed by enStatusPart. Only the notice part stretches, with factor 1.
void CMainFrame::CreateStatusBar() {
    const char* names[] = {"CMainFrame status link", "CMainFrame status state",
                           "CMainFrame status notice"};
    for (int i = 0; i < 3; ++i) {
        m_status[i] = new QLabel(this);
        m_status[i]->setObjectName(names[i]);
        m_status[i]->setMinimumWidth(i == STATUS_NOTICE ? 260 : 110);
        statusBar()->addPermanentWidget(m_status[i], i == STATUS_NOTICE ? 1 : 0);
    }
    // A new fault of any drive stays in view until it is clicked, which shows its faults.
    m_faultNotice = new CFaultNotice(&m_lan, this);
    // Added as a normal status-bar widget, so Qt hides it while a temporary status message is
    // shown.
    statusBar()->addWidget(m_faultNotice);
    // A drive removed since the fault was raised is ignored. Otherwise the drive is selected, the
    // alarm tab (index 0) is activated and the bottom dock is shown.
    connect(m_faultNotice, &CFaultNotice::acknowledged, this, [this](CMachine* machine) {
        if (!m_holder.Contains(machine))
            return;
        m_projectView->SelectMachine(machine);
        m_bottom->Activate(0);
        Dock("CFormViewPane")->show();
    });
    statusBar()->addPermanentWidget(
        CViewFactory::Create("CLinkHealthStatus", ViewContext(nullptr, -1, -1), QString(), this));
}

// The monitor is found by its object name and reused while it exists. It opens as a top-level
// window and is deleted when closed, so the next call creates a new one.
void CMainFrame::OpenFrameMonitor() {
    QWidget* monitor = findChild<QWidget*>("CFrameMonitorWnd");
    if (monitor == nullptr) {
        monitor =
            CViewFactory::Create("CFrameMonitorWnd", ViewContext(nullptr, -1, -1), QString(), this);
        monitor->setWindowFlag(Qt::Window);
        monitor->setAttribute(Qt::WA_DeleteOnClose);
    }
    monitor->show();
    monitor->raise();
}

// Each dock's object name is what Dock() looks up and what saveState records. The side and bottom
// panes get a context that names no drive and follow the selection instead.
void CMainFrame::CreateDocks() {
    auto dock = [this](const char* name, QWidget* content, Qt::DockWidgetArea area) {
        auto* widget = new QDockWidget(this);
        widget->setObjectName(name);
        widget->setAccessibleName(name);
        widget->setWidget(content);
        addDockWidget(area, widget);
        return widget;
    };
    m_projectView = new CProjectView(m_lan, this);
    dock("CProjectViewPane", m_projectView, Qt::LeftDockWidgetArea);
    const tagViewContext pane = ViewContext(nullptr, -1, -1);
    dock("CRunParaPane", CViewFactory::Create("CFormViewRunPara", pane, QString(), this),
         Qt::RightDockWidgetArea);
    m_bottom = new CFormViewPane(pane, this);
    QDockWidget* bottom = dock("CFormViewPane", m_bottom, Qt::BottomDockWidgetArea);
    // The bottom dock is titled after the tab it shows.
    connect(m_bottom, &QTabWidget::currentChanged, bottom,
            [this, bottom](int index) { bottom->setWindowTitle(m_bottom->tabText(index)); });
    dock("CTotalViewPane", CViewFactory::Create("CFormViewTotal", pane, QString(), this),
         Qt::RightDockWidgetArea);
    // Run parameters and totals share the right area as tabs, with run parameters in front.
    tabifyDockWidget(Dock("CRunParaPane"), Dock("CTotalViewPane"));
    Dock("CRunParaPane")->raise();
    resizeDocks({Dock("CProjectViewPane")}, {300}, Qt::Horizontal);
    resizeDocks({Dock("CFormViewPane")}, {220}, Qt::Vertical);

    connect(m_projectView, &CProjectView::openItem, this, &CMainFrame::OpenTreeItem);
    // A new tree selection becomes the selected drive shared with the views, then the status bar
    // and command states follow.
    connect(m_projectView, &CProjectView::selectedMachineChanged, this, [this] {
        m_selection->Select(m_projectView->SelectedMachine());
        UpdateStatus();
        UpdateCommandStates();
    });
    connect(m_projectView, &CProjectView::commandRequested, this, &CMainFrame::OnCommand);
}

// Only direct children are searched. An unknown name yields nullptr, so names must match those
// given in CreateDocks.
QDockWidget* CMainFrame::Dock(const QString& objectName) const {
    return findChild<QDockWidget*>(objectName, Qt::FindDirectChildrenOnly);
}

// Handlers capture the frame and its CProjectCommands by reference. Drive commands read the tree's
// current selection each time they run.
void CMainFrame::RegisterCommands() {
    CProjectCommands& c = *m_commands;
    RegisterCommand(ID_PRO_NEW, [&c] { c.New(); });
    RegisterCommand(ID_PRO_OPEN, [&c] { c.Open(); });
    RegisterCommand(ID_PRO_CLOSE, [&c] { c.Close(); });
    RegisterCommand(ID_PRO_SAVE_AS, [&c] { c.SaveAs(); });
    RegisterCommand(ID_FILE_SAVE_AS, [&c] { c.SaveAs(); });
    RegisterCommand(ID_MENU_OPERATE_ADD, [&c] { c.AddDrive(); });
    RegisterCommand(ID_MENU_OPERATE_DEL, [&c] { c.RemoveDrive(); });
    RegisterCommand(ID_MENU_OPERATE_ONLINE,
                    [this, &c] { c.OnLine(m_projectView->SelectedMachine()); });
    RegisterCommand(ID_MENU_OPERATE_OFFLINE,
                    [this, &c] { c.OffLine(m_projectView->SelectedMachine()); });
    RegisterCommand(ID_DRIVE_SETCOMMU,
                    [this, &c] { c.SetCommu(m_projectView->SelectedMachine()); });
    RegisterCommand(ID_APP_EXIT, [this] { close(); });
    RegisterCommand(ID_VIEW_CLASSVIEW, [this] { ToggleDock(Dock("CProjectViewPane")); });
    RegisterCommand(ID_VIEW_RUNPARA, [this] { ToggleDock(Dock("CRunParaPane")); });
    RegisterCommand(ID_VIEW_TOTAL, [this] { ToggleDock(Dock("CTotalViewPane")); });
    RegisterCommand(ID_VIEW_TOOLBAR, [this] { m_toolBar->setVisible(!m_toolBar->isVisible()); });
    RegisterCommand(ID_VIEW_STATUS_BAR,
                    [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    for (const auto& [id, tab] : kTabCommands)
        RegisterCommand(id, [this, tab = tab] { ToggleTab(tab); });
    RegisterCommand(ID_OPERATOR_RESETVIEW, [this] { OnResetView(); });
    // The stored value, not the current palette, decides the new state: it is flipped, written
    // back and applied.
    RegisterCommand(ID_VIEW_DARK, [this] {
        const bool dark = m_settings.ReadWindowValue(kDarkKey, "false") != "true";
        m_settings.WriteWindowValue(kDarkKey, dark ? "true" : "false");
        ApplyPalette(dark);
    });
    RegisterCommand(ID_SOFT_SET, [this] { OnSettings(); });
    RegisterCommand(ID_PASSWORD, [this] { OnPassword(); });
    RegisterCommand(ID_FRAME_MONITOR, [this] { OpenFrameMonitor(); });
    RegisterCommand(ID_APP_ABOUT, [this] { OnAbout(); });
    RegisterCommand(ID_HELP_USER, [this] { OnUserManual(); });
    RegisterCommand(ID_HELP_HELP, [this] { OnHelp(); });
    RegisterCommand(ID_EXTEND_ENTER, [this] { OnExtendEnter(); });
    RegisterCommand(ID_EXTEND_LEAVE, [this] { SetExtendedMode(false); });
    // Only a drive still in the project is compared. ReadFirst gets a registrar that adds routes
    // to m_router, so the dialog receives the drive's replies. The dialog is filled and run
    // modally only if ReadFirst returns true.
    RegisterCommand(ID_FUNCCODE_COMPARE, [this] {
        CMachine* drive = m_projectView->SelectedMachine();
        if (!m_holder.Contains(drive))
            return;
        CDlgCompareCode compare(*drive, &m_lan, this);
        if (compare.ReadFirst([this](uint32_t message, QObject* owner, auto handler) {
                m_router.Register(message, owner, std::move(handler));
            })) {
            compare.Fill();
            CShellPrompt::RunDialog(compare);
        }
    });
    // One find dialog at a time; closing it deletes it.
    RegisterCommand(ID_FUNCCODE_FIND, [this, find = QPointer<CDlgFindCode>()]() mutable {
        if (!find)
            find = new CDlgFindCode([this] { return m_projectView->SelectedMachine(); },
                                    [this](CMachine* drive, int group, int number) {
                                        RevealParameter(drive, group, number);
                                    },
                                    &m_lan, this);
        find->show();
        find->raise();
    });
}

// Relabels everything from the current language: menu titles, each action's text and tooltip (from
// its object name), the toolbar, the dock titles and the bottom tabs. Accessible names drop the
// '&' mnemonic markers.
void CMainFrame::LabelMenus() {
    for (const auto& [menu, key] : m_menuKeys) {
        menu->setTitle(Text(key));
        menu->setAccessibleName(menu->title().remove('&'));
    }
    for (const auto& [id, action] : m_actions) {
        action->setText(Text(action->objectName().toLatin1().constData()));
        action->setToolTip(action->text());
    }
    menuBar()->setAccessibleName("CMainFrame menu bar");
    // Qt's own overflow buttons of the menu bar and the toolbar carry stable names; the
    // menu bar makes its overflow menu only when it needs one.
    for (QWidget* overflow : menuBar()->findChildren<QWidget*>())
        if (overflow->accessibleName().isEmpty())
            overflow->setAccessibleName("CMainFrame menu overflow");
    // The event filter names overflow widgets the menu bar creates later.
    menuBar()->installEventFilter(this);
    if (auto* overflow = m_toolBar->findChild<QWidget*>("qt_toolbar_ext_button"))
        overflow->setAccessibleName("CMainFrame toolbar overflow");
    m_toolBar->setWindowTitle(Text("IDS_VIEW_TOOLBAR"));
    m_toolBar->setAccessibleName(m_toolBar->windowTitle());
    const std::array<std::pair<const char*, const char*>, 4> docks = {{
        {"CProjectViewPane", "IDS_VIEW_CLASSVIEW"},
        {"CRunParaPane", "IDS_VIEW_RUNPARA"},
        {"CFormViewPane", "IDS_VIEW_OUTPUTWND"},
        {"CTotalViewPane", "IDS_MENU_VIEW_TOTAL"},
    }};
    for (const auto& [name, key] : docks) {
        Dock(name)->setWindowTitle(Text(key));
        Dock(name)->setAccessibleName(Dock(name)->windowTitle());
    }
    m_bottom->Retranslate();
    // The bottom dock's title follows the current tab, here as well as on tab changes.
    Dock("CFormViewPane")->setWindowTitle(m_bottom->tabText(m_bottom->currentIndex()));
    FillLanguageMenu();
    UpdateTitle();
}

// The command id is written into each language entry itself; OnLanguage matches on it later. Only
// the current language gets a check mark.
void CMainFrame::FillLanguageMenu() {
    m_languageMenu->clear();
    const tagLanguage* current = m_lan.CurrentLanguage();
    for (int i = 0; i < m_lan.LanguageCount(); ++i) {
        tagLanguage* language = m_lan.GetLanaugeByIndex(i);
        language->commandId = ID_LANGUAGE_FIRST + i;
        QAction* action = m_languageMenu->addAction(QString::fromStdString(language->name));
        action->setData(language->commandId);
        action->setCheckable(true);
        action->setChecked(language == current);
        connect(action, &QAction::triggered, this,
                [this, id = language->commandId] { OnCommand(id); });
    }
}

// Qt has already toggled the clicked checkable action, so all marks are reset to the current
// language first. An unknown id or the current language stops here. While sampling, the change is
// refused with a message. After a yes, the chosen code goes to LoadLanguage and the frame closes
// without the exit question.
void CMainFrame::OnLanguage(int id) {
    tagLanguage* chosen = nullptr;
    for (int i = 0; i < m_lan.LanguageCount(); ++i)
        if (m_lan.GetLanaugeByIndex(i)->commandId == id)
            chosen = m_lan.GetLanaugeByIndex(i);
    // A chosen item ticks itself; the mark stays on the current language until the
    // restart.
    const tagLanguage* current = m_lan.CurrentLanguage();
    for (QAction* action : m_languageMenu->actions())
        action->setChecked(current && action->data().toInt() == current->commandId);
    if (!chosen || chosen == m_lan.CurrentLanguage())
        return;
    if (m_sampling) {
        CShellPrompt::Message(this, m_lan, "IDS_CMainFrame_str37");
        return;
    }
    if (!CShellPrompt::AskYesNo(this, m_lan, "IDS_CMainFrame_str33"))
        return;
    const std::string code = chosen->index;
    m_lan.LoadLanguage(m_lan.GetSettingIniPathName(), m_programFolder, code);
    CloseWithoutAsking();
}

// Refused while sampling. After a yes, m_resetRequested makes closeEvent skip saving the current
// layout.
void CMainFrame::OnResetView() {
    if (m_sampling) {
        CShellPrompt::Message(this, m_lan, "IDS_CMainFrame_str37");
        return;
    }
    if (!CShellPrompt::AskYesNo(this, m_lan, "IDS_CMainFrame_str34"))
        return;
    m_resetRequested = true;
    CloseWithoutAsking();
}

// The commands object is told first. The flag makes closeEvent skip its yes/no question.
void CMainFrame::CloseWithoutAsking() {
    m_commands->CloseWithoutAsking();
    m_closeWithoutAsking = true;
    close();
}

bool CMainFrame::IsExtendedMode() {
    return g_extendedMode.load();
}

// Cancel does nothing; a wrong code shows a message and leaves the mode as it is.
void CMainFrame::OnExtendEnter() {
    CDlgPass dialog(&m_lan, this);
    if (CShellPrompt::RunDialog(dialog) != QDialog::Accepted)
        return;
    if (CDlgPass::IsAccessCode(dialog.Entered()))
        SetExtendedMode(true);
    else
        CShellPrompt::Message(this, m_lan, "IDS_CMainFrame_str15");
}

// exchange returns the old value, so only a real change posts. Leaving the mode while it is
// already off posts nothing. The posted message rebuilds the tree through the route registered in
// RegisterRoutes.
void CMainFrame::SetExtendedMode(bool on) {
    if (g_extendedMode.exchange(on) != on)
        PostMessage(WM_EXTEND_MODE_CHANGED, 0, on ? 1 : 0);
}

// Guarded by the log-in rule. After the dialog is accepted, every machine in the holder gets
// ApplySettings.
void CMainFrame::OnSettings() {
    if (!m_login.Check(this))
        return;
    CDlgSet dialog(m_settings, &m_lan, this);
    if (CShellPrompt::RunDialog(dialog) != QDialog::Accepted)
        return;
    // Running drives take the save interval and the function-code refresh at once.
    for (size_t i = 0; i < m_holder.Count(); ++i)
        m_holder.Machine(i)->ApplySettings();
}

// Also guarded by the log-in rule; the dialog edits the stored log-in password settings.
void CMainFrame::OnPassword() {
    if (!m_login.Check(this))
        return;
    CDlgLoadPass dialog(m_settings, &m_lan, this);
    CShellPrompt::RunDialog(dialog);
}

void CMainFrame::OnAbout() {
    CAboutDlg dialog(&m_lan, this);
    CShellPrompt::RunDialog(dialog);
}

// The manual's file name is itself a language text, resolved under the program's Help folder.
void CMainFrame::OnUserManual() {
    OpenHelpFile(Text("IDS_CDlghelp").toStdString());
}

// The help hot key: the context of the focused view or of a widget around it.
void CMainFrame::OnHelp() {
    for (const QWidget* widget = QApplication::focusWidget(); widget;
         widget = widget->parentWidget()) {
        const QVariant context = widget->property(CHelpContext::kWidgetProperty);
        if (context.isValid()) {
            OpenHelp(context.toInt());
            return;
        }
    }
    OpenHelp(CHelpContext::kGeneral);
}

void CMainFrame::OpenHelp(int context) {
    OpenHelpFile(CHelpContext::PagePath(Text("IDS_CDlghelp").toStdString(), context));
}

void CMainFrame::OpenHelpFile(const std::string& target) {
    const QString text = QString::fromStdString(target);
    const qsizetype hash = text.indexOf('#');
    const QString file =
        QString::fromStdString(m_programFolder) + "/Help/" + (hash < 0 ? text : text.left(hash));
    QUrl url = QUrl::fromLocalFile(file);
    if (hash >= 0)
        url.setFragment(text.mid(hash + 1));
    if (!QDesktopServices::openUrl(url))
        CShellPrompt::MessageText(this, m_lan, Text("IDS_CDlghelp_str1").arg(file),
                                  QMessageBox::Information);
}

// The static locals are set on the first call, before the if changes anything, so they hold the
// look the process started with even when that first call turns dark on.
void CMainFrame::ApplyPalette(bool dark) {
    // The desktop's look as the process found it, before any frame changed it.
    static const QString desktopStyle = QApplication::style()->name();
    static const QPalette desktopPalette = QApplication::palette();
    if (dark) {
        QApplication::setStyle("Fusion");
        QApplication::setPalette(DarkPalette());
    } else {
        QApplication::setStyle(desktopStyle);
        QApplication::setPalette(desktopPalette);
    }
}

// A dock that becomes visible is also raised, which brings it to the front when it shares its area
// as a tab.
void CMainFrame::ToggleDock(QDockWidget* dock) {
    dock->setVisible(!dock->isVisible());
    if (dock->isVisible())
        dock->raise();
}

// Showing a tab also activates it and shows the bottom dock; hiding only hides it.
void CMainFrame::ToggleTab(int index) {
    const bool show = !m_bottom->IsTabShown(index);
    m_bottom->ShowTab(index, show);
    if (show) {
        m_bottom->Activate(index);
        Dock("CFormViewPane")->show();
    }
}

QString CMainFrame::StatusText(enStatusPart part) const {
    return m_status[part]->text();
}

// A drive with no notice recorded yet passes 0. With no drive selected, neutral values are passed
// and only the state part shows its key. The named code is added only when the result texts know
// it for the drive's link kind; otherwise the generic text stands alone. Accessible names mirror
// the final texts.
void CMainFrame::UpdateStatus() {
    CMachine* machine = m_projectView->SelectedMachine();
    const bool hasDrive = m_holder.Contains(machine);
    intptr_t notice = 0;
    if (hasDrive)
        if (const auto it = m_lastNotice.find(uintptr_t(machine)); it != m_lastNotice.end())
            notice = it->second;
    const tagLinkStatusKeys keys =
        LinkStatusKeys(hasDrive, hasDrive ? machine->LinkKind() : 0,
                       hasDrive ? machine->GetConnectState() : kMachineNeverConnected, notice,
                       hasDrive && machine->ModelMismatch().has_value());
    const std::array<std::string, 3> texts = {keys.link, keys.state, keys.notice};
    for (size_t i = 0; i < texts.size(); ++i)
        m_status[i]->setText(texts[i].empty() ? QString() : Text(texts[i].c_str()));
    // A code the drive reported is named by the result texts: the Modbus exceptions on a
    // serial link, the drive's own status codes over UDP.
    if (keys.notice == "IDS_CMainFrame_str28") {
        const int code = int(notice & 0xFF);
        const std::string& named = CResultTexts::Instance().Named(machine->LinkKind(), code);
        if (!named.empty())
            m_status[STATUS_NOTICE]->setText(Text("IDS_CMainFrame_str28") + " " +
                                             QString::fromStdString(named));
    }
    for (QLabel* part : m_status)
        part->setAccessibleName(part->text());
}

// Null while no dialog exists; the QPointer clears when the dialog deletes itself on close.
CDlgTypeError* CMainFrame::TypeErrorDialog() const {
    return m_typeError.data();
}

// The dialog is created once and refilled on each mismatch notice. It is shown only when at least
// one row results; an empty fill leaves it as it was.
void CMainFrame::ShowTypeError() {
    if (!m_typeError) {
        m_typeError = new CDlgTypeError(&m_lan, m_holder, this);
        m_typeError->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (m_typeError->Fill() > 0) {
        m_typeError->show();
        m_typeError->raise();
    }
}

// Drive commands need an open project and a selected drive that the holder still contains. Checked
// states mirror the actual visibility of the tabs, docks, toolbar and status bar, and the stored
// dark value.
void CMainFrame::UpdateCommandStates() {
    const bool open = m_holder.IsOpen();
    const bool drive = open && m_holder.Contains(m_projectView->SelectedMachine());
    for (int id : {ID_PRO_CLOSE, ID_PRO_SAVE_AS, ID_MENU_OPERATE_ADD, ID_MENU_OPERATE_DEL})
        m_actions[id]->setEnabled(open);
    for (int id : {ID_MENU_OPERATE_ONLINE, ID_MENU_OPERATE_OFFLINE})
        m_actions[id]->setEnabled(drive);
    for (int id : {ID_FUNCCODE_COMPARE, ID_FUNCCODE_FIND})
        m_actions[id]->setEnabled(drive);
    for (const auto& [id, tab] : kTabCommands)
        m_actions[id]->setChecked(m_bottom->IsTabShown(tab));
    m_actions[ID_VIEW_CLASSVIEW]->setChecked(Dock("CProjectViewPane")->isVisible());
    m_actions[ID_VIEW_RUNPARA]->setChecked(Dock("CRunParaPane")->isVisible());
    m_actions[ID_VIEW_TOTAL]->setChecked(Dock("CTotalViewPane")->isVisible());
    m_actions[ID_VIEW_TOOLBAR]->setChecked(m_toolBar->isVisible());
    m_actions[ID_VIEW_STATUS_BAR]->setChecked(statusBar()->isVisible());
    m_actions[ID_VIEW_DARK]->setChecked(m_settings.ReadWindowValue(kDarkKey, "false") == "true");
}

// The project part is the file name without its last suffix, so "line.a.ipj" gives "line.a".
// trimmed removes the stray spaces when the title or version is empty.
void CMainFrame::UpdateTitle() {
    QString title = QString::fromStdString(m_lan.GetSoftTitle() + " " + m_lan.GetSoftVersion());
    if (m_holder.IsOpen())
        title +=
            " - " + QFileInfo(QString::fromStdString(m_holder.ProjectPath())).completeBaseName();
    setWindowTitle(title.trimmed());
}

// Stored notices of machines that left the project are erased, so map keys never outlive their
// machines.
void CMainFrame::OnProjectChanged() {
    m_projectView->Rebuild(m_holder, IsExtendedMode());
    m_selection->Select(m_projectView->SelectedMachine());
    std::erase_if(m_lastNotice, [this](const auto& entry) {
        return !m_holder.Contains(reinterpret_cast<const void*>(entry.first));
    });
    UpdateTitle();
    UpdateStatus();
    UpdateCommandStates();
}

// Tab items activate a bottom tab. Otherwise an MDI child with the same machine (any machine for
// the oscilloscope), kind and group is brought to the front. Failing that, a new child is made,
// with a caption of the drive's key, " - " and the tree's current item text. It is deleted when
// closed.
void CMainFrame::OpenTreeItem(CMachine* machine, int kind, int group) {
    if (!m_holder.Contains(machine))
        return;
    if (const int tab = TabOfItem(kind); tab >= 0) {
        m_bottom->Activate(tab);
        Dock("CFormViewPane")->show();
        return;
    }
    for (QMdiSubWindow* child : m_mdi->subWindowList())
        // The oscilloscope shows the whole project: one window, whichever drive opens it.
        if ((kind == TREE_OSCILLO ||
             child->property(kPropMachine).value<quintptr>() == quintptr(machine)) &&
            child->property(kPropKind).toInt() == kind &&
            child->property(kPropGroup).toInt() == group) {
            m_mdi->setActiveSubWindow(child);
            return;
        }
    const QTreeWidgetItem* item = m_projectView->currentItem();
    const QString caption = QString::fromStdString(m_holder.InfoOf(machine)->strKey) + " - " +
                            (item ? item->text(0).trimmed() : "");
    QWidget* view =
        CViewFactory::Create(ViewClassOfItem(kind), ViewContext(machine, kind, group), caption);
    QMdiSubWindow* child = m_mdi->addSubWindow(view);
    child->setObjectName("CChildFrame");
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->setWindowTitle(caption);
    child->setProperty(kPropMachine, QVariant::fromValue<quintptr>(quintptr(machine)));
    child->setProperty(kPropKind, kind);
    child->setProperty(kPropGroup, group);
    child->resize(560, 360);
    child->show();
}

// Only the first group item under the drive that matches the group is used, and no match does
// nothing. After the group's window opens or comes to the front, the row is focused and scrolled
// into view only if that window's widget is a CParaGridView and the row exists.
void CMainFrame::RevealParameter(CMachine* machine, int group, int number) {
    QTreeWidgetItem* top = m_projectView->DriveItem(machine);
    for (int i = 0; top && i < top->childCount(); ++i) {
        const tagMachineTreeitem item = CProjectView::ItemOf(top->child(i));
        if (item.nKind != TREE_GROUP || item.nGroup != group)
            continue;
        m_projectView->setCurrentItem(top->child(i));
        OpenTreeItem(machine, TREE_GROUP, group);
        QMdiSubWindow* child = m_mdi->activeSubWindow();
        if (auto* grid = child ? qobject_cast<CParaGridView*>(child->widget()) : nullptr)
            if (HTREEITEM row = grid->RowOf(group, number)) {
                grid->List()->SetFocusItem(row);
                grid->List()->EnsureVisible(row);
            }
        return;
    }
}

// kind and group are -1 and machine is null for panes that follow the selection.
tagViewContext CMainFrame::ViewContext(CMachine* machine, int kind, int group) {
    return {m_lan, m_settings, m_router, m_holder, *m_selection, machine, kind, group};
}

// A null machine means all drives: the selection is cleared and every MDI child is deleted. For
// one drive, the selection is cleared only if it is that drive.
void CMainFrame::CloseDriveViews(CMachine* machine) {
    // The panes let go of a drive before it goes.
    if (!machine || m_selection->Current() == machine)
        m_selection->Select(nullptr);
    m_faultNotice->Forget(machine);
    for (QMdiSubWindow* child : m_mdi->subWindowList())
        if (!machine || child->property(kPropMachine).value<quintptr>() == quintptr(machine))
            delete child;
}

QString CMainFrame::ConfigFolder() {
    return QString::fromStdString(UserConfigFolder());
}

// Writes geometry and then dock state to <config>/<layout folder>/CMainFrame/layout.dat. A folder
// or file that cannot be created skips saving without a message.
void CMainFrame::SaveLayout() const {
    const QString folder = ConfigFolder() + "/" + LayoutFolderName() + "/CMainFrame";
    if (!QDir().mkpath(folder))
        return;
    QFile file(folder + "/layout.dat");
    if (!file.open(QIODevice::WriteOnly))
        return;
    QDataStream out(&file);
    out << saveGeometry() << saveState();
}

// Reads the two arrays in the order SaveLayout wrote them; a missing file changes nothing.
void CMainFrame::RestoreLayout() {
    QFile file(ConfigFolder() + "/" + LayoutFolderName() + "/CMainFrame/layout.dat");
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDataStream in(&file);
    QByteArray geometry;
    QByteArray state;
    in >> geometry >> state;
    restoreGeometry(geometry);
    restoreState(state);
}

// Unless closing without asking, a No answer keeps the window open. A Yes tells the commands
// object to close without its own questions. The layout is saved unless a view reset was
// requested.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!m_closeWithoutAsking) {
        if (CShellPrompt::Message(this, m_lan, "IDS_CMainFrame_str18",
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                                  "IDS_CMainFrame_str19") != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        m_commands->CloseWithoutAsking();
    }
    if (!m_resetRequested)
        SaveLayout();
    event->accept();
}

// Widgets the menu bar adds later, such as its overflow menu, get the same accessible name as
// those found in LabelMenus.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == menuBar() && event->type() == QEvent::ChildAdded)
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            if (child->accessibleName().isEmpty())
                child->setAccessibleName("CMainFrame menu overflow");
    return QMainWindow::eventFilter(watched, event);
}

// Only a drag of exactly one local file ending in ".ipj" (any case) is accepted.
void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile() &&
        urls.front().toLocalFile().endsWith(".ipj", Qt::CaseInsensitive))
        event->acceptProposedAction();
}

// Qt delivers a drop only after dragEnterEvent accepted it, so the first URL is the single project
// file.
void CMainFrame::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    event->acceptProposedAction();
    m_commands->OpenPath(urls.front().toLocalFile());
}
