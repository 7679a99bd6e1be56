#pragma once

#include "DialogBase.h"

struct tagOscChannel;
class QComboBox;
class QLineEdit;
class QSpinBox;

// One channel's display range (in the channel's scaled units), pen and note. OK refuses
// a minimum that is not below the maximum and keeps the dialog open.
class CSignalProperty : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 406;
    static constexpr int kMaxEdit = 1201, kMinEdit = 1202, kWidthEdit = 1203, kStyleList = 1204,
                         kNoteEdit = 1205;

    CSignalProperty(const CKSLanHandle* lan, tagOscChannel& channel, bool replay,
                    QWidget* parent = nullptr);

    void accept() override;

private:
    tagOscChannel& m_channel;
    const bool m_replay;
    QLineEdit* m_max;
    QLineEdit* m_min;
    QSpinBox* m_width;
    QComboBox* m_style;
    QLineEdit* m_note;
};
