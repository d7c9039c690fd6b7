/*
 * Runs the quiz a question at a time: chooseTable draws a multiplier and keeps the product, and
 * submitAnswer judges the typed text against it, raises one count and saves. The counts live in
 * the captions of the form's cells, which ModMacros reads back to work out and save the scores.
 * startUp must come first, since it attaches the form that the other steps fetch through
 * ModMacros.
 */
#include "quiz/Game.h"

#include "platform/Convert.h"
#include "platform/Error.h"

#include <trevnik/Settings.h>

namespace trevnik::quiz {

namespace {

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

void Game::startUp(ui::Form& frmApp)
{
    m_macros.attach(frmApp);
    // The name the program really has, so that a renamed copy still gets a
    // shortcut that starts it.
    m_macros.ProgramFileName = m_macros.services().programFileName();
    placeScoreFile();
    // A missing file is created first, so that a first start loads zeros.
    m_macros.CreateDefaultScoreFile();
    m_macros.LoadScores();
    frmApp.control("LblCopyright").setText(std::string("\u00A9 ") + settings::kCopyrightHolder);
}

void Game::saveAndExit()
{
    // SaveScores throws when the scores were never loaded; the program is then not ended here.
    m_macros.SaveScores();
    m_toolkit.endProgram(0);
}

void Game::chooseTable(int table)
{
    ModMacros& m = m_macros;
    ui::Form& form = m.frmApp();
    m.TableNumber = table;
    m.NewMultiplier();
    // A multiplier of 6 for table 8 gives 48, and the question reads "What is 6 * 8".
    m.ExpectedAnswer = m.Multiplier * m.TableNumber;
    form.control("LblFeedback").setText("");
    ui::Control& answer = form.control("TxtAnswer");
    answer.setText("");
    // The question first, so that a screen reader names the box by it as
    // the focus arrives.
    form.control("LblQuestion")
        .setText("What is " + std::to_string(m.Multiplier) + " * " + std::to_string(m.TableNumber));
    answer.setFocus();
}

void Game::submitAnswer()
{
    ModMacros& m = m_macros;
    ui::Form& form = m.frmApp();
    ui::Control& answerBox = form.control("TxtAnswer");
    try {
        const std::string score = cellName("LblS", m.TableNumber);
        const std::string incorrect = cellName("LblI", m.TableNumber);
        const std::string correct = cellName("LblC", m.TableNumber);

        const std::string answer = answerBox.text();
        if (answer.empty()) {
            m_toolkit.messageBox("You haven't entered an answer.", "No answer given", ui::kCriticalStop);
            return;
        }
        // Without a question there is nothing to judge, and no count to change.
        if (m.TableNumber == 0) {
            m_toolkit.messageBox("Please choose a times table first.", "No question yet", ui::kCriticalStop);
            return;
        }

        ui::Control& feedback = form.control("LblFeedback");
        const bool right = platform::textToNumber(answer) == double(m.ExpectedAnswer);
        const char* verdict = right ? "That is correct. Well done!" : "That is not correct. Have another try.";
        feedback.setText(verdict);
        // Exactly one count goes up, and the score is then correct minus incorrect: 5 and 2 give
        // 3, and a further wrong answer gives 2. The question stays, so another try is judged and
        // counted too.
        increment(form.control(right ? correct : incorrect));
        m.recomputeScore(m.TableNumber);
        // What a sighted child now sees change: the verdict and the score.
        feedback.announce(std::string(verdict) + " " + std::to_string(m.TableNumber) +
                          " times table score is " + form.control(score).text() + ".");
        m.SaveScores();
    } catch (const std::exception&) {
        // The box is read again to tell the causes apart: if its text is a number, something else
        // failed, such as the save.
        if (platform::isNumeric(answerBox.text()))
            m_toolkit.messageBox("An unspecified error has occured. Please restart the game.", "Error",
                                 ui::kCriticalStop);
        else
            m_toolkit.messageBox("please ensure that your answer contains only numbers.", "Error",
                                 ui::kCriticalStop);
    }
}

void Game::answerKeyPress(int& keyAscii)
{
    if (keyAscii == kEnterKey)
        submitAnswer();
}

}  // namespace trevnik::quiz
