/*
 * Holds the logged-in flag. StartUp sets it at start, Check guards commands, and both log in
 * through the same modal log-in dialog.
 */
#include "LoginRule.h"

#include "DlgLoading.h"
#include "SettingStore.h"
#include "ShellPrompt.h"

CLoginRule::CLoginRule(const CKSLanHandle& lan, CSettingStore& settings)
    : m_lan(lan), m_settings(settings) {}

void CLoginRule::StartUp(QWidget* parent) {
    m_loggedIn = false;
    // An empty stored password logs in without showing the dialog.
    m_loggedIn = m_settings.Password().empty() || RunLogIn(parent);
}

bool CLoginRule::Check(QWidget* parent) {
    if (m_loggedIn)
        return true;
    if (CShellPrompt::Message(parent, m_lan, "IDS_CDlgLoading_str3",
                              QMessageBox::Ok | QMessageBox::Cancel,
                              QMessageBox::Question) != QMessageBox::Ok)
        return false;
    // The flag is set only when the dialog succeeds.
    return RunLogIn(parent) && (m_loggedIn = true);
}

bool CLoginRule::RunLogIn(QWidget* parent) {
    CDlgLoading dialog(false, parent);
    dialog.SetLanHandlePoint(const_cast<CKSLanHandle*>(&m_lan));
    // Log-in needs both an accepted dialog and the dialog's loading flag.
    return CShellPrompt::RunDialog(dialog) == QDialog::Accepted && dialog.GetFlagLoading();
}
