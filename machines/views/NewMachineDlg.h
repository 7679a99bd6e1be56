#pragma once

#include "DialogBase.h"
#include "FileBaseDefine.h"
#include "MachineSearch.h"

#include <string>
#include <vector>

class CLinkControls;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QRadioButton;

// Adds one drive, or the drives a search finds in an address range, to the project:
// model, function-code version, identification name, link kind, addresses and link
// settings. Every drive it gives passed the link conflict rule against the project.
class CNewMachineDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 421;
    static constexpr int kModelList = 1089;
    static constexpr int kVersionList = 1093;
    static constexpr int kNameEdit = 1159;
    static constexpr int kAddOneRadio = 1160;
    static constexpr int kAddRangeRadio = 1161;

    // project: the drives already in the project; number: the running number the
    // default names carry; search: runs a range search (none refuses ranges as a link
    // that cannot be opened).
    CNewMachineDlg(CKSLanHandle* lanHandle, std::vector<tagConverterInfo> project, int number,
                   MachineSearch search, QWidget* parent = nullptr);

    // The drives to add, valid after OK.
    const std::vector<tagConverterInfo>& Drives() const { return m_drives; }
    // The highest running number the added drives used.
    int LastNumber() const { return m_lastNumber; }

    CLinkControls& Link() const { return *m_link; }

    // "%s-%s-%d": model text, version, running number.
    static std::string DefaultName(const std::string& model, const std::string& version,
                                   int number);

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int AddDriveRows(QGridLayout& grid);
    void AddButtons(QGridLayout& grid, int row);
    void FillModels();
    void FillVersions();
    void SetDefaultName();
    bool IsRange() const;
    std::string CheckName(const std::string& name) const;
    tagConverterInfo EnteredDrive(const std::string& name) const;
    bool AddOne(const std::string& name);
    bool AddFound();
    tagConverterInfo FoundDrive(const tagFoundMachine& found, int number) const;

    std::vector<tagConverterInfo> m_project;
    int m_number;
    MachineSearch m_search;
    QComboBox* m_model;
    QComboBox* m_version;
    QLineEdit* m_name;
    QRadioButton* m_addOne;
    QRadioButton* m_addRange;
    CLinkControls* m_link = nullptr;
    std::vector<tagConverterInfo> m_drives;
    int m_lastNumber;
};
