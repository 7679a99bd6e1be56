/*
 * Runs oscilloscope acquisition over the project's drives and keeps the sample data and trend in
 * step. SetDrives wraps each CMachine in a COscMachineDrive numbered from 1 and hands them to the
 * exchange, which reports back through OnRunning and OnStopped; these forward to the owner's
 * hooks. Ethernet drives deliver packets through their communication manager's callback into
 * Stream, which routes them by sender address to the intake. A stop writes the held samples as a
 * replay segment. Save and Open write and read trend files through m_file, carrying the trend's
 * timing.
 */
#include "OscAcquisition.h"

#include "CommuManage.h"
#include "DatabaseTypes.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "ModelRegistry.h"
#include "OscData.h"
#include "OscWrongDump.h"
#include "Trend.h"

#include <algorithm>

// The recorder writes a segment only while a record folder is set; the folder is copied under
// m_streamLock, the lock SetAutoRecord changes it under.
COscAcquisition::COscAcquisition(COscData& data, CTrend& trend, tagHooks hooks)
    : m_data(data), m_trend(trend), m_hooks(std::move(hooks)), m_intake(data, trend.State()),
      m_feed(data, m_intake), m_recordFile(data, m_recordTiming),
      m_recorder([this](const tagOscSegment& segment) {
          std::string folder;
          {
              std::lock_guard lock(m_streamLock);
              folder = m_recordFolder;
          }
          if (!folder.empty())
              m_recordFile.RecorderWriter(folder)(segment);
      }),
      m_exchange(data, m_intake, &m_recorder, {[this] { OnRunning(); }, [this] { OnStopped(); }}),
      m_file(data, m_timing) {
    m_intake.SetRecorder(&m_recorder);
    // Drive numbers are 1-based; numbers outside 1 … kMaxDrives count as not connected.
    m_intake.SetConnectedProbe([this](int n) {
        return n >= 1 && n <= kMaxDrives && m_connected[static_cast<size_t>(n - 1)].load();
    });
}

COscAcquisition::~COscAcquisition() {
    Detach();
}

void COscAcquisition::SetDrives(const std::vector<CMachine*>& machines, std::string projectFolder) {
    // Old drives are detached before new ones are built; machines past kMaxDrives are ignored.
    Detach();
    m_folder = std::move(projectFolder);
    std::vector<IOscDrive*> drives;
    for (size_t i = 0; i < machines.size() && i < kMaxDrives; ++i) {
        m_drives.push_back(
            std::make_unique<COscMachineDrive>(*machines[i], static_cast<int>(i) + 1, m_feed));
        drives.push_back(m_drives.back().get());
    }
    m_exchange.SetDrives(std::move(drives));
    m_file.SetDriveNames(DriveNames());
    m_recordFile.SetDriveNames(DriveNames());
    UpdateConnected();
}

void COscAcquisition::Detach() {
    // Streams go first, then serial drives stop polling. The exchange drops its raw pointers
    // before m_drives frees the drives they point to.
    DetachStreams();
    for (const auto& drive : m_drives)
        if (!drive->IsEthernet())
            drive->StopPolling();
    m_exchange.SetDrives({});
    m_drives.clear();
    m_intake.SetRunning(false);
    m_intake.SetDeviceDriven(false);
    m_sampling = false;
}

CMachine* COscAcquisition::Machine(int driveNumber) const {
    COscMachineDrive* drive = Drive(driveNumber);
    return drive ? &drive->Machine() : nullptr;
}

COscMachineDrive* COscAcquisition::Drive(int driveNumber) const {
    // Valid drive numbers run from 1 to DriveCount(); anything else gives null.
    if (driveNumber < 1 || driveNumber > DriveCount())
        return nullptr;
    return m_drives[static_cast<size_t>(driveNumber - 1)].get();
}

int COscAcquisition::DriveNumberOf(const CMachine* machine) const {
    // A machine not in the project gives 0, which callers treat as no drive.
    for (size_t i = 0; i < m_drives.size(); ++i)
        if (&m_drives[i]->Machine() == machine)
            return static_cast<int>(i) + 1;
    return 0;
}

std::vector<std::string> COscAcquisition::DriveNames() const {
    std::vector<std::string> names;
    for (const auto& drive : m_drives)
        names.push_back(drive->Machine().ModelName());
    return names;
}

int COscAcquisition::AddSignal(int driveNumber, int row) {
    COscMachineDrive* drive = Drive(driveNumber);
    const tagSignalTable* table = drive ? drive->Signals() : nullptr;
    if (!table)
        return -1;
    const int channel = m_data.TakeSignal(*table, row, drive->OscDrive());
    // A negative result from TakeSignal is passed on unchanged.
    if (channel < 0)
        return channel;
    m_data.Channel(channel).bVisible = 1;
    // A rated value scales the channel: its group is read unless the drive answered it.
    const tagSignalEntry& entry = table->entries[static_cast<size_t>(row)];
    // The group is the upper 16 bits of the first term's code: code 0x00030005 reads group 3.
    if (!entry.terms.empty() && m_data.Channel(channel).pRated[0] &&
        *m_data.Channel(channel).pRated[0] == kOscUnknownWord)
        drive->Machine().ReadGroup(entry.terms.front().nCode >> 16);
    return channel;
}

