// Fragments of ordinary code typed key by key, with Enter at their line ends, build the
// blocks that reading the same text builds (as pasting or opening it does), and what is then
// saved is what --format writes.

#include "random_editing.h"

#include "document/quillet.h"
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

}  // namespace
}  // namespace quillet::testing
