/*
 * Checks where setting.ini is taken from. While the program folder is writable, its own file is
 * used; otherwise a copy of it is made in the user's configuration folder on first use and used
 * from then on. The fixture builds program, config and home folders under a fresh temporary base.
 * Tests with a read-only folder run in a child process under an unprivileged user, since root
 * could write there anyway.
 */
#include "SettingsLocation.h"
#include "IniProfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

// A program folder holding a setting.ini, and room for the user's configuration, all
// owned by the user the checks run as.
class SettingsLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A child started afresh, not forked: the logger's threads are running.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        char pattern[] = "/tmp/zorlocXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_base = pattern;
        m_program = m_base / "bin";
        fs::create_directories(m_program);
        std::ofstream(m_program / "setting.ini") << "[Setting]\nCOM-TIME_OUT=1000\n";
        fs::create_directories(m_base / "config");
        fs::create_directories(m_base / "home");
        // When the checks run as root, the whole tree is handed to kNobody. The child that
        // switches to that user then owns its folders and can create the copy.
        if (geteuid() == 0) {
            for (const auto& entry : fs::recursive_directory_iterator(m_base))
                ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
            ASSERT_EQ(lchown(m_base.c_str(), kNobody, kNobody), 0);
        }
    }
    void TearDown() override { RemoveAll(); }

    void RemoveAll() {
        std::error_code ec;
        // The program folder may have been made read-only, so owner rights are added back first;
        // otherwise remove_all could not delete its file.
        fs::permissions(m_program, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_base, ec);
    }

    void MakeProgramFolderReadOnly() {
        // No write permission is left for anyone, so the folder counts as read-only even for its
        // owner.
        fs::permissions(m_program, fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    }

    // Runs body in a child process as an unprivileged user, because root may write into
    // any folder; body reports its failures on standard error. The child sets up and
    // removes folders of its own.
    void AsUser(const std::function<bool()>& body) {
        // Exit code 2 means the user switch failed and 1 means a check failed. The parent expects
        // 0 and does not match any output.
        EXPECT_EXIT(
            {
                if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
                    _exit(2);
                const bool ok = body();
                RemoveAll();
                _exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }

    static std::string TimeOut(const fs::path& file) {
        return ProfileGetString("Setting", "COM-TIME_OUT", "", 100, file.string());
    }

    // Prints a failed check on standard error and returns the condition. Checks can then be joined
    // with &=, and every one of them still runs.
    static bool Check(bool condition, const std::string& what) {
        if (!condition)
            std::cerr << "failed: " << what << std::endl;
        return condition;
    }

    fs::path m_base;
    fs::path m_program;
};

// With a writable folder no copy is made, and the config folder stays empty.
TEST_F(SettingsLocationTest, AWritableProgramFolderKeepsItsOwnFile) {
    setenv("XDG_CONFIG_HOME", (m_base / "config").c_str(), 1);
    EXPECT_EQ(ResolveSettingIniPath(m_program.string()), (m_program / "setting.ini").string());
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_TRUE(fs::is_empty(m_base / "config"));
}

// The first start copies the file into the user's folder. Writes then go to the copy, and the
// program folder's file keeps 1000.
TEST_F(SettingsLocationTest, AReadOnlyProgramFolderIsCopiedOnceAndTheCopyUsed) {
    MakeProgramFolderReadOnly();
    const fs::path program = m_program;
    const fs::path copy = m_base / "config" / "ZorStudio" / "setting.ini";
    const std::string config = (m_base / "config").string();
    AsUser([&] {
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        const std::string first = ResolveSettingIniPath(program.string());
        bool ok = Check(first == copy.string(), "first start uses " + first);
        ok &= Check(TimeOut(copy) == "1000", "the copy holds the program folder's values");
        ok &= Check(ProfileWriteString("Setting", "COM-TIME_OUT", "2000", first), "write");
        // Later starts use the copy as it stands.
        ok &= Check(ResolveSettingIniPath(program.string()) == copy.string(), "second start");
        ok &= Check(TimeOut(copy) == "2000", "the copy keeps the user's change");
        ok &= Check(TimeOut(program / "setting.ini") == "1000", "the program file stays");
        return ok;
    });
}

// Without XDG_CONFIG_HOME the copy goes below HOME/.config. With HOME unset as well, there is no
// user folder at all.
TEST_F(SettingsLocationTest, WithoutXdgConfigHomeTheCopyGoesBelowHome) {
    MakeProgramFolderReadOnly();
    const fs::path program = m_program;
    const std::string home = (m_base / "home").string();
    AsUser([&] {
        unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", home.c_str(), 1);
        const std::string expected = home + "/.config/ZorStudio/setting.ini";
        bool ok = Check(UserConfigFolder() == home + "/.config/ZorStudio", UserConfigFolder());
        ok &= Check(ResolveSettingIniPath(program.string()) == expected, "copy below HOME");
        // Nowhere to copy to: the program folder's file, whose writes then fail.
        unsetenv("HOME");
        ok &= Check(UserConfigFolder().empty(), "no folder without HOME");
        ok &= Check(ResolveSettingIniPath(program.string()) == (program / "setting.ini").string(),
                    "program file without a user folder");
        return ok;
    });
}

} // namespace
