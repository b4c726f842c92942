#include "fuzz_checks.h"

#include "document/code_guard.h"
#include "document/quillet.h"
#include "model/analyse.h"
#include "model/scanner.h"
#include "model/tree_check.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace quillet::fuzz {

namespace {

// Loads as the Open command does.
std::string Load(Quillet& document, const std::string& bytes)
{
    document.LoadFromBytes(bytes);
    const std::string problem = CheckTree(document.root);
    return problem.empty() ? problem : "broken tree: " + problem;
}

// Where two texts first differ, with a few lines of each around it.
std::string Difference(const std::string& first, const std::string& second)
{
    const auto mismatch = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
    const size_t at = static_cast<size_t>(mismatch.first - first.begin());
    const size_t line = static_cast<size_t>(std::count(first.begin(), mismatch.first, '\n')) + 1;
    const size_t from = at < 200 ? 0 : at - 200;
    return "first save (" + std::to_string(first.size()) + " bytes) and second save (" +
           std::to_string(second.size()) + " bytes) differ at byte " + std::to_string(at) +
           ", line " + std::to_string(line) + "\nfirst:  ..." + first.substr(from, 400) +
           "\nsecond: ..." + second.substr(from, 400);
}

// The code of a whole text, streamed plainly.
std::string CodeOf(std::string_view text)
{
    CodeStream stream;
    std::string code;
    stream.Add(text, code);
    stream.Finish(code);
    return code;
}

// The comparison streams both texts a chunk at a time, wherever the pieces end: its verdict on
// `other`, handed over in pieces of every size here, is that of streaming both texts whole.
std::string ComparisonProblem(std::string_view original, const std::string& other)
{
    const bool same = CodeOf(original) == CodeOf(other);
    for (size_t pieceSize : {other.size() + 1, size_t{1}, size_t{7}, size_t{64}}) {
        CodeComparison comparison(original);
        for (size_t at = 0; at < other.size(); at += pieceSize) {
            if (!comparison.Add(std::string_view(other).substr(at, pieceSize)))
                break;
        }
        if (comparison.Finish() != same)
            return std::string("the comparison says the code ") + (same ? "changes" : "stays") +
                   " (pieces of " + std::to_string(pieceSize) + " bytes) when saving gives\n" +
                   other;
    }
    return {};
}

std::string LoadProblemOnce(const std::string& bytes)
{
    Quillet document;
    document.showMessage = [](const std::string&) {};
    std::string problem = Load(document, bytes);
    if (!problem.empty())
        return problem;
    // Open then says what saving would change, on a line of the file.
    const std::optional<CodeChange> change = FindCodeChange(document);
    // What saving writes, and the same with a blank, a line end or a token put in where the
    // bytes say.
    const std::string saved = document.SourceText();
    problem = ComparisonProblem(document.loadedText, saved);
    if (!problem.empty())
        return problem;
    if (!saved.empty()) {
        const size_t at = std::hash<std::string>()(bytes) % saved.size();
        for (const char* put : {" ", "\n", "x", "/"}) {
            problem = ComparisonProblem(document.loadedText,
                                        std::string(saved).insert(at, put));
            if (!problem.empty())
                return problem;
        }
    }
    if (!change)
        return {};
    const long lines = std::count(bytes.begin(), bytes.end(), '\n') + 1;
    if (change->line < 1 || change->line > lines || change->what.empty())
        return "the change of the code is said to be on line " +
               std::to_string(change->line) + " of " + std::to_string(lines) + ": " +
               change->what;
    return {};
}

std::string RoundTripProblemOnce(const std::string& bytes)
{
    Quillet document;
    document.showMessage = [](const std::string&) {};
    std::string problem = Load(document, bytes);
    if (!problem.empty())
        return "input: " + problem;
    const std::string first = document.SourceText();
    problem = Load(document, first);
    if (!problem.empty())
        return "first save: " + problem;
    const std::string second = document.SourceText();
    if (second != first)
        return Difference(first, second);
    return {};
}

// The first save, with long lines broken as usual (0: every line is broken at every cut).
std::string FirstSave(const std::string& bytes, size_t limit)
{
    const size_t usual = longLine;
    longLine = limit;
    Quillet document;
    document.showMessage = [](const std::string&) {};
    std::string problem = Load(document, bytes);
    longLine = usual;
    return problem.empty() ? document.SourceText() : "broken tree: " + problem;
}

}  // namespace

std::string LoadProblem(const std::string& bytes)
{
    std::string problem = LoadProblemOnce(bytes);
    if (!problem.empty())
        return problem;
    // Breaking every line at every cut must build a sound tree too.
    const size_t usual = longLine;
    longLine = 0;
    problem = LoadProblemOnce(bytes);
    longLine = usual;
    return problem.empty() ? problem : "with every line broken: " + problem;
}

std::string RoundTripProblem(const std::string& bytes)
{
    std::string problem = RoundTripProblemOnce(bytes);
    if (!problem.empty())
        return problem;
    // Long lines are broken only where the analysis cuts them anyway: what is saved is the
    // same as when no line is broken.
    const std::string usual = FirstSave(bytes, longLine);
    const std::string broken = FirstSave(bytes, 0);
    if (broken != usual)
        return "breaking every line at every cut changes the save: " +
               Difference(usual, broken);
    return {};
}

}  // namespace quillet::fuzz
