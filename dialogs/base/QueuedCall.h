#pragma once

#include <QMetaObject>
#include <QPointer>

// Runs call(dialog) later on the dialog's own thread, so that worker threads can feed a
// dialog; nothing happens when the dialog is gone by then.
template <typename Dialog, typename Call>
void QueueOnDialog(const QPointer<Dialog>& dialog, Call call) {
    QMetaObject::invokeMethod(
        dialog,
        [dialog, call] {
            if (dialog)
                call(*dialog);
        },
        Qt::QueuedConnection);
}
