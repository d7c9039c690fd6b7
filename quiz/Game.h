#pragma once
// What the main window's events do: start-up, choosing a table, judging an
// answer, and save-and-exit. The window only forwards its events here; every
// caption and message of the game comes from this file's implementation.

#include "quiz/QuizState.h"

#include <functional>
#include <string_view>

namespace trevnik::quiz {

class Game {
public:
    Game(ui::Toolkit& toolkit, Services services);

    QuizState& macros() { return m_macros; }

    // Where the scores live: the file name, the program's folder and the
    // score folder. Start-up does it too; the program asks first, since its
    // one game per folder is that folder's.
    void placeScoreFile();
    // Load of the main window.
    void startUp(ui::Form& mainWindow);
    // "Save and Exit".
    void saveAndExit();
    // The player closes the main window; false keeps it open.
    bool mayClose();
    // One of the eleven table buttons.
    void chooseTable(int table);
    // "Submit Answer", or Enter in the answer box.
    void submitAnswer();
    // A key typed into the answer box, before the box acts on it.
    void answerKeyPress(int& keyAscii);

private:
    bool openScoresOnceFree();
    // Runs `attempt` until it gets through; each time another program still
    // holds the score file (Error(FileBusy)), asks with Retry and Cancel
    // whether to try again. False: the player chose Cancel.
    bool tryWhileHeld(const std::function<void()>& attempt, std::string_view question, std::string_view title);
    void saveAnswer();
    bool saveBeforeLeaving();

    ui::Toolkit& m_toolkit;
    QuizState m_macros;
    // The player was told that the score is saved with the next answer, and
    // no save has succeeded since.
    bool m_toldSavedLater = false;
};

}  // namespace trevnik::quiz
