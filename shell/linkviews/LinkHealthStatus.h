#pragma once

#include "LinkTexts.h"

#include <QLabel>

class CKSLanHandle;
class CMachine;
class QTimer;

// The status-bar figures of the selected drive's link: mean round trip and loss,
// refreshed once a second.
class CLinkHealthStatus : public QLabel {
    Q_OBJECT
public:
    explicit CLinkHealthStatus(const CKSLanHandle& lan, QWidget* parent = nullptr);

    // The drive to show, or null (empty text).
    void SetMachine(CMachine* machine);
    void Refresh();

private:
    CLinkTexts m_texts;
    CMachine* m_machine = nullptr;
    QTimer* m_timer = nullptr;
};
