#pragma once

#include "CtlOptions.h"
#include "ParameterFile.h"

#include <ostream>
#include <string>
#include <vector>

class CCtlDrive;
class CCtlSession;
struct tagParameter;

// The commands that move parameter sets: upload, compare and download. Each returns
// zorctl's exit code; results go to out, progress and errors to standard error.
class CCtlTransfer {
public:
    CCtlTransfer(CCtlSession& session, const CCtlOptions& options, std::ostream& out)
        : m_session(session), m_options(options), m_out(out) {}

    int Upload();
    int Compare();
    int Download();

    // The text a value is compared by, as the program's compare does: the option
    // number of an option parameter, the value formatted with its scale's decimals for
    // a decimal one, "0x%x" for a hexadecimal one.
    static std::string CompareText(const CCtlDrive& drive, int group, int position, uint16_t value);
    static std::string DefaultCompareText(const tagParameter& parameter,
                                          const std::string& modelDependentText);
    // One line of the CSV file in the code page (Chinese: 936, else 1252), ended by CR LF,
    // at most 259 bytes with its end.
    static std::string CsvLine(const std::string& utf8, bool chinese);
    // The program's CSV file of a parameter set: the heading, then "code,name,value" per
    // parameter.
    static std::string CsvFile(const CCtlDrive& drive, const std::vector<tagParameterRecord>& set,
                               const std::string& heading, bool chinese);
    static std::string JsonFile(const CCtlDrive& drive, const std::vector<tagParameterRecord>& set);

private:
    // False with the reason when the output folder cannot be written (or made).
    static bool CheckOutFolder(const std::string& folder, std::string& error);
    // Makes the output folder when missing (threads may race to it); true when it is there.
    static bool MakeOutFolder(const std::string& folder);
    static std::string Stamp();
    bool WriteSet(const CCtlDrive& drive, const std::string& path, const std::string& format,
                  std::string& error) const;

    CCtlSession& m_session;
    const CCtlOptions& m_options;
    std::ostream& m_out;
};
