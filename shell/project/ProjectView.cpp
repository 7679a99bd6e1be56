/*
 * Shows the project as a tree with one top-level row per drive and fixed and group rows under it.
 * Each row stores its machine pointer, row kind and parameter group as item data, and ItemOf reads
 * them back for double-clicks, selection changes and the context menu, which are passed on as
 * signals. Rebuild clears and rebuilds the tree from the holder in project order and restores the
 * selected drive. Group rows come from the model registry; one group can be left out unless
 * extended mode is on.
 */
#include "ProjectView.h"

#include "CommandIds.h"
#include "KSLanHandle.h"
#include "MachineDefine.h"
#include "ModelRegistry.h"
#include "ProjectHolder.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>

#include <array>

namespace {

// All three roles are stored on column 0; drive rows carry no group role.
constexpr int kRoleMachine = Qt::UserRole;
constexpr int kRoleKind = Qt::UserRole + 1;
constexpr int kRoleGroup = Qt::UserRole + 2;

// Machine list column (values[] holds columns 1 to 14) naming the group that the
// parameter views leave out unless the extended mode is on.
constexpr size_t kColHiddenGroup = 4;

// key is a language-store key, icon an index for ItemIcon and kind the tree kind stored on the
// row.
struct tagFixedItem {
    const char* key;
    int icon;
    int kind;
};

// The items under a drive before and after its groups.
constexpr std::array<tagFixedItem, 4> kBeforeGroups = {{
    {"IDS_CMainFrame_str10", 1, TREE_CONTROL_PANEL},
    {"IDS_CMainFrame_str3", 4, TREE_SELECT_PARA},
    {"IDS_CProjectView_str1", 2, TREE_ALL_PARA},
    {"IDS_CProjectView_str2", 14, TREE_MODIFIED_PARA},
}};
constexpr std::array<tagFixedItem, 7> kAfterGroups = {{
    {"IDS_CMainFrame_str8", 7, TREE_OSCILLO},
    {"IDS_CProjectView_str3", 8, TREE_STATUS},
    {"IDS_CMainFrame_str2", 9, TREE_ALARM},
    {"IDS_CMainFrame_str4", 10, TREE_HISTORY_STATUS},
    {"IDS_CMainFrame_str5", 11, TREE_HISTORY_ALARM},
    {"IDS_CMainFrame_str11", 13, TREE_RUN_PARA},
    {"IDS_CProjectView_str4", 5, TREE_LINK},
}};

// Exact, case-sensitive comparison against each listed name.
bool IsModelOf(const std::string& model, std::initializer_list<const char*> models) {
    for (const char* m : models)
        if (model == m)
            return true;
    return false;
}

int HiddenGroupOf(const std::string& model) {
    const tagMachineListRecord* record = CModelRegistry::Instance().MachineListRecord(model);
    // -1 for a model with no machine-list record, so no group is left out.
    return record ? record->values[kColHiddenGroup] : -1;
}

} // namespace

CProjectView::CProjectView(const CKSLanHandle& lan, QWidget* parent)
    : QTreeWidget(parent), m_lan(lan) {
    setObjectName("CProjectView");
    setAccessibleName("CProjectView");
    setHeaderHidden(true);
    header()->setAccessibleName("CProjectView header");
    setFont(QFont("Arial", font().pointSize()));
    // Drive rows do not open anything; every other row opens its kind, and its group for group
    // rows.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        const tagMachineTreeitem link = ItemOf(item);
        if (link.pMachine && link.nKind != TREE_DRIVE)
            emit openItem(link.pMachine, link.nKind, link.nGroup);
    });
    // Emits the machine of whatever row is current, including a child row, and null when nothing
    // is current.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem*, QTreeWidgetItem*) {
                emit selectedMachineChanged(SelectedMachine());
            });
}

