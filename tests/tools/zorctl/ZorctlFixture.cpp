/*
 * Builds a throwaway plant for zorctl tests in a fresh temporary folder. It holds a program folder
 * that links the build's Database and Language folders and has its own setting.ini, which maps
 * COM41 to the plant's serial line, and a project named plant with two serial and two UDP drives.
 * The constructor writes all of this, so the project exists before StartSim or Run is called.
 * StartSim launches zorsim with drives matching the project, and Run and Mbpoll reach it through
 * zorctl and mbpoll. The destructor stops the simulator before removing the folder and the
 * standard-error file beside it.
 */
#include "ZorctlFixture.h"

#include "LinkTestSupport.h"
#include "ProjectAllFile.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

uint32_t Ip(int last) {
    return (127u << 24) | static_cast<uint32_t>(last);
}

// Filled by WriteProject and returned by reference from Drives; each new plant clears and refills
// it.
std::vector<tagConverterInfo> g_drives;

} // namespace

CZorctlPlant::CZorctlPlant() {
    // Counts plants within the process, so several plants in one test binary get distinct folders
    // even though they share the pid.
    static int counter = 0;
    m_dir = fs::temp_directory_path() /
            ("zorctl_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
    fs::create_directories(m_dir);
    // The serial line's path, written into setting.ini and passed to zorsim's --serial and to
    // mbpoll, so all three name the same device.
    m_link = (m_dir / "line.pty").string();
    // One free UDP port: the UDP drives use it and the port above it, and StartSim passes it to
    // the simulator as --port.
    m_port = linktest::FreeUdpPort();
    WriteProgramFolder();
    WriteProject();
}

CZorctlPlant::~CZorctlPlant() {
    // The simulator is stopped first, so it no longer uses the line inside the folder when the
    // folder is removed.
    m_sim.Stop();
    // The non-throwing overloads report errors into this code, which is ignored because a
    // destructor must not throw.
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
    // Run's standard-error file lives beside the folder rather than in it, so it is removed
    // separately.
    fs::remove(m_dir.string() + ".stderr", ignored);
}

void CZorctlPlant::WriteProgramFolder() {
    const fs::path program = m_dir / "program";
    fs::create_directories(program);
    // The device tables and texts are linked, not copied; only setting.ini belongs to the plant,
    // so a test can edit it, as the language test does when it swaps Language=EN for CN.
    fs::create_directory_symlink(fs::path(ZOR_PROGRAM_FOLDER) / "Database", program / "Database");
    fs::create_directory_symlink(fs::path(ZOR_PROGRAM_FOLDER) / "Language", program / "Language");
    // The [SerialPorts] entry maps COM41 to the plant's line, so drives with nSerialPort 41 reach
    // the simulator.
    std::ofstream(program / "setting.ini")
        << "[Setting]\nCOM-TIME_OUT=500\nETH-TIME_OUT=500\nCOM-RETRY=2\nETH-RETRY=2\n"
           "RETRY-CONNECT=TRUE\nRETRY-TIME=300000\nSAVE-TIME=30\nFUNCODE-TIME=-5\n"
           "Language=EN\nETH-LOCAL-IP=127.0.0.1\n[SerialPorts]\nCOM"
        << kComPort << "=" << m_link << "\n";
}

void CZorctlPlant::WriteProject() {
    // Cleared first because the vector outlives every plant.
    g_drives.clear();
    auto serial = [](const char* key, const char* name, int address) {
        tagConverterInfo info;
        info.strMachineType = "VX410";
        info.strKey = key;
        info.strSecondName = name;
        // Serial drives on COM41 at addresses 1 and 2, the same as the simulator's "--drive 1:"
        // and "2:", framed as 19200 baud, 8 data bits, no parity and 1 stop bit.
        info.nLinkType = 3;
        info.nSerialPort = kComPort;
        info.nSerialAddress = address;
        info.nBaudRate = 19200;
        info.nDataBits = 8;
        info.cParity = 'n';
        info.nStopBits = 1;
        return info;
    };
    auto udp = [this](const char* key, const char* name, const char* model, int last) {
        tagConverterInfo info;
        info.strMachineType = model;
        info.strKey = key;
        info.strSecondName = name;
        info.nLinkType = 1;
        info.nEthernetAddress = static_cast<int32_t>(Ip(last));
        info.nEthernetPort1 = m_port;
        info.nEthernetPort2 = m_port + 1;
        return info;
    };
    g_drives = {serial("d1", "pump1", 1), serial("d2", "pump2", 2), udp("d3", "fan", "VX410", 2),
                udp("d4", "rectifier", "RTA180", 3)};
    CProjectAllFile project;
    // The first drive is handed to CreateProject; if creation does not succeed, no drive is added
    // and the project is not closed.
    if (project.CreateProject(m_dir.string(), "plant", &g_drives[0]) != FILE_SUCCESS)
        return;
    for (const tagConverterInfo& info : g_drives)
        project.AddConverter(&info);
    project.CloseProject();
}

const std::vector<tagConverterInfo>& CZorctlPlant::Drives() const {
    return g_drives;
}

bool CZorctlPlant::StartSim(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"--program", ZOR_PROGRAM_FOLDER,
                                     "--serial",  m_link,
                                     "--drive",   "1:VX410",
                                     "--drive",   "2:VX410",
                                     "--udp",     "127.0.0.2:VX410",
                                     "--udp",     "127.0.0.3:RTA180",
                                     "--port",    std::to_string(m_port)};
    // Extra arguments go last, for example {"--late", "1:150"} to slow drive 1.
    args.insert(args.end(), extra.begin(), extra.end());
    return m_sim.Start(args);
}

