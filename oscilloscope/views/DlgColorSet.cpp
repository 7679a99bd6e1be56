/*
 * Edits a copy of a colour set in a dialog: five colour buttons painted in their current colour,
 * an auto-record check box, and a folder edit with a browse button. Colour picks only change
 * m_chosen. accept copies the recording switch into m_colors, copies the folder only while
 * recording is on, and copies the colours. It then writes the set to the given file and closes
 * unless that write fails. Colours are held as COLORREF values with red in the low byte.
 */
#include "DlgColorSet.h"

#include "DialogBase.h"
#include "KSLanHandle.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Reads a COLORREF laid out as 0x00BBGGRR. For example, 0x00FFFF gives red 255, green 255 and blue
// 0.
QColor FromColorRef(COLORREF c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Packs the colour back in the same layout, so ToColorRef(FromColorRef(c)) equals c whenever c's
// top byte is zero.
COLORREF ToColorRef(const QColor& c) {
    return COLORREF(c.red()) | COLORREF(c.green()) << 8 | COLORREF(c.blue()) << 16;
}

// Names of the colours in the colour set's order: plot background, window background,
// text, frame and scale, grid.
constexpr const char* kColorKeys[5] = {"IDS_CDlgColorSet_str1", "IDS_CDlgColorSet_str2",
                                       "IDS_CDlgColorSet_str3", "IDS_CDlgColorSet_str4",
                                       "IDS_CDlgColorSet_str5"};

} // namespace

CDlgColorSet::CDlgColorSet(const CKSLanHandle* lan, const tagOscColorSet& colors, std::string file,
                           QWidget* parent)
    : QDialog(parent), m_lan(lan), m_colors(colors), m_chosen(colors.colors),
      m_file(std::move(file)), m_record(new QCheckBox(this)), m_folder(new QLineEdit(this)) {
    setObjectName("CDlgColorSet");
    setWindowTitle(Text("IDS_CDlgColorSet_str0"));
    setAccessibleName(windowTitle());
    auto* form = new QFormLayout(this);
    // k is the colour's index in the set. The lambda captures it by value, so each button edits
    // only its own slot.
    for (int k = 0; k < 5; ++k) {
        m_buttons[size_t(k)] = new QPushButton(this);
        m_buttons[size_t(k)]->setAccessibleName(Text(kColorKeys[k]));
        m_buttons[size_t(k)]->setMinimumWidth(80);
        connect(m_buttons[size_t(k)], &QPushButton::clicked, this, [this, k] {
            // The picker opens on the colour chosen so far. Cancelling it returns an invalid
            // colour, which leaves the choice unchanged.
            const QColor color = QColorDialog::getColor(FromColorRef(m_chosen[size_t(k)]), this,
                                                        Text(kColorKeys[k]));
            if (color.isValid())
                SetColor(k, ToColorRef(color));
        });
        form->addRow(Text(kColorKeys[k]), m_buttons[size_t(k)]);
        ShowColor(k);
    }
    m_record->setText(Text("IDS_CDlgColorSet_str6"));
    m_record->setAccessibleName(m_record->text());
    // The switch starts from the set passed in; the folder edit is filled from it a few lines
    // below.
    m_record->setChecked(colors.bAutoRecord);
    form->addRow(m_record);
    auto* browse = new QPushButton(Text("IDS_CDlgColorSet_str8"), this);
    browse->setAccessibleName(browse->text());
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(
            this, Text("IDS_CDlgColorSet_str7"), m_folder->text());
        // Cancelling the folder browser returns an empty string and keeps the current text.
        if (!folder.isEmpty())
            m_folder->setText(folder);
    });
    m_folder->setText(QString::fromStdString(colors.folder));
    m_folder->setAccessibleName(Text("IDS_CDlgColorSet_str7"));
    m_folder->setMinimumWidth(260);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder);
    folderRow->addWidget(browse);
    form->addRow(Text("IDS_CDlgColorSet_str7"), folderRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The OK and Cancel texts reuse the add-signal dialog's language keys.
    buttons->button(QDialogButtonBox::Ok)->setText(Text("IDS_CDlgAddSingal_str2"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Text("IDS_CDlgAddSingal_str3"));
    for (QAbstractButton* button : buttons->buttons())
        button->setAccessibleName(button->text());
    // Connected to this class's override, so OK goes through the saving accept rather than closing
    // directly.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgColorSet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgColorSet::reject);
    form->addRow(buttons);
}

QString CDlgColorSet::Text(const char* key) const {
    return m_lan ? QString::fromStdString(m_lan->LoadIniString(key)) : QString(key);
}

void CDlgColorSet::ShowColor(int k) {
    const QColor color = FromColorRef(m_chosen[size_t(k)]);
    // The button shows its colour as its background through a style sheet.
    m_buttons[size_t(k)]->setStyleSheet(
        QString("background-color: %1; border: 1px solid gray;").arg(color.name()));
}

void CDlgColorSet::SetColor(int k, COLORREF color) {
    // Indexes outside 0…4 are ignored, since m_chosen holds five entries.
    if (k < 0 || k >= 5)
        return;
    m_chosen[size_t(k)] = color;
    ShowColor(k);
}

void CDlgColorSet::accept() {
    m_colors.bAutoRecord = m_record->isChecked();
    // With recording off, m_colors keeps its previous folder and the edit's text is dropped.
    if (m_colors.bAutoRecord)
        m_colors.folder = m_folder->text().trimmed().toStdString();
    m_colors.colors = m_chosen;
    // An empty file name skips writing and just accepts. When the write fails, the dialog stays
    // open with a warning, but m_colors already holds the new values.
    if (!m_file.empty() && !m_colors.Save(m_file)) {
        CDialogBase::RunMessageBox(this, windowTitle(), Text("IDS_CDlgColorSet_str9"),
                                   QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    QDialog::accept();
}
