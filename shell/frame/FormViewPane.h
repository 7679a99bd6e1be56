#pragma once

#include <QTabWidget>

#include <array>

class CKSLanHandle;
class CSettingStore;
struct tagViewContext;

// The bottom pane: seven monitoring views as tabs, each following the selected drive. Which tabs
// show and which one is active survive restarts in section "Window" (pane_<index>, pane_active).
class CFormViewPane : public QTabWidget {
    Q_OBJECT
public:
    static constexpr int kTabCount = 7;

    // The views are built from the context, which names no drive of its own.
    CFormViewPane(const tagViewContext& context, QWidget* parent = nullptr);

    // Shows the tabs the settings name and activates the stored one.
    void RestoreTabs();
    void ShowTab(int index, bool show);
    bool IsTabShown(int index) const;
    // The stored active index, also when that tab is hidden.
    int ActiveIndex() const { return m_active; }
    void Activate(int index);
    void Retranslate();

    static const char* ViewClass(int index);
    static const char* CaptionKey(int index);

signals:
    void tabShownChanged(int index, bool shown);

private:
    void OnCurrentChanged(int index);

    const CKSLanHandle& m_lan;
    CSettingStore& m_settings;
    int m_active = 0;
    bool m_restoring = false;
};
