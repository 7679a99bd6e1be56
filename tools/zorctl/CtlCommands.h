#pragma once

#include "CtlOptions.h"

#include <ostream>
#include <string>
#include <vector>

class CCtlSession;

// The commands that read: list, faults, monitor and link. Each returns zorctl's exit code;
// results go to out, progress and errors to standard error.
class CCtlCommands {
public:
    CCtlCommands(CCtlSession& session, const CCtlOptions& options, std::ostream& out)
        : m_session(session), m_options(options), m_out(out) {}

    int List();
    int Faults();
    int Monitor();
    int Link();

private:
    // Connects every drive and waits for each to answer, showing the progress; which are
    // on line, by the session's drive order.
    std::vector<char> ProbeDrives();

    CCtlSession& m_session;
    const CCtlOptions& m_options;
    std::ostream& m_out;
};
