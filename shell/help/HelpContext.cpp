/*
 * Resolves a help context number to a manual page by scanning a fixed table of inclusive ranges in
 * order. The first matching row wins, and numbers no row matches fall back to the general row.
 * Target adds "#anchor" when the row has one, and PagePath puts the folder part of the manual's
 * first page in front.
 */
#include "HelpContext.h"

#include <array>

namespace {

// The first row is also the page of numbers the table does not know.
constexpr std::array<tagHelpTopic, 6> kTopics = {{
    {CHelpContext::kGeneral, CHelpContext::kGeneral, "index.html", ""},
    {CHelpContext::kStatusBase + 1, CHelpContext::kStatusBase + 99, "monitoring.html", "status"},
    {CHelpContext::kStatusNone, CHelpContext::kStatusNone, "monitoring.html", "status"},
    {CHelpContext::kParameters, CHelpContext::kParameters, "parameters.html", "grids"},
    {CHelpContext::kFaultRecords, CHelpContext::kFaultRecords, "monitoring.html", "faults"},
    {CHelpContext::kOscilloscope, CHelpContext::kOscilloscope, "oscilloscope.html", ""},
}};

} // namespace

std::span<const tagHelpTopic> CHelpContext::Topics() {
    return kTopics;
}

// kGeneral and kStatusBase are both 10000, so 10000 matches the index row first, while 10001 to
// 10099 match the status row.
const tagHelpTopic& CHelpContext::Topic(int context) {
    for (const auto& topic : Topics())
        if (context >= topic.first && context <= topic.last)
            return topic;
    return kTopics.front();
}

std::string CHelpContext::Target(int context) {
    const tagHelpTopic& topic = Topic(context);
    std::string target = topic.page;
    if (*topic.anchor != '\0')
        target += std::string("#") + topic.anchor;
    return target;
}

std::string CHelpContext::PagePath(const std::string& manualPage, int context) {
    const size_t slash = manualPage.rfind('/');
    // "en/index.html" with kParameters gives "en/parameters.html#grids". A page without a slash
    // gives no folder.
    const std::string folder = slash == std::string::npos ? "" : manualPage.substr(0, slash + 1);
    return folder + Target(context);
}
