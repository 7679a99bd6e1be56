#pragma once

#include <string>
#include <vector>

// The progress display of a table load. SetProgressRange, SetProgressPos and Close are
// called from the loader's threads; RunModal on the thread that loads, and it returns
// once Close was called.
class ILoadProgressView {
public:
    virtual ~ILoadProgressView() = default;
    virtual void SetProgressRange(int range) = 0;
    virtual void SetProgressPos(int pos) = 0;
    virtual void Close() = 0;
    virtual void RunModal() = 0;
};

// One table file that could not be loaded, as the load result lists it.
struct tagFailedTable {
    int nNumber = 0; // 1-based
    std::string fileName;
    std::string model;
    std::string stateText;
};

// Lists the failed tables and asks whether to go on without their models.
class ILoadResultView {
public:
    virtual ~ILoadResultView() = default;
    virtual bool Confirm(const std::vector<tagFailedTable>& failed) = 0;
};
