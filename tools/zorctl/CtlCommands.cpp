/*
 * Carries out the tool's drive commands: listing drives, reading stored fault and alarm records,
 * sampling status values, and measuring link figures. Each command works on every drive through
 * the session's ForEachDrive, while a progress display on stderr shows each drive's step.
 * Per-drive results are collected into vectors indexed like Drives(). Only after all drives finish
 * are they printed to the output stream, as CSV with a header row or, with the JSON option, as
 * JSON. A drive found off-line makes a command return kExitDrivesFailed, and a malformed or
 * out-of-range date range returns kExitBadInput.
 */
#include "CtlCommands.h"

#include "CtlDrive.h"
#include "CtlOutput.h"
#include "CtlProgress.h"
#include "CtlSession.h"
#include "CtlText.h"
#include "DataFile.h"
#include "LinkCounters.h"
#include "LocalClock.h"
#include "ModelData.h"
#include "RecordText.h"
#include "StoragePath.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <thread>

namespace {

// How far back, in days from today, Faults will accept a start date.
constexpr int kDaysKept = 365;

// Formats into a 96-byte stack buffer; snprintf cuts longer results to 95 characters.
std::string Printf(const char* format, auto... args) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

int32_t MillisecondOfDay(const tagLocalTime& t) {
    // Example: 01:02:03.004 gives ((1*60+2)*60+3)*1000+4 = 3723004.
    return ((t.nHour * 60 + t.nMinute) * 60 + t.nSecond) * 1000 + t.nMillisecond;
}

// A bit-mapped model reports its current fault as the alarm entry's position, not a code.
std::string CurrentFaultName(const std::string& model, const tagAlarmTable* alarms, int32_t code) {
    return CRecordText::IsBitMapped(model) ? CRecordText::EntryName(alarms, code)
                                           : CRecordText::CodeName(alarms, code);
}

// Drive names in Drives() order, from which each command builds its progress display.
std::vector<std::string> Names(CCtlSession& session) {
    std::vector<std::string> names;
    for (auto& drive : session.Drives())
        names.push_back(drive->Name());
    return names;
}

// Days as the C library counts them, from a date at local noon (no daylight-saving edge).
std::time_t DayOf(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    // Noon keeps a one-hour daylight-saving shift from moving the result into a neighbouring day,
    // which the half-day margins in Faults rely on.
    tm.tm_hour = 12;
    return std::mktime(&tm);
}

struct tagDate {
    int year, month, day;
};

// An empty text stands for today; otherwise parsing succeeds only when sscanf reads three
// hyphen-separated integers.
bool ParseDate(const std::string& text, const tagLocalTime& today, tagDate& date) {
    if (text.empty()) {
        date = {today.nYear, today.nMonth, today.nDay};
        return true;
    }
    return std::sscanf(text.c_str(), "%d-%d-%d", &date.year, &date.month, &date.day) == 3;
}

} // namespace

