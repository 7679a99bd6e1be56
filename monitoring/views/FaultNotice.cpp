/*
 * Shows a red, bold, clickable notice of a drive's new fault and hands the drive back when the
 * user clicks it. OnFault looks the code up through the drive's record model, either as an alarm
 * entry or as a fault code name. It then remembers the machine and shows the button. The click
 * handler clears that machine, hides the button and emits acknowledged with it. Forget hides the
 * notice for the remembered drive, or for any drive when given null.
 */
#include "FaultNotice.h"

#include "KSLanHandle.h"
#include "Machine.h"
#include "MachineRecordModel.h"
#include "ModelData.h"
#include "RecordText.h"

CFaultNotice::CFaultNotice(const CKSLanHandle* lan, QWidget* parent)
    : QPushButton(parent), m_lan(lan) {
    setObjectName("CFaultNotice");
    setAccessibleName("CFaultNotice");
    setFlat(true);
    setStyleSheet("color: red; font-weight: bold;");
    setToolTip(Text("IDS_CFaultNotice_str2"));
    hide();
    // m_machine is cleared before the signal, so the slot receives the drive while Machine()
    // already reports none.
    connect(this, &QPushButton::clicked, this, [this] {
        CMachine* machine = m_machine;
        m_machine = nullptr;
        hide();
        emit acknowledged(machine);
    });
}

QString CFaultNotice::Text(const char* key) const {
    return m_lan ? QString::fromStdString(m_lan->LoadIniString(key)) : QString(key);
}

void CFaultNotice::OnFault(CMachine* machine, const std::string& driveName, int32_t code) {
    const tagRecordModel model = CMachineRecordModel::Of(*machine, m_lan);
    const tagAlarmTable* alarms = model.data ? model.data->alarms.get() : nullptr;
    // The models with fault words announce the alarm entry, the others the fault code.
    const std::string fault = CRecordText::IsBitMapped(model.model)
                                  ? CRecordText::EntryName(alarms, code)
                                  : CRecordText::CodeName(alarms, code);
    m_machine = machine;
    setText(Text("IDS_CFaultNotice_str1")
                .arg(QString::fromStdString(driveName), QString::fromStdString(fault)));
    setAccessibleName(text());
    show();
}

void CFaultNotice::Forget(const CMachine* machine) {
    // A null machine hides whatever is shown; another drive's departure leaves this notice in
    // place.
    if (machine != nullptr && machine != m_machine)
        return;
    m_machine = nullptr;
    hide();
}
