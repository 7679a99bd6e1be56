// The monitoring views on machine objects of real models: they follow the drive they are
// given, take the messages of that drive only, and show what its answers put into the
// machine object. Answers are handed to the machine objects' callbacks as a manager's
// worker would; the messages go through a router of the test's own.
#include "ConverterFile.h"
#include "FormViewHistoryAlarm.h"
#include "FormViewHistoryStatus.h"
#include "FormViewRunParam.h"
#include "FormviewAlarm.h"
#include "FormviewStatus.h"
#include "FormviewUnit.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "MachineTestSupport.h"
#include "ManualClock.h"
#include "ModelRegistry.h"
#include "RunParamSelection.h"
#include "TreeListCtrl.h"
#include "UnitInfo.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <map>
#include <memory>

// Readable failures for the cells.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '{' << texts.join("|").toStdString() << '}';
}

namespace {

using machinetest::CFakeProvider;

constexpr tagSerialInfo kCom1{1, 9600, 8, 1, 'n'};

// Posted messages kept until the test delivers them, as the main frame would.
class CTestRouter : public IMessageTarget {
public:
    void PostMessage(uint32_t message, uintptr_t machine, intptr_t argument) override {
        m_posted.push_back({message, machine, argument});
    }
    void Listen(uint32_t message, QObject* owner, tagMonitorHost::Handler handler) {
        m_routes.push_back({message, owner, std::move(handler)});
    }
    // Hands every posted message to the live routes; how many handlers ran.
    int Deliver() {
        int handled = 0;
        const auto posted = std::move(m_posted);
        m_posted.clear();
        for (const auto& [message, machine, argument] : posted)
            for (const auto& route : m_routes)
                if (route.message == message && !route.owner.isNull()) {
                    route.handler(reinterpret_cast<CMachine*>(machine), argument);
                    ++handled;
                }
        return handled;
    }

private:
    struct tagRoute {
        uint32_t message;
        QPointer<QObject> owner;
        tagMonitorHost::Handler handler;
    };
    std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>> m_posted;
    std::vector<tagRoute> m_routes;
};

// One drive: its file and machine object on a fake serial link.
struct tagTestDrive {
    CConverterFile file;
    std::unique_ptr<CMachine> machine;
};

class MonitorViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_lan = &machinetest::LoadModels({"VX410", "VX7100"});
        CLocalClock::SetSource(&m_clock);
        CMachine::SetManagerProvider(&m_provider);
        m_host.lan = m_lan;
        m_host.listen = [this](uint32_t message, QObject* owner, tagMonitorHost::Handler h) {
            m_router.Listen(message, owner, std::move(h));
        };
        m_host.fileOf = [this](const CMachine* machine) -> CConverterFile* {
            for (auto& [key, drive] : m_drives)
                if (drive->machine.get() == machine)
                    return &drive->file;
            return nullptr;
        };
        m_host.drives = [this] {
            std::vector<CMachine*> machines;
            for (const std::string& key : m_order)
                machines.push_back(m_drives.at(key)->machine.get());
            return machines;
        };
        m_host.nameOf = [this](const CMachine* machine) {
            for (auto& [key, drive] : m_drives)
                if (drive->machine.get() == machine)
                    return key;
            return std::string();
        };
    }
    void TearDown() override {
        m_drives.clear();
        CMachine::SetManagerProvider(nullptr);
        CLocalClock::SetSource(nullptr);
    }

    CMachine& Add(const std::string& key, const std::string& model, int slave) {
        auto drive = std::make_unique<tagTestDrive>();
        tagConverterInfo info;
        info.strMachineType = model;
        info.strKey = key;
        info.nSerialAddress = slave;
        EXPECT_EQ(drive->file.Open(m_settings.Folder().string(), &info), FILE_SUCCESS);
        drive->machine = std::make_unique<CMachine>(info, &drive->file,
                                                    tagMachineSetup{&m_router, m_lan, false});
        EXPECT_TRUE(drive->machine->ConnectSerial(kCom1));
        CMachine& machine = *drive->machine;
        m_drives[key] = std::move(drive);
        m_order.push_back(key);
        return machine;
    }
    CConverterFile& File(const std::string& key) { return m_drives.at(key)->file; }

    // An answer of a read, handed to the machine object as the manager's worker does.
    static void Read(CMachine& machine, uint32_t key, uint32_t reg, std::vector<uint16_t> words) {
        CMachine::SFunCallback_Answer(&machine, key, machine.DeviceAddress(), FUNC_READ_REGISTERS,
                                      reg, static_cast<uint32_t>(words.size()), words.data(), 0,
                                      COMMU_TYPE_SERIAL, COMMU_STATE_CONNECTED, RESULT_ACCEPTED);
    }
    // The drive answers its link check: it is connected.
    static void LinkUp(CMachine& machine) {
        uint16_t word = 0;
        CMachine::SFunCallback_LinkCheck(&machine, kLinkCheckKey, machine.DeviceAddress(),
                                         FUNC_READ_REGISTERS, 0, 1, &word, 0, COMMU_TYPE_SERIAL,
                                         COMMU_STATE_CONNECTED, RESULT_ACCEPTED);
    }
    static QStringList Row(CTreeListCtrl* list, int row) {
        return Cells(list, list->GetItemOfRow(row));
    }
    static QStringList Column(CTreeListCtrl* list, int column) {
        QStringList texts;
        for (int row = 0; row < list->GetItemCount(); ++row)
            texts << list->GetItemText(list->GetItemOfRow(row), column);
        return texts;
    }
    static QStringList Cells(CTreeListCtrl* list, HTREEITEM item) {
        QStringList cells;
        for (int c = 0; c < list->GetColumnCount(); ++c)
            cells << list->GetItemText(item, c);
        return cells;
    }
    // The first column of each child of a node.
    static QStringList Children(CTreeListCtrl* list, HTREEITEM node, int column = 0) {
        QStringList texts;
        for (int i = 0; i < list->GetChildCount(node); ++i)
            texts << list->GetItemText(list->GetChildItem(node, i), column);
        return texts;
    }
    std::string Text(const char* key) const { return m_lan->LoadIniString(key); }
    // The serial address of a model's first status entry.
    static uint32_t StatusAddress(const std::string& model) {
        return static_cast<uint32_t>(
            CModelRegistry::Instance().Find(model, "")->status->entries.front().nSerialAddr);
    }

    CManualClock m_clock{tagLocalTime{2026, 3, 10, 10, 0, 0, 0, 2}};
    machinetest::CTestSettings m_settings;
    const CKSLanHandle* m_lan = nullptr;
    CFakeProvider m_provider;
    CTestRouter m_router;
    tagMonitorHost m_host;
    std::map<std::string, std::unique_ptr<tagTestDrive>> m_drives;
    std::vector<std::string> m_order;
};

