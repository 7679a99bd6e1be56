// The monitoring views on machine objects of real models: they follow the drive they are
// given, take the messages of that drive only, and show what its answers put into the
// machine object. Answers are handed to the machine objects' callbacks as a manager's
// worker would; the messages go through a router of the test's own.
#include "ConverterFile.h"
#include "FormViewHistoryAlarm.h"
#include "FormViewHistoryStatus.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "MachineTestSupport.h"
#include "ManualClock.h"
#include "TreeListCtrl.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <map>
#include <memory>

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
    static QStringList Row(CTreeListCtrl* list, int row) {
        QStringList cells;
        for (int c = 0; c < list->GetColumnCount(); ++c)
            cells << list->GetItemText(list->GetItemOfRow(row), c);
        return cells;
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

} // namespace
