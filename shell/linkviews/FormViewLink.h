#pragma once

#include "LinkTexts.h"

#include <QWidget>

#include <functional>
#include <memory>

class CKSLanHandle;
class CMachine;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

// The "Link" item of a drive: its link counters, refreshed once a second, with a reset.
class CFormViewLink : public QWidget {
    Q_OBJECT
public:
    // Where the counters come from: a drive's current ones, or null while it has none.
    using CounterSource = std::function<std::shared_ptr<CLinkCounters>()>;

    CFormViewLink(const CKSLanHandle& lan, CounterSource counters, QWidget* parent = nullptr);
    // The view of a drive's counters.
    static CFormViewLink* OfMachine(const CKSLanHandle& lan, CMachine* machine, QWidget* parent);

    // Reads the counters again (the timer does this once a second).
    void Refresh();
    QTableWidget* Table() const { return m_table; }
    QPushButton* ResetButton() const { return m_reset; }

private:
    void OnReset();
    void SetRow(int row, const QString& name, const QString& value);

    CLinkTexts m_texts;
    CounterSource m_counters;
    QLabel* m_note = nullptr;
    QTableWidget* m_table = nullptr;
    QPushButton* m_reset = nullptr;
    QTimer* m_timer = nullptr;
};
