#pragma once

#include "DatabaseTypes.h"
#include "LinkSettings.h"
#include "ModelRegistry.h"
#include "dialogs/DialogTestFixture.h"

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
        CModelRegistry::Instance().Clear();
        SetLinkSettingsFile("");
        DialogTestFixture::TearDown();
    }

    // The computer offers exactly these "COM%d" ports (each backed by a plain file).
    void SetSerialPorts(const std::vector<int>& ports) {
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
        SetLinkSettingsFile(path);
    }

    static constexpr int kRuleNumberedPorts = 128;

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
        drive.nEthernetPort1 = 100;
        drive.nEthernetPort2 = 101;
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
};
