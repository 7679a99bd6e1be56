// Saves a picture of each link dialog in every shipped language (see ScreenshotRun.h):
//   MachineDialogScreenshots <data folder> <output folder>
#include "DatabaseTypes.h"
#include "DlgSetCommu.h"
#include "FindMachineDlg.h"
#include "KSLanHandle.h"
#include "LinkControls.h"
#include "ModelRegistry.h"
#include "NewMachineDlg.h"
#include "ScreenshotRun.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Model names and function-code versions: the first and the last column of each row.
void LoadMachineList(const std::string& data) {
    // If the file is missing or cannot be opened, the registry is left as it is and the dialogs
    // show whatever list it already holds.
    QFile file(QString::fromStdString(data + "/Database/MACHINE_LIST.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    std::vector<tagMachineListRecord> records;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Lines with fewer than two comma-separated cells, such as blank lines, are skipped. Of
        // the rest, the first cell becomes the name and the last becomes the text.
        const QList<QByteArray> cells = line.trimmed().split(',');
        if (cells.size() < 2)
            continue;
        tagMachineListRecord record;
        record.name = cells.front().toStdString();
        record.text = cells.back().toStdString();
        records.push_back(record);
    }
    CModelRegistry::Instance().SetMachineList(std::move(records));
}

// The single Ethernet drive that the link settings dialog is pictured with.
tagConverterInfo EthernetDrive() {
    tagConverterInfo drive;
    drive.strMachineType = "VX410";
    drive.strKey = "VX410-V2.30-1";
    drive.nLinkType = 1;
    drive.nEthernetAddress = int32_t(0xC0A8010Bu);
    drive.nEthernetPort1 = 6000;
    drive.nEthernetPort2 = 6001;
    return drive;
}

void SaveNewMachine(CKSLanHandle& lan, const QString& out, const QString& suffix) {
    // The first picture shows the dialog as it opens. The second selects a model row, switches to
    // Ethernet and picks range entry, so both address fields are filled.
    CNewMachineDlg serial(&lan, {}, 3, {});
    SaveScreenshot(serial, out, "NewMachineDlg_COM" + suffix);
    CNewMachineDlg ethernet(&lan, {}, 3, {});
    ethernet.ControlAs<QComboBox>(CNewMachineDlg::kModelList)->setCurrentIndex(12);
    ethernet.ControlAs<QComboBox>(CLinkControls::kLinkKindList)->setCurrentText("Enternet");
    ethernet.ControlAs<QRadioButton>(CNewMachineDlg::kAddRangeRadio)->setChecked(true);
    ethernet.ControlAs<QLineEdit>(CLinkControls::kFirstIpEdit)->setText("192.168.1.10");
    ethernet.ControlAs<QLineEdit>(CLinkControls::kLastIpEdit)->setText("192.168.1.40");
    SaveScreenshot(ethernet, out, "NewMachineDlg_Ethernet" + suffix);
}

void SaveFindMachine(CKSLanHandle& lan, const QString& out, const QString& suffix) {
    tagSearchLink link;
    link.nLinkKind = 1;
    // The middle drive gets no model, so the picture also shows a row without one.
    std::vector<tagFoundMachine> found(3);
    found[0].strModel = "VX620RECTIFIER";
    found[0].nIpAddress = 0xC0A8010Bu;
    found[1].nIpAddress = 0xC0A8010Cu;
    found[2].strModel = "VX4100";
    found[2].nIpAddress = 0xC0A80114u;
    CFindMachineDlg ethernet(&lan, link, found);
    SaveScreenshot(ethernet, out, "FindMachineDlg_Ethernet" + suffix);
    // The same found list is reused for the serial picture: port 3 with slave addresses 1, 2 and
    // 17.
    link.nLinkKind = 0;
    link.serial.nPort = 3;
    found[0].nSerialAddress = 1;
    found[1].nSerialAddress = 2;
    found[2].nSerialAddress = 17;
    CFindMachineDlg serial(&lan, link, found);
    SaveScreenshot(serial, out, "FindMachineDlg_COM" + suffix);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tagScreenshotRun run;
    // Exits with 2 when the data and output folders are not given as expected.
    if (!ParseScreenshotArgs(argc, argv, run))
        return 2;
    LoadMachineList(run.data);
    // For each language, the callback gets that language's handle and a suffix that keeps the file
    // names apart.
    ForEachShippedLanguage(run, [&](CKSLanHandle& lan, const QString& suffix) {
        SaveNewMachine(lan, run.out, suffix);
        SaveFindMachine(lan, run.out, suffix);
        // The settings dialog gets no machine object, so the picture changes nothing.
        CDlgSetCommu commu(&lan, {EthernetDrive()}, 0, nullptr);
        SaveScreenshot(commu, run.out, "DlgSetCommu" + suffix);
    });
    return 0;
}