tagCtlRun CZorctlPlant::Run(const std::string& arguments) const {
    tagCtlRun run;
    // Beside the plant's folder, so that a snapshot of the folder does not see it.
    const std::string err = m_dir.string() + ".stderr";
    // The subshell keeps zorctl's standard error apart from its output.
    run.code =
        CSimProcess::Run("(" + std::string(ZORCTL_PATH) + " --program " +
                             (m_dir / "program").string() + " " + arguments + " 2>" + err + ")",
                         run.out);
    // Read after the command has ended; if zorctl wrote nothing to standard error, err stays
    // empty.
    std::ifstream in(err);
    std::ostringstream text;
    text << in.rdbuf();
    run.err = text.str();
    return run;
}

int CZorctlPlant::Mbpoll(int slave, int reg, int value) const {
    std::ostringstream command;
    // Addresses one register of the given slave on the plant's serial line, once. When a value is
    // given it is appended, which turns the read into a write.
    command << "mbpoll -m rtu -P none -q -1 -0 -o 1 -a " << slave << " -r " << reg << " " << m_link;
    if (value >= 0)
        command << " " << value;
    std::string output;
    if (CSimProcess::Run(command.str(), output) != 0)
        return -1;
    // A successful write returns the value it wrote, so Mbpoll(2, 3, 4000) gives 4000, and a
    // non-zero exit gives -1.
    if (value >= 0)
        return value;
    // A read's output carries the value after "]:", so a line like "[3]: 5000" yields 5000;
    // without that marker the result is -1.
    const size_t colon = output.find("]:");
    return colon == std::string::npos ? -1 : std::atoi(output.c_str() + colon + 2);
}

std::string CZorctlPlant::Snapshot(const fs::path& folder) {
    std::ostringstream listing;
    std::error_code ec;
    // An error ends the walk through ec instead of throwing, so a missing folder gives an empty
    // listing.
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        listing << it->path().string();
        // Only regular files get a size and a write time; folders and links are listed by path
        // alone, so a new empty folder still changes the listing.
        if (it->is_regular_file())
            listing << " " << it->file_size() << " "
                    << it->last_write_time().time_since_epoch().count();
        listing << "\n";
    }
    return listing.str();
}
