// Trevnik: times-table practice. Builds the toolkit and the program and runs
// until the last window closes or the player chooses "Save and Exit".

#include "platform/FileOps.h"
#include "platform/ProgramLocation.h"
#include "platform/Random.h"
#include "platform/ScriptingShell.h"
#include "platform/qt/FontWarmUp.h"
#include "platform/qt/QtToolkit.h"
#include "platform/qt/QtUrlOpener.h"
#include "windows/Application.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    using namespace trevnik;
    platform::qt::FontWarmUp fonts;
    QApplication application(argc, argv);
    fonts.wait();
    platform::qt::QtToolkit toolkit;
    platform::RandomGenerator random;
#ifdef _WIN32
    platform::UrlOpener& opener = platform::shellUrlOpener();
#else
    platform::qt::QtUrlOpener qtOpener;
    platform::UrlOpener& opener = qtOpener;
#endif
    windows::Application program(
        toolkit, quiz::Services{platform::systemFileOps(), random, platform::programFolder, platform::programFileName},
        platform::createScriptingShell, opener);
    program.start();
    return toolkit.run();
}
