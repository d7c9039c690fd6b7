// One judged answer from the submission handler until the score file is on
// the disk, against the least any program can do for the same result; and
// the loading of the score file. Real files in a scratch folder under the
// temporary folder (TMPDIR), so that the figures are those of that disk.

#include "tests/Fakes.h"

#include "platform/FileOps.h"
#include "platform/Random.h"
#include "quiz/Game.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

namespace trevnik {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const char* what)
{
    std::perror(what);
    std::abort();
}

// The floor: the same bytes made durable with nothing but the system calls
// that any crash-safe replacement needs.
void replaceWithSystemCalls(const std::string& folder, const std::string& path, const std::string& temporary,
                            const std::string& bytes)
{
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        die("open");
    if (::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        die("write");
    if (::fsync(fd) != 0)
        die("fsync");
    if (::close(fd) != 0)
        die("close");
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        die("rename");
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        die("open folder");
    if (::fsync(dir) != 0)
        die("fsync folder");
    ::close(dir);
}

// A started game with table 7 chosen and the right answer typed in.
class AnsweringGame {
public:
    AnsweringGame()
    {
        m_game.startUp(m_form);
        m_game.chooseTable(7);
        m_form["TxtAnswer"].value = std::to_string(m_game.macros().ExpectedAnswer);
    }

    void submit() { m_game.submitAnswer(); }
    bool judged() const { return m_toolkit.messages.empty(); }
    std::string folder() const { return m_folder.path().string(); }
    std::string scoreFile() const { return m_folder.file("MultData.txt"); }

private:
    testing::ScratchFolder m_folder;
    testing::FakeToolkit m_toolkit;
    testing::FakeForm m_form{testing::gameControlNames()};
    platform::RandomGenerator m_random;
    quiz::Game m_game{m_toolkit, quiz::Services{platform::systemFileOps(), m_random,
                                                [this] { return m_folder.path().string(); },
                                                [] { return std::string("Trevnik"); }}};
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Both in one loop, one after the other, so that a disk that speeds up or
// slows down during the run weighs on both alike. The reported time is the
// judged answer's; the counters give both medians and their ratio.
void BM_JudgedAnswerAgainstFloor(benchmark::State& state)
{
    AnsweringGame game;
    game.submit();
    if (!game.judged()) {
        state.SkipWithError("the answer was not judged");
        return;
    }
    const std::string folder = game.folder();
    const std::string floorFile = folder + "/Floor.txt";
    const std::string floorTemporary = floorFile + ".tmp";
    const std::string bytes = testing::readBytes(game.scoreFile());

    std::vector<double> answers;
    std::vector<double> floors;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        replaceWithSystemCalls(folder, floorFile, floorTemporary, bytes);
        const Clock::time_point between = Clock::now();
        game.submit();
        const Clock::time_point end = Clock::now();
        const std::chrono::duration<double> answer = end - between;
        state.SetIterationTime(answer.count());
        floors.push_back(std::chrono::duration<double, std::micro>(between - start).count());
        answers.push_back(std::chrono::duration<double, std::micro>(answer).count());
    }
    if (!game.judged()) {
        state.SkipWithError("an answer was not judged");
        return;
    }
    const double answerMedian = median(answers);
    const double floorMedian = median(floors);
    state.counters["answer_us"] = answerMedian;
    state.counters["floor_us"] = floorMedian;
    state.counters["ratio"] = floorMedian > 0 ? answerMedian / floorMedian : 0;
}
BENCHMARK(BM_JudgedAnswerAgainstFloor)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The judged answer without the disk: the same work on a folder whose syncs
// cost nothing would be this, so it shows the program's own share.
void BM_JudgedAnswerWithoutSync(benchmark::State& state)
{
    struct NoSync : platform::FileOps {
        platform::FileOps& real = platform::systemFileOps();
        void readPieces(const std::string& p, const std::function<bool(std::string_view)>& take) override
        {
            real.readPieces(p, take);
        }
        bool isRegularFile(const std::string& p) override { return real.isRegularFile(p); }
        Handle create(const std::string& p) override { return real.create(p); }
        void write(Handle f, std::string_view b) override { real.write(f, b); }
        void flush(Handle f) override { real.flush(f); }
        void sync(Handle) override {}
        void close(Handle f) override { real.close(f); }
        void rename(const std::string& a, const std::string& b) override { real.rename(a, b); }
        void syncFolder(const std::string&) override {}
        void remove(const std::string& p) noexcept override { real.remove(p); }
    } files;
    testing::ScratchFolder folder;
    testing::FakeToolkit toolkit;
    testing::FakeForm form{testing::gameControlNames()};
    platform::RandomGenerator random;
    quiz::Game game(toolkit, quiz::Services{files, random, [&] { return folder.path().string(); },
                                            [] { return std::string("Trevnik"); }});
    game.startUp(form);
    game.chooseTable(7);
    form["TxtAnswer"].value = std::to_string(game.macros().ExpectedAnswer);
    for (auto _ : state)
        game.submitAnswer();
    if (!toolkit.messages.empty())
        state.SkipWithError("an answer was not judged");
}
BENCHMARK(BM_JudgedAnswerWithoutSync)->Unit(benchmark::kMicrosecond);

std::string normalScoreFile()
{
    std::string text;
    for (int n = quiz::kFirstTable; n <= quiz::kLastTable; ++n)
        text += std::to_string(n) + "," + std::to_string(n * 37) + "," + std::to_string(n * 5) + "," +
                std::to_string(n * 32) + "\r\n";
    return text;
}

// A megabyte of noise from a fixed seed: bytes of every value, so that it
// holds 8-bit characters, commas and line ends at random.
std::string damagedScoreFile()
{
    std::mt19937 noise(20261222);
    std::string text(1 << 20, '\0');
    for (char& c : text)
        c = char(noise() & 0xFF);
    return text;
}

long peakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// LoadScores, again and again, of the file that `write` makes. The counter
// says how far the loading raised this process's peak memory.
template <typename Write>
void loadScores(benchmark::State& state, Write write)
{
    testing::ScratchFolder folder;
    write(folder.file("MultData.txt"));
    testing::FakeForm form{testing::gameControlNames()};
    platform::RandomGenerator random;
    quiz::QuizState macros(quiz::Services{platform::systemFileOps(), random, [] { return std::string(); },
                                          [] { return std::string(); }});
    macros.ScoreFolder = folder.path().string() + "/";
    macros.ScoreFileName = "MultData.txt";
    macros.attach(form);
    const long peakBefore = peakResidentKb();
    for (auto _ : state)
        macros.LoadScores();
    if (form["LblS12"].value.empty())
        state.SkipWithError("the file was not loaded");
    state.counters["peak_rss_growth_kb"] = double(peakResidentKb() - peakBefore);
}

void BM_LoadScoresNormal(benchmark::State& state)
{
    loadScores(state, [](const std::string& path) { testing::writeBytes(path, normalScoreFile()); });
}
BENCHMARK(BM_LoadScoresNormal)->Unit(benchmark::kMicrosecond);

// What each start pays to find that the folder beside the program can hold
// its scores: a temporary file made and removed, the score file opened for
// writing.
void BM_SetScoreFolderBesideTheProgram(benchmark::State& state)
{
    testing::ScratchFolder folder;
    testing::writeBytes(folder.file("MultData.txt"), normalScoreFile());
    platform::RandomGenerator random;
    quiz::QuizState macros(quiz::Services{platform::systemFileOps(), random, [] { return std::string(); },
                                          [] { return std::string(); }, [] { return std::string("unused"); }});
    macros.ProgramFolder = folder.path().string() + "/";
    macros.ScoreFileName = "MultData.txt";
    for (auto _ : state) {
        macros.ScoreFolder.clear();
        macros.SetScoreFolder();
    }
    if (macros.ScoreFolder != macros.ProgramFolder)
        state.SkipWithError("the scores did not stay beside the program");
}
BENCHMARK(BM_SetScoreFolderBesideTheProgram)->Unit(benchmark::kMicrosecond);

void BM_LoadScoresDamagedMegabyte(benchmark::State& state)
{
    loadScores(state, [](const std::string& path) { testing::writeBytes(path, damagedScoreFile()); });
}
BENCHMARK(BM_LoadScoresDamagedMegabyte)->Unit(benchmark::kMicrosecond);

// One good line, then one line of digits that fills the file to the size:
// the shape that made a reading of the whole file hold all of it.
void BM_LoadScoresHugeLine(benchmark::State& state)
{
    const auto size = std::size_t(state.range(0)) << 20;
    loadScores(state, [size](const std::string& path) {
        std::ofstream out(path, std::ios::binary);
        const std::string start = "2,5,1,4\r\n3,2,1,";
        out << start;
        const std::string digits(1 << 20, '7');
        for (std::size_t left = size - start.size(); left > 0;) {
            const std::size_t count = std::min(left, digits.size());
            out.write(digits.data(), std::streamsize(count));
            left -= count;
        }
        if (!out.flush())
            die("writing the huge score file");
    });
}
BENCHMARK(BM_LoadScoresHugeLine)->ArgName("MB")->Arg(1)->Arg(100)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace trevnik

BENCHMARK_MAIN();
