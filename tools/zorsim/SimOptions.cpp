/*
 * Turns command-line words into the simulator's settings and reports the first problem as a
 * message. Parse walks the words as option and value pairs. ParseOne sets scalar fields directly
 * and passes drives, faults, versions and misbehaviour switches to AddDrive, AddFault, AddVersion
 * and AddSwitch, which validate their text with the number helpers at the top. Rules that span
 * options, such as a fault naming a simulated drive, are checked by Check after every word is
 * read.
 */
#include "SimOptions.h"

#include <arpa/inet.h>

#include <charconv>
#include <set>

namespace {

// Only plain decimal digits that fill the whole text pass. from_chars into an unsigned type
// refuses a sign or leading spaces, and a value beyond uint64_t fails with an error code.
// Examples: "0x10" stops at the x and fails, and "65536" with max 65535 fails.
bool ToNumber(const std::string& text, uint64_t max, uint64_t& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end && value <= max;
}

bool ToRate(const std::string& text, double& rate) {
    // std::stod skips leading whitespace and throws when there is no number or it is out of range;
    // trailing characters are refused by comparing used with the length. NaN fails both
    // comparisons, so "0.25" passes while "0.25x" and "1.5" fail.
    if (text.empty())
        return false;
    size_t used = 0;
    try {
        rate = std::stod(text, &used);
    } catch (const std::exception&) {
        return false;
    }
    return used == text.size() && rate >= 0.0 && rate <= 1.0;
}

// A loopback address other than 127.0.0.1 (the program's own side) and 127.0.0.0.
bool ToDriveAddress(const std::string& text, uint32_t& addr) {
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1)
        return false;
    addr = ntohl(a.s_addr);
    return (addr >> 24) == 127 && addr != 0x7F000001 && addr != 0x7F000000;
}

// Splits "a:b" at the last colon.
bool SplitPair(const std::string& value, std::string& a, std::string& b) {
    // Splitting at the last colon lets the left side contain colons: "a:b:c" gives a "a:b" and b
    // "c". A missing colon or an empty side fails.
    const size_t colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == value.size())
        return false;
    a = value.substr(0, colon);
    b = value.substr(colon + 1);
    return true;
}

// Each option in this set takes exactly one following value, including --no-identity. --help and
// -h are the only options without one.
const std::set<std::string> kValueOptions = {
    "--program",   "--serial",        "--drive",  "--udp",         "--port",   "--scope-port",
    "--seed",      "--deterministic", "--period", "--fault",       "--silent", "--bad-crc",
    "--wrong-key", "--wrong-address", "--late",   "--no-identity", "--version"};

} // namespace

bool CSimOptions::Parse(const std::vector<std::string>& args, std::string& error) {
    // Stops at the first error. --help returns true at once, skipping the remaining arguments and
    // Check. Check runs only after every argument, so --fault and the switches may name a drive
    // given later on the line.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--help" || option == "-h") {
            bHelp = true;
            return true;
        }
        if (!kValueOptions.count(option)) {
            error = "unknown option \"" + option + "\" (see --help)";
            return false;
        }
        if (i + 1 == args.size()) {
            error = option + " needs a value";
            return false;
        }
        if (!ParseOne(option, args[++i], error))
            return false;
    }
    return Check(error);
}

bool CSimOptions::ParseOne(const std::string& option, const std::string& value,
                           std::string& error) {
    uint64_t n = 0;
    // --program and the numeric options may be repeated, and the last value wins.
    if (option == "--program") {
        programFolder = value;
    } else if (option == "--serial") {
        if (!serialLink.empty() || value.empty()) {
            error = "--serial is given once, with the link path to create";
            return false;
        }
        serialLink = value;
    } else if (option == "--drive" || option == "--udp") {
        return AddDrive(value, option == "--drive", error);
    } else if (option == "--fault") {
        return AddFault(value, error);
    } else if (option == "--version") {
        return AddVersion(value, error);
    } else if (option == "--no-identity") {
        // The drive name is not checked here; Check later requires it to be simulated.
        misbehaviour[value].bNoIdentity = true;
    } else if (option == "--port" || option == "--scope-port") {
        // Port 0 is refused. The conditional below yields an lvalue, so it selects which field is
        // assigned.
        if (!ToNumber(value, 65535, n) || n == 0) {
            error = option + " " + value + ": a port number 1 to 65535 is expected";
            return false;
        }
        (option == "--port" ? wPort : wScopePort) = static_cast<uint16_t>(n);
    } else if (option == "--seed" || option == "--deterministic" || option == "--period") {
        // All three take a 32-bit value, but only --period must be at least 1; --deterministic 0
        // is accepted.
        if (!ToNumber(value, 0xFFFFFFFF, n) || (option == "--period" && n == 0)) {
            error = option + " " + value + ": a whole number is expected" +
                    (option == "--period" ? " (at least 1)" : "");
            return false;
        }
        (option == "--seed"     ? nSeed
         : option == "--period" ? nPeriodMs
                                : nStepMs) = static_cast<uint32_t>(n);
    } else {
        // Only --silent, --bad-crc, --wrong-key, --wrong-address and --late reach this branch.
        return AddSwitch(option, value, error);
    }
    return true;
}

