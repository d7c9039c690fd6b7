// Plays as the program does, with its real location and files; the tests
// copy it into other folders and run it there.
//
//   trevnik_game_driver            starts the game, answers one question of
//                                  the 7 times table right and one wrong,
//                                  and saves and exits
//   trevnik_game_driver shortcut   clicks "Create a desktop shortcut" with
//                                  the system's scripting shell, then answers
//                                  one question of the 7 times table right
//
// Each message the game shows goes to the standard error as "title: text".
// Exit code: the number of messages shown, or 100 when the game failed.
// On Windows, when TREVNIK_DRIVER_FINISHED names a file, the driver creates
// it as its last act: a program started through the shell has no handle to
// wait on.

#include "Fakes.h"
#include "desktop/FakeUrlOpener.h"

#include "platform/Random.h"
#include "platform/ScriptingShell.h"
#include "quiz/Game.h"
#include "screens/Application.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace {

using namespace trevnik;

// The program started as on a player's machine, its buttons clicked through
// the fake toolkit.
class Player {
public:
    explicit Player(testing::FakeToolkit& toolkit)
        : m_app(toolkit, quiz::systemServices(m_random), platform::createScriptingShell, m_opener),
          m_toolkit(toolkit)
    {
        m_app.start();
    }

    void click(const std::string& control) { m_toolkit.events.at(0).click.at(control)(); }

    // Submits the expected answer plus an offset: 0 is a right answer.
    void answer(int offset)
    {
        (*m_toolkit.forms.at(0))["TxtAnswer"].value = std::to_string(m_app.game().macros().ExpectedAnswer + offset);
        click("CmdSubmit");
    }

private:
    platform::RandomGenerator m_random;
    testing::FakeUrlOpener m_opener;  // no link is ever clicked
    screens::Application m_app;
    testing::FakeToolkit& m_toolkit;
};

void playAndExit(testing::FakeToolkit& toolkit)
{
    Player player(toolkit);
    player.click("Cmd7");
    player.answer(0);
    player.answer(1);
    player.click("CmdExit");
}

void makeShortcutAndPlay(testing::FakeToolkit& toolkit)
{
    Player player(toolkit);
    player.click("CmdShortcut");
    player.click("Cmd7");
    player.answer(0);
}

void tellFinished()
{
#ifdef _WIN32
    const wchar_t* marker = _wgetenv(L"TREVNIK_DRIVER_FINISHED");
    if (!marker || !*marker)
        return;
    const HANDLE file =
        CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
#endif
}

}  // namespace

int main(int argc, char* argv[])
{
    testing::FakeToolkit toolkit;
    try {
        if (argc > 1 && std::string_view(argv[1]) == "shortcut")
            makeShortcutAndPlay(toolkit);
        else
            playAndExit(toolkit);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "failed: %s\n", error.what());
        tellFinished();
        return 100;
    }
    for (const auto& message : toolkit.messages)
        std::fprintf(stderr, "%s: %s\n", message.title.c_str(), message.text.c_str());
    tellFinished();
    return static_cast<int>(toolkit.messages.size());
}
