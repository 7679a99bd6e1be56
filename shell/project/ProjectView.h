#pragma once

#include <QTreeWidget>

#include <string>
#include <vector>

class CKSLanHandle;
class CMachine;
class CProjectHolder;

// What a project tree item opens for its drive.
enum enTreeItemKind : int {
    TREE_DRIVE = 0,
    TREE_CONTROL_PANEL,
    TREE_SELECT_PARA,
    TREE_ALL_PARA,
    TREE_MODIFIED_PARA,
    TREE_GROUP,
    TREE_OSCILLO,
    TREE_STATUS,
    TREE_ALARM,
    TREE_HISTORY_STATUS,
    TREE_HISTORY_ALARM,
    TREE_RUN_PARA,
    TREE_ALARM_HANDLE,
    TREE_UNIT,
    TREE_LINK,
};

// Links a tree item to its drive and to the view it opens.
struct tagMachineTreeitem {
    CMachine* pMachine = nullptr;
    int nKind = TREE_DRIVE;
    int nGroup = -1; // group items only
};

// The project tree: per drive one item with the views that can be opened for it.
class CProjectView : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kMaxGroups = 30;

    CProjectView(const CKSLanHandle& lan, QWidget* parent = nullptr);

    // Lists the drives of the holder; the hidden group of each model shows only in the
    // extended mode.
    void Rebuild(const CProjectHolder& holder, bool extended);
    static tagMachineTreeitem ItemOf(const QTreeWidgetItem* item);
    // The drive of the current item (a drive item or one of its children), or null.
    CMachine* SelectedMachine() const;
    void SelectMachine(const CMachine* machine);
    QTreeWidgetItem* DriveItem(const CMachine* machine) const;
    // The group items of a drive, by group number.
    std::vector<int> GroupsOf(const CMachine* machine) const;
    // Shows the drive's connection state on its item.
    void UpdateDriveState(const CMachine* machine);

    // The icon of a tree item index (0 is a drive).
    static QIcon ItemIcon(int index);

signals:
    void openItem(CMachine* machine, int kind, int group);
    void selectedMachineChanged(CMachine* machine);
    // A command chosen in a drive item's context menu.
    void commandRequested(int command);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void AddDrive(const CProjectHolder& holder, CMachine* machine, bool extended);
    QTreeWidgetItem* AddChild(QTreeWidgetItem* parent, const QString& caption, int icon,
                              const tagMachineTreeitem& link);
    QString Text(const char* key) const;

    const CKSLanHandle& m_lan;
};
