#include "fuzz_checks.h"

#include "document/code_guard.h"
#include "document/quillet.h"
#include "model/analyse.h"
#include "model/scanner.h"
#include "model/tree_check.h"

#include <algorithm>
#include <optional>

namespace quillet::fuzz {

namespace {

// Loads as the Open command does: indentation is taken out only while loading.
std::string Load(Quillet& document, const std::string& bytes)
{
    loadingMode = true;
    document.LoadFromBytes(bytes);
    loadingMode = false;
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

std::string LoadProblemOnce(const std::string& bytes)
{
    Quillet document;
    document.showMessage = [](const std::string&) {};
    std::string problem = Load(document, bytes);
    if (!problem.empty())
        return problem;
    // Open then says what saving would change, on a line of the file.
    const std::optional<CodeChange> change = FindCodeChange(document);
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
