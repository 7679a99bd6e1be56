#pragma once

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

// Every control a user can reach with the keyboard, and every label, of a shown window
// carries an accessible name.
inline void ExpectNamedControls(const QWidget& window) {
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        const bool reached = child->isVisible() && child->focusPolicy() != Qt::NoFocus;
        if (reached || qobject_cast<const QLabel*>(child)) {
            EXPECT_FALSE(child->accessibleName().isEmpty()) << child->metaObject()->className();
        }
    }
}