void COscAcquisition::UpdateConnected() {
    for (size_t i = 0; i < m_connected.size(); ++i)
        m_connected[i] =
            i < m_drives.size() && m_drives[i]->Machine().GetConnectState() == kMachineConnected;
}

int COscAcquisition::Start() {
    // Returns 0 without any change while a drive still runs.
    if (m_exchange.AnyRunning())
        return 0;
    UpdateConnected();
    // Samples and trend are reset before streams are attached, so the first packet of the new run
    // lands in empty buffers.
    m_data.ResetSamples();
    m_trend.State().Reset();
    m_trend.State().SetFrozen(false);
    m_replay = false;
    m_sampling = false;
    AttachStreams();
    // Only Ethernet drives carrying at least one channel are kept alive.
    for (const auto& drive : m_drives)
        if (drive->IsEthernet() && m_data.DriveChannelCount(DriveNumberOf(&drive->Machine())) > 0)
            drive->Machine().KeepOscilloAlive();
    return m_exchange.Start();
}

void COscAcquisition::Stop() {
    m_exchange.Stop();
}

void COscAcquisition::SetFrozen(bool frozen) {
    m_trend.State().SetFrozen(frozen);
}

void COscAcquisition::OnWriteDone(const CMachine* machine, uint32_t reg, uint8_t result) {
    // Completions from machines outside the project give 0 and are dropped.
    if (const int n = DriveNumberOf(machine))
        m_exchange.OnTaskDone(n, reg, result == RESULT_ACCEPTED);
}

void COscAcquisition::AttachStreams() {
    DetachStreams();
    std::lock_guard lock(m_streamLock);
    for (const auto& drive : m_drives) {
        CCommuManage* manager = drive->Machine().Manager();
        // Serial drives and drives without a manager are not streamed; drives sharing one manager
        // register the callback once, each under its own sender address.
        if (!drive->IsEthernet() || !manager)
            continue;
        m_streamDrives[drive->Machine().DeviceAddress()] = {drive->OscDrive(), drive->Signals()};
        if (std::find(m_managers.begin(), m_managers.end(), manager) == m_managers.end()) {
            manager->UserSetOscilloCallBack(&COscAcquisition::OnStream, this);
            m_managers.push_back(manager);
        }
    }
}

void COscAcquisition::DetachStreams() {
    // Managers of drives still in the project; one whose drives all went is gone with
    // our callback.
    std::vector<CCommuManage*> live;
    for (const auto& drive : m_drives)
        if (CCommuManage* manager = drive->Machine().Manager())
            live.push_back(manager);
    for (CCommuManage* manager : m_managers)
        if (std::find(live.begin(), live.end(), manager) != live.end())
            manager->UserSetOscilloCallBack(nullptr, nullptr);
    for (const auto& drive : m_drives)
        if (drive->IsEthernet())
            drive->Machine().StopOscilloAlive();
    // Cleared under the lock, so Stream never sees a half-cleared table.
    std::lock_guard lock(m_streamLock);
    m_managers.clear();
    m_streamDrives.clear();
}

void COscAcquisition::OnStream(void* user, uint32_t sender, uint16_t blocks, uint16_t, uint32_t key,
                               const tagEthernetOscilloBody* first) {
    static_cast<COscAcquisition*>(user)->Stream(sender, blocks, key, first);
}

void COscAcquisition::Stream(uint32_t sender, uint16_t blocks, uint32_t key,
                             const tagEthernetOscilloBody* first) {
    // The source is copied under the lock and processed outside it; unknown senders are ignored.
    tagOscStreamDrive source;
    {
        std::lock_guard lock(m_streamLock);
        const auto it = m_streamDrives.find(sender);
        if (it == m_streamDrives.end())
            return;
        source = it->second;
    }
    const tagOscPacketResult result = m_intake.OnStreamPacket(source, blocks, key, first);
    // Bad packets are dumped to the project folder when one is known; the owner hears only of
    // configuration packets and errors.
    if (result.bWrongData && !m_folder.empty())
        COscWrongDump::Write(m_folder, first, blocks, CLocalClock::Now());
    if ((result.bConfig || result.error != enOscPacketError::None) && m_hooks.onPacket)
        m_hooks.onPacket(result);
}

