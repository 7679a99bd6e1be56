#pragma once

#include <QObject>
#include <QString>

class CMainFrame;
class CProjectHolder;

// Saves a picture of the main window once every drive of the open project is on line
// (at once without a project, at the latest after a bounded wait), then ends the program: the run
// command's view of the program on a machine without a display.
class CScreenshotOnReady : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 200;
    static constexpr int kMaxWaitMs = 20000;

    CScreenshotOnReady(CMainFrame& frame, const CProjectHolder& holder, QString path);

private:
    void timerEvent(QTimerEvent* event) override;
    bool AllOnLine() const;

    CMainFrame& m_frame;
    const CProjectHolder& m_holder;
    QString m_path;
    int m_waitedMs = 0;
};