TEST_F(MonitorViewsTest, HistoryFollowsItsDriveAndTakesOnlyThatDrivesRecords) {
    CMachine& mill = Add("mill", "VX7100", 1);
    CMachine& line = Add("line", "VX410", 2);
    File("mill").AddFault([] {
        tagValueInfo record;
        record.nValueNum = 5;
        record.nValue[0] = 45'296'000;
        record.nValue[1] = 0x4;
        return record;
    }());
    CFormViewHistoryAlarm faults(m_lan);
    CFormViewHistoryStatus states(m_lan);
    faults.Follow(m_host);
    states.Follow(m_host);
    faults.SetMachine(&mill);
    states.SetMachine(&mill);
    ASSERT_EQ(faults.List()->GetItemCount(), 1);
    EXPECT_EQ(Row(faults.List(), 0).mid(0, 2),
              (QStringList{"2026-03-10 12:34:56", "Overcurrent during deceleration"}));
    EXPECT_GT(faults.List()->GetColumnCount(), 2); // the VX7100's fault parameters
    const int stateColumns = states.List()->GetColumnCount();
    EXPECT_GT(stateColumns, 1);

    // A fault of the other drive is recorded and announced: the view stays as it is.
    const uint32_t lineFault = 900; // P09.00 of the VX410
    Read(line, MachineTaskKey(3, 1, lineFault), lineFault, {0});
    Read(line, MachineTaskKey(3, 1, lineFault), lineFault, {2});
    Read(line, kFaultRecordKeyBase, 903, {1, 2, 3, 4, 5, 6, 7});
    ASSERT_EQ(File("line").GetFaultCount(), 1);
    EXPECT_GT(m_router.Deliver(), 0);
    EXPECT_EQ(faults.List()->GetItemCount(), 1);

    // A fault of the shown drive is appended once its record is stored.
    const uint32_t millFault = 2600;
    Read(mill, MachineTaskKey(3, 6, millFault), millFault, {0, 0, 0, 0, 0, 0});
    Read(mill, MachineTaskKey(3, 6, millFault), millFault, {0, 0, 0x0004, 0, 0, 0});
    m_router.Deliver();
    EXPECT_EQ(faults.List()->GetItemCount(), 1); // the fault parameters are read first
    Read(mill, kFaultRecordKeyBase, 2700, std::vector<uint16_t>(10, 3));
    m_router.Deliver();
    ASSERT_EQ(faults.List()->GetItemCount(), 2);
    EXPECT_EQ(Row(faults.List(), 1)[1].toStdString(), "Cell overheat");

    // Switching drives rebuilds the columns; no drive leaves an empty list.
    faults.SetMachine(&line);
    ASSERT_EQ(faults.List()->GetItemCount(), 1);
    EXPECT_NE(faults.List()->GetColumnCount(), 0);
    faults.SetMachine(nullptr);
    states.SetMachine(nullptr);
    EXPECT_EQ(faults.List()->GetItemCount(), 0);
    EXPECT_EQ(states.List()->GetItemCount(), 0);
    Read(mill, kFaultRecordKeyBase, 2700, std::vector<uint16_t>(10, 3));
    m_router.Deliver();
    EXPECT_EQ(faults.List()->GetItemCount(), 0);
}

