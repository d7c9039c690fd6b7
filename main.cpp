// Trevnik: times-table practice. Builds the toolkit of the system it runs on
// and the program, and runs until the last window closes or the player
// chooses "Save and Exit".

#include "platform/BuiltInCatalogs.h"
#include "platform/Language.h"
#include "platform/Random.h"
#include "platform/ScriptingShell.h"
#include "screens/Application.h"

#include <utility>

#ifdef _WIN32
#include "platform/win32/Win32UrlOpener.h"
#include "ui/win32/Win32Toolkit.h"
#include "ui/win32/Win32GameGuard.h"
#else
#include "ui/qt/FontWarmUp.h"
#include "ui/qt/QtGameGuard.h"
#include "ui/qt/QtToolkit.h"
#include "ui/qt/QtTranslations.h"
#include "ui/qt/QtUrlOpener.h"

#include <QApplication>
#endif

namespace {

using namespace trevnik;

template <typename Toolkit>
int play(Toolkit& toolkit, platform::UrlOpener& opener, ui::GameGuardFactory claimFolder)
{
    platform::RandomGenerator random;
    screens::Application program(
        toolkit, quiz::systemServices(random),
        platform::createScriptingShell, opener, std::move(claimFolder));
    program.start();
    return toolkit.run();
}

}  // namespace

#ifdef _WIN32
int main()
{
    platform::useUsersCatalog(platform::builtInCatalogs());
    ui::win32::Win32Toolkit toolkit;
    return play(toolkit, platform::win32::shellUrlOpener(), ui::win32::claimProgramFolder);
}
#else
int main(int argc, char* argv[])
{
    ui::qt::FontWarmUp fonts;
    QApplication application(argc, argv);
    fonts.wait();
    ui::qt::installQtTranslations(platform::useUsersCatalog(platform::builtInCatalogs()));
    ui::qt::QtToolkit toolkit;
    ui::qt::QtUrlOpener opener;
    return play(toolkit, opener, ui::qt::claimProgramFolder);
}
#endif
