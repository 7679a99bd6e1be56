#pragma once

#include <QWidget>

class CKSLanHandle;
class COscAcquisition;
class COscData;
class CTrend;
class QPushButton;
class QTableWidget;

// The channel list beside the plot: one row per channel in use with its colour, signal,
// drive state and the values under the cursors, and the commands that add and delete
// channels, change a channel's colour and its display range.
class CFormviewOsciListBar : public QWidget {
    Q_OBJECT
public:
    enum enColumn {
        COL_CHANNEL,
        COL_SIGNAL,
        COL_STATE,
        COL_NEWEST,
        COL_EARLIER,
        COL_LATER,
        COL_DIFFERENCE,
        COL_BETWEEN,
        COL_SEEN_MAX,
        COL_SEEN_MIN,
        COL_SIGNED,
        COL_RADIX,
        COL_COUNT
    };

    CFormviewOsciListBar(const CKSLanHandle* lan, COscData& data, CTrend& trend,
                         COscAcquisition& acquisition, QWidget* parent = nullptr);

    // Rebuilds the rows when the channel set changed, else refreshes their texts.
    void Refresh();
    // While sampling the channel set cannot change.
    void SetSampling(bool sampling);
    QTableWidget* Table() const { return m_table; }
    // The channel (0 … 19) of the selected row, -1 when none.
    int SelectedChannel() const;

    void OnAdd();
    void OnDelete();
    void OnColor();
    void OnProperties();

signals:
    void channelsChanged();

private:
    QString Text(const char* key) const;
    QPushButton* Button(const char* key, void (CFormviewOsciListBar::*slot)());
    void Rebuild();
    QString StateText(int driveNumber) const;

    const CKSLanHandle* m_lan;
    COscData& m_data;
    CTrend& m_trend;
    COscAcquisition& m_acquisition;
    QTableWidget* m_table;
    std::vector<QPushButton*> m_buttons;
    std::vector<int> m_rows; // channel of each row
};
