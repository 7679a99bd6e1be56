/*
 * A frameless splash that loads its picture when shown, sizes itself to that picture and paints
 * it. It accepts itself when a single timer of the given length fires. Escape, Return and Enter
 * are swallowed, so the keyboard cannot end it early.
 */
#include "DlgWelcome.h"

#include <QKeyEvent>
#include <QPainter>

CDlgWelcome::CDlgWelcome(const QString& picturePath, int displayMs, QWidget* parent)
    : CDialogBase(kResourceId, parent), m_picturePath(picturePath), m_displayMs(displayMs) {
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    resize(400, 300);
}

void CDlgWelcome::showEvent(QShowEvent* event) {
    if (m_picture.load(m_picturePath))
        setFixedSize(m_picture.size());
    // The id check keeps a second show from starting another timer.
    if (m_timerId == 0)
        m_timerId = startTimer(m_displayMs);
    CDialogBase::showEvent(event);
}

void CDlgWelcome::paintEvent(QPaintEvent*) {
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void CDlgWelcome::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter)
        return;
    CDialogBase::keyPressEvent(event);
}

void CDlgWelcome::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timerId)
        return CDialogBase::timerEvent(event);
    // The timer is killed first because a Qt timer repeats until it is killed.
    killTimer(m_timerId);
    m_timerId = 0;
    accept();
}
