#pragma once

#include "DialogBase.h"

class CSettingStore;
class QCheckBox;
class QComboBox;
class QLineEdit;

// The settings dialog: link time-outs and retries, reconnecting, the function-code
// refresh and the record save interval.
class CDlgSet : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 416;
    // Captioned controls.
    static constexpr int kComTimeOutLabel = 1181;
    static constexpr int kComRetryLabel = 1195;
    static constexpr int kEthTimeOutLabel = 1200;
    static constexpr int kEthRetryLabel = 1196;
    static constexpr int kRetryConnectCheck = 1198;
    static constexpr int kRetryTimeLabel = 1138;
    static constexpr int kFuncodeCheck = 1201;
    static constexpr int kFuncodeLabel = 1121;
    static constexpr int kSaveTimeLabel = 1122;
    static constexpr int kSecondsLabel = 1123;
    // Input controls.
    static constexpr int kComTimeOutList = 1182;
    static constexpr int kComRetryList = 1183;
    static constexpr int kEthTimeOutList = 1184;
    static constexpr int kEthRetryList = 1185;
    static constexpr int kRetryTimeList = 1186;
    static constexpr int kFuncodeList = 1187;
    static constexpr int kSaveTimeEdit = 1188;

    CDlgSet(CSettingStore& settings, CKSLanHandle* lanHandle, QWidget* parent = nullptr);

    // True after OK when the function-code refresh changed, so that the shown codes are
    // polled again with the new period.
    bool FuncodeTimeChanged() const { return m_funcodeChanged; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* AddList(int id, const QStringList& items);
    void ShowHeldValues();

    CSettingStore& m_settings;
    bool m_funcodeChanged = false;
};
