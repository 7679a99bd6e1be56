/*
 * Turns zorctl's argument list into option fields and produces the manual pages. Parse makes one
 * pass that finds the command, collects positional words and fills fields through three tables of
 * member pointers (flags, texts, numbers). It then runs the checks that need the whole line:
 * options against the command, the number of positional words, the format, the dates and the
 * single drive of download. Each error returns at once as text from CCtlText with an English
 * default. HelpText joins a command's page, or the main page, with the common options and exit
 * statuses.
 */
#include "CtlOptions.h"

#include "CtlText.h"
#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// The only words Parse accepts as a command; HelpText also matches its pages against these names.
constexpr std::array kCommands = {"list",   "upload",  "download", "compare",
                                  "faults", "monitor", "link"};

// Accepts only a whole decimal number from low up to 86,400,000, and writes value only on success.
bool ParseNumber(const std::string& text, int low, int& value) {
    char* end = nullptr;
    // strtol skips leading spaces, so " 5" passes. An out-of-range text is clamped to LONG_MAX and
    // then fails the upper bound.
    const long n = std::strtol(text.c_str(), &end, 10);
    // The empty test is needed because strtol leaves end at the start of "", where *end is already
    // '\0', which would accept it as 0.
    if (text.empty() || *end != '\0' || n < low || n > 86'400'000)
        return false;
    value = static_cast<int>(n);
    return true;
}

bool IsDate(const std::string& text) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // A trailing character is read into tail and makes sscanf return 4, so text after the day
    // fails. Month and day are checked only against 1 to 12 and 1 to 31.
    return std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) == 3 && y >= 1900 &&
           m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

// Options that only some commands take.
bool Allowed(const std::string& option, const std::string& command) {
    if (option == "--format")
        return command == "upload";
    if (option == "--out")
        return command == "upload" || command == "download";
    if (option == "--only-differing" || option == "--dry-run")
        return command == "download";
    if (option == "--against")
        return command == "compare";
    if (option == "--from" || option == "--to")
        return command == "faults";
    if (option == "--interval" || option == "--count")
        return command == "monitor";
    if (option == "--seconds")
        return command == "link";
    // Options not named above, such as --program, --drive, --json and --timeout, belong to every
    // command.
    return true;
}

} // namespace

bool CCtlOptions::IsCommand(const std::string& name) {
    // Linear search over the seven names, comparing by string content.
    for (const char* c : kCommands)
        if (name == c)
            return true;
    return false;
}

