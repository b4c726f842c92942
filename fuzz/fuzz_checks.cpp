#include "fuzz_checks.h"

#include "document/quillet.h"
#include "model/scanner.h"
#include "model/tree_check.h"

#include <algorithm>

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

}  // namespace

std::string LoadProblem(const std::string& bytes)
{
    Quillet document;
    document.showMessage = [](const std::string&) {};
    return Load(document, bytes);
}

std::string RoundTripProblem(const std::string& bytes)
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

}  // namespace quillet::fuzz
