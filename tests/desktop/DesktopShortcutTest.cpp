// CreateDesktopShortcut against a scripting shell that writes down what it
// is asked to do.

#include "desktop/DesktopShortcut.h"

#include "platform/Error.h"
#include "platform/ProgramLocation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace trevnik {
namespace {

using Log = std::vector<std::string>;

class RecordingShortcut : public platform::Shortcut {
public:
    RecordingShortcut(Log& log, bool failSave) : m_log(log), m_failSave(failSave) {}
    ~RecordingShortcut() override { m_log.push_back("release shortcut"); }

    void setDescription(const std::string& text) override { m_log.push_back("Description=" + text); }
    void setTargetPath(const std::string& path) override { m_log.push_back("TargetPath=" + path); }
    void setWindowStyle(int style) override { m_log.push_back("WindowStyle=" + std::to_string(style)); }
    void setWorkingDirectory(const std::string& path) override { m_log.push_back("WorkingDirectory=" + path); }
    void save() override
    {
        m_log.push_back("Save");
        // Thrown after the entry is written, so a failed save still shows as "Save" in the log.
        if (m_failSave)
            throw platform::Error(platform::ErrorKind::FileIo, "Cannot save: disk full");
    }

private:
    Log& m_log;
    bool m_failSave;
};

class RecordingShell : public platform::ScriptingShell {
public:
    RecordingShell(Log& log, bool failSave) : m_log(log), m_failSave(failSave) {}
    ~RecordingShell() override { m_log.push_back("release shell"); }

    std::string specialFolders(const std::string& name) override
    {
        m_log.push_back("SpecialFolders(" + name + ")");
        return "C:\\Users\\Kim Lee\\Desktop";
    }
    std::unique_ptr<platform::Shortcut> createShortcut(const std::string& path) override
    {
        m_log.push_back("CreateShortcut(" + path + ")");
        return std::make_unique<RecordingShortcut>(m_log, m_failSave);
    }
    std::string extension() const override { return ".lnk"; }

private:
    Log& m_log;
    bool m_failSave;
};

class DesktopShortcutTest : public ::testing::Test {
protected:
    // The factory captures the fixture and writes to its log, so the returned object must not be
    // used after the fixture is gone. failSave is captured by value and reaches the shortcut
    // through the shell.
    desktop::DesktopShortcut functions(bool failSave = false)
    {
        return desktop::DesktopShortcut(programPath, [this, failSave] {
            log.push_back("create shell");
            return std::make_unique<RecordingShell>(log, failSave);
        });
    }

    Log log;
    std::string programPath = "D:\\Games\\Trevnik\\Trevnik.exe";
};

TEST_F(DesktopShortcutTest, makesTheShortcutStepByStepAndReleasesTheShell)
{
    auto m = functions();
    programPath = "D:\\Other place\\Trevnik.exe";  // read when the shortcut is made, not before
    m.CreateDesktopShortcut();
    const std::string desktop = "C:\\Users\\Kim Lee\\Desktop";
    // The whole log is compared, so an extra, missing or reordered call fails. The desktop folder
    // the shell returns must turn up twice: in the shortcut's path, ending in the fake's ".lnk",
    // and as the working directory.
    const Log expected = {
        "create shell",
        "SpecialFolders(Desktop)",
        "CreateShortcut(" + desktop + platform::pathSeparator() + "Quorrin.lnk)",
        "Description=Quorrin",
        "TargetPath=D:\\Other place\\Trevnik.exe",
        "WindowStyle=3",
        "WorkingDirectory=" + desktop,
        "Save",
        "release shortcut",
        "release shell",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(m.desktopFolder(), desktop);
}

TEST_F(DesktopShortcutTest, aFailedSaveIsRaisedAfterTheShellIsReleased)
{
    auto m = functions(true);
    EXPECT_THROW(m.CreateDesktopShortcut(), platform::Error);
    // Stops the test on a short log: with two entries, size() - 3 would wrap round to a huge
    // unsigned index.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3], "Save");
    EXPECT_EQ(log[log.size() - 2], "release shortcut");
    EXPECT_EQ(log.back(), "release shell");
    // The folder is known, so that the message can name it.
    EXPECT_EQ(m.desktopFolder(), "C:\\Users\\Kim Lee\\Desktop");
}

TEST_F(DesktopShortcutTest, aShellThatCannotBeHadLeavesNoFolderFromAnEarlierCall)
{
    bool unavailable = false;
    // Captures by reference, so setting the flag later makes the same object's next call fail.
    desktop::DesktopShortcut m(programPath, [&]() -> std::unique_ptr<platform::ScriptingShell> {
        if (unavailable)
            throw platform::Error(platform::ErrorKind::FileIo, "Cannot create the scripting shell");
        return std::make_unique<RecordingShell>(log, false);
    });
    m.CreateDesktopShortcut();
    // Without a folder from the first call, the final check for an empty one would prove nothing.
    ASSERT_FALSE(m.desktopFolder().empty());
    unavailable = true;
    EXPECT_THROW(m.CreateDesktopShortcut(), platform::Error);
    EXPECT_TRUE(m.desktopFolder().empty());
}

}  // namespace
}  // namespace trevnik
