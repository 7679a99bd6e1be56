// Saves a picture of each monitoring view with records and readings in every shipped
// language (see ScreenshotRun.h):
//   HistoryScreenshots <data folder> <output folder>
// The history views show a VX7100 drive file of the record fixture; the live views show
// machine objects of the shipped VX7100 and VX410 tables (in the picture's language)
// whose answers are handed to them as a manager's worker would.
#include "ConverterFile.h"
#include "DatabaseLoader.h"
#include "FaultNotice.h"
#include "FormViewHistoryAlarm.h"
#include "FormViewHistoryStatus.h"
#include "FormViewRunParam.h"
#include "FormViewTip.h"
#include "FormviewAlarm.h"
#include "FormviewAlarmHandle.h"
#include "FormviewStatus.h"
#include "FormviewUnit.h"
#include "HistoryRangeDlg.h"
#include "KSLanHandle.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "MachineTestSupport.h"
#include "ManualClock.h"
#include "ModelRegistry.h"
#include "RecordFixture.h"
#include "ScreenshotRun.h"
#include "TempFolder.h"

#include <QApplication>
#include <QStatusBar>

#include <cstdio>
#include <map>
#include <memory>

namespace {

// Serial settings each live drive is connected with in ShootLiveViews.
constexpr tagSerialInfo kCom1{1, 9600, 8, 1, 'n'};

class CAcceptAll : public ILoadResultView {
public:
    // Accepts any list of failed tables, so LoadModel goes on without asking.
    bool Confirm(const std::vector<tagFailedTable>&) override { return true; }
};

// The shipped tables of the models in the language of the store.
bool LoadModels(const CKSLanHandle& lan, const std::string& code) {
    // Clearing the registry first makes each language's load replace the previous language's
    // tables; the language handle is set before any table is read.
    CModelRegistry::Instance().Clear();
    CDatabaseLoader& loader = CDatabaseLoader::Instance();
    loader.SetLanguage(&lan);
    std::string state;
    // The machine list must load before the file lists are prepared for the language code, and
    // both models must then load for the live pictures to be taken.
    if (!loader.LoadMachineList(ZOR_PROGRAM_FOLDER, state))
        return false;
    loader.PrepareFileLists(code, ZOR_PROGRAM_FOLDER);
    CAcceptAll accept;
    return loader.LoadModel("VX7100", nullptr, &accept) &&
           loader.LoadModel("VX410", nullptr, &accept);
}

void Answer(CMachine& machine, uint32_t key, uint32_t reg, std::vector<uint16_t> words) {
    // Delivers an accepted register read on a connected serial link straight to the machine's
    // answer callback, with the word count taken from the vector.
    CMachine::SFunCallback_Answer(&machine, key, machine.DeviceAddress(), FUNC_READ_REGISTERS, reg,
                                  static_cast<uint32_t>(words.size()), words.data(), 0,
                                  COMMU_TYPE_SERIAL, COMMU_STATE_CONNECTED, RESULT_ACCEPTED);
}

// Every status entry of the drive answers a value of its own.
void AnswerStatus(CMachine& machine) {
    const auto data = CModelRegistry::Instance().Find(machine.ModelName(), "");
    // Status values start at 1751 and rise by 517 per entry (1751, 2268, ...), wrapping past 65535
    // as uint16_t; entries without a serial address get no answer.
    uint16_t value = 1234;
    for (const tagStatusEntry& entry : data->status->entries)
        if (entry.nSerialAddr >= 1)
            Answer(machine, kRunKeyLastBase, static_cast<uint32_t>(entry.nSerialAddr),
                   {value += 517});
}

void AnswerUnits(CMachine& machine) {
    // Presence words go first, then the unit words, three per unit: a state, a value rising by 7
    // from 6480, and 0x0285. The 112 words hold 37 whole units, and the unit at index 4 has state
    // 2. They are sent as seven reads of 16 words, each key and register offset by the first word
    // of its slice.
    Answer(machine, MachineTaskKey(1, 4, CMachineDecoder::kPresenceFirst),
           CMachineDecoder::kPresenceFirst, {0x0FFF, 0x003F, 0x0003, 0});
    std::vector<uint16_t> words(16 * 7, 0);
    for (size_t unit = 0; unit < words.size() / 3; ++unit) {
        words[3 * unit] = unit == 4 ? 2 : 1;
        words[3 * unit + 1] = static_cast<uint16_t>(6480 + 7 * unit);
        words[3 * unit + 2] = 0x0285;
    }
    for (size_t first = 0; first < words.size(); first += 16)
        Answer(
            machine, MachineTaskKey(1, 16, CMachineDecoder::kUnitFirst + uint32_t(first)),
            CMachineDecoder::kUnitFirst + uint32_t(first),
            std::vector<uint16_t>(words.begin() + long(first), words.begin() + long(first) + 16));
}

void LinkUp(CMachine& machine) {
    // A one-word link-check answer marks the machine connected before its status answers arrive.
    uint16_t word = 0;
    CMachine::SFunCallback_LinkCheck(&machine, kLinkCheckKey, machine.DeviceAddress(),
                                     FUNC_READ_REGISTERS, 0, 1, &word, 0, COMMU_TYPE_SERIAL,
                                     COMMU_STATE_CONNECTED, RESULT_ACCEPTED);
}

// A drive of the live pictures: its file and machine object on a fake serial link.
struct tagDrive {
    // Declared before the machine, so the machine, which holds a pointer to this file, is
    // destroyed first.
    CConverterFile file;
    std::unique_ptr<CMachine> machine;
};

void ShootLiveViews(CKSLanHandle& lan, const QString& suffix, const tagScreenshotRun& run,
                    const CTempFolder& dir) {
    // suffix.mid(1) drops the suffix's first character to get the language code; when loading
    // fails, this language's live pictures are skipped.
    if (!LoadModels(lan, suffix.mid(1).toStdString())) {
        std::printf("FAILED to load the VX7100 and VX410 tables\n");
        return;
    }
    machinetest::CFakeProvider provider;
    // Installed before any machine is built and removed only after every machine is destroyed
    // below.
    CMachine::SetManagerProvider(&provider);
    std::map<std::string, tagDrive> drives;
    std::vector<CMachine*> order;
    for (const auto& [key, model, slave] :
         {std::tuple{"mill", "VX7100", 1}, std::tuple{"line", "VX410", 2}}) {
        tagConverterInfo info;
        info.strMachineType = model;
        info.strKey = std::string(key) + suffix.toStdString();
        info.nSerialAddress = slave;
        // std::map keeps each tagDrive at a fixed address, so the file pointer handed to the
        // machine stays valid when the other drive is added.
        tagDrive& drive = drives[key];
        drive.file.Open(dir.Path(), &info);
        drive.machine =
            std::make_unique<CMachine>(info, &drive.file, tagMachineSetup{nullptr, &lan, false});
        drive.machine->ConnectSerial(kCom1);
        LinkUp(*drive.machine);
        AnswerStatus(*drive.machine);
        order.push_back(drive.machine.get());
    }
    CMachine& mill = *drives["mill"].machine;
    CMachine& line = *drives["line"].machine;
    AnswerUnits(mill);
    // These are the fault words MonitorViewsTest sends, which there give three current faults. The
    // VX410 gets a zero and then code 1, the order that test uses to report a fault code.
    Answer(mill, MachineTaskKey(3, 6, 2600), 2600, {0x0005, 0, 0x0004, 0, 0, 0});
    Answer(line, MachineTaskKey(3, 1, 900), 900, {0});
    Answer(line, MachineTaskKey(3, 1, 900), 900, {1});

    tagMonitorHost host;
    host.lan = &lan;
    // Finds a machine's file by pointer and gives nullptr for a machine not in the map.
    host.fileOf = [&drives](const CMachine* machine) -> CConverterFile* {
        for (auto& [key, drive] : drives)
            if (drive.machine.get() == machine)
                return &drive.file;
        return nullptr;
    };
    host.drives = [&order] { return order; };
    host.nameOf = [](const CMachine* machine) { return machine->ModelName(); };

    CFormviewAlarm current(&lan);
    // Each view follows the host before it gets its machine, and each is resized to a fixed size
    // before its picture is saved.
    current.Follow(host);
    current.resize(1000, 260);
    current.SetMachine(&mill);
    SaveScreenshot(current, run.out, "FormviewAlarm" + suffix);
    CFormviewStatus status(&lan);
    status.Follow(host);
    status.resize(1100, 300);
    status.SetMachine(&mill);
    SaveScreenshot(status, run.out, "FormviewStatus" + suffix);
    CFormViewRunParam runParams(&lan);
    runParams.Follow(host);
    runParams.resize(320, 640);
    runParams.SetMachine(&line);
    SaveScreenshot(runParams, run.out, "FormViewRunParam" + suffix);
    CFormviewUnit units(&lan);
    units.Follow(host);
    units.resize(800, 520);
    units.SetMachine(&mill);
    SaveScreenshot(units, run.out, "FormviewUnit" + suffix);
    CFormViewTip tip(&lan);
    tip.resize(700, 120);
    SaveScreenshot(tip, run.out, "FormViewTip" + suffix);
    QStatusBar bar;
    // The notice is parented to the bar, which deletes it; OnFault fills it with the line drive's
    // fault before the picture.
    auto* notice = new CFaultNotice(&lan, &bar);
    bar.addWidget(notice);
    bar.resize(700, 30);
    notice->OnFault(&line, "line", 1);
    SaveScreenshot(bar, run.out, "FaultNotice" + suffix);

    // Machines are destroyed before their files are closed, since each machine holds a pointer to
    // its file.
    for (auto& [key, drive] : drives) {
        drive.machine.reset();
        drive.file.Close();
    }
    CMachine::SetManagerProvider(nullptr);
}

} // namespace

