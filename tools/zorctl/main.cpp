// zorctl: the drives of a ZorStudio project from the command line; `zorctl --help`.
#include "CtlCommands.h"
#include "CtlOptions.h"
#include "CtlSession.h"
#include "CtlTransfer.h"
#include "Logger.h"

#include <signal.h>

#include <filesystem>
#include <iostream>

namespace {

// The folder of --program (the last one given), else the folder of zorctl.
std::string ProgramFolder(const std::vector<std::string>& args) {
    std::string folder;
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--program")
            folder = args[i + 1];
    if (!folder.empty())
        return folder;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

int RunCommand(CCtlSession& session, const CCtlOptions& options) {
    CCtlCommands reading(session, options, std::cout);
    CCtlTransfer moving(session, options, std::cout);
    if (options.command == "list")
        return reading.List();
    if (options.command == "faults")
        return reading.Faults();
    if (options.command == "monitor")
        return reading.Monitor();
    if (options.command == "link")
        return reading.Link();
    if (options.command == "upload")
        return moving.Upload();
    if (options.command == "compare")
        return moving.Compare();
    return moving.Download();
}

} // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    // Standard error carries zorctl's own lines; the libraries' diagnostics only when a
    // logconfig.properties asks for them.
    if (!std::filesystem::exists("logconfig.properties"))
        CLogger::Root().setLogLevel(log4cplus::OFF_LOG_LEVEL);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string folder = ProgramFolder(args);
    CCtlSession session;
    session.LoadTexts(folder); // before the options, whose refusals are texts too
    CCtlOptions options;
    std::string error;
    if (!options.Parse(args, error)) {
        std::cerr << "zorctl: " << error << "\n";
        return kExitBadInput;
    }
    if (options.bHelp) {
        std::cout << CCtlOptions::HelpText(options.command);
        return kExitOk;
    }
    // A reference drive of compare is read with the drives it is compared with.
    if (options.command == "compare" && !options.drives.empty() && !options.against.empty() &&
        options.against != "defaults" && !std::filesystem::exists(options.against))
        options.drives.push_back(options.against);
    if (session.Open(options, folder, error) != kExitOk) {
        std::cerr << "zorctl: " << error << "\n";
        return kExitBadInput;
    }
    return RunCommand(session, options);
}
