// Loading and saving C files of 25,000, 100,000 and 250,000 lines: load and save of the
// largest together should stay under a second, and time should grow linearly with size. The
// same for UTF-8 files whose statements and comments hold characters beyond ASCII.

#include "bench_sources.h"
#include "document/quillet.h"
#include "model/scanner.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

using quillet::bench::SourceFile;

bool Load(quillet::Quillet& document, const std::string& fileName)
{
    return document.LoadFromFile(fileName);
}

void Load(benchmark::State& state)
{
    const std::string& fileName = SourceFile(static_cast<int>(state.range(0)));
    quillet::Quillet document;
    for (auto _ : state) {
        if (Load(document, fileName))
            state.SkipWithError("cannot load");
    }
    state.SetComplexityN(std::abs(state.range(0)));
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
    state.SetComplexityN(std::abs(state.range(0)));
}

// Saving with the layout of unedited code kept, after one statement in the middle of the file
// was changed: every other line is copied as read. Within twice the time of Save.
void SaveKeepingLayout(benchmark::State& state)
{
    const std::string& fileName = SourceFile(static_cast<int>(state.range(0)));
    quillet::Quillet document;
    Load(document, fileName);
    document.keepLayout = true;
    quillet::Node* node = document.root.firstSub;
    for (int k = 0; k < document.root.count / 2; ++k)
        node = node->next;
    node->strings.first->text += " ";
    for (auto _ : state) {
        if (document.SaveToFile(fileName + ".saved"))
            state.SkipWithError("cannot save");
    }
    if (document.KeptLayoutOfLastSave().PiecesWrittenAnew() == 0)
        state.SkipWithError("nothing was written anew");
    state.SetComplexityN(std::abs(state.range(0)));
}

void LoadAndSave(benchmark::State& state)
{
    const std::string& fileName = SourceFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        quillet::Quillet document;
        if (Load(document, fileName) || document.SaveToFile(fileName + ".saved"))
            state.SkipWithError("cannot load or save");
    }
    state.SetComplexityN(std::abs(state.range(0)));
}

}  // namespace

BENCHMARK(Load)->Arg(25000)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(Save)->Arg(25000)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(SaveKeepingLayout)->Arg(25000)->Arg(100000)->Arg(250000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(LoadAndSave)->Arg(25000)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The UTF-8 files; their arguments are negative.
BENCHMARK(Load)->Name("LoadUtf8")->Arg(-25000)->Arg(-100000)->Arg(-250000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Name("SaveUtf8")->Arg(-25000)->Arg(-100000)->Arg(-250000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LoadAndSave)->Name("LoadAndSaveUtf8")->Arg(-25000)->Arg(-100000)->Arg(-250000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
