#pragma once

#include "FileBaseDefine.h"
#include "Machine.h"
#include "MessageTarget.h"
#include "ParameterFile.h"
#include "PollPlan.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CKSLanHandle;
class CModelData;
struct tagMachineListRecord;

// One drive of the project as zorctl works on it: its machine object (the program's
// own, on the program's link managers) and what the machine object posts, so that a
// transfer can be waited for. Created and connected on the main thread; afterwards
// used by one worker thread at a time.
class CCtlDrive : public IMessageTarget {
public:
    using Progress = std::function<void(int done, int total)>;

    CCtlDrive(const tagConverterInfo& info, std::shared_ptr<const CModelData> model,
              const tagMachineListRecord* record, const CKSLanHandle* lan);
    ~CCtlDrive() override;

    const tagConverterInfo& Info() const { return m_info; }
    // The drive's name as the project shows it (its second name, else its key).
    std::string Name() const;
    const std::string& Key() const { return m_info.strKey; }
    const std::string& Model() const { return m_info.strMachineType; }
    // "COM3" or "127.0.0.2:6000".
    std::string LinkText() const;
    std::string AddressText() const;
    // Drives with the same link group share a line and are worked on one after another.
    std::string LinkGroup() const;
    const CModelData& ModelData() const { return *m_model; }
    int HiddenGroup() const;
    bool HexNumbering() const { return m_machine->HexNumbering(); }
    CMachine& Machine() { return *m_machine; }

    bool Connect();
    // Waits until the drive answered (connection state 0); false after timeOutMs.
    bool WaitOnline(int timeOutMs);
    // The software version (the model's start-up register) once read, as its text.
    std::string Version(int timeOutMs);
    // "V%d.%02d.%d" of a version word, as the unit information shows versions.
    static std::string VersionText(uint16_t word);
    // The full parameter upload; false when a block was not answered or refused.
    bool ReadAll(const Progress& progress);
    // Writes the parameters as the program's download does; the refused ones go to
    // failed (group, number). False when the transfer stopped on a time-out.
    bool Write(const std::vector<tagDownloadItem>& items, const Progress& progress,
               std::vector<tagDownloadItem>& failed);
    // The fault the drive reports now (the fault code, or the alarm entry of the first
    // fault bit), -1 when none; waits for the machine object's fault watch.
    int32_t CurrentFault();

    uint16_t Value(int group, int number) const;
    // The value as the parameter grid shows it: the option text of an option parameter,
    // else the machine object's value text.
    std::string ValueText(int group, int position, uint16_t value) const;
    std::string CodeLabel(int group, int number) const;
    // The parameter records of the drive's current values, in parameter-file order.
    std::vector<tagParameterRecord> CurrentRecords() const;

    void PostMessage(uint32_t nMessage, uintptr_t wParam, intptr_t lParam) override;

private:
    struct tagCounts {
        size_t blocks = 0;
        size_t stopped = 0;
        size_t notices = 0;
    };
    tagCounts Counts() const;
    bool WaitUntil(const std::function<bool()>& condition, int timeOutMs);
    // Waits for the answers of a transfer of `tasks` tasks queued after `before`.
    bool WaitTransfer(const tagCounts& before, size_t tasks, const Progress& progress,
                      const std::vector<uint32_t>& registers, std::vector<uint32_t>& refused);

    tagConverterInfo m_info;
    std::shared_ptr<const CModelData> m_model;
    const tagMachineListRecord* m_record;
    std::string m_modelDependentText;
    std::unique_ptr<CMachine> m_machine;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_blocks = 0;  // 0x507
    size_t m_stopped = 0; // 0x505
    std::vector<intptr_t> m_notices;
};
