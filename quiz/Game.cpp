#include "quiz/Game.h"

#include "platform/Convert.h"
#include "platform/Error.h"
#include "platform/Translation.h"

#include <trevnik/Settings.h>

#include <functional>
#include <utility>

namespace trevnik::quiz {

namespace {

using platform::tr;
using platform::trFormat;

constexpr int kEnterKey = 13;

void increment(ui::Control& cell)
{
    cell.setText(platform::numberToText(platform::textToNumber(cell.text()) + 1));
}

}  // namespace

Game::Game(ui::Toolkit& toolkit, Services services)
    : m_toolkit(toolkit), m_macros(std::move(services))
{
}

// The order matters: SetScoreFolder builds its path from the file name and the program folder. It
// returns at once when a score folder is already set, so a second call keeps the first choice.
void Game::placeScoreFile()
{
    m_macros.ScoreFileName = kScoreFileName;
    m_macros.SetProgramFolder();
    m_macros.SetScoreFolder();
}

void Game::startUp(ui::Form& mainWindow)
{
    m_macros.attach(mainWindow);
    // The name the program really has, so that a renamed copy still gets a
    // shortcut that starts it.
    m_macros.ProgramFileName = m_macros.services().programFileName();
    if (!openScoresOnceFree())
        return;
    mainWindow.control("LblCopyright").setText(std::string("\u00A9 ") + settings::kCopyrightHolder);
}

// A game begun without the scores could save none of its answers; so while
// the file is held, the player chooses between waiting and not playing now.
bool Game::openScoresOnceFree()
{
    const bool opened = tryWhileHeld(
        [this] {
            placeScoreFile();
            m_macros.CreateDefaultScoreFile();
            m_macros.LoadScores();
        },
        // TRANSLATORS: a message box with the buttons Retry and Cancel, as the
        // system names them in your language.
        tr("Another program is using the score file, so your scores cannot be read just now. "
           "Choose Retry to try again, or Cancel to close Trevnik."),
        // TRANSLATORS: the title of a message box.
        tr("Scores in use"));
    if (!opened)
        m_toolkit.endProgram(0);
    return opened;
}

bool Game::tryWhileHeld(const std::function<void()>& attempt, std::string_view question, std::string_view title)
{
    for (;;) {
        try {
            attempt();
            return true;
        } catch (const platform::Error& error) {
            if (error.kind() != platform::ErrorKind::FileBusy)
                throw;
        }
        if (m_toolkit.messageBox(question, title, ui::kRetryCancel | ui::kExclamation) != ui::kRetry)
            return false;
    }
}

void Game::saveAndExit()
{
    if (!m_macros.countsUnsaved()) {
        m_macros.SaveScores();
        m_toolkit.endProgram(0);
        return;
    }
    if (saveBeforeLeaving())
        m_toolkit.endProgram(0);
}

bool Game::mayClose()
{
    return !m_macros.countsUnsaved() || saveBeforeLeaving();
}

// Leaving now would lose the counts the file does not hold yet; while the
// file is held, the player chooses between waiting and playing on.
bool Game::saveBeforeLeaving()
{
    return tryWhileHeld([this] { m_macros.SaveScores(); },
                        // TRANSLATORS: a message box with the buttons Retry and Cancel,
                        // as the system names them in your language.
                        tr("Another program is using the score file, so your latest scores are not saved yet. "
                           "Choose Retry to try again, or Cancel to go back to the game."),
                        // TRANSLATORS: the title of a message box.
                        tr("Score not saved yet"));
}

// The counts stay on screen whatever becomes of the save; a file held by
// another program is soon free again, and the next answer saves them all.
void Game::saveAnswer()
{
    try {
        m_macros.SaveScores();
        m_toldSavedLater = false;
    } catch (const platform::Error& error) {
        if (error.kind() != platform::ErrorKind::FileBusy)
            throw;
        if (!std::exchange(m_toldSavedLater, true))
            m_toolkit.messageBox(tr("Another program is using the score file just now, so your score will be "
                                    "saved with your next answer."),
                                 tr("Score not saved yet"), ui::kInformation);
    }
}

void Game::chooseTable(int table)
{
    QuizState& m = m_macros;
    ui::Form& form = m.mainWindow();
    m.TableNumber = table;
    m.NewMultiplier();
    m.ExpectedAnswer = m.Multiplier * m.TableNumber;
    form.control("LblFeedback").setText("");
    ui::Control& answer = form.control("TxtAnswer");
    answer.setText("");
    // The question first, so that a screen reader names the box by it as
    // the focus arrives.
    // TRANSLATORS: the question, on one line of at most 55 characters: %1 is the
    // multiplier, %2 the times table ("What is 4 * 7"). Write the sign your
    // schools write, and the same as the sign's own translation, so that a
    // screen reader says it as a word.
    const std::string question = trFormat("What is %1 * %2", std::to_string(m.Multiplier),
                                          std::to_string(m.TableNumber));
    form.control("LblQuestion").setText(question);
    answer.setFocus();
}

void Game::submitAnswer()
{
    QuizState& m = m_macros;
    ui::Form& form = m.mainWindow();
    ui::Control& answerBox = form.control("TxtAnswer");
    try {
        const std::string score = cellName("LblS", m.TableNumber);
        const std::string incorrect = cellName("LblI", m.TableNumber);
        const std::string correct = cellName("LblC", m.TableNumber);

        const std::string answer = answerBox.text();
        if (answer.empty()) {
            m_toolkit.messageBox(tr("You haven't entered an answer."), tr("No answer given"), ui::kCriticalStop);
            return;
        }
        // Without a question there is nothing to judge, and no count to change.
        if (m.TableNumber == 0) {
            m_toolkit.messageBox(tr("Please choose a times table first."), tr("No question yet"), ui::kCriticalStop);
            return;
        }

        ui::Control& feedback = form.control("LblFeedback");
        const bool right = platform::textToNumber(answer) == double(m.ExpectedAnswer);
        // TRANSLATORS: a verdict, shown on one line of at most 40 characters.
        const std::string verdict = right ? tr("That is correct. Well done!")
                                          // TRANSLATORS: as "That is correct. Well done!".
                                          : tr("That is not correct. Have another try.");
        feedback.setText(verdict);
        increment(form.control(right ? correct : incorrect));
        m.countChanged();
        m.recomputeScore(m.TableNumber);
        // What a sighted child now sees change: the verdict and the score.
        // TRANSLATORS: spoken after the verdict, never shown: %1 is the times
        // table, %2 its new score, which may be negative ("7 times table score is 2.").
        const std::string newScore = trFormat("%1 times table score is %2.", std::to_string(m.TableNumber),
                                              form.control(score).text());
        feedback.announce(verdict + " " + newScore);
        saveAnswer();
    } catch (const std::exception&) {
        if (platform::isNumeric(answerBox.text()))
            m_toolkit.messageBox(tr("An unspecified error has occured. Please restart the game."), tr("Error"),
                                 ui::kCriticalStop);
        else
            m_toolkit.messageBox(tr("please ensure that your answer contains only numbers."), tr("Error"),
                                 ui::kCriticalStop);
    }
}

void Game::answerKeyPress(int& keyAscii)
{
    if (keyAscii == kEnterKey)
        submitAnswer();
}

}  // namespace trevnik::quiz
