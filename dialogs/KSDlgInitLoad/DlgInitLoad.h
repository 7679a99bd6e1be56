#pragma once

#include "DialogBase.h"

#include <QPixmap>

class QProgressBar;

// A start-up splash with a progress bar whose place the settings file decides; the
// close message ends it, the user cannot.
class CDlgInitLoad : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 442;
    static constexpr int kProgressBar = 1115;

    // picturePath: the splash picture, by default "splash.bmp" in the program folder.
    explicit CDlgInitLoad(const QString& picturePath = QString(), QWidget* parent = nullptr);

    void AddMax(int n);
    void SetProgress(int n);
    int ProgressPercent() const;
    bool ProgressShown() const;

    void reject() override {}

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void OnMessage(uint32_t nMessage, uintptr_t wParam, intptr_t lParam) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void PlaceProgressBar();
    int SettingInt(const char* key, const char* defaultValue) const;

    QString m_picturePath;
    QPixmap m_picture;
    QProgressBar* m_bar;
    int m_max = 0;
    int m_done = 0;
    bool m_closing = false;
};
