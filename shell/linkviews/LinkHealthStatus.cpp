/*
 * Shows one line of link figures for the set drive, rebuilt from its link counters every second by
 * a timer and at once when the drive changes; no drive, or a drive without counters, gives empty
 * text.
 */
#include "LinkHealthStatus.h"

#include "Machine.h"

#include <QTimer>

CLinkHealthStatus::CLinkHealthStatus(const CKSLanHandle& lan, QWidget* parent)
    : QLabel(parent), m_texts(lan) {
    setObjectName("CLinkHealthStatus");
    setAccessibleName("CLinkHealthStatus");
    setMinimumWidth(200);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CLinkHealthStatus::Refresh);
    m_timer->start(1000);
}

void CLinkHealthStatus::SetMachine(CMachine* machine) {
    m_machine = machine;
    Refresh();
}

void CLinkHealthStatus::Refresh() {
    const auto counters = m_machine ? m_machine->LinkCounters() : nullptr;
    setText(counters ? m_texts.StatusLine(counters->Snapshot()) : QString());
}
