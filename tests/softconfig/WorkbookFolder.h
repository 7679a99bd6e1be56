#pragma once

#include <string>

// A folder of its own for one test, removed with everything in it afterwards, in which
// workbooks are written by Spreadsheet::WriteExcel from a description of tab-separated
// lines (see write_workbook.pl): "S\tname" starts a sheet, "N\trow\tcol\tnumber",
// "T\trow\tcol\ttext" and "D\trow\tcol\tnumber" (date format) write cells.
class CWorkbookFolder {
public:
    CWorkbookFolder();
    ~CWorkbookFolder();
    CWorkbookFolder(const CWorkbookFolder&) = delete;
    CWorkbookFolder& operator=(const CWorkbookFolder&) = delete;

    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    // Writes the workbook as name and returns its path; "" when the writer failed.
    std::string Workbook(const std::string& name, const std::string& description) const;
    std::string Raw(const std::string& name, const std::string& bytes) const;

private:
    std::string m_path;
};

std::string ReadBytes(const std::string& path);