bool CCtlOptions::Parse(const std::vector<std::string>& args, std::string& error) {
    // The member pointers let one loop fill any field of the matching type, since this->*member
    // names that field of this object.
    struct tagFlag {
        const char* name;
        bool CCtlOptions::*member;
    };
    struct tagText {
        const char* name;
        std::string CCtlOptions::*member;
    };
    struct tagNumber {
        const char* name;
        int CCtlOptions::*member;
        int low;
    };
    static const tagFlag kFlags[] = {{"--json", &CCtlOptions::bJson},
                                     {"--only-differing", &CCtlOptions::bOnlyDiffering},
                                     {"--dry-run", &CCtlOptions::bDryRun}};
    static const tagText kTexts[] = {{"--program", &CCtlOptions::programFolder},
                                     {"--format", &CCtlOptions::format},
                                     {"--out", &CCtlOptions::outFolder},
                                     {"--against", &CCtlOptions::against},
                                     {"--from", &CCtlOptions::from},
                                     {"--to", &CCtlOptions::to}};
    // The third column is the smallest value accepted. For example, "--interval 5" and "--count 0"
    // are both refused.
    static const tagNumber kNumbers[] = {{"--interval", &CCtlOptions::nIntervalMs, 10},
                                         {"--count", &CCtlOptions::nCount, 1},
                                         {"--timeout", &CCtlOptions::nTimeOutMs, 10},
                                         {"--seconds", &CCtlOptions::nSeconds, 1}};
    std::vector<std::string> positional;
    std::vector<std::string> given; // options, checked against the command at the end
    // One pass. Flags take no value, and text and number options consume the next argument.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            // Parsing goes on after --help, so an unknown command or option still fails.
            bHelp = true;
            continue;
        }
        // Any word not starting with "--", including a single-dash word other than -h, is not an
        // option. The first must be a command; after that, every such word is positional, even
        // another command name.
        if (a.rfind("--", 0) != 0) {
            if (!command.empty()) {
                positional.push_back(a);
            } else if (IsCommand(a)) {
                command = a;
            } else {
                error = CCtlText::Get("IDS_ZorCtl_str1",
                                      "unknown command \"%s\" (zorctl --help lists them)", {a});
                return false;
            }
            continue;
        }
        // Recorded before lookup, so each use of an option is checked against the command later,
        // even a repeated one.
        given.push_back(a);
        const auto flag = std::find_if(std::begin(kFlags), std::end(kFlags),
                                       [&](const tagFlag& f) { return a == f.name; });
        if (flag != std::end(kFlags)) {
            this->*flag->member = true;
            continue;
        }
        const auto text = std::find_if(std::begin(kTexts), std::end(kTexts),
                                       [&](const tagText& t) { return a == t.name; });
        const auto number = std::find_if(std::begin(kNumbers), std::end(kNumbers),
                                         [&](const tagNumber& n) { return a == n.name; });
        // --drive is matched apart from the tables because it accumulates rather than overwrites.
        if (text == std::end(kTexts) && number == std::end(kNumbers) && a != "--drive") {
            error = CCtlText::Get("IDS_ZorCtl_str2", "unknown option %s", {a});
            return false;
        }
        // A value-taking option as the last argument has nothing to consume.
        if (i + 1 >= args.size()) {
            error = CCtlText::Get("IDS_ZorCtl_str3", "option %s needs a value", {a});
            return false;
        }
        // The next argument is taken as the value even if it starts with "--", so "--out --json"
        // sets outFolder to "--json".
        const std::string& v = args[++i];
        if (a == "--drive") {
            // Each --drive adds a name; repeated text or number options keep only the last value.
            drives.push_back(v);
        } else if (text != std::end(kTexts)) {
            this->*text->member = v;
        } else if (!ParseNumber(v, number->low, this->*number->member)) {
            error =
                CCtlText::Get("IDS_ZorCtl_str4", "option %s takes a number, not \"%s\"", {a, v});
            return false;
        }
    }
    // Checked after the loop because options may come before the command. Without a command, as
    // with a bare --help, no option is checked.
    for (const std::string& option : given)
        if (!command.empty() && !Allowed(option, command)) {
            error = CCtlText::Get("IDS_ZorCtl_str5", "option %s does not belong to command %s",
                                  {option, command});
            return false;
        }
    // --help skips the remaining usage checks, though a misplaced option has already failed above.
    if (bHelp)
        return true;
    if (command.empty()) {
        error = CCtlText::Get("IDS_ZorCtl_str6", "no command (zorctl --help lists them)");
        return false;
    }
    // download takes PROJECT and FILE, every other command only PROJECT. So "list a.ipj b.ipj"
    // fails here.
    const size_t wanted = command == "download" ? 2 : 1;
    if (positional.size() != wanted) {
        error = command == "download"
                    ? CCtlText::Get("IDS_ZorCtl_str7", "download takes PROJECT.ipj and FILE")
                    : CCtlText::Get("IDS_ZorCtl_str8", "%s takes one PROJECT.ipj", {command});
        return false;
    }
    project = positional[0];
    if (command == "download")
        file = positional[1];
    // Checked whatever the command, although only upload may change format from its initial value.
    if (format != "dat" && format != "csv" && format != "json") {
        error =
            CCtlText::Get("IDS_ZorCtl_str9", "--format is dat, csv or json, not \"%s\"", {format});
        return false;
    }
    // An empty date means the option was not given and is not checked.
    for (const std::string* date : {&from, &to})
        if (!date->empty() && !IsDate(*date)) {
            error = CCtlText::Get("IDS_ZorCtl_str10", "a date is written YYYY-MM-DD, not \"%s\"",
                                  {*date});
            return false;
        }
    // Counts uses, not distinct names, so the same --drive given twice also fails.
    if (command == "download" && drives.size() != 1) {
        error =
            CCtlText::Get("IDS_ZorCtl_str11", "download works on one drive: name it with --drive");
        return false;
    }
    return true;
}