bool CSimOptions::AddDrive(const std::string& value, bool serial, std::string& error) {
    tagDriveSetup setup;
    setup.bSerial = serial;
    const std::string option = serial ? "--drive " : "--udp ";
    if (!SplitPair(value, setup.id, setup.model)) {
        error = option + value + ": expected " + (serial ? "ADDRESS:MODEL" : "IP:MODEL");
        return false;
    }
    uint64_t slave = 0;
    if (serial && (!ToNumber(setup.id, 247, slave) || slave == 0)) {
        error = option + value + ": the slave address must be 1 to 247";
        return false;
    }
    if (!serial && !ToDriveAddress(setup.id, setup.nAddr)) {
        error = option + value +
                ": the address must be a loopback address 127.x.x.x "
                "other than 127.0.0.0 and 127.0.0.1";
        return false;
    }
    // The slave id is rewritten in plain decimal, so "07" and "7" count as the same drive for the
    // duplicate test. Other options must name the drive as "7" to match it.
    if (serial)
        setup.id = std::to_string(slave);
    setup.bySlave = static_cast<uint8_t>(slave);
    if (HasDrive(setup.id)) {
        error = option + value + ": drive " + setup.id + " is given twice";
        return false;
    }
    drives.push_back(setup);
    return true;
}

bool CSimOptions::AddFault(const std::string& value, std::string& error) {
    tagFaultSetup setup;
    std::string codeAndTime;
    const size_t at = value.rfind('@');
    uint64_t code = 0;
    if (!SplitPair(value.substr(0, at), setup.drive, codeAndTime) || at == std::string::npos ||
        !ToNumber(codeAndTime, 65535, code) || code == 0 ||
        !ToNumber(value.substr(at + 1), UINT32_MAX, setup.nAtMs)) {
        error = "--fault " + value + ": expected DRIVE:CODE@MILLISECONDS with a code 1 to 65535";
        return false;
    }
    setup.wCode = static_cast<uint16_t>(code);
    faults.push_back(setup);
    return true;
}

bool CSimOptions::AddVersion(const std::string& value, std::string& error) {
    std::string drive, version;
    uint64_t n = 0;
    if (!SplitPair(value, drive, version) || !ToNumber(version, 65535, n)) {
        error = "--version " + value + ": expected DRIVE:VERSION with a word 0 to 65535";
        return false;
    }
    // A repeated --version for the same drive keeps the last word; 0 is allowed.
    versions[drive] = static_cast<uint16_t>(n);
    return true;
}

bool CSimOptions::AddSwitch(const std::string& option, const std::string& value,
                            std::string& error) {
    std::string drive, setting;
    if (!SplitPair(value, drive, setting)) {
        error = option + " " + value + ": expected DRIVE:VALUE";
        return false;
    }
    // All switches for one drive accumulate in the same entry, which operator[] creates here.
    tagMisbehaviourSetup& setup = misbehaviour[drive];
    uint64_t n = 0;
    bool ok = true;
    if (option == "--silent") {
        // The text is split at the first dash, so neither bound can carry a sign. "3:1000-4000"
        // silences drive 3 while 1000 <= clock < 4000, and equal bounds are refused.
        const size_t dash = setting.find('-');
        uint64_t to = 0;
        ok = dash != std::string::npos && ToNumber(setting.substr(0, dash), UINT32_MAX, n) &&
             ToNumber(setting.substr(dash + 1), UINT32_MAX, to) && n < to;
        setup.nSilentFrom = n;
        setup.nSilentTo = to;
    } else if (option == "--late") {
        ok = ToNumber(setting, 60000, n);
        setup.nLateMs = static_cast<uint32_t>(n);
    } else {
        // The reference selects which rate field ToRate fills.
        double& rate = option == "--bad-crc"     ? setup.fBadCrc
                       : option == "--wrong-key" ? setup.fWrongKey
                                                 : setup.fWrongAddress;
        ok = ToRate(setting, rate);
    }
    if (!ok)
        error = option + " " + value + ": " +
                (option == "--silent" ? "expected DRIVE:FROM-TO in milliseconds, FROM < TO"
                 : option == "--late" ? "expected DRIVE:MILLISECONDS up to 60000"
                                      : "expected DRIVE:RATE with a rate from 0 to 1");
    return ok;
}

