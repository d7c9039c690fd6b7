// The number conversions that every answer and every loaded cell goes
// through, on the kinds of text they meet.

#include "platform/Convert.h"

#include <benchmark/benchmark.h>

#include <string>

namespace trevnik {
namespace {

// What a cell or an answer box holds: counts, answers, what a child types.
const std::string kTexts[] = {"0", "63", "12.0", " -3e2 ", "123456789012345", "7x", "abc", ""};

const double kNumbers[] = {0, 63, -3, 0.1, 1234.5678, 1e20};

void BM_TextToNumber(benchmark::State& state)
{
    const std::string& text = kTexts[state.range(0)];
    state.SetLabel("'" + text + "'");
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(platform::textToNumber(text));
        } catch (const std::exception&) {
        }
    }
}
BENCHMARK(BM_TextToNumber)->DenseRange(0, std::size(kTexts) - 1);

void BM_IsNumeric(benchmark::State& state)
{
    const std::string& text = kTexts[state.range(0)];
    state.SetLabel("'" + text + "'");
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::isNumeric(text));
}
BENCHMARK(BM_IsNumeric)->DenseRange(0, std::size(kTexts) - 1);

void BM_NumberToText(benchmark::State& state)
{
    const double number = kNumbers[state.range(0)];
    state.SetLabel(platform::numberToText(number));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::numberToText(number));
}
BENCHMARK(BM_NumberToText)->DenseRange(0, std::size(kNumbers) - 1);

}  // namespace
}  // namespace trevnik

BENCHMARK_MAIN();
