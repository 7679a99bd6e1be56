#pragma once

#include <QPushButton>

#include <cstdint>
#include <string>

class CKSLanHandle;
class CMachine;

// The status bar's notice of a new fault: the drive's name and the fault, shown until the
// user clicks it. A click acknowledges it and asks for the drive's current faults.
class CFaultNotice : public QPushButton {
    Q_OBJECT
public:
    explicit CFaultNotice(const CKSLanHandle* lan, QWidget* parent = nullptr);

    // A machine object announced a fault (its code as the fault notice carries it).
    void OnFault(CMachine* machine, const std::string& driveName, int32_t code);
    // The drive goes: its notice goes with it.
    void Forget(const CMachine* machine);
    CMachine* Machine() const { return m_machine; }

signals:
    void acknowledged(CMachine* machine);

private:
    QString Text(const char* key) const;

    const CKSLanHandle* m_lan;
    CMachine* m_machine = nullptr;
};
