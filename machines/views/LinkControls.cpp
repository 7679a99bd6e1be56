/*
 * Builds the link controls that dialogs share: a link-kind list, first and optional last address
 * fields, each a stack of a slave-number edit and an IPv4 edit, and labelled lists for the serial
 * line and the UDP port pair. Every settings list is kept in m_rows with its link kind. AddRows
 * lays the rows out, and ShowLinkKind, run on each kind change, hides the other kind's rows. Load
 * and Store move settings between the controls and a drive record, and CheckAddresses validates
 * what is shown.
 */
#include "LinkControls.h"

#include "ComPortList.h"
#include "DialogBase.h"
#include "IpAddressEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

#include <array>
#include <charconv>
#include <string_view>

namespace {

// These values are at once the link kinds, the kind-list indexes and the address-stack page
// indexes. They match only because AddressStack adds the slave field first and the IP field
// second.
constexpr int kSerial = 0;
constexpr int kEthernet = 1;
// The link kind choices are stored with the dialogs, not in the language files.
constexpr std::array<const char*, 2> kLinkKindTexts{"COM", "Enternet"};

constexpr std::array<int, 8> kBaudRates{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr std::array<int, 2> kDataBits{7, 8};
constexpr std::array<int, 2> kStopBits{1, 2};
// Each UDP port goes with the oscilloscope port at the same place.
constexpr std::array<int, 2> kUdpPorts{100, 6000};
constexpr std::array<int, 2> kOscilloPorts{101, 6001};

struct tagParity {
    char letter;
    const char* key;
};
constexpr std::array<tagParity, 3> kParities{
    {{'n', "IDD431_2000"}, {'o', "IDD431_2001"}, {'e', "IDD431_2002"}}};

// A new drive starts on the usual Modbus line: 9600 baud, 8 data bits, no parity, 1 stop.
constexpr int kDefaultBaud = 9600;
constexpr int kDefaultDataBits = 8;
constexpr int kDefaultStopBits = 1;
constexpr int kDefaultSlave = 1;
// Ports below 1024 need privileges on Linux, so a new drive starts on the pair that opens.
constexpr int kDefaultUdpPort = 6000;

template <size_t N> void AddNumbers(QComboBox* list, const std::array<int, N>& values) {
    for (const int v : values)
        list->addItem(QString::number(v), v);
}

// Selects the item holding value; leaves the choice as it is when none does.
void SelectData(QComboBox* list, int value) {
    const int index = list->findData(value);
    if (index >= 0)
        list->setCurrentIndex(index);
}

int DataOf(const QComboBox* list) {
    // No selection reads as 0, which the checks treat as no port chosen.
    return list->currentIndex() < 0 ? 0 : list->currentData().toInt();
}

uint32_t SlaveOf(const QLineEdit* edit) {
    bool ok = false;
    // Blanks around the number are ignored. Anything unparsable gives 0, which lies outside the
    // slave range and so fails CheckSerial.
    const uint32_t value = edit->text().trimmed().toUInt(&ok);
    return ok ? value : 0;
}

// The number of a "COM%d" name; 0 for any other name.
int PortOfName(const std::string& name) {
    constexpr std::string_view kPrefix = "COM";
    int port = 0;
    if (name.compare(0, kPrefix.size(), kPrefix) != 0)
        return 0;
    const char* end = name.data() + name.size();
    // The whole rest of the name must be digits: "COM12" gives 12, while "COM" and "COM1a" give 0
    // and are left out of the port list.
    const auto [next, ec] = std::from_chars(name.data() + kPrefix.size(), end, port);
    return ec == std::errc() && next == end ? port : 0;
}

bool IsSlaveAddress(uint32_t address) {
    return address >= uint32_t(CLinkControls::kMinSlaveAddress) &&
           address <= uint32_t(CLinkControls::kMaxSlaveAddress);
}

} // namespace

CLinkControls::CLinkControls(CDialogBase& dialog, bool withRange)
    : QObject(&dialog), m_dialog(dialog), m_kind(new QComboBox(&dialog)),
      m_firstSlave(new QLineEdit(&dialog)), m_firstIp(new CIpAddressEdit(&dialog)),
      m_firstLabel(new QLabel(&dialog)) {
    for (const char* text : kLinkKindTexts)
        m_kind->addItem(text);
    m_dialog.AddControl(m_kind, kLinkKindList);
    m_dialog.AddControl(m_firstIp, kFirstIpEdit);
    m_dialog.AddControl(m_firstSlave, kFirstSlaveEdit);
    // The first-address stack always exists. The last-address controls stay null without range,
    // which AddRows, ShowLinkKind, SetRangeEnabled and LastAddress all test for.
    m_firstStack = AddressStack(m_firstSlave, m_firstIp);
    if (withRange) {
        m_lastSlave = new QLineEdit(&dialog);
        m_lastIp = new CIpAddressEdit(&dialog);
        m_lastLabel = new QLabel(&dialog);
        m_dialog.AddControl(m_lastIp, kLastIpEdit);
        m_dialog.AddControl(m_lastSlave, kLastSlaveEdit);
        m_lastStack = AddressStack(m_lastSlave, m_lastIp);
    }
    // The serial lists are created before the Ethernet lists, which fixes their order in m_rows
    // and therefore in the grid.
    CreateSerialLists();
    CreateEthernetLists();
    m_firstSlave->setText(QString::number(kDefaultSlave));
    // Connected before the first ShowLinkKind call, which captions the address labels and hides
    // the rows for the initial choice, index 0, serial.
    connect(m_kind, &QComboBox::currentIndexChanged, this, &CLinkControls::ShowLinkKind);
    ShowLinkKind();
}

QStackedWidget* CLinkControls::AddressStack(QLineEdit* slave, CIpAddressEdit* ip) {
    // The validator lets 0 and 248 to 999 through while typing; CheckSerial rejects anything
    // outside 1 to 247.
    slave->setValidator(new QIntValidator(0, 999, slave));
    auto* stack = new QStackedWidget(&m_dialog);
    stack->addWidget(slave);
    stack->addWidget(ip);
    // Both fields are one line high; the stack must not grow like a page list.
    stack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return stack;
}

QComboBox* CLinkControls::AddList(int controlId, int linkKind) {
    auto* label = new QLabel(&m_dialog);
    auto* list = new QComboBox(&m_dialog);
    label->setBuddy(list);
    m_dialog.AddControl(list, controlId);
    // Recording each list with its link kind lets ShowLinkKind and AddRows handle all settings
    // rows the same way.
    m_rows.push_back({label, list, linkKind});
    return list;
}

void CLinkControls::CreateSerialLists() {
    m_serialPort = AddList(kSerialPortList, kSerial);
    m_baud = AddList(kBaudRateList, kSerial);
    m_parity = AddList(kParityList, kSerial);
    m_dataBits = AddList(kDataBitsList, kSerial);
    m_stopBits = AddList(kStopBitsList, kSerial);
    FillSerialPorts();
    AddNumbers(m_baud, kBaudRates);
    // Parity items carry their letter as data, so SelectData matches a record's cParity and
    // SerialInfo reads it back as a char.
    for (const tagParity& parity : kParities)
        m_parity->addItem(m_dialog.Text(parity.key), parity.letter);
    AddNumbers(m_dataBits, kDataBits);
    AddNumbers(m_stopBits, kStopBits);
    SelectData(m_baud, kDefaultBaud);
    SelectData(m_dataBits, kDefaultDataBits);
    SelectData(m_stopBits, kDefaultStopBits);
}

void CLinkControls::CreateEthernetLists() {
    m_udpPort = AddList(kUdpPortList, kEthernet);
    m_oscilloPort = AddList(kOscilloPortList, kEthernet);
    // Both lists hold their ports in the same order, which is what lets PairPorts couple them by
    // index.
    AddNumbers(m_udpPort, kUdpPorts);
    AddNumbers(m_oscilloPort, kOscilloPorts);
    // The oscilloscope default is one above the UDP default: 6000 and 6001, both at index 1.
    SelectData(m_udpPort, kDefaultUdpPort);
    SelectData(m_oscilloPort, kDefaultUdpPort + 1);
    connect(m_udpPort, &QComboBox::currentIndexChanged, this,
            [this] { PairPorts(m_udpPort, m_oscilloPort); });
    connect(m_oscilloPort, &QComboBox::currentIndexChanged, this,
            [this] { PairPorts(m_oscilloPort, m_udpPort); });
}

void CLinkControls::FillSerialPorts() {
    std::vector<std::string> names;
    GetPCAllComName(names);
    for (const std::string& name : names)
        if (const int port = PortOfName(name); port > 0)
            m_serialPort->addItem(QString::fromStdString(name), port);
    // With no usable port, a placeholder with data 0 is listed. SelectSerialPort removes it, and
    // CheckSerial reports a port below 1.
    if (m_serialPort->count() == 0)
        m_serialPort->addItem(m_dialog.Text("IDS_MENU_OPERATE_NOCOM"), 0);
}

void CLinkControls::PairPorts(QComboBox* changed, QComboBox* other) {
    // Setting the other list fires its signal back here, but the indexes are then equal, so the
    // pair settles after one round: choosing 100 selects 101.
    if (other->currentIndex() != changed->currentIndex())
        other->setCurrentIndex(changed->currentIndex());
}

int CLinkControls::AddRows(QGridLayout& grid, int row) {
    auto* kindLabel = new QLabel(&m_dialog);
    kindLabel->setBuddy(m_kind);
    grid.addWidget(kindLabel, row, 0);
    grid.addWidget(m_kind, row++, 1);
    grid.addWidget(m_firstLabel, row, 0);
    grid.addWidget(m_firstStack, row++, 1);
    if (m_lastStack) {
        grid.addWidget(m_lastLabel, row, 0);
        grid.addWidget(m_lastStack, row++, 1);
    }
    // Rows of both link kinds are placed in the grid; only visibility separates them.
    for (const tagListRow& r : m_rows) {
        grid.addWidget(r.label, row, 0);
        grid.addWidget(r.list, row++, 1);
    }
    return row;
}

void CLinkControls::ShowLinkKind() {
    const bool ethernet = LinkKind() == kEthernet;
    for (const tagListRow& r : m_rows) {
        const bool shown = r.linkKind == (ethernet ? kEthernet : kSerial);
        r.label->setVisible(shown);
        r.list->setVisible(shown);
    }
    m_firstStack->setCurrentIndex(ethernet ? kEthernet : kSerial);
    m_firstLabel->setText(m_dialog.Text(ethernet ? "IDS_CMachine_str35" : "IDS_CMachine_str33"));
    if (m_lastStack) {
        m_lastStack->setCurrentIndex(ethernet ? kEthernet : kSerial);
        m_lastLabel->setText(m_dialog.Text(ethernet ? "IDS_CMachine_str36" : "IDS_CMachine_str34"));
    }
}

int CLinkControls::LinkKind() const {
    const QString text = m_kind->currentText();
    // The kind is found by text, not by index, so a text matching neither entry gives -1.
    for (size_t kind = 0; kind < kLinkKindTexts.size(); ++kind)
        if (text == kLinkKindTexts[kind])
            return int(kind);
    return -1;
}

void CLinkControls::SetLinkKind(int kind) {
    // Anything but 1 selects serial. A changed index runs ShowLinkKind through the signal.
    m_kind->setCurrentIndex(kind == kEthernet ? kEthernet : kSerial);
}

void CLinkControls::SetRangeEnabled(bool enabled) {
    if (m_lastStack) {
        m_lastStack->setEnabled(enabled);
        m_lastLabel->setEnabled(enabled);
    }
}

void CLinkControls::Load(const tagConverterInfo& info) {
    // Record link type 1 means Ethernet. The kind is set first so the shown rows match. Only the
    // UDP list is loaded, and the oscilloscope list follows it through PairPorts.
    SetLinkKind(info.nLinkType == 1 ? kEthernet : kSerial);
    SelectSerialPort(info.nSerialPort);
    // A value that no item holds, such as a baud rate missing from kBaudRates, leaves that list's
    // current choice in place.
    SelectData(m_baud, info.nBaudRate);
    SelectData(m_parity, info.cParity);
    SelectData(m_dataBits, info.nDataBits);
    SelectData(m_stopBits, info.nStopBits);
    SelectData(m_udpPort, info.nEthernetPort1);
    // Only the address field of the record's kind is loaded; the other field keeps its current
    // text, such as the default slave 1.
    if (info.nLinkType == 1)
        m_firstIp->SetAddress(uint32_t(info.nEthernetAddress));
    else
        m_firstSlave->setText(QString::number(info.nSerialAddress));
}

// A drive's port that is not plugged in now is still listed, so that confirming other
// changes keeps it.
void CLinkControls::SelectSerialPort(int port) {
    if (port < 1)
        return;
    // For a port not listed, the placeholder is dropped and "COMn" is inserted in port order: with
    // COM1 and COM5 listed, port 3 goes between them.
    if (m_serialPort->findData(port) < 0) {
        const int placeholder = m_serialPort->findData(0);
        if (placeholder >= 0)
            m_serialPort->removeItem(placeholder);
        int at = 0;
        while (at < m_serialPort->count() && m_serialPort->itemData(at).toInt() < port)
            ++at;
        m_serialPort->insertItem(at, QString::asprintf("COM%d", port), port);
    }
    SelectData(m_serialPort, port);
}

void CLinkControls::Store(tagConverterInfo& info) const {
    const tagSerialInfo serial = SerialInfo();
    // The serial and UDP settings are written whatever the kind, so the record keeps both sets.
    info.nLinkType = LinkKind() == kEthernet ? kEthernet : kSerial;
    info.nSerialPort = serial.nPort;
    info.nBaudRate = serial.nBaudRate;
    info.nDataBits = serial.nDataBits;
    info.nStopBits = serial.nStopBits;
    info.cParity = serial.cParity;
    info.nEthernetPort1 = UdpPort();
    info.nEthernetPort2 = OscilloPort();
    if (info.nLinkType == kEthernet)
        info.nEthernetAddress = int32_t(FirstAddress());
    else
        info.nSerialAddress = int32_t(FirstAddress());
}

std::string CLinkControls::CheckAddresses(bool range) const {
    switch (LinkKind()) {
    case kSerial:
        return CheckSerial(range);
    case kEthernet:
        return CheckEthernet(range);
    default:
        // A kind that is neither serial nor Ethernet reports the key the dialogs show for a
        // missing link kind.
        return "IDS_CMachine_str37";
    }
}

std::string CLinkControls::CheckSerial(bool range) const {
    const uint32_t first = FirstAddress();
    const uint32_t last = LastAddress();
    // With range, both ends must be slave addresses and the range must not run backwards: 5 to 3
    // fails with the order key.
    if (!IsSlaveAddress(first) || (range && !IsSlaveAddress(last)))
        return "IDS_CMachine_str39";
    if (range && last < first)
        return "IDS_CMachine_str44";
    // A serial drive needs a port to be reached through.
    if (SerialInfo().nPort < 1)
        return "IDS_MENU_OPERATE_NOCOM";
    return {};
}

std::string CLinkControls::CheckEthernet(bool range) const {
    const uint32_t first = FirstAddress();
    const uint32_t last = LastAddress();
    // An empty or incomplete IP field reads as 0 and is reported before anything else.
    if (first == 0)
        return "IDS_CMachine_str40";
    if (UdpPort() == 0 || OscilloPort() == 0)
        return "IDS_CMachine_str41";
    if (range && (first >> 8) != (last >> 8))
        return "IDS_CMachine_str43";
    if (range && last < first)
        return "IDS_CMachine_str44";
    return {};
}

uint32_t CLinkControls::FirstAddress() const {
    return LinkKind() == kEthernet ? m_firstIp->Address() : SlaveOf(m_firstSlave);
}

uint32_t CLinkControls::LastAddress() const {
    // Without range controls the last address equals the first, so the range checks see a
    // one-address range.
    if (!m_lastStack)
        return FirstAddress();
    return LinkKind() == kEthernet ? m_lastIp->Address() : SlaveOf(m_lastSlave);
}

tagSerialInfo CLinkControls::SerialInfo() const {
    tagSerialInfo info{};
    info.nPort = DataOf(m_serialPort);
    info.nBaudRate = DataOf(m_baud);
    info.nDataBits = DataOf(m_dataBits);
    info.nStopBits = DataOf(m_stopBits);
    info.cParity = char(DataOf(m_parity));
    return info;
}

uint16_t CLinkControls::UdpPort() const {
    return uint16_t(DataOf(m_udpPort));
}

uint16_t CLinkControls::OscilloPort() const {
    return uint16_t(DataOf(m_oscilloPort));
}

tagSearchLink CLinkControls::SearchLink() const {
    tagSearchLink link;
    link.nLinkKind = LinkKind() == kEthernet ? kEthernet : kSerial;
    link.serial = SerialInfo();
    // The search link carries the serial settings and the UDP ports whatever the chosen kind.
    link.nPort = UdpPort();
    link.nOscilloPort = OscilloPort();
    return link;
}
