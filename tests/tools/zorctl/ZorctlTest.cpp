// zorctl end to end: the four drives of a project played by zorsim, and the bad input
// that must be refused before anything changes.
#include "ConverterFile.h"
#include "DataFile.h"
#include "ParameterFile.h"
#include "ZorctlFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// P00.03, maximum output frequency of a VX410: serial register 3, 10.00 to 600.00 Hz,
// scale 100, default 50.00; the fourth parameter of group 0.
constexpr int kP0003 = 3;
// A record position within group 0 in .dat files, kept apart from kP0003, which is a serial
// register number, even though both are 3.
constexpr int kP0003Position = 3;

// Splits on '\n'; a trailing newline adds no empty line, and a '\r' stays at the end of its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Searching restarts one past each hit, so overlapping matches count: "aa" occurs twice in "aaa".
size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

// Lists only the folder's own entries, sorted by path, so files named by drive key come in order
// d1 to d4. A missing folder makes directory_iterator throw, which fails the test.
std::vector<fs::path> Files(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == extension)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Returns the stored 16-bit value of the record at group and position, or 0xFFFF when the file
// cannot be read or holds no such record.
uint16_t DatValue(const fs::path& file, int group, int position) {
    std::string model;
    std::vector<tagParameterRecord> records;
    if (CParameterFile::Read(file.string(), model, records) != CParameterFile::READ_OK)
        return 0xFFFF;
    for (const tagParameterRecord& r : records)
        if (r.nGroup == group && r.nPosition == position)
            return r.wValue;
    return 0xFFFF;
}

class ZorctlTest : public ::testing::Test {
protected:
    // Every test of this fixture starts with zorsim playing all four drives; if it does not start,
    // the simulator's output is shown.
    void SetUp() override { ASSERT_TRUE(m_plant.StartSim()) << m_plant.Sim().Output(); }
    std::string P() const { return m_plant.Project(); }
    std::string Out(const std::string& name) const { return (m_plant.Dir() / name).string(); }

    CZorctlPlant m_plant;
};

TEST_F(ZorctlTest, ListProbesEveryDriveWithItsVersionAndReportsALostOne) {
    // Without a --drive option every drive of the project is probed.
    const tagCtlRun run = m_plant.Run("list " + P());
    ASSERT_EQ(run.code, 0) << run.err;
    const auto lines = Lines(run.out);
    // A header line and one line per drive.
    ASSERT_EQ(lines.size(), 5u) << run.out;
    EXPECT_EQ(lines[0], "drive,key,model,link,address,state,version");
    EXPECT_TRUE(
        std::regex_match(lines[1], std::regex(R"(pump1,d1,VX410,COM41,1,on-line,V\d+\.\d\d\.\d)")))
        << lines[1];
    EXPECT_TRUE(std::regex_match(
        lines[4], std::regex(R"(rectifier,d4,RTA180,127\.0\.0\.3:\d+,127\.0\.0\.3,on-line,V.*)")))
        << lines[4];
    // Progress goes to standard error, and because it is not a terminal, each drive leaves one
    // line ending in ": on-line".
    EXPECT_EQ(Count(run.err, ": on-line"), 4u) << run.err; // a line per drive off a terminal

    // The silent drive's retries share the UDP link's manager with the other UDP drive,
    // so the probe gets time enough for both on a loaded machine.
    m_plant.Sim().Send("silent 127.0.0.2 on");
    const tagCtlRun json = m_plant.Run("list " + P() + " --json --timeout 4000");
    // One lost drive makes the exit code 1, while the other three still report on-line.
    EXPECT_EQ(json.code, 1) << json.err;
    EXPECT_EQ(Count(json.out, "\"online\":true"), 3u) << json.out;
    EXPECT_NE(json.out.find("{\"drive\":\"fan\",\"key\":\"d3\",\"model\":\"VX410\""),
              std::string::npos);
    // The lost drive reports an empty version.
    EXPECT_NE(json.out.find("\"online\":false,\"version\":\"\""), std::string::npos) << json.out;
}

