#pragma once

#include <QObject>

class CMachine;

// The drive the project tree has selected: the panes show that drive and follow it.
class CSelectedDrive : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    CMachine* Current() const { return m_machine; }
    // Emits changed when the drive differs from the one selected before.
    void Select(CMachine* machine);

signals:
    void changed(CMachine* machine);

private:
    CMachine* m_machine = nullptr;
};
