#pragma once

#include "OscColorSet.h"

#include <QDialog>

#include <array>

class CKSLanHandle;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The five display colours and automatic recording. OK takes the recording switch, the
// folder only while recording is on, and the colours, and writes them to the colour-set
// file of the project folder.
class CDlgColorSet : public QDialog {
    Q_OBJECT
public:
    CDlgColorSet(const CKSLanHandle* lan, const tagOscColorSet& colors, std::string file,
                 QWidget* parent = nullptr);

    const tagOscColorSet& Colors() const { return m_colors; }
    // Sets colour k (0 … 4) as the colour button would.
    void SetColor(int k, COLORREF color);
    QCheckBox* Recording() const { return m_record; }
    QLineEdit* Folder() const { return m_folder; }
    void accept() override;

private:
    QString Text(const char* key) const;
    void ShowColor(int k);

    const CKSLanHandle* m_lan;
    tagOscColorSet m_colors;
    std::array<COLORREF, 5> m_chosen;
    const std::string m_file;
    std::array<QPushButton*, 5> m_buttons{};
    QCheckBox* m_record;
    QLineEdit* m_folder;
};