namespace {

// Starts with a line break, so appending it to a page that ends in one leaves a blank line between
// them.
constexpr const char* kCommon = R"(
COMMON OPTIONS
  --program DIR   program folder with Database/, Language/ and setting.ini
                  (default: the folder of zorctl); links are set up as the program
                  sets them up from its setting.ini (SerialPorts, ETH-LOCAL-IP, time-outs)
  --drive NAME    work on this drive only (its name or its key); repeatable
  --json          machine-readable output on standard output
  --timeout MS    how long a drive may take to answer first (default 3000)
  --help          this page

Results go to standard output, progress to standard error (a bar per drive on a
terminal, a line per drive otherwise). Drives on different links are worked on in
parallel; drives sharing a serial line one after another.

EXIT STATUS
  0  success
  1  some drives failed (not answering, refused writes, read-back differences)
  2  bad usage or a bad file: a missing or damaged project, an unknown drive name,
     a parameter file of another model, an output folder that cannot be written;
     nothing on disk is changed then
)";

struct tagPage {
    const char* command;
    const char* text;
};

// The entry with an empty command is the main page. It matches an empty command in HelpText and is
// also its fallback.
constexpr tagPage kPages[] = {
    {"", R"(NAME
  zorctl - the drives of a ZorStudio project from the command line

SYNOPSIS
  zorctl [--program DIR] COMMAND PROJECT.ipj [options]

COMMANDS
  list       drives with model, link, address, on-line state and software version
  upload     every drive's full parameter set, one file per drive
  download   write a parameter file to one drive (differences first, backup, read-back)
  compare    the parameters that differ between drives, a file or the defaults
  faults     fault and alarm-handling records of the drives' record files
  monitor    the run parameters of the drives as CSV rows
  link       the link counters of each drive after polling for a while

  zorctl COMMAND --help shows the manual page of a command.
)"},
    {"list", R"(NAME
  zorctl list - the drives of a project and whether they answer

SYNOPSIS
  zorctl list PROJECT.ipj [--drive NAME]... [--json]

DESCRIPTION
  Lists every drive with its name, model, link (COMn with slave address, or the UDP
  address and port), and probes it: on-line when it answers within --timeout, with
  its software version (the model's start-up register), off-line otherwise. An
  off-line drive makes the exit status 1.
)"},
    {"upload", R"(NAME
  zorctl upload - save every drive's full parameter set

SYNOPSIS
  zorctl upload PROJECT.ipj [--format dat|csv|json] [--out DIR] [--drive NAME]... [--json]

DESCRIPTION
  Reads all parameters of each drive (groups 0 to 29 as the program's upload reads
  them) and writes one file per drive into DIR (default: the current folder), named
  DRIVE_YYYYMMDD-HHMMSS.EXT after the drive's key and the time of the upload.
  dat   the parameter data file the program writes and its download reads
  csv   the program's text file: a heading line, then code, name and value text
        per parameter (ANSI code page, CR LF)
  json  {"drive","model","parameters":[{"code","name","value","text"}]}
  Standard output lists the files written. A drive that does not answer, or does not
  answer every block, gets no file and makes the exit status 1.
)"},
    {"download", R"(NAME
  zorctl download - write a parameter file to one drive

SYNOPSIS
  zorctl download PROJECT.ipj FILE --drive NAME [--only-differing] [--dry-run]
                  [--out DIR] [--json]

DESCRIPTION
  FILE is a parameter data file (.dat) of the drive's model; a file of another model
  is refused (exit status 2) before the drive is touched. zorctl reads the drive's
  current set and shows the parameters of the file's choice that differ (code, name,
  drive value, file value). Then, unless --dry-run is given:
    1. the current set is saved as a backup DRIVE_YYYYMMDD-HHMMSS_backup.dat in DIR
       (default: the current folder);
    2. the chosen parameters are written (with --only-differing only those that
       differ), as the program's download writes them;
    3. the set is read back and every written parameter is checked.
  --dry-run shows the differences and writes nothing, neither to the drive nor to disk.
  Parameters the drive refused or that read back otherwise make the exit status 1.
)"},
    {"compare", R"(NAME
  zorctl compare - the conformance matrix of the drives' parameters

SYNOPSIS
  zorctl compare PROJECT.ipj [--against FILE|DRIVE|defaults] [--drive NAME]... [--json]

DESCRIPTION
  Reads the full parameter set of every chosen drive and lists, model by model, every
  parameter whose value is not the same everywhere, with the values side by side.
  Without --against the drives of a model are compared among themselves; with
  --against a reference is added as the first column: a parameter file (.dat) of the
  model, one drive of the project, or the factory defaults. Values are compared as
  the program's compare does: option parameters by their option number, decimal
  parameters as formatted with their scale, hexadecimal ones as hexadecimal text;
  parameters whose default depends on the drive are left out.
  Output: CSV "model,code,name,<columns...>", or JSON.
)"},
    {"faults", R"(NAME
  zorctl faults - fault and alarm-handling records of the drives

SYNOPSIS
  zorctl faults PROJECT.ipj [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--drive NAME]... [--json]

DESCRIPTION
  Reads the fault and alarm-handling records that the program kept in each drive's
  record files for the days from --from to --to (default: today; the files hold one
  year, so a range reaches back at most 365 days) and probes each drive for the fault
  it reports now. Output: CSV "drive,model,time,kind,code,name" with kind fault, alarm
  or current, or JSON. Reading the records changes no file.
)"},
    {"monitor", R"(NAME
  zorctl monitor - the run parameters of the drives

SYNOPSIS
  zorctl monitor PROJECT.ipj [--interval MS] [--count N] [--drive NAME]... [--json]

DESCRIPTION
  Polls each drive's run parameters as the program does and prints, every --interval
  milliseconds (default 1000), one CSV row per drive and run parameter:
  "time,drive,parameter,value,unit" (with --json one JSON object per drive and
  sample, one per line). --count N stops after N samples; without it monitor runs
  until interrupted.
)"},
    {"link", R"(NAME
  zorctl link - the health of each drive's link

SYNOPSIS
  zorctl link PROJECT.ipj [--seconds N] [--drive NAME]... [--json]

DESCRIPTION
  Probes the drives, lets them poll as the program does for N seconds (default 5)
  and prints the counters of that time per drive: requests sent, answers accepted,
  time-outs, checksum errors, mismatched answers, exception answers, retries, the
  round trip (last, mean, 50th, 95th and 99th percentile, milliseconds; the
  percentiles are the upper edges of quarter-octave buckets) and the oscilloscope
  packets received and lost. Output: CSV "drive,link,address,state,sent,accepted,
  timeouts,crc_errors,mismatches,exceptions,retries,rtt_last_ms,rtt_mean_ms,
  rtt_p50_ms,rtt_p95_ms,rtt_p99_ms,stream_packets,stream_lost", or a JSON array.
  An off-line drive makes the exit status 1.
)"},
};

} // namespace

std::string CCtlOptions::HelpText(const std::string& command) {
    // Matches the command name exactly; an unknown name falls through to the main page. Every page
    // gets kCommon appended.
    for (const tagPage& page : kPages)
        if (command == page.command)
            return std::string(page.text) + kCommon;
    return std::string(kPages[0].text) + kCommon;
}
