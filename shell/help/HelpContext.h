#pragma once

#include <span>
#include <string>

// One row of the help table: the context numbers first..last open this page and anchor
// of the manual (pages are relative to the manual's language folder).
struct tagHelpTopic {
    int first;
    int last;
    const char* page;
    const char* anchor;
};

// The help context numbers of the program and the manual page each one opens. Views hand
// their number to the frame; the frame turns it into a file of Help/ here.
class CHelpContext {
public:
    // Help Topics and the help hot key when the focused view names no context.
    static constexpr int kGeneral = 10000;
    // Status monitoring: kStatusBase plus the two-digit code of the selected row.
    static constexpr int kStatusBase = 10000;
    // Status monitoring with no row selected (or a row without a code).
    static constexpr int kStatusNone = 60000;
    // The parameter grids' help command.
    static constexpr int kParameters = 60001;
    // Fault records and fault history.
    static constexpr int kFaultRecords = 60002;
    // The oscilloscope view.
    static constexpr int kOscilloscope = 60003;

    // Widget property through which a view names its help context for the help hot key.
    static constexpr const char* kWidgetProperty = "zorHelpContext";

    // Every row of the table.
    static std::span<const tagHelpTopic> Topics();
    // The row of a context number; the general row for numbers the table does not know.
    static const tagHelpTopic& Topic(int context);
    // "page#anchor" (or "page") of a context, relative to the manual's language folder.
    static std::string Target(int context);
    // The target below Help/ for a context, in the language folder of the manual's first
    // page manualPage (the text of IDS_CDlghelp, such as "en/index.html").
    static std::string PagePath(const std::string& manualPage, int context);
};
