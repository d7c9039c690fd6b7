#pragma once
// The quiz state and the shared procedures of the game: where the program and
// its score file are, the score file itself, and the drawing of multipliers.
// The score table has no store of its own: it lives in the captions of the
// main window's 33 value cells, which these procedures read and write by name.

#include "platform/FileOps.h"
#include "platform/Random.h"
#include "ui/Toolkit.h"

#include <cstddef>
#include <functional>
#include <string>

namespace trevnik::quiz {

// What the game takes from the machine, replaceable in tests.
struct Services {
    platform::FileOps& files;
    platform::RandomGenerator& random;
    std::function<std::string()> programFolder;
    std::function<std::string()> programFileName;
    // The folder for the scores when the program's folder cannot hold them
    // (made when missing, throws Error(FileIo)); empty when there is no
    // other place, so that such a folder fails as any other.
    std::function<std::string()> userDataFolder = {};
    // The installed program never writes beside itself.
    std::function<bool()> installed = {};
};

// The machine's own: its files and the program's real places.
Services systemServices(platform::RandomGenerator& random);

// The system's colour for text on buttons, and red for a negative score.
inline constexpr const char* kDefaultScoreColour = "&H80000012";
inline constexpr const char* kNegativeScoreColour = "&H000000FF";

// Every table the game asks about; score-file line k belongs to table k + 1.
inline constexpr int kFirstTable = 2;
inline constexpr int kLastTable = 12;

// LoadScores keeps at most this many bytes of a line, and reads no line after
// the eleventh, so that start-up costs the same whatever the file holds. A
// line this program writes is a table number and three numbers of at most
// 24 characters each; a field the bound cuts through counts as damaged.
inline constexpr std::size_t kMaxScoreLineBytes = 4096;

inline constexpr const char* kScoreFileName = "MultData.txt";

std::string cellName(const char* prefix, int table);

class QuizState {
public:
    explicit QuizState(Services services);

    int TableNumber = 0;
    int Multiplier = 0;
    int ExpectedAnswer = 0;
    std::string ProgramFolder;
    // The folder of the score file, with its separator: the program's own,
    // or the user's data folder where the program's folder refuses it.
    std::string ScoreFolder;
    std::string ScoreFileName;
    std::string ProgramFileName;
    std::string ProgramPath;

    // The main window whose cells hold the score table; set at start-up.
    void attach(ui::Form& mainWindow) { m_mainWindow = &mainWindow; }
    ui::Form& mainWindow() const;

    void SetProgramFolder();
    // Decides ScoreFolder once per run, by trying whether a save could
    // replace the file beside the program; copies a file that can be read
    // there but not replaced into the user's folder, unless that already
    // holds one. Throws Error(FileBusy), deciding nothing, while another
    // program holds the file that is to be copied.
    void SetScoreFolder();
    void CreateDefaultScoreFile();
    // A file that cannot be read leaves the cells as they are, but one that
    // another program holds throws Error(FileBusy): it can be read later.
    void LoadScores();
    void NewMultiplier();
    // Throws Error(FileIo) before writing anything when LoadScores could not
    // read the file.
    void SaveScores();

    // A count changed on screen that the file does not hold yet, until a
    // save succeeds.
    void countChanged() { m_countsUnsaved = true; }
    bool countsUnsaved() const { return m_countsUnsaved; }

    std::string scoreFilePath() const { return ScoreFolder + ScoreFileName; }
    const Services& services() const { return m_services; }

    // Score cell of `table` = Correct minus Incorrect, coloured by its sign.
    void recomputeScore(int table);

private:
    Services m_services;
    ui::Form* m_mainWindow = nullptr;
    // Until the score file has been read, the cells do not hold its scores
    // and must not be saved over it.
    bool m_scoresLoaded = false;
    bool m_countsUnsaved = false;
};

}  // namespace trevnik::quiz