// Fault words of the VX7100 (bit n of word k is alarm entry 16 k + n) and the fault code of
// the VX410 become rows with the alarm table's texts; a reset empties them again.
TEST_F(MonitorViewsTest, CurrentFaultsAndStatusShowWhatTheDrivesReportNow) {
    CMachine& mill = Add("mill", "VX7100", 1);
    CMachine& line = Add("line", "VX410", 2);
    LinkUp(mill);
    CFormviewAlarm current(m_lan);
    CFormviewStatus status(m_lan);
    current.Follow(m_host);
    status.Follow(m_host);
    current.SetMachine(&mill);
    status.SetMachine(&mill);
    CTreeListCtrl* rows = current.List();
    ASSERT_EQ(rows->GetItemCount(), 1);
    EXPECT_EQ(Row(rows, 0)[0].toStdString(), Text("IDS_CFormviewAlarm_str5"));
    CTreeListCtrl* tree = status.List();
    ASSERT_EQ(tree->GetChildCount(nullptr), 2);
    HTREEITEM millNode = tree->GetChildItem(nullptr, 0);
    HTREEITEM lineNode = tree->GetChildItem(nullptr, 1);
    EXPECT_EQ(Cells(tree, millNode).mid(0, 2).join('|').toStdString(),
              "mill|" + Text("IDS_CFormviewStatus_str2"));
    EXPECT_EQ(Cells(tree, lineNode).mid(0, 2).join('|').toStdString(),
              "line|" + Text("IDS_CFormviewStatus_str3"));

    const uint32_t millFault = 2600;
    Read(mill, MachineTaskKey(3, 6, millFault), millFault, {0x0005, 0, 0x0004, 0, 0, 0});
    m_router.Deliver();
    ASSERT_EQ(rows->GetItemCount(), 3);
    // A continuation line of the table that names no further remedy adds none.
    EXPECT_EQ(Row(rows, 2).mid(0, 3),
              (QStringList{"Cell overheat",
                           "Cell heatsink above P09.05: blocked air filter or cabinet fan "
                           "stopped.\nThe faulty cell is named by the fault record (A1 to C12).",
                           "Clean the filters and check the cabinet fans."}));
    EXPECT_EQ(Row(rows, 0), (QStringList{"Output overcurrent",
                                         "Sudden load change or mechanical jam.\n"
                                         "Drive rating too small for the motor.",
                                         "Check the load and the mechanics.\n"
                                         "Use a drive of a higher power rating."}));
    EXPECT_EQ(Row(rows, 1)[0], "Overcurrent during deceleration");
    EXPECT_EQ(
        Children(tree, millNode, 2),
        (QStringList{"Output overcurrent", "Overcurrent during deceleration", "Cell overheat"}));
    EXPECT_EQ(Children(tree, millNode, 3).front(),
              "Sudden load change or mechanical jam. Drive rating too small for the motor.");
    EXPECT_EQ(tree->GetItemColor(tree->GetChildItem(millNode, 0), 2), MakeRgb(255, 0, 0));
    EXPECT_EQ(tree->GetChildCount(lineNode), 0);

    // The VX410 reports a code; the status node of a drive follows its own messages.
    LinkUp(line);
    const uint32_t lineFault = 900;
    Read(line, MachineTaskKey(3, 1, lineFault), lineFault, {0});
    Read(line, MachineTaskKey(3, 1, lineFault), lineFault, {2});
    m_router.Deliver();
    EXPECT_EQ(Children(tree, lineNode), (QStringList{"OC2"}));
    EXPECT_EQ(Children(tree, lineNode, 2), (QStringList{"Overcurrent during deceleration"}));
    EXPECT_EQ(rows->GetItemCount(), 3); // the current faults stay the mill's
    current.SetMachine(&line);
    ASSERT_EQ(rows->GetItemCount(), 1);
    EXPECT_EQ(Row(rows, 0)[0], "Overcurrent during deceleration");

    // A code the table does not know, then the reset.
    Read(line, MachineTaskKey(3, 1, lineFault), lineFault, {0});
    Read(line, MachineTaskKey(3, 1, lineFault), lineFault, {999});
    m_router.Deliver();
    ASSERT_EQ(rows->GetItemCount(), 1);
    EXPECT_EQ(Row(rows, 0)[0], "????");
    Read(line, MachineTaskKey(3, 1, lineFault), lineFault, {0});
    Read(mill, MachineTaskKey(3, 6, millFault), millFault, {0, 0, 0, 0, 0, 0});
    // The end of a fault is not announced: the next readings of the polling show it.
    Read(line, kRunKeyLastBase, StatusAddress("VX410"), {0});
    Read(mill, kRunKeyLastBase, StatusAddress("VX7100"), {0});
    m_router.Deliver();
    EXPECT_EQ(Row(rows, 0)[0].toStdString(), Text("IDS_CFormviewAlarm_str5"));
    EXPECT_EQ(tree->GetChildCount(millNode), 0);
    EXPECT_EQ(tree->GetChildCount(lineNode), 0);

    // A drive leaves the project: its node goes with the next selection.
    m_order.erase(m_order.begin());
    status.SetMachine(&line);
    ASSERT_EQ(tree->GetChildCount(nullptr), 1);
    EXPECT_EQ(tree->GetItemText(tree->GetChildItem(nullptr, 0), 0), "line");
}

