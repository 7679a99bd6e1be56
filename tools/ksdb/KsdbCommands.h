#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The commands of ksdb. Each returns the process exit code (0 success, 1 failure) and
// writes what went wrong to err.
class CKsdbCommands {
public:
    CKsdbCommands(std::ostream& out, std::ostream& err) : m_out(out), m_err(err) {}

    // A UTF-8 CSV file into a table file. output is the table file's path or a folder;
    // the table is named after the CSV file without ".csv".
    int Pack(const std::string& csvPath, const std::string& output);
    // A table file back into CSV, written to csvPath, or to out when csvPath is empty.
    int Unpack(const std::string& tablePath, const std::string& csvPath);
    // Loads the files through the table loader and prints each file's state text.
    int Check(const std::vector<std::string>& tablePaths);

private:
    bool ValidateRows(const std::vector<std::vector<std::string>>& rows,
                      const std::string& csvPath);
    bool WriteAtomically(const std::string& path, const std::string& bytes);
    std::string StateText(const std::string& key) const;

    std::ostream& m_out;
    std::ostream& m_err;
};
