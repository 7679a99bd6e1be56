#pragma once

class CKSLanHandle;
class CSettingStore;
class QWidget;

// The logged-in flag of the program and the rule that guards the commands that change
// stored data: when a log-in password is configured and the user has not logged in,
// the command asks for the password first.
class CLoginRule {
public:
    CLoginRule(const CKSLanHandle& lan, CSettingStore& settings);

    // At start-up: no password configured logs in at once, otherwise the log-in dialog
    // decides. The program goes on either way.
    void StartUp(QWidget* parent);
    // True when the command may go on (logged in now or already).
    bool Check(QWidget* parent);

    bool IsLoggedIn() const { return m_loggedIn; }
    void SetLoggedIn(bool loggedIn) { m_loggedIn = loggedIn; }

private:
    bool RunLogIn(QWidget* parent);

    const CKSLanHandle& m_lan;
    CSettingStore& m_settings;
    bool m_loggedIn = false;
};