QIcon CProjectView::ItemIcon(int index) {
    static const std::array<QStyle::StandardPixmap, 15> kPixmaps = {
        QStyle::SP_ComputerIcon,           // 0 drive
        QStyle::SP_MediaPlay,              // 1 control panel
        QStyle::SP_FileDialogDetailedView, // 2 all parameters
        QStyle::SP_DirIcon,                // 3 parameter group
        QStyle::SP_FileDialogListView,     // 4 parameter selection
        QStyle::SP_DriveNetIcon,           // 5 link
        QStyle::SP_FileDialogInfoView,     // 6 unit information
        QStyle::SP_MediaVolume,            // 7 oscilloscope
        QStyle::SP_FileDialogContentsView, // 8 status monitoring
        QStyle::SP_MessageBoxWarning,      // 9 faults, alarm handling
        QStyle::SP_BrowserReload,          // 10 state history
        QStyle::SP_MessageBoxCritical,     // 11 fault history
        QStyle::SP_DialogApplyButton,      // 12 drive on line
        QStyle::SP_DesktopIcon,            // 13 run parameters
        QStyle::SP_FileDialogNewFolder,    // 14 modified parameters
    };
    // Made once: a theme look-up per tree item makes a large project slow to list.
    static const std::array<QIcon, 15> icons = [] {
        std::array<QIcon, 15> made;
        for (size_t i = 0; i < made.size(); ++i)
            made[i] = QApplication::style()->standardIcon(kPixmaps[i]);
        return made;
    }();
    // An index outside the table gives icon 0; a negative index turns into a huge size_t and falls
    // back too.
    return icons[size_t(index) < icons.size() ? size_t(index) : 0];
}

QString CProjectView::Text(const char* key) const {
    return QString::fromStdString(m_lan.LoadIniString(key));
}

void CProjectView::Rebuild(const CProjectHolder& holder, bool extended) {
    // Only the machine pointer is kept, since clear() deletes every row; if that drive is gone,
    // SelectMachine falls back to the first drive.
    const CMachine* selected = SelectedMachine();
    setUpdatesEnabled(false);
    clear();
    for (size_t i = 0; i < holder.Count(); ++i)
        AddDrive(holder, holder.Machine(i), extended);
    setUpdatesEnabled(true);
    SelectMachine(selected);
}

void CProjectView::AddDrive(const CProjectHolder& holder, CMachine* machine, bool extended) {
    const auto info = holder.InfoOf(machine);
    auto* top = new QTreeWidgetItem(this);
    top->setText(0, info ? QString::fromStdString(info->strKey) : QString());
    top->setData(0, kRoleMachine, QVariant::fromValue<quintptr>(quintptr(machine)));
    top->setData(0, kRoleKind, TREE_DRIVE);
    // Called after the top row exists, because UpdateDriveState finds the row through DriveItem.
    UpdateDriveState(machine);
    for (const auto& item : kBeforeGroups)
        AddChild(top, Text(item.key), item.icon, {machine, item.kind});

    const std::string& model = machine->ModelName();
    const auto data = CModelRegistry::Instance().Find(model, "");
    // -1 means no group is left out; groups without parameters are skipped either way.
    const int hidden = extended ? -1 : HiddenGroupOf(model);
    for (int group = 0; data && group < kMaxGroups; ++group) {
        if (group == hidden || data->ParameterCount(group) <= 0)
            continue;
        // Group 3 gets "P03 " before its name.
        const QString caption = QString::asprintf("P%.2d ", group) +
                                QString::fromStdString(data->groups.at(group).name);
        AddChild(top, caption, 3, {machine, TREE_GROUP, group});
    }

    for (const auto& item : kAfterGroups)
        AddChild(top, Text(item.key), item.icon, {machine, item.kind});
    // The two extra rows are added only for the listed model names.
    if (IsModelOf(model, {"VX7100", "eVARG"}))
        AddChild(top, Text("IDS_CMainFrame_str6"), 9, {machine, TREE_ALARM_HANDLE});
    if (IsModelOf(model, {"VX620", "VX620RECTIFIER"}))
        AddChild(top, Text("IDS_CMainFrame_str7"), 6, {machine, TREE_UNIT});
}

