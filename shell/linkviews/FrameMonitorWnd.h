#pragma once

#include "LinkTexts.h"

#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class CKSLanHandle;
class CProjectHolder;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

// A link the monitor can watch: its name, its capture and how to read its frames.
struct tagMonitoredLink {
    QString name;
    std::shared_ptr<CFrameCapture> capture;
    enCommuType type = COMMU_TYPE_SERIAL;
};

// The frame monitor: the last frames of one link with time, direction, device, bytes
// and a decoded line; pause, filter by device, copy and save as text. The link's
// capture runs only while the window is shown.
class CFrameMonitorWnd : public QWidget {
    Q_OBJECT
public:
    using LinkSource = std::function<std::vector<tagMonitoredLink>()>;

    CFrameMonitorWnd(const CKSLanHandle& lan, LinkSource links, QWidget* parent = nullptr);
    ~CFrameMonitorWnd() override;

    // One link per serial port or UDP port of the project's drives that have had a link.
    static std::vector<tagMonitoredLink> LinksOf(const CProjectHolder& holder);

    // Takes the frames captured since the last call (the timer does this).
    void Poll();
    // The visible frames as text lines (selected ones only when selectedOnly).
    QStringList Lines(bool selectedOnly) const;
    bool SaveAs(const QString& path) const;

    QComboBox* LinkBox() const { return m_link; }
    QComboBox* DeviceBox() const { return m_device; }
    QSpinBox* CapacityBox() const { return m_capacity; }
    QCheckBox* PauseBox() const { return m_pause; }
    QTableWidget* Table() const { return m_table; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* BuildToolRow();
    void UpdateLinks();
    void SelectLink(int index);
    void OnCapacity(int capacity);
    void OnCopy();
    void OnSave();
    void AddDevice(uint32_t address);
    bool Shown(const tagCapturedFrame& frame) const;
    void AppendRow(const tagCapturedFrame& frame);
    void Refill();
    const tagMonitoredLink* Current() const;

    CLinkTexts m_texts;
    LinkSource m_source;
    std::vector<tagMonitoredLink> m_links;
    int m_watched = -1; // index in m_links whose capture is open
    std::deque<tagCapturedFrame> m_frames;
    uint64_t m_lastSeq = 0;

    QComboBox* m_link = nullptr;
    QComboBox* m_device = nullptr;
    QSpinBox* m_capacity = nullptr;
    QCheckBox* m_pause = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_save = nullptr;
    QTableWidget* m_table = nullptr;
    QTimer* m_timer = nullptr;
};
