// The program's start with the game guard of its folder, on the fake toolkit:
// a start that finds the folder held makes no window and ends with 0, the
// guard is the main window's until it unloads, and a guard that cannot be set
// up never keeps the game from starting.

#include "Fakes.h"

#include "platform/Error.h"
#include "platform/FileOps.h"
#include "ui/GameGuard.h"
#include "platform/Random.h"
#include "screens/Application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace trevnik {
namespace {

using testing::FakeToolkit;
using testing::ScratchFolder;

class NoOpener : public platform::UrlOpener {
public:
    bool open(const std::string&) override { return true; }
};

// What the fake guards saw: the folders claimed, the window each watched, and
// whether it still holds the folder.
struct GuardLog {
    std::vector<std::string> claimed;
    ui::Form* watched = nullptr;
    bool holding = false;
};

class FakeGuard : public ui::GameGuard {
public:
    explicit FakeGuard(GuardLog& log) : m_log(log) { m_log.holding = true; }
    ~FakeGuard() override { m_log.holding = false; }
    void watch(ui::Form& mainWindow) override { m_log.watched = &mainWindow; }

private:
    GuardLog& m_log;
};

enum class Claim { Held, HeldElsewhere, NotSetUp, Throws };

class ApplicationGuardTest : public ::testing::Test {
protected:
    std::unique_ptr<screens::Application> makeProgram(Claim claim, bool installed = false)
    {
        quiz::Services services{files, random, [this] { return folder.path().string(); },
                                [] { return std::string("Trevnik"); }};
        services.userDataFolder = [this] {
            std::filesystem::create_directories(userFolder);
            return userFolder;
        };
        services.installed = [installed] { return installed; };
        return std::make_unique<screens::Application>(
            toolkit, std::move(services), platform::ScriptingShellFactory{}, opener, [this, claim](const std::string& programFolder) {
                log.claimed.push_back(programFolder);
                ui::GuardClaim result;
                switch (claim) {
                case Claim::Held:
                    result.guard = std::make_unique<FakeGuard>(log);
                    break;
                case Claim::HeldElsewhere:
                    result.heldElsewhere = true;
                    break;
                case Claim::NotSetUp:
                    break;
                case Claim::Throws:
                    throw platform::Error(platform::ErrorKind::FileIo, "no socket");
                }
                return result;
            });
    }

    ScratchFolder folder;
    std::string userFolder = folder.file("user data");
    platform::FileOps& files = platform::systemFileOps();
    platform::RandomGenerator random;
    NoOpener opener;
    FakeToolkit toolkit;
    GuardLog log;
};

TEST_F(ApplicationGuardTest, startWhileAnotherGameHoldsTheFolder_makesNoWindowAndEndsWithZero)
{
    auto program = makeProgram(Claim::HeldElsewhere);
    EXPECT_EQ(program->start(), nullptr);
    EXPECT_EQ(log.claimed, std::vector<std::string>{folder.path().string()});
    EXPECT_TRUE(toolkit.forms.empty());
    EXPECT_TRUE(toolkit.ended);
    EXPECT_EQ(toolkit.exitCode, 0);
    // Not even the score file: the start-up never ran.
    EXPECT_FALSE(std::filesystem::exists(folder.file("MultData.txt")));
}

TEST_F(ApplicationGuardTest, installedProgram_isOneGamePerUserScoreFolder)
{
    // Every start of the installed program by one user shares the user's
    // score file, so the user's folder is the one claimed.
    auto program = makeProgram(Claim::HeldElsewhere, true);
    EXPECT_EQ(program->start(), nullptr);
    EXPECT_EQ(log.claimed, std::vector<std::string>{userFolder});
    EXPECT_TRUE(toolkit.ended);
}

TEST_F(ApplicationGuardTest, firstStart_holdsTheFolderUntilTheMainWindowUnloads)
{
    auto program = makeProgram(Claim::Held);
    ui::Form* mainWindow = program->start();
    ASSERT_EQ(toolkit.forms.size(), 1u);
    EXPECT_EQ(mainWindow, toolkit.forms[0].get());
    EXPECT_FALSE(toolkit.ended);
    // Watched once shown, so that a start during the start-up's message boxes
    // does not show the window early.
    EXPECT_EQ(log.watched, mainWindow);
    EXPECT_EQ(toolkit.forms[0]->shows, 1);
    EXPECT_TRUE(log.holding);

    program->showInstructions();
    ASSERT_EQ(toolkit.forms.size(), 2u);
    toolkit.events[0].unloaded();
    EXPECT_FALSE(log.holding) << "the open instructions window keeps the folder held";
    EXPECT_NE(program->instructionsWindow(), nullptr);
}

TEST_F(ApplicationGuardTest, guardThatCannotBeSetUp_letsTheGameStart)
{
    for (Claim claim : {Claim::NotSetUp, Claim::Throws}) {
        toolkit.forms.clear();
        toolkit.events.clear();
        auto program = makeProgram(claim);
        ASSERT_NE(program->start(), nullptr);
        ASSERT_EQ(toolkit.forms.size(), 1u);
        EXPECT_FALSE(toolkit.ended);
        EXPECT_TRUE(std::filesystem::exists(folder.file("MultData.txt")));
        // Its main window works as ever, and closing it is no error.
        toolkit.events[0].click.at("Cmd7")();
        EXPECT_NE((*toolkit.forms[0])["LblQuestion"].value, "");
        toolkit.events[0].unloaded();
    }
    EXPECT_EQ(log.claimed.size(), 2u);
}

TEST_F(ApplicationGuardTest, withoutAGuardFactory_everyStartIsAGame)
{
    screens::Application program(toolkit,
                                 quiz::Services{files, random, [this] { return folder.path().string(); },
                                                [] { return std::string("Trevnik"); }},
                                 platform::ScriptingShellFactory{}, opener);
    EXPECT_NE(program.start(), nullptr);
    EXPECT_EQ(toolkit.forms.size(), 1u);
}

}  // namespace
}  // namespace trevnik
