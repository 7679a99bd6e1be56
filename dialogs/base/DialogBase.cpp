/*
 * Base of the dialogs. It keeps a list of child widgets with their numeric control ids and turns
 * string keys into text through the language handle when one is set. It shows message boxes that a
 * process-wide hook can take over, and turns posted message events into OnMessage calls. Positions
 * in the control list follow the order of AddControl calls, and ChildId and SetChildText index by
 * those positions.
 */
#include "DialogBase.h"

#include "KSLanHandle.h"
#include "PostedMessageEvent.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

namespace {

CDialogBase::MessageBoxHook& Hook() {
    // One hook for the whole process, built on first use; an empty hook means real message boxes
    // are shown.
    static CDialogBase::MessageBoxHook hook;
    return hook;
}

} // namespace

void CDialogBase::SetMessageBoxHook(MessageBoxHook hook) {
    Hook() = std::move(hook);
}

CDialogBase::CDialogBase(int resourceId, QWidget* parent)
    : QDialog(parent), m_resourceId(resourceId) {}

QWidget* CDialogBase::AddControl(QWidget* control, int controlId) {
    // The id is also stored as a widget property, so it can be read from the widget itself.
    control->setProperty("controlId", controlId);
    m_controls.push_back({control, controlId});
    return control;
}

QWidget* CDialogBase::Control(int controlId) const {
    // A linear search: with duplicate ids the first control added wins, and an unknown id gives
    // nullptr.
    for (const auto& c : m_controls)
        if (c.id == controlId)
            return c.widget;
    return nullptr;
}

QString CDialogBase::Text(const std::string& key) const {
    // Without a language handle the key itself is shown, for example "IDS_CDlgHex_str2".
    return QString::fromStdString(m_lanHandle ? m_lanHandle->LoadIniString(key) : key);
}

QMessageBox::StandardButton CDialogBase::RunMessageBox(QWidget* parent, const QString& title,
                                                       const QString& text,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::Icon icon) {
    // A set hook answers in place of the box, so no window opens; the hook receives only the text
    // and the buttons.
    if (Hook())
        return Hook()(text, buttons);
    QMessageBox box(icon, title, text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton CDialogBase::ShowMessage(const std::string& key,
                                                     QMessageBox::StandardButtons buttons) const {
    const QString title = m_lanHandle && !m_lanHandle->GetSoftTitle().empty()
                              ? QString::fromStdString(m_lanHandle->GetSoftTitle())
                              : windowTitle();
    // A box that offers Yes is shown as a question; any other box is shown as a warning.
    const auto icon =
        buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Question : QMessageBox::Warning;
    return RunMessageBox(const_cast<CDialogBase*>(this), title, Text(key), buttons, icon);
}

void CDialogBase::SetCaption(const std::string& text) {
    setWindowTitle(QString::fromStdString(text));
}

int CDialogBase::ChildId(size_t position) const {
    return m_controls.at(position).id;
}

void CDialogBase::SetChildText(size_t position, const std::string& text) {
    QWidget* w = m_controls.at(position).widget;
    const QString t = QString::fromStdString(text);
    // The text goes to the widget's own caption when it has one, and otherwise to the label whose
    // buddy it is. An input with neither is left unchanged.
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(t);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(t);
    else if (auto* group = qobject_cast<QGroupBox*>(w))
        group->setTitle(t);
    else if (QLabel* name = LabelOf(w))
        name->setText(t);
}

QLabel* CDialogBase::LabelOf(const QWidget* input) const {
    for (QLabel* label : findChildren<QLabel*>())
        if (label->buddy() == input)
            return label;
    return nullptr;
}

void CDialogBase::PostMessage(uint32_t nMessage, uintptr_t wParam, intptr_t lParam) {
    PostToObject(this, nMessage, wParam, lParam);
}

void CDialogBase::ApplyDialogStrings() {
    if (m_lanHandle)
        m_lanHandle->SetDialogStrings(*this, m_resourceId);
}

void CDialogBase::OnMessage(uint32_t, uintptr_t, intptr_t) {}

void CDialogBase::customEvent(QEvent* event) {
    // Other custom events go to QDialog unchanged.
    if (event->type() != CPostedMessageEvent::EventType())
        return QDialog::customEvent(event);
    const auto* message = static_cast<CPostedMessageEvent*>(event);
    OnMessage(message->Message(), message->WParam(), message->LParam());
}