// The first display stores every status entry in the run-parameter file and shows those
// with an address on the link; later displays show the stored entries in stored order.
TEST_F(MonitorViewsTest, RunParametersKeepTheirSelectionAndFollowThePolling) {
    CMachine& line = Add("line", "VX410", 1);
    CFormViewRunParam view(m_lan);
    view.Follow(m_host);
    view.SetMachine(&line);
    const auto& entries = CModelRegistry::Instance().Find("VX410", "")->status->entries;
    ASSERT_EQ(File("line").GetRuntimeCount(), static_cast<int>(entries.size()));
    int serial = 0;
    for (const tagStatusEntry& entry : entries)
        serial += entry.nSerialAddr >= 1;
    ASSERT_LT(serial, static_cast<int>(entries.size())); // the table has one without
    CTreeListCtrl* rows = view.List();
    ASSERT_EQ(rows->GetItemCount(), serial);
    EXPECT_EQ(Row(rows, 0), (QStringList{"Output frequency", "Hz", ""}));

    view.SetMachine(nullptr);
    EXPECT_EQ(rows->GetItemCount(), 0);
    view.SetMachine(&line);
    EXPECT_EQ(File("line").GetRuntimeCount(), static_cast<int>(entries.size()));
    EXPECT_EQ(rows->GetItemCount(), serial);

    // A stored selection of two entries, the second first.
    while (File("line").GetRuntimeCount() > 0)
        File("line").DelRuntime(0);
    for (int index : {2, 0}) {
        tagValueInfo record;
        record.nValueNum = 1;
        record.nValue[0] = index;
        ASSERT_TRUE(File("line").AddRuntime(record));
    }
    view.SetMachine(&line);
    ASSERT_EQ(rows->GetItemCount(), 2);
    EXPECT_EQ(Row(rows, 0)[0], "Output current");
    EXPECT_EQ(Row(rows, 1)[0], "Output frequency");

    Read(line, kRunKeyLastBase, StatusAddress("VX410"), {5000});
    m_router.Deliver();
    EXPECT_EQ(Row(rows, 1)[2], "50.00");
    EXPECT_EQ(Row(rows, 0)[2], "");       // not read yet
    EXPECT_EQ(view.HelpContext(), 60000); // no row selected
}

