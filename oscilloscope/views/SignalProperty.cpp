/*
 * Builds the channel property dialog from Qt widgets registered under the dialog's control IDs and
 * fills them from the channel, with the limits converted to scaled units. On OK the typed limits
 * are converted back to raw units, and the channel is written only when both convert and the
 * minimum lies below the maximum. The channel is held by reference, so the caller's channel is
 * edited in place, and Cancel leaves it untouched.
 */
#include "SignalProperty.h"

#include "OscDefine.h"
#include "OscValueScale.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <iterator>

namespace {

// Pen styles in list order: solid, dash, dot, dash-dot, dash-dot-dot.
constexpr const char* kPenStyleKeys[] = {"IDS_CSignalProperty_str10", "IDS_CSignalProperty_str11",
                                         "IDS_CSignalProperty_str12", "IDS_CSignalProperty_str13",
                                         "IDS_CSignalProperty_str14"};
// Count of pen styles, used to clamp the channel's stored style into the list's range.
constexpr int kPenStyles = int(std::size(kPenStyleKeys));

} // namespace

CSignalProperty::CSignalProperty(const CKSLanHandle* lan, tagOscChannel& channel, bool replay,
                                 QWidget* parent)
    : CDialogBase(kResourceId, parent), m_channel(channel), m_replay(replay),
      m_max(new QLineEdit(this)), m_min(new QLineEdit(this)), m_width(new QSpinBox(this)),
      m_style(new QComboBox(this)), m_note(new QLineEdit(this)) {
    SetLanHandlePoint(const_cast<CKSLanHandle*>(lan));
    setObjectName("CSignalProperty");
    auto* form = new QFormLayout(this);
    // Each field pairs its widget with its control ID; a label is created per field and set as
    // that field's buddy.
    const std::pair<QWidget*, int> fields[] = {{m_max, kMaxEdit},
                                               {m_min, kMinEdit},
                                               {m_width, kWidthEdit},
                                               {m_style, kStyleList},
                                               {m_note, kNoteEdit}};
    std::vector<QLabel*> labels;
    for (const auto& [field, id] : fields) {
        auto* label = new QLabel(this);
        label->setBuddy(field);
        AddControl(field, id);
        form->addRow(label, field);
        labels.push_back(label);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    AddControl(buttons->button(QDialogButtonBox::Ok), 1);
    AddControl(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSignalProperty::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSignalProperty::reject);
    form->addRow(buttons);
    // The style list is filled in kPenStyleKeys order, so a list index is the channel's nPenStyle
    // value.
    for (const char* key : kPenStyleKeys)
        m_style->addItem(Text(key));
    ApplyDialogStrings();
    // Accessible names are copied only after ApplyDialogStrings, so they take whatever label and
    // button texts that call leaves.
    for (size_t i = 0; i < labels.size(); ++i)
        fields[i].first->setAccessibleName(labels[i]->text());
    for (QAbstractButton* button : buttons->buttons())
        button->setAccessibleName(button->text());

    // The limits are shown with the same replay flag that accept later uses to convert them back
    // to raw units.
    m_max->setText(QString::fromStdString(OscValueText(channel, channel.nShowMax, replay)));
    m_min->setText(QString::fromStdString(OscValueText(channel, channel.nShowMin, replay)));
    m_width->setRange(1, 4);
    // Stored values outside the widgets' ranges are clamped for display: a width of 7 shows as 4,
    // and OK then writes 4 back.
    m_width->setValue(std::clamp(channel.nPenWidth, 1, 4));
    m_style->setCurrentIndex(std::clamp(channel.nPenStyle, 0, kPenStyles - 1));
    // The limit counts the QString's UTF-16 units, not bytes of the stored text.
    m_note->setMaxLength(int(kOscNoteUnits));
    m_note->setText(QString::fromStdString(channel.szNote));
}

void CSignalProperty::accept() {
    // The typed value in the channel's raw units; false when it is no number or out of range.
    const auto raw = [this](const QLineEdit* edit, int32_t& value) {
        bool ok = false;
        const double typed = edit->text().trimmed().toDouble(&ok);
        const std::optional<int32_t> converted =
            ok ? OscRawValue(m_channel, typed, m_replay) : std::nullopt;
        // On failure the value is zeroed; the caller reads it only when the lambda returns true.
        value = converted.value_or(0);
        return converted.has_value();
    };
    int32_t rawMax = 0;
    int32_t rawMin = 0;
    // Short-circuit: when the maximum fails the minimum is not converted. Any failure, or a
    // minimum equal to or above the maximum in raw units (for example both 10), shows the message
    // and returns without accepting, so the dialog stays open.
    if (!raw(m_max, rawMax) || !raw(m_min, rawMin) || rawMin >= rawMax) {
        ShowMessage("IDS_CSignalProperty_str3");
        return;
    }
    // The channel is written only here, after every check has passed, with all fields together.
    m_channel.nShowMax = rawMax;
    m_channel.nShowMin = rawMin;
    m_channel.nPenWidth = m_width->value();
    m_channel.nPenStyle = m_style->currentIndex();
    m_channel.szNote = m_note->text().toStdString();
    CDialogBase::accept();
}
