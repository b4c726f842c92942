// The guard on every write, on a C file of 250,000 lines (or the file that QUILLET_BENCH_FILE
// names, such as a real one with conditional compilation). The code of both texts is streamed
// whole: saving, Open and `quillet --format` should take little longer for it
// (scripts/format-speed.sh compares the last with astyle).
//
//   LoadAndSave       what the guard is measured against
//   CompareCode       the comparison alone, of the text saving writes, handed over in pieces
//   FindCodeChange    saving's text written once more through the comparison (File > Open)
//   InertBraces       the walk over the file for conditional compilation, part of every load
//   CompareLongLine   one long line that saving breaks into many: linear in its length

#include "bench_sources.h"
#include "document/code_guard.h"
#include "document/quillet.h"
#include "model/conditionals.h"
#include "model/scanner.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

const std::string& FileName()
{
    static const std::string name = [] {
        const char* chosen = std::getenv("QUILLET_BENCH_FILE");
        return chosen != nullptr ? std::string(chosen) : quillet::bench::SourceFile(250000);
    }();
    return name;
}

bool Load(quillet::Quillet& document)
{
    return document.LoadFromFile(FileName());
}

void SetBytes(benchmark::State& state, const quillet::Quillet& document)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(document.loadedText.size()));
}

void LoadAndSave(benchmark::State& state)
{
    for (auto _ : state) {
        quillet::Quillet document;
        if (Load(document) || document.SaveToFile(FileName() + ".saved"))
            state.SkipWithError("cannot load or save");
    }
    std::remove((FileName() + ".saved").c_str());
}

void CompareCode(benchmark::State& state)
{
    quillet::Quillet document;
    if (Load(document))
        state.SkipWithError("cannot load");
    const std::string saved = document.SourceText();
    constexpr size_t Piece = 1 << 20;
    bool same = true;
    for (auto _ : state) {
        quillet::CodeComparison comparison(document.loadedText);
        // Pieces that lie in the text, as saving hands them over: no copies.
        const std::string_view text = saved;
        for (size_t at = 0; at < text.size() && comparison.Add(text.substr(at, Piece));
             at += Piece) {
        }
        same = comparison.Finish();
    }
    state.counters["same code"] = same ? 1 : 0;
    SetBytes(state, document);
}

void FindCodeChange(benchmark::State& state)
{
    quillet::Quillet document;
    if (Load(document))
        state.SkipWithError("cannot load");
    for (auto _ : state)
        benchmark::DoNotOptimize(quillet::FindCodeChange(document));
    SetBytes(state, document);
}

void InertBraces(benchmark::State& state)
{
    std::ifstream in(FileName(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    size_t inert = 0;
    for (auto _ : state)
        inert = quillet::InertBraces(text).size();
    state.counters["inert braces"] = static_cast<double>(inert);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}

// One line of statements that saving puts on lines of their own, each after the blanks that
// parted it from the one before: the comparison stays linear in the length of the line.
void CompareLongLine(benchmark::State& state)
{
    std::string text = "void f(void)\n{\n    ";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "x = 1;  ";
    text += "\n}\n";
    quillet::Quillet document;
    document.LoadFromBytes(text);
    const std::string saved = document.SourceText();
    bool same = true;
    for (auto _ : state) {
        quillet::CodeComparison comparison(document.loadedText);
        comparison.Add(saved);
        same = comparison.Finish();
    }
    state.counters["same code"] = same ? 1 : 0;
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(CompareLongLine)
    ->RangeMultiplier(4)
    ->Range(1 << 12, 1 << 18)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LoadAndSave)->Unit(benchmark::kMillisecond);
BENCHMARK(CompareCode)->Unit(benchmark::kMillisecond);
BENCHMARK(FindCodeChange)->Unit(benchmark::kMillisecond);
BENCHMARK(InertBraces)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
