/*
 * Maps the active drive's link kind, connection state and last notice to language keys for the
 * three status-bar parts. An empty key leaves its part blank.
 */
#include "LinkStatusKeys.h"

#include "DatabaseTypes.h"
#include "MachineDefine.h"

namespace {

std::string NoticeKey(intptr_t notice) {
    if (notice == kNoticeOpenFailed)
        return "IDS_CMachine_str45";
    if (notice == kNoticeLinkUp || notice == kNoticeReleased ||
        (notice & 0xFFFF) == kNoticeFaultLow)
        return {};
    // Other notices carry a result code in their low byte.
    const int result = int(notice & 0xFF);
    switch (result) {
    case RESULT_NO_ANSWER:
        return "IDS_CMainFrame_str25";
    case RESULT_CHECKSUM_ERROR:
        return "IDS_CMainFrame_str26";
    case RESULT_MISMATCH:
        return "IDS_CMainFrame_str27";
    default:
        // Codes strictly between 0 and RESULT_NO_ANSWER get the generic key, whose text the frame
        // extends with the code's name. Any other code shows nothing.
        return result > 0 && result < RESULT_NO_ANSWER ? "IDS_CMainFrame_str28" : "";
    }
}

} // namespace

tagLinkStatusKeys LinkStatusKeys(bool hasDrive, int linkKind, int32_t state, intptr_t notice,
                                 bool mismatch) {
    if (!hasDrive)
        return {"", "IDS_CMainFrame_str35", ""};
    tagLinkStatusKeys keys;
    keys.link = linkKind == kLinkEthernet ? "IDS_CMainFrame_str24" : "IDS_CMainFrame_str23";
    keys.state = state == kMachineConnected  ? "IDS_CMainFrame_str20"
                 : state == kMachineReopened ? "IDS_CMainFrame_str22"
                                             : "IDS_CMainFrame_str21";
    // A model mismatch outranks any notice.
    keys.notice = mismatch ? "IDS_CMainFrame_str36" : NoticeKey(notice);
    return keys;
}
