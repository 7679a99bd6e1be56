/*
 * Decides whether the link settings of a drive clash with those of another drive in the same
 * project. IsLinkConflict compares keys first, then link types, then either the Ethernet address
 * and ports or the serial port, line settings and slave address. FindLinkConflict applies it to
 * each project entry in order and gives the first clash.
 */
#include "LinkConflict.h"

#include <cctype>

namespace {

bool IsEthernet(const tagConverterInfo& drive) {
    return drive.nLinkType == 1;
}

bool SharePort(const tagConverterInfo& a, const tagConverterInfo& b) {
    // Either port of one drive equal to either port of the other clashes, so ports crossed between
    // the two fields are caught too.
    for (int32_t port : {a.nEthernetPort1, a.nEthernetPort2})
        if (port == b.nEthernetPort1 || port == b.nEthernetPort2)
            return true;
    return false;
}

// Parity letters are stored as typed ('n' or 'N').
bool SameLineSettings(const tagConverterInfo& a, const tagConverterInfo& b) {
    return a.nBaudRate == b.nBaudRate && a.nDataBits == b.nDataBits && a.nStopBits == b.nStopBits &&
           std::tolower(static_cast<unsigned char>(a.cParity)) ==
               std::tolower(static_cast<unsigned char>(b.cParity));
}

bool IsSerialConflict(const tagConverterInfo& a, const tagConverterInfo& b) {
    if (a.nSerialPort != b.nSerialPort)
        return false;
    // One port carries one line setting; on it, each slave address is one drive.
    return !SameLineSettings(a, b) || a.nSerialAddress == b.nSerialAddress;
}

} // namespace

bool IsLinkConflict(const tagConverterInfo& drive, const tagConverterInfo& other) {
    if (drive.strKey == other.strKey)
        return true;
    // Drives of different link types clash only by key, which is checked above.
    if (IsEthernet(drive) != IsEthernet(other))
        return false;
    if (IsEthernet(drive))
        return drive.nEthernetAddress == other.nEthernetAddress && SharePort(drive, other);
    return IsSerialConflict(drive, other);
}

int FindLinkConflict(const tagConverterInfo& drive, const std::vector<tagConverterInfo>& project,
                     int editedIndex) {
    // An editedIndex of -1 matches no index, so a new drive is checked against every entry.
    for (size_t i = 0; i < project.size(); ++i)
        if (static_cast<int>(i) != editedIndex && IsLinkConflict(drive, project[i]))
            return static_cast<int>(i);
    return -1;
}
