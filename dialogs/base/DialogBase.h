#pragma once

#include "LanDialog.h"
#include "MessageTarget.h"

#include <QDialog>
#include <QMessageBox>

#include <functional>
#include <string>
#include <vector>

class CKSLanHandle;
class QLabel;

// Private message that closes the progress dialogs.
inline constexpr uint32_t WM_DIALOG_SETCLOSE = 0x4000;

// The base of every dialog: it knows its resource number and each control's control
// identifier (in window order), captions itself from the language store, takes its
// message-box texts from the store, and receives posted messages on its own thread.
class CDialogBase : public QDialog, public CLanDialog, public IMessageTarget {
    Q_OBJECT
public:
    // Decides a message box instead of showing it: gets the text and the buttons and
    // returns the button chosen. Tests install one; nullptr shows real boxes.
    using MessageBoxHook =
        std::function<QMessageBox::StandardButton(const QString&, QMessageBox::StandardButtons)>;
    static void SetMessageBoxHook(MessageBoxHook hook);
    // A message box of any window, decided by the hook when one is installed.
    static QMessageBox::StandardButton RunMessageBox(QWidget* parent, const QString& title,
                                                     const QString& text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::Icon icon);

    CDialogBase(int resourceId, QWidget* parent);

    int ResourceId() const { return m_resourceId; }
    void SetLanHandlePoint(CKSLanHandle* lanHandle) { m_lanHandle = lanHandle; }
    CKSLanHandle* LanHandle() const { return m_lanHandle; }

    // Registers a control under its identifier; captions follow registration order.
    QWidget* AddControl(QWidget* control, int controlId);
    QWidget* Control(int controlId) const;
    template <typename T> T* ControlAs(int controlId) const {
        return qobject_cast<T*>(Control(controlId));
    }

    // The text of a key, or the key itself when no store is set.
    QString Text(const std::string& key) const;
    // A message box with the text of key; returns the button chosen.
    QMessageBox::StandardButton
    ShowMessage(const std::string& key,
                QMessageBox::StandardButtons buttons = QMessageBox::Ok) const;

    // CLanDialog. An input field is captioned through the label whose buddy it is.
    void SetCaption(const std::string& text) override;
    size_t ChildCount() const override { return m_controls.size(); }
    int ChildId(size_t position) const override;
    void SetChildText(size_t position, const std::string& text) override;

    // IMessageTarget: callable from any thread; handled by OnMessage on the dialog's.
    void PostMessage(uint32_t nMessage, uintptr_t wParam, intptr_t lParam) override;

protected:
    // Captions the dialog and its controls through the store (when one is set).
    void ApplyDialogStrings();
    virtual void OnMessage(uint32_t nMessage, uintptr_t wParam, intptr_t lParam);
    void customEvent(QEvent* event) override;

private:
    QLabel* LabelOf(const QWidget* input) const;

    struct tagControl {
        QWidget* widget;
        int id;
    };

    int m_resourceId;
    CKSLanHandle* m_lanHandle = nullptr;
    std::vector<tagControl> m_controls;
};
