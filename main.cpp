// Trevnik: times-table practice. Builds the toolkit of the system it runs on
// and the program, and runs until the last window closes or the player
// chooses "Save and Exit".

#include "platform/Random.h"
#include "platform/ScriptingShell.h"
#include "windows/Application.h"

#include <utility>

#ifdef _WIN32
#include "platform/UrlOpener.h"
#include "platform/win32/Win32Toolkit.h"
#include "platform/win32/WinGameGuard.h"
#else
#include "platform/qt/FontWarmUp.h"
#include "platform/qt/QtGameGuard.h"
#include "platform/qt/QtToolkit.h"
#include "platform/qt/QtUrlOpener.h"

#include <QApplication>
#endif

namespace {

using namespace trevnik;

template <typename Toolkit>
int play(Toolkit& toolkit, platform::UrlOpener& opener, platform::GameGuardFactory claimFolder)
{
    platform::RandomGenerator random;
    windows::Application program(
        toolkit, quiz::systemServices(random),
        platform::createScriptingShell, opener, std::move(claimFolder));
    program.start();
    return toolkit.run();
}

}  // namespace

#ifdef _WIN32
int main()
{
    platform::win32::Win32Toolkit toolkit;
    return play(toolkit, platform::shellUrlOpener(), platform::win32::claimProgramFolder);
}
#else
int main(int argc, char* argv[])
{
    platform::qt::FontWarmUp fonts;
    QApplication application(argc, argv);
    fonts.wait();
    platform::qt::QtToolkit toolkit;
    platform::qt::QtUrlOpener opener;
    return play(toolkit, opener, platform::qt::claimProgramFolder);
}
#endif
