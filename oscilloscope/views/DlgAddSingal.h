#pragma once

#include <QDialog>

#include <utility>
#include <vector>

class CKSLanHandle;
class COscAcquisition;
class COscData;
class QTreeWidget;

// Chooses the signals that become channels: each drive of the project with the rows of
// its signal table still offered (bit fields as folders of their bits). OK takes the
// checked rows into use, up to 20 channels in all.
class CDlgAddSingal : public QDialog {
    Q_OBJECT
public:
    CDlgAddSingal(const CKSLanHandle* lan, COscData& data, COscAcquisition& acquisition,
                  QWidget* parent = nullptr);

    QTreeWidget* Tree() const { return m_tree; }
    // Drive number and row of every checked signal, in tree order.
    std::vector<std::pair<int, int>> Checked() const;
    // Takes the checked rows into use; the channels taken.
    int TakeChecked();

private:
    QString Text(const char* key) const;
    void Fill();

    const CKSLanHandle* m_lan;
    COscData& m_data;
    COscAcquisition& m_acquisition;
    QTreeWidget* m_tree;
};
