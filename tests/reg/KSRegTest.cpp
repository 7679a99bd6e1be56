/*
 * Tests the COM port listing and DeleteTree inside a scratch folder. Each test gets a fresh folder
 * from mkdtemp, and the link settings file points into that folder while the test runs. The port
 * tests write their mappings into the SerialPorts section of that file. The tree tests build
 * folders, files and a symlink, then check what is left.
 */
#include "ComPortList.h"
#include "DeleteTree.h"
#include "IniProfile.h"
#include "LinkSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ScratchFolder : public ::testing::Test {
protected:
    ScratchFolder() {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array, not a
        // string literal.
        char pattern[] = "/tmp/zorregXXXXXX";
        dir = mkdtemp(pattern);
        // The settings file is redirected before any test body runs, so GetPCAllComInfo reads only
        // the mappings the test writes.
        SetLinkSettingsFile((dir / "setting.ini").string());
    }
    ~ScratchFolder() override {
        SetLinkSettingsFile("");
        fs::remove_all(dir);
    }
    void Touch(const fs::path& file) const {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }
    fs::path dir;
};

using ComPortListTest = ScratchFolder;

TEST_F(ComPortListTest, ListsMappedDevicesThatExistUnderTheirComNames) {
    int master = -1, slave = -1;
    char name[256] = {};
    // openpty yields a device path that really exists. COM201 maps to a path that does not exist
    // and must be skipped. "Printer" maps to the same device under a key that is not a COM name.
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    const std::string ini = (dir / "setting.ini").string();
    ProfileWriteString("SerialPorts", "COM200", name, ini);
    ProfileWriteString("SerialPorts", "COM201", "/dev/no-such-port", ini);
    ProfileWriteString("SerialPorts", "Printer", name, ini);

    std::vector<tagComPortInfo> ports;
    ASSERT_TRUE(GetPCAllComInfo(ports));
    const auto mapped = std::find_if(ports.begin(), ports.end(),
                                     [](const tagComPortInfo& p) { return p.nPort == 200; });
    ASSERT_NE(mapped, ports.end());
    EXPECT_EQ(mapped->strName, "COM200");
    EXPECT_EQ(mapped->strDevice, name);
    EXPECT_TRUE(std::none_of(ports.begin(), ports.end(),
                             [](const tagComPortInfo& p) { return p.nPort == 201; }));
    EXPECT_TRUE(std::is_sorted(ports.begin(), ports.end(),
                               [](const auto& a, const auto& b) { return a.nPort < b.nPort; }));
    // A device is listed once, under the name the mapping gives it.
    EXPECT_EQ(std::count_if(ports.begin(), ports.end(),
                            [&](const tagComPortInfo& p) { return p.strDevice == name; }),
              1);

    // Filling the list with "stale" beforehand shows that GetPCAllComName replaces the contents
    // rather than appending. Its names must match GetPCAllComInfo's order one for one.
    std::vector<std::string> names{"stale"};
    ASSERT_TRUE(GetPCAllComName(names));
    ASSERT_EQ(names.size(), ports.size());
    for (size_t i = 0; i < ports.size(); ++i)
        EXPECT_EQ(names[i], ports[i].strName);
    close(slave);
    close(master);
}

using DeleteTreeTest = ScratchFolder;

TEST_F(DeleteTreeTest, RemovesEveryFolderBelowTheLayoutButKeepsItsOwnFiles) {
    const fs::path layout = dir / "Layout";
    Touch(layout / "keep.txt");
    Touch(layout / "Panes" / "Tree" / "state");
    Touch(layout / "Toolbars" / "main");
    fs::create_directories(layout / "Empty");
    Touch(dir / "outside" / "precious");
    // The link leads outside the layout. The expectations below require that it stays in place and
    // that the file it reaches survives.
    fs::create_directory_symlink(dir / "outside", layout / "link");

    // Panes (with its nested Tree), Toolbars and Empty must all go, while keep.txt and the link
    // stay; 0 is the expected result.
    EXPECT_EQ(DeleteTree(dir.string(), "Layout"), 0);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(layout))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"keep.txt", "link"}));
    EXPECT_TRUE(fs::exists(dir / "outside" / "precious"));
}

// A missing folder gives 0 and is not created. A folder with only files and no subfolders keeps
// its files.
TEST_F(DeleteTreeTest, MissingOrFlatFoldersAreLeftAlone) {
    EXPECT_EQ(DeleteTree(dir.string(), "Nothing"), 0);
    EXPECT_FALSE(fs::exists(dir / "Nothing"));
    Touch(dir / "Flat" / "a");
    EXPECT_EQ(DeleteTree(dir.string(), "Flat"), 0);
    EXPECT_TRUE(fs::exists(dir / "Flat" / "a"));
}

} // namespace
