// Loading and saving text of hostile shapes at 1, 2 and 4 MB: one line of statements, one
// line of opening braces, one line of stray closing braces, one line of stray closing braces
// among words, braces nested one per line, and random bytes. Time should grow linearly with
// size in every shape.

#include "document/quillet.h"
#include "model/scanner.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

// The loop overshoots by less than one piece, which the reserve covers, and the resize then cuts
// to exactly `bytes`, possibly inside the last copy. An empty piece would loop forever.
std::string Repeated(const std::string& piece, size_t bytes)
{
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes)
        text += piece;
    text.resize(bytes);
    return text;
}

// Openers take 6 bytes and closers 2, so stopping the openers at half of `bytes` gives about two
// thirds of it in all: for 1 MB, 87,382 levels and 699,059 bytes.
std::string Nested(size_t bytes)
{
    std::string text;
    int depth = 0;
    while (text.size() < bytes / 2) {
        text += "f() {\n";
        ++depth;
    }
    text += "x;\n";
    for (; depth > 0; --depth)
        text += "}\n";
    return text;
}

std::string Random(size_t bytes)
{
    // The fixed seed gives the same bytes on every run, so timings stay comparable.
    std::mt19937 random(1);
    std::string text(bytes, '\0');
    for (char& c : text)
        c = static_cast<char>(random());
    return text;
}

void LoadAndSave(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        // A new document for each pass keeps earlier loads out of the timing, but its construction
        // and destruction are timed too. The text is built before the loop, untimed.
        quillet::Quillet document;
        document.LoadFromBytes(text);
        benchmark::DoNotOptimize(document.SourceText());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    // The real length, not the argument, is the N of the linear fit, since Nested returns less
    // than it was asked for.
    state.SetComplexityN(static_cast<int64_t>(text.size()));
}

size_t Bytes(const benchmark::State& state)
{
    // The argument counts megabytes: 4 << 20 is 4,194,304 bytes.
    return static_cast<size_t>(state.range(0)) << 20;
}

void StatementsOnOneLine(benchmark::State& state)
{
    LoadAndSave(state, Repeated("x = f(a, \"s;{}\", 1); if (y) { z = {1, 2}; } /* c */ ",
                                Bytes(state)));
}

void OpeningBracesOnOneLine(benchmark::State& state)
{
    LoadAndSave(state, Repeated("{", Bytes(state)));
}

void ClosingBracesOnOneLine(benchmark::State& state)
{
    LoadAndSave(state, Repeated("}", Bytes(state)));
}

void StrayBracesAmongStatements(benchmark::State& state)
{
    LoadAndSave(state, Repeated("a}", Bytes(state)));
}

void NestedBodies(benchmark::State& state)
{
    LoadAndSave(state, Nested(Bytes(state)));
}

void RandomBytes(benchmark::State& state)
{
    LoadAndSave(state, Random(Bytes(state)));
}

}  // namespace

// The fit needs several sizes, hence three arguments per shape.
BENCHMARK(StatementsOnOneLine)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(OpeningBracesOnOneLine)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(ClosingBracesOnOneLine)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(StrayBracesAmongStatements)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(NestedBodies)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(RandomBytes)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