// The same drive taken over Ethernet shows the entries with an Ethernet address.
TEST_F(MonitorViewsTest, RunParametersFollowALinkChange) {
    CMachine& line = Add("line", "VX410", 1);
    CFormViewRunParam view(m_lan);
    view.Follow(m_host);
    view.SetMachine(&line);
    const auto& entries = CModelRegistry::Instance().Find("VX410", "")->status->entries;
    const auto names = [&entries](bool ethernet) {
        QStringList shown;
        for (const tagStatusEntry& entry : entries)
            if ((ethernet ? entry.nEthernetAddr : entry.nSerialAddr) >= 1)
                shown << QString::fromStdString(entry.name);
        return shown;
    };
    ASSERT_NE(names(false), names(true));
    EXPECT_EQ(Column(view.List(), 0), names(false));
    tagConverterInfo info;
    info.strMachineType = "VX410";
    info.strKey = "line";
    info.nLinkType = 1;
    info.nEthernetAddress = static_cast<int32_t>(linktest::Loopback(2));
    info.nEthernetPort1 = 6000;
    info.nEthernetPort2 = 6001;
    ASSERT_TRUE(line.Reconnect(info));
    m_router.Deliver();
    EXPECT_EQ(Column(view.List(), 0), names(true));
    EXPECT_EQ(File("line").GetRuntimeCount(), static_cast<int>(entries.size()));
}

TEST(RunParamSelectionTest, AnEntryIsShownOnlyWithAnAddressOnTheLink) {
    struct Case {
        int32_t serial;
        int32_t ethernet;
        int link;
        bool shown;
    };
    for (const Case c :
         {Case{4352, 12544, kLinkSerial, true}, Case{4352, 12544, kLinkEthernet, true},
          Case{-1, 12568, kLinkSerial, false}, Case{-1, 12568, kLinkEthernet, true},
          Case{4376, 0, kLinkEthernet, false}, Case{4376, 0, kLinkSerial, true},
          Case{4352, 12544, 2, false}}) {
        tagStatusEntry entry;
        entry.nSerialAddr = c.serial;
        entry.nEthernetAddr = c.ethernet;
        EXPECT_EQ(CRunParamSelection::HasAddress(entry, c.link), c.shown)
            << c.serial << " " << c.ethernet << " " << c.link;
    }
}