TEST_F(ZorctlTest, UploadWritesEachFormatWithTheSimulatorsValues) {
    // Sets pump2's P00.03 to 40.00, which is 4000 at scale 100, so pump2's file differs from
    // pump1's default 5000.
    ASSERT_EQ(m_plant.Mbpoll(2, kP0003, 4000), 4000);
    // Each format writes into its own folder: up-dat, up-csv and up-json.
    for (const std::string format : {"dat", "csv", "json"}) {
        const std::string out = Out("up-" + format);
        const tagCtlRun run =
            m_plant.Run("upload " + P() + " --format " + format + " --out " + out);
        ASSERT_EQ(run.code, 0) << format << run.err << run.out;
        // Sorted by name from d1 to d4, so files[1] is pump2's and files[3] the rectifier's.
        const auto files = Files(out, "." + format);
        ASSERT_EQ(files.size(), 4u) << format;
        EXPECT_TRUE(std::regex_match(files[1].filename().string(),
                                     std::regex(R"(d2_\d{8}-\d{6}\.)" + format)))
            << files[1];
        // The output names each written file by its path.
        EXPECT_EQ(Count(run.out, out), 4u) << run.out;
        if (format == "dat") {
            EXPECT_EQ(DatValue(files[0], 0, kP0003Position), 5000);
            EXPECT_EQ(DatValue(files[1], 0, kP0003Position), 4000);
            // The file holds what the simulator still reads back now.
            EXPECT_EQ(DatValue(files[1], 0, kP0003Position), m_plant.Mbpoll(2, kP0003));
            // Every parameter of the file as the simulator holds it: P01.21, jog frequency.
            EXPECT_EQ(DatValue(files[0], 1, 21), m_plant.Mbpoll(1, 121));
            std::string model;
            std::vector<tagParameterRecord> records;
            ASSERT_EQ(CParameterFile::Read(files[3].string(), model, records),
                      CParameterFile::READ_OK);
            EXPECT_EQ(model, "RTA180");
            // The rectifier's file is read by the same reader and holds a set of its own model.
            EXPECT_GT(records.size(), 100u);
        } else if (format == "csv") {
            std::ifstream in(files[1], std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            // rfind from position 0 matches only at the start of the text.
            EXPECT_EQ(text.rfind("Code,Name,Value\r\nP00.00,Control mode,", 0), 0u)
                << text.substr(0, 80);
            EXPECT_NE(text.find("\r\nP00.03,Maximum output frequency,40.00\r\n"),
                      std::string::npos);
            // Every line break is CRLF: there are as many "\r\n" as "\n".
            EXPECT_EQ(Count(text, "\r\n"), Count(text, "\n"));
        } else {
            std::ifstream in(files[0]);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            // Every JSON file opens with the drive's name, key and model.
            EXPECT_EQ(text.rfind("{\"drive\":\"pump1\",\"key\":\"d1\",\"model\":\"VX410\"", 0), 0u);
            EXPECT_NE(text.find("{\"code\":\"P00.03\",\"name\":\"Maximum output frequency\","
                                "\"value\":5000,\"text\":\"50.00\"}"),
                      std::string::npos);
        }
    }
}

TEST_F(ZorctlTest, UploadOfADriveThatDoesNotAnswerFailsOnlyThatDrive) {
    // Only serial address 2 goes quiet; pump1 shares the line and still answers.
    m_plant.Sim().Send("silent 2 on");
    const tagCtlRun run = m_plant.Run("upload " + P() + " --out " + Out("up") + " --timeout 1500");
    EXPECT_EQ(run.code, 1) << run.err;
    // pump2 writes no file, and the three other drives still upload.
    EXPECT_EQ(Files(Out("up"), ".dat").size(), 3u);
    // pump2's row leaves the file field empty and gives the reason.
    EXPECT_NE(run.out.find("pump2,,the drive does not answer"), std::string::npos) << run.out;
}

class ZorctlDownloadTest : public ZorctlTest {
protected:
    // A parameter file of pump1 whose P00.03 is 40.00 while pump2 holds 50.00.
    fs::path FileOfPump1() {
        // Uses EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function that
        // returns a value; a failure is recorded and the test goes on.
        EXPECT_EQ(m_plant.Mbpoll(1, kP0003, 4000), 4000);
        const tagCtlRun run = m_plant.Run("upload " + P() + " --drive pump1 --out " + Out("set"));
        EXPECT_EQ(run.code, 0) << run.err;
        const auto files = Files(Out("set"), ".dat");
        EXPECT_EQ(files.size(), 1u);
        // Guards files[0] when the upload wrote no file.
        return files.empty() ? fs::path() : files[0];
    }
};

TEST_F(ZorctlDownloadTest, DryRunShowsTheDifferencesAndWritesNothing) {
    const fs::path file = FileOfPump1();
    // Taken after the upload, so only the dry run's own changes would show.
    const std::string before = CZorctlPlant::Snapshot(m_plant.Dir());
    const tagCtlRun run = m_plant.Run("download " + P() + " " + file.string() +
                                      " --drive pump2 --dry-run --out " + Out("backup"));
    ASSERT_EQ(run.code, 0) << run.err;
    const auto lines = Lines(run.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "code,name,drive,file");
    // The row gives code, name, the drive's value and then the file's value: pump2 holds 50.00 and
    // the file 40.00.
    EXPECT_NE(run.out.find("\nP00.03,Maximum output frequency,50.00,40.00\n"), std::string::npos)
        << run.out;
    // The simulator still holds 5000, and the folder listing, backup folder included, is
    // unchanged.
    EXPECT_EQ(m_plant.Mbpoll(2, kP0003), 5000);
    EXPECT_EQ(CZorctlPlant::Snapshot(m_plant.Dir()), before);
}

TEST_F(ZorctlDownloadTest, WritesOnlyTheDifferingParametersAfterABackupAndReadsThemBack) {
    const fs::path file = FileOfPump1();
    // Another difference, so that more than one write goes out.
    ASSERT_EQ(m_plant.Mbpoll(2, 121, 700), 700);
    const tagCtlRun run =
        m_plant.Run("download " + P() + " " + file.string() +
                    " --drive pump2 --only-differing --json --out " + Out("backup"));
    ASSERT_EQ(run.code, 0) << run.err << run.out;
    EXPECT_EQ(m_plant.Mbpoll(2, kP0003), 4000);
    // P01.21 now equals pump1's value, which shows that the second write went out too.
    EXPECT_EQ(m_plant.Mbpoll(2, 121), m_plant.Mbpoll(1, 121));
    // Each differing parameter is one JSON object with a code, and the written count must equal
    // the number of those objects.
    const size_t differences = Count(run.out, "{\"code\":");
    EXPECT_GE(differences, 2u) << run.out;
    EXPECT_NE(run.out.find("\"written\":" + std::to_string(differences) + ","), std::string::npos)
        << run.out;
    // Both lists are empty: the drive took every value and read each one back the same.
    EXPECT_NE(run.out.find("\"refused\":[],\"mismatched\":[]"), std::string::npos) << run.out;
    // The backup holds pump2's set from before the download.
    const auto backups = Files(Out("backup"), ".dat");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_TRUE(std::regex_match(backups[0].filename().string(),
                                 std::regex(R"(d2_\d{8}-\d{6}_backup\.dat)")));
    // The backup holds pump2's old values, 5000 and 700, not the file's.
    EXPECT_EQ(DatValue(backups[0], 0, kP0003Position), 5000);
    EXPECT_EQ(DatValue(backups[0], 1, 21), 700);

    // Nothing differs any more: a second download writes nothing.
    const tagCtlRun again = m_plant.Run("download " + P() + " " + file.string() +
                                        " --drive pump2 --only-differing --out " + Out("backup"));
    EXPECT_EQ(again.code, 0) << again.err;
    // Without --json, a "written,0" summary line is printed.
    EXPECT_NE(again.out.find("\nwritten,0\n"), std::string::npos) << again.out;
}

TEST_F(ZorctlDownloadTest, ADriveThatDoesNotAnswerGetsNothingAndLeavesNoTrace) {
    const fs::path file = FileOfPump1();
    // The file is taken while pump2 still answers, and only then does pump2 go silent.
    m_plant.Sim().Send("silent 2 on");
    const tagCtlRun run = m_plant.Run("download " + P() + " " + file.string() +
                                      " --drive pump2 --timeout 1000 --out " + Out("new/backup"));
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_FALSE(fs::exists(Out("new"))); // the backup folder is made only to be written
    // Turned back on so mbpoll can check that P00.03 kept 5000.
    m_plant.Sim().Send("silent 2 off");
    EXPECT_EQ(m_plant.Mbpoll(2, kP0003), 5000);
}

TEST_F(ZorctlDownloadTest, AValueTheDriveRefusesFailsTheDownload) {
    // A file of pump1 with P00.03 above its maximum.
    const fs::path file = FileOfPump1();
    std::string model;
    std::vector<tagParameterRecord> records;
    ASSERT_EQ(CParameterFile::Read(file.string(), model, records), CParameterFile::READ_OK);
    for (tagParameterRecord& r : records)
        if (r.nGroup == 0 && r.nPosition == kP0003Position)
            r.wValue = 60001;
    // Rewrites the file in place under the model it was read with.
    ASSERT_EQ(CParameterFile::Write(file.string(), model, records), FILE_SUCCESS);
    const tagCtlRun run = m_plant.Run("download " + P() + " " + file.string() +
                                      " --drive pump2 --only-differing --out " + Out("backup"));
    EXPECT_EQ(run.code, 1) << run.err;
    // The refused value is reported as refused and again as a read-back mismatch, while pump2
    // keeps 5000.
    EXPECT_NE(run.out.find("\nrefused,P00.03\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nmismatched,P00.03\n"), std::string::npos) << run.out;
    EXPECT_EQ(m_plant.Mbpoll(2, kP0003), 5000);
}

TEST_F(ZorctlTest, CompareListsTheOneValueChangedInTheSimulator) {
    ASSERT_EQ(m_plant.Mbpoll(2, kP0003, 4000), 4000);
    // Only the one differing parameter is listed, with one column per drive in the order given.
    const tagCtlRun run = m_plant.Run("compare " + P() + " --drive pump1 --drive pump2");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "model,code,name,pump1,pump2\n"
                       "VX410,P00.03,Maximum output frequency,50.00,40.00\n");

    // --against defaults puts the model's default of 50.00 first and lists only the parameters
    // where pump2 differs from it.
    const tagCtlRun defaults =
        m_plant.Run("compare " + P() + " --drive pump2 --against defaults --json");
    ASSERT_EQ(defaults.code, 0) << defaults.err;
    EXPECT_EQ(defaults.out, "{\"models\":[{\"model\":\"VX410\",\"columns\":[\"default\",\"pump2\"],"
                            "\"rows\":[{\"code\":\"P00.03\",\"name\":\"Maximum output frequency\","
                            "\"values\":[\"50.00\",\"40.00\"]}]}]}\n");

    // Against one drive: the others of its model, the RTA180 refused.
    const tagCtlRun against =
        m_plant.Run("compare " + P() + " --drive pump2 --drive fan --against pump1");
    ASSERT_EQ(against.code, 0) << against.err;
    EXPECT_EQ(against.out, "model,code,name,pump1,pump2,fan\n"
                           "VX410,P00.03,Maximum output frequency,50.00,40.00,50.00\n");
    // Without --drive every drive is compared with pump1; the RTA180 cannot be set against a
    // VX410, so the run is refused with exit code 2.
    const tagCtlRun mixed = m_plant.Run("compare " + P() + " --against pump1");
    EXPECT_EQ(mixed.code, 2);
    EXPECT_NE(mixed.err.find("rectifier is a RTA180"), std::string::npos) << mixed.err;
}