// Probes every drive and asks the on-line ones for their version, then prints one row per drive;
// off-line drives keep an empty version and make the exit code kExitDrivesFailed.
int CCtlCommands::List() {
    m_session.Connect();
    auto& drives = m_session.Drives();
    CCtlProgress progress(Names(m_session), stderr, CCtlProgress::StderrIsTerminal());
    struct tagRow {
        bool online = false;
        std::string version;
    };
    // One slot per drive, written by the ForEachDrive callback only at its own index, so results
    // line up with drives when printed.
    std::vector<tagRow> rows(drives.size());
    m_session.ForEachDrive([&](size_t i, CCtlDrive& drive) {
        progress.Start(i, CCtlText::Get("IDS_ZorCtl_str19", "probing"), 0);
        rows[i].online = drive.WaitOnline(m_options.nTimeOutMs);
        if (rows[i].online)
            rows[i].version = drive.Version(m_options.nTimeOutMs);
        progress.Finish(i, rows[i].online ? CCtlText::Get("IDS_ZorCtl_str20", "on-line")
                                          : CCtlText::Get("IDS_ZorCtl_str21", "off-line"));
    });
    int exitCode = kExitOk;
    std::vector<std::string> json;
    if (!m_options.bJson)
        m_out << "drive,key,model,link,address,state,version\n";
    for (size_t i = 0; i < drives.size(); ++i) {
        const CCtlDrive& d = *drives[i];
        // The CSV row carries the state as text, while the JSON object carries a boolean online
        // field instead.
        const std::string state = rows[i].online ? "on-line" : "off-line";
        if (!rows[i].online)
            exitCode = kExitDrivesFailed;
        if (m_options.bJson)
            json.push_back(
                CCtlOutput::JsonObject({{"drive", CCtlOutput::Json(d.Name())},
                                        {"key", CCtlOutput::Json(d.Key())},
                                        {"model", CCtlOutput::Json(d.Model())},
                                        {"link", CCtlOutput::Json(d.LinkText())},
                                        {"address", CCtlOutput::Json(d.AddressText())},
                                        {"online", rows[i].online ? "true" : "false"},
                                        {"version", CCtlOutput::Json(rows[i].version)}}));
        else
            m_out << CCtlOutput::CsvRow({d.Name(), d.Key(), d.Model(), d.LinkText(),
                                         d.AddressText(), state, rows[i].version})
                  << "\n";
    }
    if (m_options.bJson)
        m_out << CCtlOutput::JsonArray(json) << "\n";
    return exitCode;
}