void COscAcquisition::OnRunning() {
    // Only the first running report of a run sets up the live trend; later reports just reach the
    // hook.
    if (!m_sampling) {
        m_sampling = true;
        m_replay = false;
        m_trend.SetLive(true);
        m_trend.SetStartTime(CLocalClock::Now());
        m_trend.SetPeriod(CTrend::kDefaultPeriod);
        // Seconds become the trend span as SpanSeconds × 1000 × kOscBlockSamples / Period: a 2 s
        // span, kOscBlockSamples 4 and period 500 give 16.
        m_trend.SetSpan(static_cast<int32_t>(m_trend.SpanSeconds() * 1000.0f * kOscBlockSamples /
                                             m_trend.Period()));
    }
    if (m_hooks.onRunning)
        m_hooks.onRunning();
}

void COscAcquisition::OnStopped() {
    m_sampling = false;
    DetachStreams();
    m_trend.SetLive(false);
    // With no channel in use nothing is written, and the stop counts as written.
    const bool written = m_data.UsedCount() == 0 || WriteReplay();
    if (m_hooks.onStopped)
        m_hooks.onStopped(written);
}

bool COscAcquisition::HeldRange(int32_t& first, int32_t& last) const {
    const tagTrendView view = m_trend.State().View();
    // An empty view gives false. Below a full ring, first is newest − total + 1 (newest 7, total 5
    // gives 3 … 7); a full ring starts just after the newest, so first > last marks the wrap.
    if (view.nNewest < 0 || view.nTotal <= 0)
        return false;
    last = view.nNewest;
    first = view.nTotal >= kOscRingSamples ? (view.nNewest + 1) % kOscRingSamples
                                           : view.nNewest - view.nTotal + 1;
    first = std::max(first, 0);
    return true;
}

void COscAcquisition::TakeTiming() {
    // Timing taken for a file is never marked live.
    m_timing.bLive = false;
    m_timing.start = m_trend.StartTime();
    m_timing.nPeriod = m_trend.Period();
    m_timing.fSpan = m_trend.SpanSeconds();
}

void COscAcquisition::GiveTiming() {
    m_trend.SetLive(m_timing.bLive);
    m_trend.SetStartTime(m_timing.start);
    m_trend.SetPeriod(m_timing.nPeriod);
    m_trend.SetSpanSeconds(m_timing.fSpan);
    // The sample span is recomputed from the stored seconds with the same formula as OnRunning.
    m_trend.SetSpan(
        static_cast<int32_t>(m_timing.fSpan * 1000.0f * kOscBlockSamples / m_timing.nPeriod));
}

bool COscAcquisition::WriteReplay() {
    // Every sample held goes into the segment, also across the ring's wrap.
    int32_t first = 0;
    int32_t last = 0;
    // No folder, or nothing held, counts as written.
    if (m_folder.empty() || !HeldRange(first, last))
        return true;
    TakeTiming();
    m_file.SetReplay(m_replay);
    // A failed write takes the segment number back, so the next stop reuses it.
    ++m_replaySegment;
    if (m_file.Write(m_folder + "/" + kReplayFile, m_replaySegment, first, last, false) == 0)
        return true;
    --m_replaySegment;
    return false;
}

void COscAcquisition::SetAutoRecord(bool on, const std::string& folder) {
    {
        std::lock_guard lock(m_streamLock);
        m_recordFolder = folder;
    }
    m_recorder.SetAuto(on && !folder.empty());
}

int COscAcquisition::Save(const std::string& path) {
    int32_t first = 0;
    int32_t last = 0;
    // Nothing held gives -1; otherwise one segment numbered 1 is written.
    if (!HeldRange(first, last))
        return -1;
    TakeTiming();
    m_file.SetReplay(m_replay);
    return m_file.Write(path, 1, first, last, false);
}

int COscAcquisition::Open(const std::string& path) {
    // Opening is refused while any drive runs; a failed check returns its own code.
    if (m_exchange.AnyRunning())
        return -1;
    const int check = m_file.Check(path);
    if (check != COscTrendFile::kValid)
        return check;
    if (m_file.ReadAll(path, m_trend.State()) != 0)
        return -1;
    m_replay = true;
    // AttachRows reads the channel records as ReadAll left them; the file's timing then goes to
    // the trend.
    AttachRows();
    GiveTiming();
    return 0;
}

void COscAcquisition::AttachRows() {
    CModelRegistry& registry = CModelRegistry::Instance();
    for (int i = 0; i < kOscChannels; ++i) {
        const tagOscChannel& channel = m_data.Channel(i);
        if (!channel.bUsed)
            continue;
        // Falls back to the model without subtype; a channel whose model is not found gets no row.
        std::shared_ptr<CModelData> model = registry.Find(channel.szModel, channel.szSubType);
        if (!model)
            model = registry.Find(channel.szModel, "");
        if (!model)
            continue;
        // Ethernet channels use the Ethernet table when the model has one, else the serial table.
        const auto& table = channel.nLinkKind == kOscLinkEthernet && model->ethernetSignals
                                ? model->ethernetSignals
                                : model->serialSignals;
        if (table)
            m_data.AttachRow(i, *table);
    }
}