TEST_F(ZorctlTest, FaultsListsTheRecordsAndTheFaultsTheDrivesReportNow) {
    // A fault record as the program's machine object keeps it: time of day, fault code.
    tagConverterInfo pump1 = m_plant.Drives()[0];
    {
        // The block ends the file object's lifetime before zorctl reads the project.
        CConverterFile file;
        ASSERT_EQ(file.Open(m_plant.ProjectFolder(), &pump1), FILE_SUCCESS);
        tagValueInfo record;
        record.nValueNum = 2;
        record.nValue[0] = 45296000; // 12:34:56
        record.nValue[1] = 2;
        ASSERT_TRUE(file.AddFault(record));
    }
    m_plant.Sim().Send("fault 127.0.0.2 5");
    // Waits until the simulator confirms, so the fault is set before zorctl runs.
    ASSERT_TRUE(m_plant.Sim().WaitFor("fault"));
    const tagCtlRun run = m_plant.Run("faults " + P());
    ASSERT_EQ(run.code, 0) << run.err;
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0], "drive,model,time,kind,code,name");
    EXPECT_TRUE(std::regex_match(lines[1],
                                 std::regex(R"(pump1,VX410,\d{4}-\d\d-\d\d 12:34:56,fault,2,.+)")))
        << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(fan,VX410,.*,current,5,.+)"))) << lines[2];
    EXPECT_EQ(run.out.find("????"), std::string::npos) << run.out;

    const tagCtlRun json = m_plant.Run("faults " + P() + " --drive fan --json");
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_EQ(Count(json.out, "\"kind\":\"current\",\"code\":\"5\""), 1u) << json.out;
    // --drive fan limits the output to one drive object.
    EXPECT_EQ(Count(json.out, "\"drive\":"), 1u) << json.out;
}

