/*
 * Carries a message id and two arguments through Qt's event queue to a receiver, which gets them
 * on its own thread.
 */
#include "PostedMessageEvent.h"

#include <QCoreApplication>

QEvent::Type CPostedMessageEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

CPostedMessageEvent::CPostedMessageEvent(uint32_t nMessage, uintptr_t wParam, intptr_t lParam)
    : QEvent(EventType()), m_message(nMessage), m_wParam(wParam), m_lParam(lParam) {}

void PostToObject(QObject* receiver, uint32_t nMessage, uintptr_t wParam, intptr_t lParam) {
    // Qt's queue takes the heap-allocated event and deletes it after delivery.
    QCoreApplication::postEvent(receiver, new CPostedMessageEvent(nMessage, wParam, lParam));
}
