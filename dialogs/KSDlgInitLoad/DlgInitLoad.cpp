/*
 * Shows the start-up splash: a window sized to its picture and centred on screen, with a progress
 * bar placed from the setting file. Callers add to the expected total with AddMax and report
 * finished work with SetProgress. The window closes only after a WM_DIALOG_SETCLOSE message
 * reaches OnMessage.
 */
#include "DlgInitLoad.h"

#include "IniProfile.h"
#include "KSLanHandle.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

namespace {

constexpr QSize kSizeWithoutPicture(580, 395);
constexpr int kBarHeight = 18;
constexpr size_t kSettingBufferChars = 1000;

} // namespace

// An empty path falls back to splash.bmp in the application folder.
CDlgInitLoad::CDlgInitLoad(const QString& picturePath, QWidget* parent)
    : CDialogBase(kResourceId, parent),
      m_picturePath(picturePath.isEmpty() ? QCoreApplication::applicationDirPath() + "/splash.bmp"
                                          : picturePath),
      m_bar(new QProgressBar(this)) {
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    AddControl(m_bar, kProgressBar);
}

// Reads the key from the [Setting] section of the setting file, falling back to defaultValue; atoi
// turns a non-numeric value into 0.
int CDlgInitLoad::SettingInt(const char* key, const char* defaultValue) const {
    const std::string path = LanHandle() ? LanHandle()->GetSettingIniPathName() : "";
    return std::atoi(
        ProfileGetString("Setting", key, defaultValue, kSettingBufferChars, path).c_str());
}

void CDlgInitLoad::PlaceProgressBar() {
    // Any value other than a non-zero number hides the bar, a non-numeric one included.
    if (SettingInt("SPLASH-PROGRESS-SHOW", "1") == 0) {
        m_bar->hide();
        return;
    }
    m_bar->setGeometry(SettingInt("SPLASH-PROGRESS-X", "90"),
                       SettingInt("SPLASH-PROGRESS-Y", "300"),
                       SettingInt("SPLASH-PROGRESS-WIDTH", "400"), kBarHeight);
    m_bar->show();
}

void CDlgInitLoad::showEvent(QShowEvent* event) {
    // The picture is loaded on every show; without it the window is 580 x 395 and paintEvent draws
    // nothing.
    const QSize size = m_picture.load(m_picturePath) ? m_picture.size() : kSizeWithoutPicture;
    setFixedSize(size);
    if (const QScreen* screen = this->screen())
        move(screen->geometry().center() - QPoint(size.width() / 2, size.height() / 2));
    PlaceProgressBar();
    if (LanHandle())
        setWindowTitle(QString::fromStdString(LanHandle()->GetSoftTitle()));
    CDialogBase::showEvent(event);
}

void CDlgInitLoad::paintEvent(QPaintEvent*) {
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void CDlgInitLoad::AddMax(int n) {
    m_max += n;
}

void CDlgInitLoad::SetProgress(int n) {
    // Zero is ignored; otherwise the percent is the running sum over m_max. For example, 10 done
    // of 40 shows 25, and raising m_max to 80 afterwards makes the bar step back at the next
    // report.
    if (n == 0)
        return;
    m_done += n;
    if (m_max > 0)
        m_bar->setValue(
            static_cast<int>(std::clamp<int64_t>(int64_t(m_done) * 100 / m_max, 0, 100)));
}

int CDlgInitLoad::ProgressPercent() const {
    return m_bar->value();
}

bool CDlgInitLoad::ProgressShown() const {
    return !m_bar->isHidden();
}

void CDlgInitLoad::OnMessage(uint32_t nMessage, uintptr_t, intptr_t) {
    if (nMessage != WM_DIALOG_SETCLOSE)
        return;
    m_closing = true;
    close();
}

void CDlgInitLoad::closeEvent(QCloseEvent* event) {
    // Any close not started by OnMessage, such as one from the user, is refused.
    if (m_closing)
        event->accept();
    else
        event->ignore();
}
