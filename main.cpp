// Trevnik: times-table practice. Builds the toolkit and the main window and
// runs until the last window closes or the player chooses "Save and Exit".

#include "platform/FileOps.h"
#include "platform/ProgramLocation.h"
#include "platform/Random.h"
#include "platform/qt/QtToolkit.h"
#include "quiz/Game.h"
#include "windows/FrmApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    using namespace trevnik;
    QApplication application(argc, argv);
    platform::qt::QtToolkit toolkit;
    platform::RandomGenerator random;
    quiz::Game game(toolkit, quiz::Services{platform::systemFileOps(), random, platform::programFolder,
                                            platform::programFileName});
    toolkit.createForm(windows::frmAppLayout(), windows::frmAppEvents(game, {})).show();
    return toolkit.run();
}
