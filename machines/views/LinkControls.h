#pragma once

#include "CommuDefine.h"
#include "FileBaseDefine.h"
#include "FindMachine.h"

#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

class CDialogBase;
class CIpAddressEdit;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;

// The link controls both link dialogs show: link kind, first (and for a range last)
// address, the serial line settings or the UDP port pair. The controls are registered
// with the dialog under their control numbers, so that the dialog captions them.
class CLinkControls : public QObject {
    Q_OBJECT
public:
    static constexpr int kLinkKindList = 1092;
    static constexpr int kSerialPortList = 1024;
    static constexpr int kBaudRateList = 1020;
    static constexpr int kParityList = 1021;
    static constexpr int kDataBitsList = 1022;
    static constexpr int kStopBitsList = 1023;
    static constexpr int kUdpPortList = 1173;
    static constexpr int kOscilloPortList = 1166;
    static constexpr int kFirstIpEdit = 1101;
    static constexpr int kLastIpEdit = 1102;
    static constexpr int kFirstSlaveEdit = 1162;
    static constexpr int kLastSlaveEdit = 1163;

    static constexpr int kMinSlaveAddress = 1;
    static constexpr int kMaxSlaveAddress = 247;

    // withRange adds the last-address controls of the new-drive dialog. The serial
    // ports are those the computer has now.
    CLinkControls(CDialogBase& dialog, bool withRange);

    // Places the link kind, the address rows and the settings rows from row on; only
    // the rows of the chosen link kind are shown. The next free row.
    int AddRows(QGridLayout& grid, int row);

    // Shows the link part of a drive record: link kind, address, line settings, ports.
    void Load(const tagConverterInfo& info);
    // Writes the link part into a drive record; the address of the other link kind
    // stays as it was.
    void Store(tagConverterInfo& info) const;

    // 0 serial, 1 Ethernet, -1 when the chosen text is neither.
    int LinkKind() const;
    void SetLinkKind(int kind);
    void SetRangeEnabled(bool enabled);

    // The language key of the first address problem of the chosen link kind (the last
    // address counts only with range), or empty when the addresses can be used.
    std::string CheckAddresses(bool range) const;

    // Slave addresses, or IPv4 addresses in host order; 0 when not a number.
    uint32_t FirstAddress() const;
    uint32_t LastAddress() const;
    tagSerialInfo SerialInfo() const;
    // 0 while no port is chosen.
    uint16_t UdpPort() const;
    uint16_t OscilloPort() const;
    tagSearchLink SearchLink() const;

    // The address labels, captioned for the chosen link kind.
    const QLabel* FirstAddressLabel() const { return m_firstLabel; }
    const QLabel* LastAddressLabel() const { return m_lastLabel; }

private:
    QComboBox* AddList(int controlId, int linkKind);
    void CreateSerialLists();
    void CreateEthernetLists();
    QStackedWidget* AddressStack(QLineEdit* slave, CIpAddressEdit* ip);
    void FillSerialPorts();
    void SelectSerialPort(int port);
    void ShowLinkKind();
    void PairPorts(QComboBox* changed, QComboBox* other);
    std::string CheckSerial(bool range) const;
    std::string CheckEthernet(bool range) const;

    CDialogBase& m_dialog;
    QComboBox* m_kind;
    QComboBox* m_serialPort = nullptr;
    QComboBox* m_baud = nullptr;
    QComboBox* m_parity = nullptr;
    QComboBox* m_dataBits = nullptr;
    QComboBox* m_stopBits = nullptr;
    QComboBox* m_udpPort = nullptr;
    QComboBox* m_oscilloPort = nullptr;
    QLineEdit* m_firstSlave;
    CIpAddressEdit* m_firstIp;
    QLineEdit* m_lastSlave = nullptr;
    CIpAddressEdit* m_lastIp = nullptr;
    QLabel* m_firstLabel;
    QLabel* m_lastLabel = nullptr;
    QStackedWidget* m_firstStack = nullptr;
    QStackedWidget* m_lastStack = nullptr;
    // The settings lists with their labels, each shown for one link kind.
    struct tagListRow {
        QLabel* label;
        QComboBox* list;
        int linkKind;
    };
    std::vector<tagListRow> m_rows;
};
