#pragma once

#include <QObject>
#include <QString>

class CMachine;

// Keeps the parameter views of a drive in step: a value written or refused in one grid,
// a parameter selected or a history record added shows in every open view of the drive.
class CParaViewHub : public QObject {
    Q_OBJECT
public:
    static CParaViewHub& Instance();

signals:
    void valueWritten(CMachine* machine, int group, int number);
    void valueRefused(CMachine* machine, int group, int number, const QString& reason);
    void selectionChanged(CMachine* machine, int group, int number, bool selected);
    void historyAdded(CMachine* machine);
};
