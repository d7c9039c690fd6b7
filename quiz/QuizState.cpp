#include "quiz/QuizState.h"

#include "platform/Convert.h"
#include "platform/Error.h"
#include "platform/ProgramLocation.h"
#include "platform/TextFile.h"
#include "platform/Translation.h"
#include "ui/Toolkit.h"

#include <vector>

namespace trevnik::quiz {

namespace {

std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    if (line.empty())
        return fields;
    std::string::size_type start = 0;
    for (;;) {
        const auto comma = line.find(',', start);
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos)
            return fields;
        start = comma + 1;
    }
}

// A damaged or missing count starts again from zero, so that a bad line
// cannot make its table unusable; a count that is a number stays as it is.
std::string countField(const std::vector<std::string>& fields, std::size_t index)
{
    if (index < fields.size() && platform::isNumeric(fields[index]))
        return fields[index];
    return "0";
}

}  // namespace

Services systemServices(platform::RandomGenerator& random)
{
    return Services{platform::systemFileOps(), random, platform::programFolder, platform::programFileName,
                    [] { return platform::userDataFolder("Trevnik"); }, platform::isInstalledProgram};
}

std::string cellName(const char* prefix, int table)
{
    return prefix + std::to_string(table);
}

QuizState::QuizState(Services services) : m_services(std::move(services)) {}

ui::Form& QuizState::mainWindow() const
{
    if (!m_mainWindow)
        throw platform::Error(platform::ErrorKind::NoSuchControl, "The main window is not open");
    return *m_mainWindow;
}

void QuizState::SetProgramFolder()
{
    ProgramFolder = m_services.programFolder() + platform::pathSeparator();
}

void QuizState::SetScoreFolder()
{
    if (!ScoreFolder.empty())
        return;
    platform::FileOps& files = m_services.files;
    const bool installed = m_services.installed && m_services.installed();
    const std::string beside = ProgramFolder + ScoreFileName;
    if (!m_services.userDataFolder || (!installed && files.canReplace(beside))) {
        ScoreFolder = ProgramFolder;
        return;
    }
    const std::string folder = m_services.userDataFolder() + platform::pathSeparator();
    const std::string moved = folder + ScoreFileName;
    // Scores beside the installed program were kept there before it was
    // installed, by a copy unzipped into its folder say: they move too.
    if (!files.isRegularFile(moved) && files.isRegularFile(beside)) {
        // Scores that cannot be read stay where they are, as they would in a
        // folder that can be written.
        try {
            files.readPieces(beside, [](std::string_view) { return false; });
        } catch (const platform::Error& error) {
            // Held by another program, they can be read and copied later.
            if (error.kind() == platform::ErrorKind::FileBusy)
                throw;
            ScoreFolder = ProgramFolder;
            return;
        }
        platform::replaceWithCopy(files, beside, moved);
    }
    ScoreFolder = folder;
}

void QuizState::CreateDefaultScoreFile()
{
    const std::string path = scoreFilePath();
    if (m_services.files.isRegularFile(path))
        return;
    std::vector<std::string> lines;
    for (int n = kFirstTable; n <= kLastTable; ++n)
        lines.push_back(std::to_string(n) + ",0,0,0");
    platform::replaceTextFile(m_services.files, path, lines);
}

void QuizState::LoadScores()
{
    platform::TextLines file;
    try {
        file = platform::readTextLines(m_services.files, scoreFilePath(), std::size_t(kLastTable - kFirstTable + 1),
                                       kMaxScoreLineBytes);
    } catch (const platform::Error& error) {
        if (error.kind() == platform::ErrorKind::FileBusy)
            throw;
        // An unreadable file stays as it is and the cells stay empty; nothing
        // is saved over scores that could not be read.
        return;
    }
    m_scoresLoaded = true;
    ui::Form& form = mainWindow();
    for (int n = kFirstTable; n <= kLastTable; ++n) {
        const auto row = std::size_t(n - kFirstTable);
        auto fields = splitFields(row < file.lines.size() ? file.lines[row] : std::string());
        // Where the bound cut the line, its last field is unfinished.
        if (file.lastCut && row + 1 == file.lines.size() && !fields.empty())
            fields.pop_back();
        form.control(cellName("LblC", n)).setText(countField(fields, 1));
        form.control(cellName("LblI", n)).setText(countField(fields, 2));
        recomputeScore(n);
    }
}

void QuizState::recomputeScore(int table)
{
    ui::Form& form = mainWindow();
    const double correct = platform::textToNumber(form.control(cellName("LblC", table)).text());
    const double incorrect = platform::textToNumber(form.control(cellName("LblI", table)).text());
    ui::Control& score = form.control(cellName("LblS", table));
    const double difference = correct - incorrect;
    score.setText(platform::numberToText(difference));
    // The caption of a difference too large for a double is not a number to
    // read back; its sign is still known.
    const bool negative = difference < 0;
    score.setForeColour(ui::parseColour(negative ? kNegativeScoreColour : kDefaultScoreColour));
}

void QuizState::NewMultiplier()
{
    // Single precision throughout, so that the largest draw still gives 11.
    const float r = m_services.random.next();
    const float scaled = r * 11.0f;
    // Positive, so the cast is the floor.
    Multiplier = static_cast<int>(scaled + 1.0f);
}

void QuizState::SaveScores()
{
    if (!m_scoresLoaded)
        throw platform::Error(platform::ErrorKind::FileIo,
                              // TRANSLATORS: shown after "Trevnik has to close because of
                              // this error:"; %1 is the score file's path.
                              platform::trFormat("The scores in '%1' could not be read, so they are not saved over",
                                                 scoreFilePath()));
    ui::Form& form = mainWindow();
    std::vector<std::string> lines;
    for (int n = kFirstTable; n <= kLastTable; ++n) {
        lines.push_back(std::to_string(n) + "," + form.control(cellName("LblC", n)).text() + "," +
                        form.control(cellName("LblI", n)).text() + "," +
                        form.control(cellName("LblS", n)).text());
    }
    platform::replaceTextFile(m_services.files, scoreFilePath(), lines);
    m_countsUnsaved = false;
}

}  // namespace trevnik::quiz