// Checks the date range before connecting, so bad input fails without touching any drive.
int CCtlCommands::Faults() {
    const tagLocalTime now = CLocalClock::Now();
    tagDate from{}, to{};
    if (!ParseDate(m_options.from, now, from) || !ParseDate(m_options.to, now, to)) {
        std::cerr << "zorctl: "
                  << CCtlText::Get("IDS_ZorCtl_str10", "a date is written YYYY-MM-DD, not \"%s\"",
                                   {m_options.from + " " + m_options.to})
                  << "\n";
        return kExitBadInput;
    }
    // All three values are local-noon times, so their differences are whole multiples of 86400
    // seconds, give or take one daylight-saving hour.
    const std::time_t today = DayOf(now.nYear, now.nMonth, now.nDay);
    const std::time_t first = DayOf(from.year, from.month, from.day);
    const std::time_t last = DayOf(to.year, to.month, to.day);
    const double day = 86400.0;
    // Refuses a range whose end comes before its start, whose end lies after today, or whose start
    // lies too far back. The half-day margins absorb the hour mktime may gain or lose across a
    // daylight-saving change. Example: a start 364 days back gives 364, which is not above 364.5
    // and passes; a start 365 days back is refused.
    if (last < first || last > today + day / 2 ||
        std::difftime(today, first) / day > kDaysKept - 0.5) {
        std::cerr
            << "zorctl: "
            << CCtlText::Get(
                   "IDS_ZorCtl_str22",
                   "the records reach back %s days from today; --from must not be later than --to",
                   {std::to_string(kDaysKept)})
            << "\n";
        return kExitBadInput;
    }
    m_session.Connect();
    auto& drives = m_session.Drives();
    struct tagRecordRow {
        std::string time, kind, code, name;
    };
    std::vector<std::vector<tagRecordRow>> rows(drives.size());
    std::vector<char> online(drives.size(), 0); // not vector<bool>: written from several threads
    // The session's text for "no fault" is fetched once and passed to FaultName for every fault
    // record.
    const std::string noFault = m_session.Text("IDS_CMachine_str22");
    CCtlProgress progress(Names(m_session), stderr, CCtlProgress::StderrIsTerminal());
    m_session.ForEachDrive([&](size_t i, CCtlDrive& drive) {
        progress.Start(i, CCtlText::Get("IDS_ZorCtl_str23", "reading records"), 0);
        const std::string& model = drive.Model();
        const tagAlarmTable* alarms = drive.ModelData().alarms.get();
        // Steps one day at a time from the first date to the last. The half-day slack keeps the
        // last day in despite daylight-saving shifts, so equal --from and --to give exactly one
        // pass.
        for (std::time_t t = first; t <= last + day / 2; t += static_cast<std::time_t>(day)) {
            std::tm tm{};
            // Each step's time is turned back into a local calendar date, whose month and day name
            // the folder and the file.
            localtime_r(&t, &tm);
            const int y = tm.tm_year + 1900, m = tm.tm_mon + 1, d = tm.tm_mday;
            const std::string month =
                JoinPath(JoinPath(m_session.ProjectFolder(), drive.Key()), std::to_string(m));
            for (const char* prefix : {"fault_", "alarmhandle_"}) {
                const std::string path = JoinPath(month, prefix + std::to_string(d) + ".db");
                CDataFile file;
                // A day file that is missing or cannot be opened is skipped, so days without
                // records add no rows.
                if (!PathExists(path) || file.Open(path, false, true) != FILE_SUCCESS)
                    continue;
                const bool fault = prefix[0] == 'f';
                for (int r = 0; r < file.GetTipCount(); ++r) {
                    const tagValueInfo& record = *file.GetTip(r);
                    // A record's first value is passed to RecordTime as the time of day in
                    // milliseconds, as MillisecondOfDay is for the current fault; a record with no
                    // values gets 0.
                    const int32_t ms = record.nValueNum > 0 ? record.nValue[0] : 0;
                    std::string code;
                    // The code column is filled only for fault records of models that are not
                    // bit-mapped (second value) and for alarm records of the VX7100 model (third
                    // value); otherwise it stays empty.
                    if (fault && !CRecordText::IsBitMapped(drive.Model()) && record.nValueNum > 1)
                        code = std::to_string(record.nValue[1]);
                    else if (!fault && drive.Model() == "VX7100" && record.nValueNum > 2)
                        code = std::to_string(record.nValue[2]);
                    rows[i].push_back(
                        {CRecordText::RecordTime(y, m, d, ms), fault ? "fault" : "alarm", code,
                         fault ? CRecordText::FaultName(model, alarms, record, noFault)
                               : CRecordText::AlarmHandleText(model, alarms, record)});
                }
            }
        }
        // After the stored records the drive is probed and, when on-line, asked for its current
        // fault. An off-line drive yields -1, and any negative code adds no row.
        progress.Start(i, CCtlText::Get("IDS_ZorCtl_str19", "probing"), 0);
        online[i] = drive.WaitOnline(m_options.nTimeOutMs);
        const int32_t code = online[i] ? drive.CurrentFault() : -1;
        if (code >= 0) {
            // The current fault is stamped with the clock at the moment it is read rather than
            // with a record date.
            const tagLocalTime at = CLocalClock::Now();
            rows[i].push_back(
                {CRecordText::RecordTime(at.nYear, at.nMonth, at.nDay, MillisecondOfDay(at)),
                 "current", std::to_string(code),
                 CurrentFaultName(drive.Model(), drive.ModelData().alarms.get(), code)});
        }
        // The count shown includes the current-fault row when there is one.
        progress.Finish(i, online[i] ? CCtlText::Get("IDS_ZorCtl_str24", "%s records",
                                                     {std::to_string(rows[i].size())})
                                     : CCtlText::Get("IDS_ZorCtl_str25", "%s records, off-line",
                                                     {std::to_string(rows[i].size())}));
    });
    int exitCode = kExitOk;
    std::vector<std::string> json;
    if (!m_options.bJson)
        m_out << "drive,model,time,kind,code,name\n";
    for (size_t i = 0; i < drives.size(); ++i) {
        // Stored records of an off-line drive are still printed; only the exit code reflects the
        // failed probe.
        if (!online[i])
            exitCode = kExitDrivesFailed;
        for (const tagRecordRow& row : rows[i]) {
            if (m_options.bJson)
                json.push_back(
                    CCtlOutput::JsonObject({{"drive", CCtlOutput::Json(drives[i]->Name())},
                                            {"model", CCtlOutput::Json(drives[i]->Model())},
                                            {"time", CCtlOutput::Json(row.time)},
                                            {"kind", CCtlOutput::Json(row.kind)},
                                            {"code", CCtlOutput::Json(row.code)},
                                            {"name", CCtlOutput::Json(row.name)}}));
            else
                m_out << CCtlOutput::CsvRow({drives[i]->Name(), drives[i]->Model(), row.time,
                                             row.kind, row.code, row.name})
                      << "\n";
        }
    }
    if (m_options.bJson)
        m_out << CCtlOutput::JsonArray(json) << "\n";
    return exitCode;
}

