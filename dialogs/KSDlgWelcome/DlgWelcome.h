#pragma once

#include "DialogBase.h"

#include <QPixmap>
#include <QString>

// The start-up splash: shows a picture for a given time and then closes itself; the
// keyboard cannot dismiss it.
class CDlgWelcome : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 16000;

    CDlgWelcome(const QString& picturePath, int displayMs, QWidget* parent = nullptr);

    bool HasPicture() const { return !m_picture.isNull(); }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QString m_picturePath;
    int m_displayMs;
    int m_timerId = 0;
    QPixmap m_picture;
};
