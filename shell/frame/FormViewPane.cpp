/*
 * The bottom tab pane. The constructor creates one view per kTabs entry through CViewFactory, with
 * captions from the language handle, in table order, so a tab's index is its table index.
 * RestoreTabs reads tab visibility and the active tab from the setting store, and ShowTab and
 * OnCurrentChanged write them back. Retranslate reloads the captions in place.
 */
#include "FormViewPane.h"

#include "KSLanHandle.h"
#include "PlaceholderView.h"
#include "SettingStore.h"
#include "ViewFactory.h"

#include <QTabBar>

#include <cstdlib>

namespace {

struct tagTab {
    const char* viewClass;
    const char* captionKey;
};

// The order of this table fixes the tab indices the frame uses.
constexpr std::array<tagTab, CFormViewPane::kTabCount> kTabs = {{
    {"CFormviewAlarm", "IDS_CMainFrame_str2"},
    {"CFormViewSelectPara", "IDS_CMainFrame_str3"},
    {"CFormviewStatus", "IDS_CProjectView_str3"},
    {"CFormViewHistoryStatus", "IDS_CMainFrame_str4"},
    {"CFormViewHistoryAlarm", "IDS_CMainFrame_str5"},
    {"CFormviewAlarmHandle", "IDS_CMainFrame_str6"},
    {"CFormviewUnit", "IDS_CMainFrame_str7"},
}};

std::string PaneKey(int index) {
    return "pane_" + std::to_string(index);
}

} // namespace

CFormViewPane::CFormViewPane(const tagViewContext& context, QWidget* parent)
    : QTabWidget(parent), m_lan(context.lan), m_settings(context.settings) {
    setObjectName("CFormViewPane");
    setAccessibleName("CFormViewPane");
    for (int i = 0; i < kTabCount; ++i) {
        const QString caption = QString::fromStdString(m_lan.LoadIniString(CaptionKey(i)));
        addTab(CViewFactory::Create(ViewClass(i), context, caption, this), caption);
    }
    connect(this, &QTabWidget::currentChanged, this, &CFormViewPane::OnCurrentChanged);
}

const char* CFormViewPane::ViewClass(int index) {
    // at() throws std::out_of_range for an index outside 0..6.
    return kTabs.at(size_t(index)).viewClass;
}

const char* CFormViewPane::CaptionKey(int index) {
    return kTabs.at(size_t(index)).captionKey;
}

void CFormViewPane::RestoreTabs() {
    // The flag stops the currentChanged raised by setCurrentIndex from writing pane_active while
    // it is being read.
    m_restoring = true;
    for (int i = 0; i < kTabCount; ++i)
        setTabVisible(i, m_settings.ReadWindowValue(PaneKey(i), "true") == "true");
    // atoi gives 0 for text that is not a number, and values out of range also fall back to 0.
    m_active = std::atoi(m_settings.ReadWindowValue("pane_active", "0").c_str());
    if (m_active < 0 || m_active >= kTabCount)
        m_active = 0;
    setCurrentIndex(m_active);
    m_restoring = false;
}

void CFormViewPane::ShowTab(int index, bool show) {
    if (index < 0 || index >= kTabCount)
        return;
    setTabVisible(index, show);
    // Stored as "true" or "false"; RestoreTabs treats anything other than "true" as hidden.
    m_settings.WriteWindowValue(PaneKey(index), show ? "true" : "false");
    emit tabShownChanged(index, show);
}

bool CFormViewPane::IsTabShown(int index) const {
    return isTabVisible(index);
}

void CFormViewPane::Activate(int index) {
    if (index < 0 || index >= kTabCount)
        return;
    // A hidden tab is shown first, which also stores it as visible.
    if (!IsTabShown(index))
        ShowTab(index, true);
    setCurrentIndex(index);
    // Called directly because setCurrentIndex emits no currentChanged when the index is already
    // current.
    OnCurrentChanged(index);
}

void CFormViewPane::OnCurrentChanged(int index) {
    // -1 means there is no current tab; an unchanged index skips the write.
    if (m_restoring || index < 0 || index == m_active)
        return;
    m_active = index;
    m_settings.WriteWindowValue("pane_active", std::to_string(index));
}

void CFormViewPane::Retranslate() {
    for (int i = 0; i < kTabCount; ++i) {
        const QString caption = QString::fromStdString(m_lan.LoadIniString(CaptionKey(i)));
        setTabText(i, caption);
        if (auto* placeholder = qobject_cast<CPlaceholderView*>(widget(i)))
            placeholder->SetCaption(caption);
    }
}
