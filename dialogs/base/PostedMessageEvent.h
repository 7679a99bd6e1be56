#pragma once

#include "MessageTarget.h"

#include <QEvent>
#include <QObject>

// A posted (message id, argument 1, argument 2) travelling through Qt's event queue, so
// that any thread can post to a window and the window handles it on its own thread.
class CPostedMessageEvent : public QEvent {
public:
    static QEvent::Type EventType();

    CPostedMessageEvent(uint32_t nMessage, uintptr_t wParam, intptr_t lParam);

    uint32_t Message() const { return m_message; }
    uintptr_t WParam() const { return m_wParam; }
    intptr_t LParam() const { return m_lParam; }

private:
    uint32_t m_message;
    uintptr_t m_wParam;
    intptr_t m_lParam;
};

// Posts to a QObject's thread; the object receives a CPostedMessageEvent in customEvent.
void PostToObject(QObject* receiver, uint32_t nMessage, uintptr_t wParam, intptr_t lParam);