QTreeWidgetItem* CProjectView::AddChild(QTreeWidgetItem* parent, const QString& caption, int icon,
                                        const tagMachineTreeitem& link) {
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, caption);
    item->setIcon(0, ItemIcon(icon));
    // The pointer is stored as a plain integer and turned back into a pointer in ItemOf.
    item->setData(0, kRoleMachine, QVariant::fromValue<quintptr>(quintptr(link.pMachine)));
    item->setData(0, kRoleKind, link.nKind);
    item->setData(0, kRoleGroup, link.nGroup);
    return item;
}

tagMachineTreeitem CProjectView::ItemOf(const QTreeWidgetItem* item) {
    if (!item)
        return {};
    // A null item gives a default link; a row without a group role gets group -1.
    return {reinterpret_cast<CMachine*>(item->data(0, kRoleMachine).value<quintptr>()),
            item->data(0, kRoleKind).toInt(),
            item->data(0, kRoleGroup).isValid() ? item->data(0, kRoleGroup).toInt() : -1};
}

CMachine* CProjectView::SelectedMachine() const {
    return ItemOf(currentItem()).pMachine;
}

// Only top-level rows are searched, so a child row's machine is never returned.
QTreeWidgetItem* CProjectView::DriveItem(const CMachine* machine) const {
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (ItemOf(topLevelItem(i)).pMachine == machine)
            return topLevelItem(i);
    return nullptr;
}

void CProjectView::SelectMachine(const CMachine* machine) {
    // With a null or unlisted machine the first drive is made current; an empty tree leaves the
    // selection alone.
    if (QTreeWidgetItem* item = machine ? DriveItem(machine) : nullptr)
        setCurrentItem(item);
    else if (topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(0));
}

// Group numbers come in tree order and leave out the groups skipped when the tree was built.
std::vector<int> CProjectView::GroupsOf(const CMachine* machine) const {
    std::vector<int> groups;
    if (const QTreeWidgetItem* top = DriveItem(machine))
        for (int i = 0; i < top->childCount(); ++i)
            if (const tagMachineTreeitem link = ItemOf(top->child(i)); link.nKind == TREE_GROUP)
                groups.push_back(link.nGroup);
    return groups;
}

void CProjectView::UpdateDriveState(const CMachine* machine) {
    QTreeWidgetItem* item = DriveItem(machine);
    if (!item)
        return;
    const bool online = machine->GetConnectState() == kMachineConnected;
    // Icon 12 marks a connected drive and icon 0 any other state; the tooltip holds the machine's
    // state text.
    item->setIcon(0, ItemIcon(online ? 12 : 0));
    item->setToolTip(0, QString::fromStdString(machine->GetStateText()));
}

void CProjectView::contextMenuEvent(QContextMenuEvent* event) {
    QTreeWidgetItem* item = itemAt(viewport()->mapFromGlobal(event->globalPos()));
    // Only drive rows get the menu.
    if (!item || ItemOf(item).nKind != TREE_DRIVE)
        return;
    // The row is made current first, so commands that act on the selected drive act on this one.
    setCurrentItem(item);
    QMenu menu(this);
    menu.setAccessibleName("CProjectView menu");
    const std::array<std::pair<const char*, int>, 4> entries = {{
        {"IDS_MENU_OPERATE_ONLINE", ID_MENU_OPERATE_ONLINE},
        {"IDS_MENU_OPERATE_OFFLINE", ID_MENU_OPERATE_OFFLINE},
        {"IDD431_Title", ID_DRIVE_SETCOMMU},
        {"IDS_MENU_OPERATE_DEL", ID_MENU_OPERATE_DEL},
    }};
    for (const auto& [key, id] : entries) {
        QAction* action = menu.addAction(Text(key));
        action->setData(id);
    }
    // Each action carries its command id; a closed menu emits nothing.
    if (QAction* chosen = menu.exec(event->globalPos()))
        emit commandRequested(chosen->data().toInt());
}
