// One judged answer from the submission handler until the score file is on
// the disk, against the least any Windows program can do for the same
// result: the same eleven lines written to a temporary file with plain
// CreateFileW, WriteFile, FlushFileBuffers and CloseHandle, then moved over
// the file with MoveFileExW (replacing, write-through). Both in one loop, one
// after the other, so that a disk that speeds up or slows down weighs on both
// alike. Real files in a scratch folder under the temporary folder. Prints
// one line:
//
//   rounds=200 answer_us=812.3 floor_us=790.1 ratio=1.03
//
// Usage: trevnik_score_file_bench.exe [ROUNDS]   (default 200)

#include "bench/win32/Timing.h"
#include "tests/Fakes.h"

#include "platform/FileOps.h"
#include "platform/Random.h"
#include "quiz/Game.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace trevnik {
namespace {

using bench::Clock;
using bench::median;
using bench::microsecondsBetween;

std::wstring wide(const std::string& utf8)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), length);
    return text;
}

[[noreturn]] void die(const char* what)
{
    std::fprintf(stderr, "trevnik_score_file_bench: %s failed (error %lu)\n", what, GetLastError());
    std::exit(1);
}

void replaceWithSystemCalls(const std::wstring& path, const std::wstring& temporary, const std::string& bytes)
{
    const HANDLE file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        die("CreateFileW");
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) || written != bytes.size())
        die("WriteFile");
    if (!FlushFileBuffers(file))
        die("FlushFileBuffers");
    if (!CloseHandle(file))
        die("CloseHandle");
    if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        die("MoveFileExW");
}

}  // namespace
}  // namespace trevnik

int main(int argc, char* argv[])
{
    using namespace trevnik;
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    if (rounds < 1) {
        std::fprintf(stderr, "usage: trevnik_score_file_bench.exe [ROUNDS]\n");
        return 2;
    }

    testing::ScratchFolder folder;
    testing::FakeToolkit toolkit;
    testing::FakeForm form{testing::gameControlNames()};
    platform::RandomGenerator random;
    quiz::Game game{toolkit, quiz::Services{platform::systemFileOps(), random,
                                            [&folder] { return folder.path().string(); },
                                            [] { return std::string("Trevnik.exe"); }}};
    game.startUp(form);
    game.chooseTable(7);
    form["TxtAnswer"].value = std::to_string(game.macros().ExpectedAnswer);
    game.submitAnswer();
    if (!toolkit.messages.empty()) {
        std::fprintf(stderr, "trevnik_score_file_bench: the answer was not judged\n");
        return 1;
    }
    const std::string bytes = testing::readBytes(folder.file("MultData.txt"));
    const std::wstring floorFile = wide(folder.file("Floor.txt"));
    const std::wstring floorTemporary = floorFile + L".tmp";

    std::vector<double> answers;
    std::vector<double> floors;
    for (int i = 0; i < rounds; ++i) {
        const Clock::time_point start = Clock::now();
        replaceWithSystemCalls(floorFile, floorTemporary, bytes);
        const Clock::time_point between = Clock::now();
        game.submitAnswer();
        const Clock::time_point end = Clock::now();
        floors.push_back(microsecondsBetween(start, between));
        answers.push_back(microsecondsBetween(between, end));
    }
    if (!toolkit.messages.empty()) {
        std::fprintf(stderr, "trevnik_score_file_bench: an answer was not judged\n");
        return 1;
    }
    const double answer = median(answers);
    const double floor = median(floors);
    std::printf("rounds=%d answer_us=%.1f floor_us=%.1f ratio=%.2f\n", rounds, answer, floor,
                floor > 0 ? answer / floor : 0.0);
    return 0;
}