bool CSimOptions::Check(std::string& error) const {
    // Requires at least one drive and a serial link exactly when some drive is serial. Every drive
    // named by --fault, a switch or --version must match a stored id.
    if (drives.empty()) {
        error = "no drive given (--drive ADDRESS:MODEL with --serial, or --udp IP:MODEL)";
        return false;
    }
    bool anySerial = false;
    for (const auto& d : drives)
        anySerial = anySerial || d.bSerial;
    if (anySerial != !serialLink.empty()) {
        error = anySerial ? "--drive needs --serial LINK" : "--serial needs at least one --drive";
        return false;
    }
    for (const auto& f : faults)
        if (!HasDrive(f.drive)) {
            error = "--fault names drive \"" + f.drive + "\", which is not simulated";
            return false;
        }
    // The keys also include drives given only through --no-identity.
    for (const auto& [drive, setup] : misbehaviour)
        if (!HasDrive(drive)) {
            error = "a switch names drive \"" + drive + "\", which is not simulated";
            return false;
        }
    for (const auto& [drive, version] : versions)
        if (!HasDrive(drive)) {
            error = "--version names drive \"" + drive + "\", which is not simulated";
            return false;
        }
    return true;
}

// An exact match on the stored id, so a serial drive must be named in its normalized decimal form.
bool CSimOptions::HasDrive(const std::string& id) const {
    for (const auto& d : drives)
        if (d.id == id)
            return true;
    return false;
}

std::string CSimOptions::HelpText() {
    // A raw string, so its line breaks and spacing are printed exactly as written.
    return R"(zorsim: simulated drives for ZorStudio

usage: zorsim [options]

Drives
  --serial LINK          create a pseudo-terminal and publish it as the symbolic link
                         LINK (open LINK as the serial port; baud rate and parity are
                         ignored); its drives answer Modbus RTU functions 3, 6 and 16
  --drive ADDR:MODEL     a drive with slave address ADDR (1 to 247) on the serial line
  --udp IP:MODEL         a drive on loopback address IP (127.0.0.2, 127.0.0.3, ...)
                         answering UDP functions 3, 6, 7 and 8 on --port
  --port N               UDP request port of every UDP drive (default 6000)
  --scope-port N         port the oscilloscope stream is sent to (default: the
                         requester's port + 1, as in the port pairs 6000/6001, 100/101)
  --period MS            oscilloscope block period: 64 samples per MS (default 32)
  --program DIR          program folder whose Database/ holds the device tables
                         (default: the folder of zorsim itself)
MODEL is a model of the machine list (VX410, RTA180, VX7100, eVARG, ...).

Registers (addresses as the device tables give them for the link)
  parameters             read and write within their limits; read-only parameters and
                         "change at stop" parameters of a running drive are refused
  monitored values       read only; they follow the drive's state
  0x2103, 0x3016/0x1002, 0x1006   read: the model code of the machine list (the
                         identification registers; the software version is the
                         start-up register of the machine list, P07.07 or P07.04)
  0x1000 .. 0x10FF       identification and unit words (read)
  command registers      write 1: 0x1000 run, 0x1001 stop, 0x1002 coast to stop,
                         0x1003 jog (1 starts, 0 ends), 0x1006 fault reset;
                         writing 0 to the others does nothing
  0x3200 .. 0x3220, 0x2004, 0x4100
                         keep-alive (0x3200, 0x3202) and oscilloscope commands:
                         any value is taken. UDP drives stream after "started"
                         (0x3220; VX7100 and eVARG 0x4100) until "stop" (0x3213;
                         0x3201), or send their own channel setup (a packet with
                         key 0) and stream after 0x2004 (others also 0x3214);
                         a stream ends 3 s after the requester's last request
  0x3400 + row           oscilloscope configuration block
  0x5000 + k             oscilloscope signal words
Exceptions (serial) and status bytes (UDP): 1 unknown function, 2 unknown or
read-only register, 3 value outside the limits or not an option, 6 a "change at
stop" parameter written while running.

Faults
  --fault DRIVE:CODE@MS  inject fault CODE when the simulator's clock reaches MS;
                         the drive stops, sets its fault register, fault-record
                         parameters and fault and alarm words; reset clears them
DRIVE is a slave address (serial) or an IP address (UDP).

Misbehaviour switches (for tests)
  --silent DRIVE:FROM-TO     answer nothing while FROM <= clock < TO (milliseconds)
  --bad-crc DRIVE:RATE       this share (0 to 1) of answers carries a wrong CRC
  --wrong-key DRIVE:RATE     this share of UDP answers carries a wrong key
  --wrong-address DRIVE:RATE this share of answers comes from another address (serial:
                             another slave address; UDP: another loopback address)
  --late DRIVE:MS            every answer is sent MS milliseconds late
  --version DRIVE:VERSION    the word the drive holds as its software version (its
                             start-up register), such as another model's code
  --no-identity DRIVE        the identification registers (0x2103, 0x3016/0x1002,
                             0x1006) are refused with exception / status 2, as by
                             firmware that has none; everything else answers
  --seed N                   seed of the switches' random draws (default 1)
  --deterministic STEP       the clock does not run: it moves STEP milliseconds for
                             every request received (reproducible tests)

Commands on standard input (one per line)
  fault DRIVE CODE       inject a fault now
  reset DRIVE            reset the drive's fault
  silent DRIVE on|off    stop or resume answering
  status                 print every drive's state
  quit                   end the simulator (as Ctrl+C or SIGTERM do)

zorsim prints "zorsim: ready" once every drive answers, and removes the serial link
when it ends.
)";
}
