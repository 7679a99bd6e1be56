#pragma once

#include <QObject>
#include <QString>

#include <string>

class CKSLanHandle;
class CLoginRule;
class CMachine;
class CProjectHolder;
class QWidget;

// The project commands of the main frame: new, open, close, save as, add and remove a
// drive, on line, off line and a drive's link settings. Each command that changes
// stored data passes the log-in rule first; failures are told with the language texts.
class CProjectCommands : public QObject {
    Q_OBJECT
public:
    static const QString kFilter; // the project file filter of the file dialogs

    CProjectCommands(QWidget* frame, CKSLanHandle& lan, CProjectHolder& holder, CLoginRule& login);

    void New();
    void Open();
    // Opens a given project file (command line, dropped file) as the open command does.
    void OpenPath(const QString& path);
    void Close();
    void SaveAs();
    void AddDrive();
    void RemoveDrive();
    void OnLine(CMachine* machine);
    void OffLine(CMachine* machine);
    // Every drive of the project on line.
    void AllOnLine();
    void SetCommu(CMachine* machine);

    // Closes the project without asking (language switch, layout reset, exit).
    void CloseWithoutAsking();

signals:
    // The project, its drives or their records changed: the tree is rebuilt.
    void projectChanged();
    // The views of a drive (null: of every drive) must close now, before it goes.
    void closeDriveViews(CMachine* machine);

private:
    bool CloseOpenProjectFor();
    void Tell(const std::string& key) const;
    // Names the damaged record files the open moved aside.
    void TellMovedFiles() const;

    QWidget* m_frame;
    CKSLanHandle& m_lan;
    CProjectHolder& m_holder;
    CLoginRule& m_login;
};