// Returns 2 on bad arguments, 1 when the drive file cannot be opened, and 0 otherwise.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tagScreenshotRun run;
    if (!ParseScreenshotArgs(argc, argv, run))
        return 2;
    machinetest::CTestSettings settings;
    // Records are added while the clock reads 2026-03-01 18:00, so they all belong to that day,
    // the last day of the range dialog below.
    CManualClock clock{tagLocalTime{2026, 3, 1, 18, 0, 0, 0, 0}};
    CLocalClock::SetSource(&clock);
    CTempFolder dir;
    tagConverterInfo drive;
    drive.strMachineType = "VX7100";
    drive.strKey = "D1";
    CConverterFile file;
    if (file.Open(dir.Path(), &drive) != FILE_SUCCESS)
        return 1;
    // Twelve faults, ten minutes apart from 10:00 (36'000'000 ms), each with a fault bit of its
    // own (1 << i).
    for (int i = 0; i < 12; ++i)
        file.AddFault(Values({36'000'000 + i * 600'000, 1 << i, 0, i == 5 ? 1 : 0, 1 + 3 * i,
                              5000 - 17 * i, 540 + i, 123, 9, 1, 2, 0xFFF6}));
    for (int i = 0; i < 12; ++i) {
        const int32_t ms = 36'000'000 + i * 60'000;
        // States are a minute apart. The second value packs 5000 - i in its high half and 0xFFF6 -
        // i in its low half, so the first row shows 50.00 and -1.0. Alarm handles are valid except
        // when i % 4 == 3 (i = 3, 7, 11).
        file.AddState(Values({ms, (5000 - i) << 16 | (0xFFF6 - i), (528 + i) << 16}));
        file.AddAlarmHandle(Values({ms, i % 4 != 3, i % 2 ? 98 : 0, 0x5 << (i % 8), 0}));
    }
    ForEachShippedLanguage(run, [&](CKSLanHandle& lan, const QString& suffix) {
        // A fixture per language supplies the model the history views format rows with, while all
        // the views read the same drive file.
        tagRecordFixture fixture("VX7100", kLinkSerial, suffix.mid(1).toStdString());
        CFormViewHistoryAlarm view(&lan);
        view.resize(1100, 420);
        view.SetDrive(fixture.model, &file);
        SaveScreenshot(view, run.out, "FormViewHistoryAlarm" + suffix);
        CFormViewHistoryStatus states(&lan);
        states.resize(800, 420);
        states.SetDrive(fixture.model, &file);
        SaveScreenshot(states, run.out, "FormViewHistoryStatus" + suffix);
        CFormviewAlarmHandle alarms(&lan);
        alarms.resize(800, 420);
        alarms.SetDrive(fixture.model, &file);
        SaveScreenshot(alarms, run.out, "FormviewAlarmHandle" + suffix);
        CHistoryRangeDlg range(&lan, {2026, 2, 23}, {2026, 3, 1}, nullptr);
        SaveScreenshot(range, run.out, "HistoryRangeDlg" + suffix);
        ShootLiveViews(lan, suffix, run, dir);
    });
    // Closed only after every language has been shot, since each history view reads this file.
    file.Close();
    CLocalClock::SetSource(nullptr);
    return 0;
}