TEST_F(ZorctlTest, MonitorPrintsTheRunParametersOfEachSample) {
    // Three samples, 300 ms apart, from pump1 alone.
    const tagCtlRun run = m_plant.Run("monitor " + P() + " --drive pump1 --count 3 --interval 300");
    ASSERT_EQ(run.code, 0) << run.err;
    const auto lines = Lines(run.out);
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[0], "time,drive,parameter,value,unit");
    std::set<std::string> times;
    size_t filled = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        // The time field, before the first comma, tells the samples apart.
        times.insert(lines[i].substr(0, lines[i].find(',')));
        EXPECT_NE(lines[i].find(",pump1,"), std::string::npos) << lines[i];
        // A value the polling read fills the field after the parameter's name.
        if (!std::regex_search(lines[i], std::regex(",pump1,[^,]*,,")))
            ++filled;
    }
    EXPECT_EQ(times.size(), 3u);
    // Each sample prints the same number of lines, so the lines after the header divide by three.
    EXPECT_EQ((lines.size() - 1) % 3, 0u);
    EXPECT_GT(filled, 0u) << run.out; // values that the polling read
}

TEST_F(ZorctlTest, LinkCountsThePollingOfEachDriveAndItsLosses) {
    // One row of counters per drive: split into cells, by drive name.
    const auto table = [](const tagCtlRun& run) {
        std::map<std::string, std::vector<double>> rows;
        const auto lines = Lines(run.out);
        EXPECT_FALSE(lines.empty());
        for (size_t i = 1; i < lines.size(); ++i) {
            std::vector<std::string> cells;
            std::stringstream line(lines[i]);
            for (std::string cell; std::getline(line, cell, ',');)
                cells.push_back(cell);
            EXPECT_EQ(cells.size(), 18u) << lines[i];
            // Cell 3 is the state, and cells from 4 on are numbers, so f[1] is sent, f[9]
            // rtt_mean_ms, f[10] the 50th percentile and f[12] the 99th.
            std::vector<double> numbers = {cells.at(3) == "on-line" ? 1.0 : 0.0};
            for (size_t c = 4; c < cells.size(); ++c)
                numbers.push_back(std::stod(cells[c]));
            rows[cells[0]] = numbers; // [0] on-line, [1] sent, [2] accepted, [3] time-outs, ...
        }
        return rows;
    };
    const tagCtlRun run = m_plant.Run("link " + P() + " --drive pump1 --drive fan --seconds 2");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Lines(run.out)[0],
              "drive,link,address,state,sent,accepted,timeouts,crc_errors,mismatches,"
              "exceptions,retries,rtt_last_ms,rtt_mean_ms,rtt_p50_ms,rtt_p95_ms,"
              "rtt_p99_ms,stream_packets,stream_lost");
    const auto rows = table(run);
    ASSERT_EQ(rows.size(), 2u) << run.out;
    for (const auto& [drive, f] : rows) {
        SCOPED_TRACE(drive);
        EXPECT_EQ(f[0], 1.0);
        EXPECT_GT(f[2], 0); // accepted
        // No more than sent; a request in flight at the reset is answered after it.
        EXPECT_LE(f[2], f[1] + 1);
        EXPECT_EQ(f[3], 0);      // no time-outs
        EXPECT_GT(f[9], 0);      // mean round trip
        EXPECT_LE(f[10], f[12]); // 50th percentile up to the 99th
    }

    // A drive that answers nothing: off-line, and every request to it times out.
    m_plant.Sim().Send("silent 2 on");
    const tagCtlRun silent =
        m_plant.Run("link " + P() + " --drive pump2 --seconds 2 --timeout 500 --json");
    // A 500 ms timeout within two seconds lets several requests time out.
    EXPECT_EQ(silent.code, 1) << silent.err;
    EXPECT_EQ(Count(silent.out, "\"online\":false"), 1u) << silent.out;
    EXPECT_EQ(Count(silent.out, "\"accepted\":0,"), 1u) << silent.out;
    // No row reports zero time-outs.
    EXPECT_EQ(Count(silent.out, "\"timeouts\":0,"), 0u) << silent.out;
}