// Connects and probes each drive once, returning one on-line flag per drive in Drives() order for
// Monitor and Link to reuse.
std::vector<char> CCtlCommands::ProbeDrives() {
    m_session.Connect();
    std::vector<char> online(m_session.Drives().size(),
                             0); // not vector<bool>: written from several threads
    CCtlProgress progress(Names(m_session), stderr, CCtlProgress::StderrIsTerminal());
    m_session.ForEachDrive([&](size_t i, CCtlDrive& drive) {
        progress.Start(i, CCtlText::Get("IDS_ZorCtl_str19", "probing"), 0);
        online[i] = drive.WaitOnline(m_options.nTimeOutMs);
        progress.Finish(i, online[i] ? CCtlText::Get("IDS_ZorCtl_str20", "on-line")
                                     : CCtlText::Get("IDS_ZorCtl_str21", "off-line"));
    });
    return online;
}

int CCtlCommands::Monitor() {
    auto& drives = m_session.Drives();
    const std::vector<char> online = ProbeDrives();
    if (!m_options.bJson)
        m_out << "time,drive,parameter,value,unit\n" << std::flush;
    // An nCount of 0 samples until the process is stopped; otherwise exactly nCount samples are
    // taken.
    for (int sample = 0; m_options.nCount == 0 || sample < m_options.nCount; ++sample) {
        // The interval sleep comes before each sample, so the first values appear one interval
        // after the header.
        std::this_thread::sleep_for(std::chrono::milliseconds(m_options.nIntervalMs));
        const tagLocalTime at = CLocalClock::Now();
        const std::string time =
            CRecordText::RecordTime(at.nYear, at.nMonth, at.nDay, MillisecondOfDay(at)) +
            Printf(".%03d", at.nMillisecond);
        for (size_t i = 0; i < drives.size(); ++i) {
            CCtlDrive& drive = *drives[i];
            const auto& status = drive.ModelData().status;
            // Drives that were off-line at the probe, or whose model data has no status table, are
            // skipped on every sample.
            if (!online[i] || !status)
                continue;
            // Link type 1 selects each status entry's Ethernet address, and any other type selects
            // the serial one; entries whose chosen address is below 1 are not printed.
            const int linkKind = drive.Info().nLinkType == 1 ? kLinkEthernet : kLinkSerial;
            std::vector<std::pair<std::string, std::string>> values;
            for (size_t e = 0; e < status->entries.size(); ++e) {
                const tagStatusEntry& entry = status->entries[e];
                const int32_t address =
                    linkKind == kLinkEthernet ? entry.nEthernetAddr : entry.nSerialAddr;
                if (address < 1)
                    continue;
                // A raw monitored value of 0xFFFF is printed as an empty value instead of the
                // entry's status text.
                const uint16_t raw = drive.Machine().Data().MonitoredValue(static_cast<int>(e));
                const std::string text =
                    raw == 0xFFFF ? "" : drive.Machine().StatusText(static_cast<int>(e));
                if (m_options.bJson)
                    values.push_back({entry.name, CCtlOutput::Json(text)});
                else
                    m_out << CCtlOutput::CsvRow({time, drive.Name(), entry.name, text, entry.unit})
                          << "\n";
            }
            // In JSON mode each drive gives one object per sample on its own line, keyed by the
            // entries' names.
            if (m_options.bJson)
                m_out << CCtlOutput::JsonObject({{"time", CCtlOutput::Json(time)},
                                                 {"drive", CCtlOutput::Json(drive.Name())},
                                                 {"values", CCtlOutput::JsonObject(values)}})
                      << "\n";
        }
        // Flushing after each sample lets a reader of the stream see the values as they are taken.
        m_out << std::flush;
    }
    // The exit code reflects only the initial probe.
    for (size_t i = 0; i < drives.size(); ++i)
        if (!online[i])
            return kExitDrivesFailed;
    return kExitOk;
}

