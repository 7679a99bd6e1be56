// Which two drives of a project cannot share their links.
#include "LinkConflict.h"

#include <gtest/gtest.h>

namespace {

// Base serial drive: link type 3, 19200 baud, 8 data bits, 1 stop bit, parity 'n'. The cases
// change one field from this base to show which fields decide a conflict.
tagConverterInfo SerialDrive(const char* key, int port, int slave) {
    tagConverterInfo d;
    d.strKey = key;
    d.nLinkType = 3;
    d.nSerialPort = port;
    d.nSerialAddress = slave;
    d.nBaudRate = 19200;
    d.nDataBits = 8;
    d.nStopBits = 1;
    d.cParity = 'n';
    return d;
}

// Ethernet drive with link type 1; its serial fields keep whatever tagConverterInfo starts them
// at.
tagConverterInfo EthernetDrive(const char* key, int32_t address, int port1, int port2) {
    tagConverterInfo d;
    d.strKey = key;
    d.nLinkType = 1;
    d.nEthernetAddress = address;
    d.nEthernetPort1 = port1;
    d.nEthernetPort2 = port2;
    return d;
}

// Takes the drive by value and applies the lambda to that copy, so a table row can state its one
// changed field inline.
template <typename Change> tagConverterInfo With(tagConverterInfo d, Change change) {
    change(d);
    return d;
}

// By the table, an equal key always conflicts. Ethernet drives conflict only at the same station
// when one port overlaps, as 6001 does in 6001/6002 against 6000/6001. Serial drives on one port
// conflict when any line setting differs or the slave addresses match. Parity 'N' counts as equal
// to 'n'. Link kind 0 counts as serial like 3. Serial and Ethernet drives never collide, even with
// equal numbers.
TEST(LinkConflictTest, DrivesConflictOnlyWhereTheirLinksCollide) {
    const tagConverterInfo com1 = SerialDrive("A", 1, 1);
    const tagConverterInfo eth = EthernetDrive("E", 0x7F000002, 6000, 6001);
    const struct {
        const char* name;
        tagConverterInfo drive;
        tagConverterInfo other;
        bool conflict;
    } cases[] = {
        {"same key on other links", SerialDrive("A", 2, 9), EthernetDrive("A", 1, 100, 101), true},
        {"same station, same ports", EthernetDrive("F", 0x7F000002, 6000, 6001), eth, true},
        {"same station, one port crossed", EthernetDrive("F", 0x7F000002, 6001, 6002), eth, true},
        {"same station, disjoint ports", EthernetDrive("F", 0x7F000002, 100, 101), eth, false},
        {"other station, same ports", EthernetDrive("F", 0x7F000003, 6000, 6001), eth, false},
        {"one port, other baud rate",
         With(SerialDrive("B", 1, 2), [](auto& d) { d.nBaudRate = 9600; }), com1, true},
        {"one port, other data bits",
         With(SerialDrive("B", 1, 2), [](auto& d) { d.nDataBits = 7; }), com1, true},
        {"one port, other stop bits",
         With(SerialDrive("B", 1, 2), [](auto& d) { d.nStopBits = 2; }), com1, true},
        {"one port, other parity", With(SerialDrive("B", 1, 2), [](auto& d) { d.cParity = 'e'; }),
         com1, true},
        {"one port, one slave address", SerialDrive("B", 1, 1), com1, true},
        {"one port, other slave address", SerialDrive("B", 1, 2), com1, false},
        {"parity letter in capitals",
         With(SerialDrive("B", 1, 2), [](auto& d) { d.cParity = 'N'; }), com1, false},
        {"link kind 0 is serial too",
         With(SerialDrive("B", 1, 1), [](auto& d) { d.nLinkType = 0; }), com1, true},
        {"other port, other settings, one slave address",
         With(SerialDrive("B", 2, 1), [](auto& d) { d.nBaudRate = 9600; }), com1, false},
        {"serial and Ethernet with equal numbers",
         With(SerialDrive("B", 6000, 0x7F000002), [](auto& d) { d.nEthernetAddress = 0x7F000002; }),
         eth, false},
    };
    // Every case is checked in both argument orders, so the conflict test must be symmetric.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SCOPED_TRACE above attaches the case name to any failure here.
        EXPECT_EQ(IsLinkConflict(c.drive, c.other), c.conflict);
        EXPECT_EQ(IsLinkConflict(c.other, c.drive), c.conflict) << "either way round";
    }
}

// FindLinkConflict returns the index of the conflicting project drive, or -1. Its optional third
// argument is the index of the edited drive, which is skipped.
TEST(LinkConflictTest, TheProjectIsSearchedWithoutTheEditedDrive) {
    const std::vector<tagConverterInfo> project = {SerialDrive("A", 1, 1), SerialDrive("B", 1, 2),
                                                   EthernetDrive("E", 0x7F000002, 100, 101)};
    EXPECT_EQ(FindLinkConflict(SerialDrive("N", 1, 3), project), -1);
    EXPECT_EQ(FindLinkConflict(SerialDrive("N", 1, 2), project), 1);
    // Port 101 overlaps drive E's pair 100/101 at the same station, so index 2 is found.
    EXPECT_EQ(FindLinkConflict(EthernetDrive("N", 0x7F000002, 101, 102), project), 2);
    // Drive B edited: unchanged it meets only itself; moved onto slave 1 it meets A.
    EXPECT_EQ(FindLinkConflict(project[1], project, 1), -1);
    EXPECT_EQ(FindLinkConflict(SerialDrive("B", 1, 1), project, 1), 0);
    // With no skip index, the drive meets its own copy at index 0.
    EXPECT_EQ(FindLinkConflict(project[0], project), 0) << "a new drive meets every drive";
}

} // namespace
