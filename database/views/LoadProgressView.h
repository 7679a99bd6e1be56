#pragma once

#include "LoadViews.h"

#include <QPointer>

class CDlgMyProgress;

// Shows a table load in the modeless progress dialog, run modally; the loader's threads
// reach the dialog only through queued calls on its own thread.
class CLoadProgressView : public ILoadProgressView {
public:
    explicit CLoadProgressView(const QString& title);
    ~CLoadProgressView() override;

    void SetProgressRange(int range) override;
    void SetProgressPos(int pos) override;
    void Close() override;
    void RunModal() override;

private:
    QPointer<CDlgMyProgress> m_dialog;
};