// The VX7100's fitted units per section, from its presence and unit words.
TEST_F(MonitorViewsTest, UnitsFollowThePresenceWords) {
    CMachine& mill = Add("mill", "VX7100", 1);
    CMachine& line = Add("line", "VX410", 2);
    CFormviewUnit view(m_lan);
    view.Follow(m_host);
    view.SetMachine(&mill);
    CTreeListCtrl* tree = view.List();
    EXPECT_EQ(tree->GetChildCount(nullptr), 0); // nothing read yet
    Read(mill, MachineTaskKey(1, 4, CMachineDecoder::kPresenceFirst),
         CMachineDecoder::kPresenceFirst, {0x0801, 0x0801, 0x0801, 0});
    std::vector<uint16_t> words(16 * 3 * 3, 0);
    words[0] = 1;             // section 0, unit 1: running
    words[1] = 6504;          // its DC voltage
    words[2] = 0x0285;        // its version
    words[3 * 11] = 2;        // section 0, unit 12: fault
    words[3 * (12 + 11)] = 0; // section 1, unit 12: stopped
    words[3 * (24 + 11) + 2] = 0x0285;
    for (size_t first = 0; first < words.size(); first += 16)
        Read(mill, MachineTaskKey(1, 16, CMachineDecoder::kUnitFirst + uint32_t(first)),
             CMachineDecoder::kUnitFirst + uint32_t(first),
             std::vector<uint16_t>(words.begin() + long(first), words.begin() + long(first) + 16));
    m_router.Deliver();
    ASSERT_EQ(tree->GetChildCount(nullptr), 3);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(Children(tree, tree->GetChildItem(nullptr, s)), (QStringList{"1", "12"})) << s;
    HTREEITEM rectifier = tree->GetChildItem(nullptr, 0);
    EXPECT_EQ(tree->GetItemText(rectifier, 0).toStdString(), Text("IDS_CFormviewUnit_str7"));
    const QStringList first = Cells(tree, tree->GetChildItem(rectifier, 0));
    EXPECT_EQ(first[1].toStdString(), Text("IDS_CFormviewUnit_str11"));
    EXPECT_EQ(first[2], "650.4");
    EXPECT_EQ(first[5], "V11.01.1");
    EXPECT_EQ(Children(tree, rectifier, 1).join('|').toStdString(),
              Text("IDS_CFormviewUnit_str11") + "|" + Text("IDS_CFormviewUnit_str12"));

    // A unit goes: the rows are rebuilt.
    Read(mill, MachineTaskKey(1, 4, CMachineDecoder::kPresenceFirst),
         CMachineDecoder::kPresenceFirst, {0x0001, 0x0801, 0x0801, 0});
    m_router.Deliver();
    EXPECT_EQ(Children(tree, tree->GetChildItem(nullptr, 0)), (QStringList{"1"}));
    view.SetMachine(&line);
    EXPECT_EQ(tree->GetChildCount(nullptr), 0);
}

TEST(UnitInfoTest, VersionWordsAndTenths) {
    struct Case {
        uint16_t word;
        const char* text;
    };
    for (const Case c : {Case{0x0285, "V11.01.1"}, Case{0x0000, "V0.00.0"},
                         Case{0x0FFF, "V73.37.3"}, Case{0xF000, "V0.00.0"}})
        EXPECT_EQ(CUnitInfo::VersionText(c.word), c.text) << c.word;
    EXPECT_EQ(CUnitInfo::TenthsText(6504), "650.4");
    EXPECT_TRUE(CUnitInfo::HasUnits("VX620RECTIFIER"));
    EXPECT_FALSE(CUnitInfo::HasUnits("VX410"));
}

} // namespace
