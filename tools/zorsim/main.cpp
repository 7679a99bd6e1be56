// zorsim: simulated drives for ZorStudio; `zorsim --help` lists the options.
#include "SimOptions.h"
#include "Simulator.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>

namespace {

// SIGINT and SIGTERM are taken through a descriptor by the main loop; every thread
// started later inherits the blocked mask, so none of them is interrupted.
int BlockStopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal(SIGPIPE, SIG_IGN);
    return signalfd(-1, &set, SFD_CLOEXEC);
}

std::string ExecutableFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

} // namespace

int main(int argc, char** argv) {
    CSimOptions options;
    std::string error;
    if (!options.Parse({argv + 1, argv + argc}, error)) {
        std::cerr << "zorsim: " << error << "\n";
        return 2;
    }
    if (options.bHelp) {
        std::cout << CSimOptions::HelpText();
        return 0;
    }
    const int signalFd = BlockStopSignals();
    if (signalFd < 0) {
        std::cerr << "zorsim: cannot watch for SIGINT and SIGTERM\n";
        return 1;
    }
    CSimulator simulator(options);
    if (!simulator.Start(ExecutableFolder(), error)) {
        std::cerr << "zorsim: " << error << "\n";
        return 1;
    }
    simulator.PrintReady(std::cout);
    simulator.Run(signalFd, std::cout);
    simulator.Stop();
    close(signalFd);
    std::cout << "zorsim: stopped" << std::endl;
    return 0;
}
