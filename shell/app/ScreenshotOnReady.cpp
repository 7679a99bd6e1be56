/*
 * Polls the open project every kPollMs until every drive is connected or kMaxWaitMs has passed. It
 * then grabs the main window into the given file, prints the outcome on standard output and closes
 * the frame without asking.
 */
#include "ScreenshotOnReady.h"

#include "MachineDefine.h"
#include "MainFrame.h"
#include "ProjectHolder.h"

#include <QPixmap>
#include <QTimerEvent>

#include <cstdio>

CScreenshotOnReady::CScreenshotOnReady(CMainFrame& frame, const CProjectHolder& holder,
                                       QString path)
    : QObject(&frame), m_frame(frame), m_holder(holder), m_path(std::move(path)) {
    startTimer(kPollMs);
}

bool CScreenshotOnReady::AllOnLine() const {
    for (size_t i = 0; i < m_holder.Count(); ++i)
        if (m_holder.Machine(i)->GetConnectState() != kMachineConnected)
            return false;
    return true; // without a project there is nothing to wait for
}

void CScreenshotOnReady::timerEvent(QTimerEvent* event) {
    // The wait counts ticks, not clock time: after 100 ticks of 200 ms the 20000 ms bound is
    // reached and the picture is taken whatever the drives' state.
    m_waitedMs += kPollMs;
    if (!AllOnLine() && m_waitedMs < kMaxWaitMs)
        return;
    killTimer(event->timerId());
    const bool saved = m_frame.grab().save(m_path);
    std::printf("%s %s\n", saved ? "screenshot saved to" : "screenshot could not be saved to",
                qPrintable(m_path));
    std::fflush(stdout);
    m_frame.CloseWithoutAsking();
}
