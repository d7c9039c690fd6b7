// Plays as the program does, with its real location and files: starts the
// game, answers one question of the 7 times table right and one wrong, and
// saves. The program folder test copies this into awkward folders and runs
// it there. Exit code 0 when the game said nothing, 1 when it showed a
// message, 2 when it failed.

#include "Fakes.h"

#include "platform/FileOps.h"
#include "platform/ProgramLocation.h"
#include "platform/Random.h"
#include "quiz/Game.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main()
{
    using namespace trevnik;
    try {
        std::vector<std::string> names{"LblQuestion", "LblFeedback", "TxtAnswer", "LblCopyright"};
        for (int n = quiz::kFirstTable; n <= quiz::kLastTable; ++n)
            for (const char* prefix : {"LblC", "LblI", "LblS"})
                names.push_back(quiz::cellName(prefix, n));
        testing::FakeToolkit toolkit;
        testing::FakeForm form{names};
        platform::RandomGenerator random;
        quiz::Game game(toolkit, quiz::Services{platform::systemFileOps(), random, platform::programFolder,
                                                platform::programFileName});
        game.startUp(form);
        game.chooseTable(7);
        form["TxtAnswer"].value = std::to_string(game.macros().ExpectedAnswer);
        game.submitAnswer();
        form["TxtAnswer"].value = std::to_string(game.macros().ExpectedAnswer + 1);
        game.submitAnswer();
        game.saveAndExit();
        for (const auto& message : toolkit.messages)
            std::fprintf(stderr, "%s: %s\n", message.title.c_str(), message.text.c_str());
        return toolkit.messages.empty() ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
}
