// Fragments of ordinary code typed key by key, with Enter at their line ends, build the
// blocks that reading the same text builds (as pasting or opening it does), and what is then
// saved is what --format writes.

#include "random_editing.h"

#include "document/quillet.h"
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace quillet::testing {
namespace {

// Code as people write it, indented as in their files.
const char* const fragments[] = {
    "static int count(const char *s)\n"
    "{\n"
    "    int n = 0;\n"
    "    while (*s) { if (*s++ == ' ') n++; }\n"
    "    return n;\n"
    "}\n",

    "int main(int argc, char **argv)\n"
    "{\n"
    "    for (int i = 1; i < argc; i++) {\n"
    "        if (argv[i][0] == '-') continue; else puts(argv[i]);\n"
    "    }\n"
    "    return 0;\n"
    "}\n",

    "struct point { int x; int y; };\n"
    "static const int table[] = {1, 2, 3};\n",

    "void run(int x)\n"
    "{\n"
    "    do { x--; } while (x > 0);\n"
    "    switch (x) {\n"
    "    case 0: x = 1; break;\n"
    "    default: x = 2;\n"
    "    }\n"
    "}\n",

    "auto sum = std::accumulate(v.begin(), v.end(), 0, [](int a, int b) {\n"
    "    return a + b;\n"
    "});\n",

    "class Counter {\n"
    "public:\n"
    "    void add() { ++n; }\n"
    "private:\n"
    "    int n = 0;\n"
    "};\n",

    "try { work(); } catch (const std::exception &e) { log(e.what()); }\n",

    "auto make = [](int a) { return [a](int b) { return a * b; }; };\n",

    "if (ready) {\n"
    "    start();\n"
    "} else {\n"
    "    wait(); /* later */\n"
    "}\n",

    "typedef struct { int a; } pair_t; pair_t p = {0};\n",

    "namespace util {\n"
    "int twice(int x) { return 2 * x; } // doubles\n"
    "}\n",
};

// What opening `text` as a file and saving it at once writes: what --format writes.
std::string Formatted(const std::string& text)
{
    Quillet document;
    document.LoadFromBytes(text);
    return document.SourceText();
}

// The steps that type `text` into a new document: each character its key, Enter for a line
// end.
Session TypingSession(unsigned seed, const std::string& text)
{
    Session session;
    session.seed = seed;
    session.start = Start::Empty;
    session.width = 800;
    session.height = 600;
    for (const char c : text) {
        if (c == '\n')
            session.steps.push_back({Action::Key, VK_RETURN, 0});
        else
            session.steps.push_back({Action::Type, static_cast<unsigned char>(c), 0});
    }
    return session;
}

int Setting(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

// A few fragments one after another, each line indented by a random number of blanks or a
// tab, as code pasted from elsewhere or typed by hand is.
std::string RandomText(std::mt19937& random)
{
    std::string text;
    const int count = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < count; ++i) {
        std::istringstream lines(fragments[random() % std::size(fragments)]);
        for (std::string line; std::getline(lines, line);) {
            const size_t code = line.find_first_not_of(' ');
            const int indent = static_cast<int>(random() % 4);
            if (code != std::string::npos && indent > 0)
                line = (indent == 3 ? std::string("\t") : std::string(indent * 2, ' ')) +
                       line.substr(code);
            text += line + "\n";
        }
    }
    return text;
}

TEST(TypedFragments, EachFragmentTypedBuildsTheBlocksOfItsText)
{
    for (const char* fragment : fragments) {
        SCOPED_TRACE(fragment);
        std::string saved;
        const Outcome outcome = Play(TypingSession(0, fragment), &saved);
        ASSERT_FALSE(outcome.failed) << Describe(outcome);
        EXPECT_EQ(saved, Formatted(fragment));
        EXPECT_EQ(Formatted(saved), saved);
    }
}

// QUILLET_FRAGMENT_SEEDS plays more seeds, QUILLET_SEED one alone.
TEST(TypedFragments, RandomFragmentsTypedBuildTheBlocksOfTheirText)
{
    const int only = Setting("QUILLET_SEED", 0);
    const int seeds = only != 0 ? 1 : Setting("QUILLET_FRAGMENT_SEEDS", 20);
    for (int k = 0; k < seeds; ++k) {
        const unsigned seed = static_cast<unsigned>(only != 0 ? only : 1 + k);
        std::mt19937 random(seed);
        const std::string text = RandomText(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", typed:\n" + text);
        std::string saved;
        const Outcome outcome = Play(TypingSession(seed, text), &saved);
        ASSERT_FALSE(outcome.failed) << Describe(outcome);
        ASSERT_EQ(saved, Formatted(text));
        ASSERT_EQ(Formatted(saved), saved);
    }
}

// A piece of a real file: from a line that starts a declaration at the left edge to the "}" at
// the left edge that ends it, or to its ";". Pieces with conditional compilation (whose braces
// typed one at a time may stay text where the whole file pairs them), with characters beyond
// ASCII (typed here a byte at a time), with tabs after the indentation (a typed tab becomes
// blanks) or with very long lines are passed over; blanks at line ends are left out, as the
// next edit of their line would take them away. Empty when the file has no such piece there.
std::string RealFragment(const std::vector<std::string>& lines, size_t start)
{
    const std::string& first = lines[start];
    if (first.empty() || !(std::isalpha(static_cast<unsigned char>(first[0])) || first[0] == '_'))
        return {};
    std::string text;
    for (size_t i = start; i < lines.size() && i < start + 40; ++i) {
        std::string line = lines[i];
        const size_t end = line.find_last_not_of(" \t\r");
        line.resize(end == std::string::npos ? 0 : end + 1);
        const size_t code = line.find_first_not_of(" \t");
        if (line.size() > 160 || line.find("#if") != std::string::npos ||
            line.find("#el") != std::string::npos || line.find("#endif") != std::string::npos ||
            (code != std::string::npos && line.find('\t', code) != std::string::npos))
            return {};
        for (const char c : line) {
            if (static_cast<unsigned char>(c) >= 0x80)
                return {};
        }
        text += line + "\n";
        if (line.rfind('}', 0) == 0 || (i == start && !line.empty() && line.back() == ';'))
            return text;
    }
    return {};
}

// The text with every line's leading blanks left out. A line that continues a statement keeps
// its indentation relative to the statement's first line when a file is read, but relative to
// the block's when it is typed, as the user sees the block: real files' pieces typed with their
// own indentation then differ in blanks alone.
std::string WithoutIndentation(const std::string& text)
{
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t code = line.find_first_not_of(" \t");
        out += (code == std::string::npos ? std::string() : line.substr(code)) + "\n";
    }
    return out;
}

// Long runs over real code: QUILLET_FRAGMENT_FILES names a file that lists source files, one
// per line; pieces of them are typed for QUILLET_FRAGMENT_MINUTES minutes (1 by default), and
// each gives the blocks and lines of its text read, blanks in front of lines aside, and a
// saved text that reading keeps as it is.
TEST(TypedFragments, PiecesOfRealFilesTypedBuildTheBlocksOfTheirText)
{
    const char* list = std::getenv("QUILLET_FRAGMENT_FILES");
    if (list == nullptr || *list == '\0')
        GTEST_SKIP() << "QUILLET_FRAGMENT_FILES names no list of files";
    std::vector<std::string> files;
    std::ifstream listed(list);
    for (std::string name; std::getline(listed, name);)
        files.push_back(name);
    ASSERT_FALSE(files.empty());
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::minutes(Setting("QUILLET_FRAGMENT_MINUTES", 1));
    std::mt19937 random(static_cast<unsigned>(Setting("QUILLET_SEED", 1)));
    int played = 0;
    std::vector<std::string> failures;
    while (std::chrono::steady_clock::now() < until) {
        const std::string& name = files[random() % files.size()];
        std::ifstream file(name);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        if (lines.empty())
            continue;
        const std::string text = RealFragment(lines, random() % lines.size());
        if (text.empty())
            continue;
        ++played;
        std::string saved;
        const Outcome outcome = Play(TypingSession(static_cast<unsigned>(played), text), &saved);
        const std::string formatted = Formatted(text);
        if (outcome.failed || WithoutIndentation(saved) != WithoutIndentation(formatted) ||
            Formatted(saved) != saved)
            failures.push_back(name + ":\n" + text + "saved:\n" + saved + "read:\n" + formatted +
                               (outcome.failed ? Describe(outcome) : std::string()));
    }
    std::printf("%d pieces typed, %zu differ from their text read\n", played, failures.size());
    for (size_t i = 0; i < failures.size() && i < 10; ++i)
        ADD_FAILURE() << failures[i];
    EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace quillet::testing
