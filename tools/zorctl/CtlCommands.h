#pragma once

#include "CtlOptions.h"

#include <cstdint>
#include <ostream>
#include <string>

class CCtlDrive;
class CCtlSession;
struct tagValueInfo;

// The commands that read: list, faults and monitor. Each returns zorctl's exit code;
// results go to out, progress and errors to standard error.
class CCtlCommands {
public:
    CCtlCommands(CCtlSession& session, const CCtlOptions& options, std::ostream& out)
        : m_session(session), m_options(options), m_out(out) {}

    int List();
    int Faults();
    int Monitor();

    // The name of a fault code (one fault) or of the fault bits of a record of the
    // models with fault words; the text of one string when the record carries one.
    static std::string FaultName(const CCtlDrive& drive, const tagValueInfo& record,
                                 const std::string& noFaultText);
    // The alarm-handling text of a record: "n name;" per set bit of the words that the
    // model and source select, without the last ";"; empty for an invalid record.
    static std::string AlarmHandleText(const CCtlDrive& drive, const tagValueInfo& record);
    // "%04d-%02d-%02d %02d:%02d:%02d" of a date and a time of day in milliseconds.
    static std::string RecordTime(int year, int month, int day, int32_t milliseconds);

private:
    CCtlSession& m_session;
    const CCtlOptions& m_options;
    std::ostream& m_out;
};
