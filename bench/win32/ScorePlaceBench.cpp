// A start's work on the score file, from deciding where it lives until the
// scores are in the cells, in a folder the program may write against one
// beside a read-only score file, whose scores are kept in the user's folder.
// The read-only file is known as such at once, so the second must cost no
// more than the trial's few extra calls: no waiting as for a file that
// another program holds. Both in one loop, one after the other; real files
// in a scratch folder under the temporary folder. Prints one line:
//
//   rounds=200 beside_us=180.2 read_only_us=240.7 ratio=1.34
//
// Usage: trevnik_score_place_bench.exe [ROUNDS]   (default 200)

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
#include <filesystem>
#include <string>
#include <vector>

namespace trevnik {
namespace {

using bench::Clock;
using bench::median;
using bench::microsecondsBetween;

// One start's file work; false when the scores did not arrive.
bool startIn(const std::string& programFolder, const std::string& userFolder, platform::RandomGenerator& random)
{
    testing::FakeToolkit toolkit;
    testing::FakeForm form{testing::gameControlNames()};
    quiz::Game game{toolkit, quiz::Services{platform::systemFileOps(), random, [&] { return programFolder; },
                                            [] { return std::string("Trevnik.exe"); },
                                            [&] { return userFolder; }}};
    game.startUp(form);
    return toolkit.messages.empty() && form["LblC7"].value == "3";
}

}  // namespace
}  // namespace trevnik

int main(int argc, char* argv[])
{
    using namespace trevnik;
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    if (rounds < 1) {
        std::fprintf(stderr, "usage: trevnik_score_place_bench.exe [ROUNDS]\n");
        return 2;
    }

    testing::ScratchFolder scratch;
    const std::string played =
        "2,0,0,0\r\n3,0,0,0\r\n4,0,0,0\r\n5,0,0,0\r\n6,0,0,0\r\n7,3,1,2\r\n8,0,0,0\r\n9,0,0,0\r\n"
        "10,0,0,0\r\n11,0,0,0\r\n12,0,0,0\r\n";
    const std::string writable = scratch.file("writable");
    const std::string readOnly = scratch.file("read-only");
    const std::string user = scratch.file("user");
    for (const std::string& folder : {writable, readOnly, user})
        std::filesystem::create_directory(folder);
    testing::writeBytes(writable + "\\MultData.txt", played);
    testing::writeBytes(readOnly + "\\MultData.txt", played);
    const std::wstring readOnlyFile = std::filesystem::path(readOnly + "\\MultData.txt").wstring();
    if (!SetFileAttributesW(readOnlyFile.c_str(), FILE_ATTRIBUTE_READONLY)) {
        std::fprintf(stderr, "trevnik_score_place_bench: cannot make the file read-only (error %lu)\n",
                     GetLastError());
        return 1;
    }

    platform::RandomGenerator random;
    std::vector<double> beside;
    std::vector<double> elsewhere;
    bool loaded = true;
    for (int i = 0; i < rounds; ++i) {
        const Clock::time_point start = Clock::now();
        loaded = startIn(writable, user, random) && loaded;
        const Clock::time_point between = Clock::now();
        loaded = startIn(readOnly, user, random) && loaded;
        const Clock::time_point end = Clock::now();
        beside.push_back(microsecondsBetween(start, between));
        elsewhere.push_back(microsecondsBetween(between, end));
    }
    SetFileAttributesW(readOnlyFile.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!loaded || !std::filesystem::exists(user + "\\MultData.txt")) {
        std::fprintf(stderr, "trevnik_score_place_bench: a start did not load the scores where it should\n");
        return 1;
    }
    const double a = median(beside);
    const double b = median(elsewhere);
    std::printf("rounds=%d beside_us=%.1f read_only_us=%.1f ratio=%.2f\n", rounds, a, b, a > 0 ? b / a : 0.0);
    return 0;
}
