/*
 * Each call of the built search runs one drive search behind a new progress view, then copies out
 * the found drives and returns the search's result.
 */
#include "MachineSearch.h"

#include "SearchProgressView.h"

MachineSearch MakeMachineSearch(CKSLanHandle* lan) {
    return [lan](const tagSearchLink& link, uint32_t first, uint32_t count,
                 std::vector<tagFoundMachine>& found) {
        CSearchProgressView view(lan);
        CFindMachine search(lan, view);
        const int result = search.Search(link, first, count);
        found = search.Found();
        return result;
    };
}