// ---- bad input ------------------------------------------------------------------------

TEST(ZorctlBadInputTest, EveryRefusalHasOneLineAndExitCodeTwoAndChangesNothing) {
    // A plant with no simulator: every case must be refused before any drive is contacted.
    CZorctlPlant plant;
    const fs::path dir = plant.Dir();
    std::ofstream(dir / "damaged.ipj") << "no project";
    std::ofstream(dir / "garbage.dat") << "no parameters";
    std::ofstream(dir / "plain-file") << "x";
    // A valid parameter file of the other model, so only the model check can refuse it.
    const std::vector<tagParameterRecord> rtaSet = {{0, 0, true, 1}};
    ASSERT_EQ(CParameterFile::Write((dir / "rta.dat").string(), "RTA180", rtaSet), FILE_SUCCESS);
    const std::string p = plant.Project();
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"list " + (dir / "missing.ipj").string(), "cannot be opened"},
        {"list " + (dir / "damaged.ipj").string(), "is damaged"},
        {"list " + p + " --drive nosuch", "the project has no drive \"nosuch\""},
        {"download " + p + " " + (dir / "rta.dat").string() + " --drive pump1",
         "belongs to another drive model"},
        {"download " + p + " " + (dir / "garbage.dat").string() + " --drive pump1",
         "The parameter file is damaged."},
        {"download " + p + " " + (dir / "none.dat").string() + " --drive pump1",
         "The parameter file cannot be opened."},
        {"download " + p + " " + (dir / "rta.dat").string(), "name it with --drive"},
        {"upload " + p + " --out " + (dir / "plain-file" / "sub").string(), "cannot be written"},
        {"upload " + p + " --format xml", "--format is dat, csv or json"},
        {"list " + p + " --format csv", "does not belong to command list"},
        {"--dry-run upload " + p, "does not belong to command upload"},
        {"list " + p + " --bogus x", "unknown option --bogus"},
        {"monitor " + p + " --count x", "takes a number"},
        {"faults " + p + " --from 2026-13-01", "YYYY-MM-DD"},
        {"frobnicate " + p, "unknown command"},
        {"list", "takes one PROJECT.ipj"},
        {"list " + p + " --drive", "needs a value"},
    };
    // Taken after the test's own files are written, so any file that zorctl creates or changes
    // would show.
    const std::string before = CZorctlPlant::Snapshot(dir);
    for (const auto& c : cases) {
        const tagCtlRun run = plant.Run(c.arguments);
        EXPECT_EQ(run.code, 2) << c.arguments;
        // A refusal prints nothing to standard output and exactly one line to standard error,
        // starting with "zorctl: ".
        EXPECT_TRUE(run.out.empty()) << c.arguments << ": " << run.out;
        EXPECT_EQ(Count(run.err, "\n"), 1u) << c.arguments << ": " << run.err;
        EXPECT_EQ(run.err.rfind("zorctl: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
    }
    EXPECT_EQ(CZorctlPlant::Snapshot(dir), before);
}

TEST(ZorctlBadInputTest, MessagesComeInTheProgramsLanguage) {
    CZorctlPlant plant;
    const fs::path settings = plant.Dir() / "program" / "setting.ini";
    std::ifstream in(settings);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    in.close();
    // 11 is the length of "Language=EN".
    text.replace(text.find("Language=EN"), 11, "Language=CN");
    std::ofstream(settings) << text;
    const tagCtlRun run = plant.Run("list " + plant.Project() + " --drive nosuch");
    EXPECT_EQ(run.code, 2);
    // The message comes from the program folder's CN texts, so the Language entry in setting.ini
    // decides the language.
    EXPECT_EQ(run.err, "zorctl: 工程中没有驱动器“nosuch”\n");
    const tagCtlRun usage = plant.Run("list " + plant.Project() + " --bogus x");
    EXPECT_EQ(usage.err, "zorctl: 未知选项 --bogus\n");
}

TEST(ZorctlHelpTest, EveryCommandHasAManualPage) {
    CZorctlPlant plant;
    for (const char* command :
         {"list", "upload", "download", "compare", "faults", "monitor", "link"}) {
        // --help needs no project and exits with 0.
        const tagCtlRun run = plant.Run(std::string(command) + " --help");
        EXPECT_EQ(run.code, 0) << command;
        EXPECT_EQ(run.out.rfind(std::string("NAME\n  zorctl ") + command + " - ", 0), 0u)
            << run.out;
        EXPECT_NE(run.out.find("SYNOPSIS"), std::string::npos);
        EXPECT_NE(run.out.find("EXIT STATUS"), std::string::npos);
    }
}

} // namespace

