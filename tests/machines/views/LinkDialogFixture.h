#pragma once

#include "DatabaseTypes.h"
#include "FindMachineDlg.h"
#include "LinkControls.h"
#include "LinkSettings.h"
#include "ModelRegistry.h"
#include "NewMachineDlg.h"
#include "dialogs/DialogTestFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <fstream>

// The dialog fixture with a serial port list of the test's own and a small machine list.
// Every port number the numbering rule could give a device of this computer is mapped
// to a path that does not exist, so only the ports a test names are listed; no port is
// ever opened.
class LinkDialogFixture : public DialogTestFixture {
protected:
    void SetUp() override {
        DialogTestFixture::SetUp();
        SetSerialPorts({});
        std::vector<tagMachineListRecord> list;
        for (const auto& [model, version] :
             {std::pair{"VX410", "V2.30"}, {"RTA150A", "V2.10"}, {"VX620RECTIFIER", "V2.00"}}) {
            tagMachineListRecord record;
            record.name = model;
            record.text = version;
            list.push_back(record);
        }
        CModelRegistry::Instance().SetMachineList(std::move(list));
    }
    void TearDown() override {
        m_answerTimer.stop();
        CModelRegistry::Instance().Clear();
        SetLinkSettingsFile("");
        DialogTestFixture::TearDown();
    }

    // The computer offers exactly these "COM%d" ports, each backed by a plain file, and
    // the devices given (numbers above the rule's 128).
    void SetSerialPorts(const std::vector<int>& ports,
                        const std::vector<std::pair<int, std::string>>& devices = {}) {
        const std::string path = m_temp.filePath("ports.ini").toStdString();
        std::ofstream ini(path, std::ios::trunc);
        ini << "[SerialPorts]\n";
        for (int n = 1; n <= kRuleNumberedPorts; ++n) {
            const bool listed = std::find(ports.begin(), ports.end(), n) != ports.end();
            const std::string device = m_temp.filePath(QString("COM%1").arg(n)).toStdString();
            if (listed)
                std::ofstream(device).put('\n');
            ini << "COM" << n << "=" << (listed ? device : device + ".absent") << "\n";
        }
        for (const auto& [port, device] : devices)
            ini << "COM" << port << "=" << device << "\n";
        SetLinkSettingsFile(path);
    }

    // Fills the name, link kind and addresses (range when last is given), presses OK.
    static bool Submit(CNewMachineDlg& dialog, const char* name, const char* kind,
                       const char* first, const char* last = nullptr) {
        dialog.ControlAs<QLineEdit>(CNewMachineDlg::kNameEdit)->setText(name);
        dialog.ControlAs<QComboBox>(CLinkControls::kLinkKindList)->setCurrentText(kind);
        const bool ethernet = std::string(kind) == "Enternet";
        dialog
            .ControlAs<QLineEdit>(ethernet ? CLinkControls::kFirstIpEdit
                                           : CLinkControls::kFirstSlaveEdit)
            ->setText(first);
        dialog
            .ControlAs<QRadioButton>(last ? CNewMachineDlg::kAddRangeRadio
                                          : CNewMachineDlg::kAddOneRadio)
            ->setChecked(true);
        if (last)
            dialog
                .ControlAs<QLineEdit>(ethernet ? CLinkControls::kLastIpEdit
                                               : CLinkControls::kLastSlaveEdit)
                ->setText(last);
        dialog.ControlAs<QPushButton>(1)->click();
        return dialog.result() == QDialog::Accepted;
    }

    // As soon as the found-drive list shows (in whatever event loop runs then): keeps
    // its title and rows, unchecks the given rows and ends it with OK or cancel.
    void AnswerFoundList(std::vector<int> uncheck, bool ok) {
        m_answerTimer.disconnect();
        QObject::connect(&m_answerTimer, &QTimer::timeout, [this, uncheck, ok] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* list = qobject_cast<CFindMachineDlg*>(w);
                if (list && list->isVisible()) {
                    m_answerTimer.stop();
                    Answer(*list, uncheck, ok);
                }
            }
        });
        m_answerTimer.start(10);
    }

    void Answer(CFindMachineDlg& list, const std::vector<int>& uncheck, bool ok) {
        m_listTitle = list.windowTitle().toStdString();
        QTreeWidget* rows = list.List();
        for (int i = 0; i < rows->topLevelItemCount(); ++i)
            m_rows.push_back({rows->topLevelItem(i)->text(0).toStdString(),
                              rows->topLevelItem(i)->text(1).toStdString(),
                              rows->topLevelItem(i)->text(2).toStdString()});
        for (const int row : uncheck)
            rows->topLevelItem(row)->setCheckState(0, Qt::Unchecked);
        list.ControlAs<QPushButton>(ok ? 1 : 2)->click();
    }

    // Drives of a project: serial at 19200 baud, even parity; Ethernet with a port pair.
    static tagConverterInfo SerialDrive(const std::string& key, int port, int address) {
        tagConverterInfo drive;
        drive.strMachineType = "VX410";
        drive.strKey = key;
        drive.nLinkType = 0;
        drive.nSerialPort = port;
        drive.nSerialAddress = address;
        drive.nBaudRate = 19200;
        drive.nDataBits = 8;
        drive.nStopBits = 1;
        drive.cParity = 'e';
        drive.nEthernetPort1 = 6000; // the pair a new drive starts with
        drive.nEthernetPort2 = 6001;
        return drive;
    }

    static tagConverterInfo EthernetDrive(const std::string& key, uint32_t ip, int port,
                                          int oscillo) {
        tagConverterInfo drive = SerialDrive(key, 1, 1);
        drive.nLinkType = 1;
        drive.nEthernetAddress = int32_t(ip);
        drive.nEthernetPort1 = port;
        drive.nEthernetPort2 = oscillo;
        return drive;
    }

    static constexpr int kRuleNumberedPorts = 128;
    QTimer m_answerTimer;
    std::vector<std::vector<std::string>> m_rows;
    std::string m_listTitle;
};
