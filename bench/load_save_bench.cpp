// Loading and saving C files of 25,000, 100,000 and 250,000 lines: load and save of the
// largest together should stay under a second, and time should grow linearly with size.

#include "bench_sources.h"
#include "document/quillet.h"
#include "model/scanner.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using quillet::bench::SourceFile;

bool Load(quillet::Quillet& document, const std::string& fileName)
{
    quillet::loadingMode = true;
    bool failed = document.LoadFromFile(fileName);
    quillet::loadingMode = false;
    return failed;
}

void Load(benchmark::State& state)
{
    const std::string& fileName = SourceFile(static_cast<int>(state.range(0)));
    quillet::Quillet document;
    for (auto _ : state) {
        if (Load(document, fileName))
            state.SkipWithError("cannot load");
    }
    state.SetComplexityN(state.range(0));
}

void Save(benchmark::State& state)
{
    const std::string& fileName = SourceFile(static_cast<int>(state.range(0)));
    quillet::Quillet document;
    Load(document, fileName);
    for (auto _ : state) {
        if (document.SaveToFile(fileName + ".saved"))
            state.SkipWithError("cannot save");
    }
    state.SetComplexityN(state.range(0));
}

void LoadAndSave(benchmark::State& state)
{
    const std::string& fileName = SourceFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        quillet::Quillet document;
        if (Load(document, fileName) || document.SaveToFile(fileName + ".saved"))
            state.SkipWithError("cannot load or save");
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(Load)->Arg(25000)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(Save)->Arg(25000)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(LoadAndSave)->Arg(25000)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