namespace {

// The order of zorctl's progress lines (off a terminal: one when a drive's step starts,
// one when it ends).
size_t LineAt(const std::string& err, const std::string& line) {
    // Finds the first occurrence; when the line is absent the EXPECT reports it and npos is
    // returned, which makes the caller's position checks fail.
    const size_t at = err.find("zorctl: " + line + "\n");
    EXPECT_NE(at, std::string::npos) << line << " in\n" << err;
    return at;
}

TEST(ZorctlLinksTest, DrivesOnOneLineGoInOrderAndOtherLinksMeanwhile) {
    CZorctlPlant plant;
    // pump1 answers late, so its upload outlasts the UDP drives' by far.
    ASSERT_TRUE(plant.StartSim({"--late", "1:150"})) << plant.Sim().Output();
    const tagCtlRun run =
        plant.Run("upload " + plant.Project() + " --out " + (plant.Dir() / "up").string());
    ASSERT_EQ(run.code, 0) << run.err;
    // pump1's end line names its output path.
    const size_t pump1Done = run.err.find("zorctl: pump1: " + (plant.Dir() / "up").string());
    ASSERT_NE(pump1Done, std::string::npos) << run.err;
    // The shared line: pump2 starts only after pump1 ended.
    EXPECT_GT(LineAt(run.err, "pump2: upload"), pump1Done);
    // The UDP drives started with pump1 and ended while it was still at work.
    EXPECT_LT(LineAt(run.err, "fan: upload"), pump1Done);
    // The rectifier and fan end lines come before pump1's, because UDP drives do not wait for the
    // serial line.
    EXPECT_LT(run.err.find("zorctl: rectifier: " + (plant.Dir() / "up").string()), pump1Done);
    EXPECT_LT(run.err.find("zorctl: fan: " + (plant.Dir() / "up").string()), pump1Done);
}

} // namespace