namespace {

// Converts microseconds to milliseconds with three decimals: 1500 gives "1.500".
std::string Ms(uint64_t us) {
    return Printf("%.3f", static_cast<double>(us) / 1000.0);
}

} // namespace

int CCtlCommands::Link() {
    auto& drives = m_session.Drives();
    const std::vector<char> online = ProbeDrives();
    // The figures cover the polling time alone, not the probes before it.
    for (auto& drive : drives)
        if (const auto counters = drive->Machine().LinkCounters())
            counters->Reset();
    // The counters then accumulate for nSeconds before one snapshot per drive is read.
    std::this_thread::sleep_for(std::chrono::seconds(m_options.nSeconds));

    // These names follow the same order as the values array below; the CSV header and the JSON
    // keys pair names and values by index.
    static const char* const kNames[] = {
        "sent",       "accepted",   "timeouts",       "crc_errors",  "mismatches",
        "exceptions", "retries",    "rtt_last_ms",    "rtt_mean_ms", "rtt_p50_ms",
        "rtt_p95_ms", "rtt_p99_ms", "stream_packets", "stream_lost"};
    if (!m_options.bJson) {
        m_out << "drive,link,address,state";
        for (const char* name : kNames)
            m_out << "," << name;
        m_out << "\n";
    }
    std::vector<std::string> json;
    int exitCode = kExitOk;
    for (size_t i = 0; i < drives.size(); ++i) {
        CCtlDrive& d = *drives[i];
        const auto counters = d.Machine().LinkCounters();
        // A drive without link counters reports all-zero figures.
        const tagLinkFigures f = counters ? counters->Snapshot() : tagLinkFigures{};
        const std::string values[] = {std::to_string(f.nSent),
                                      std::to_string(f.nAccepted),
                                      std::to_string(f.nTimeouts),
                                      std::to_string(f.nCrcErrors),
                                      std::to_string(f.nMismatches),
                                      std::to_string(f.nExceptions),
                                      std::to_string(f.nRetries),
                                      Ms(f.nRttLastUs),
                                      Ms(f.nRttMeanUs),
                                      Ms(f.nRttP50Us),
                                      Ms(f.nRttP95Us),
                                      Ms(f.nRttP99Us),
                                      std::to_string(f.nStreamPackets),
                                      std::to_string(f.nStreamLost)};
        if (!online[i])
            exitCode = kExitDrivesFailed;
        const std::string state = online[i] ? "on-line" : "off-line";
        if (m_options.bJson) {
            std::vector<std::pair<std::string, std::string>> fields = {
                {"drive", CCtlOutput::Json(d.Name())},
                {"link", CCtlOutput::Json(d.LinkText())},
                {"address", CCtlOutput::Json(d.AddressText())},
                {"online", online[i] ? "true" : "false"}};
            // The figure strings go into the JSON object as they stand, unquoted, after the drive,
            // link, address and online fields.
            for (size_t k = 0; k < std::size(kNames); ++k)
                fields.push_back({kNames[k], values[k]});
            json.push_back(CCtlOutput::JsonObject(fields));
            continue;
        }
        // The CSV row is the four fixed columns followed by the fourteen figures, matching the
        // header written above.
        std::vector<std::string> row = {d.Name(), d.LinkText(), d.AddressText(), state};
        row.insert(row.end(), std::begin(values), std::end(values));
        m_out << CCtlOutput::CsvRow(row) << "\n";
    }
    if (m_options.bJson)
        m_out << CCtlOutput::JsonArray(json) << "\n";
    return exitCode;
}
