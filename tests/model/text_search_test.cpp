// Finding text in a line and in the whole tree: what matches, in which order the lines are
// searched, and going round the document's end.

#include "model/text_search.h"

#include "model/tree_check.h"
#include "model_helpers.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

constexpr std::size_t npos = std::string_view::npos;

struct TextCase {
    const char* name;
    const char* text;
    const char* pattern;
    bool matchCase;
    bool wholeWord;
    std::size_t from;
    std::size_t found;  // FindInText from `from`
};

void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << c.name;
}

const TextCase textCases[] = {
    {"Plain", "int count = 0;", "count", false, false, 0, 4},
    {"FromAfterTheFirst", "a = a + a;", "a", true, false, 1, 4},
    {"FromTheMatchItself", "a = a + a;", "a", true, false, 4, 4},
    {"NoneLeft", "a = a + a;", "a", true, false, 9, npos},
    {"CaseFoldedWhenOff", "Total = TOTAL + total;", "total", false, false, 0, 0},
    {"CaseKeptWhenOn", "Total = TOTAL + total;", "total", true, false, 0, 16},
    {"CaseOnUpper", "Total = TOTAL + total;", "TOTAL", true, false, 0, 8},
    {"OnlyAsciiLettersFold", "\xC0\xE0", "\xE0", false, false, 0, 1},
    {"WholeWordSkipsLongerNames", "counter = count_a + count;", "count", false, true, 0, 20},
    {"WholeWordAtTheEdges", "count", "count", false, true, 0, 0},
    {"WholeWordDigitsBelong", "x1 = x;", "x", false, true, 0, 5},
    {"WholeWordOtherAlphabetsBelong", "x\xE0 x", "x", false, true, 0, 3},
    {"WholeWordPunctuationPattern", "f(x) + g(x)", "(x", false, true, 3, 8},
    {"WholeWordOperatorBetweenNames", "a->b", "->", false, true, 0, 1},
    {"LongerThanTheText", "ab", "abc", false, false, 0, npos},
    {"PastTheEnd", "abc", "c", false, false, 7, npos},
    {"NotThere", "int x;", "y", false, false, 0, npos},
};

class FindInLine : public ::testing::TestWithParam<TextCase> {};

TEST_P(FindInLine, FindsTheFirstMatchFromThePlaceGiven)
{
    const TextCase& c = GetParam();
    const SearchOptions options{c.matchCase, c.wholeWord};
    EXPECT_EQ(FindInText(c.text, c.from, c.pattern, options), c.found);
    if (c.found != npos) {
        EXPECT_TRUE(MatchesAt(c.text, c.found, c.pattern, options));
        // Backwards from just after it, the same match is the last one.
        EXPECT_EQ(FindLastInText(c.text, c.found + 1, c.pattern, options), c.found);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FindInLine, ::testing::ValuesIn(textCases),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(FindInLine, BackwardsFindsTheLastMatchBeforeThePlace)
{
    const SearchOptions options{};
    EXPECT_EQ(FindLastInText("a = a + a;", 8, "a", options), 4u);
    EXPECT_EQ(FindLastInText("a = a + a;", 4, "a", options), 0u);
    EXPECT_EQ(FindLastInText("a = a + a;", 0, "a", options), npos);
    EXPECT_EQ(FindLastInText("a = a + a;", npos, "a", options), 8u);
    EXPECT_EQ(FindLastInText("", npos, "a", options), npos);
    EXPECT_FALSE(MatchesAt("abc", 0, "", options));
}

// A tree in which the same name stands in many places, some of them deep inside collapsed
// blocks and in blocks of many lines. The source order of the "key" lines:
//   1 "int key;"   2 "key = 1;"   3 "/* the key" (line 1 of 3)   4 "   key again */"
//   5 "deep key"   6 "last key"
const char* const searchTree =
    "Plain leaf \"int key;\"\n"
    "Plain closed \"void f()\"\n"
    "  Plain leaf \"key = 1;\"\n"
    "  Plain leaf \"/* the key\" \"   more\" \"   key again */\"\n"
    "  If closed \"if (a)\"\n"
    "    For closed \"for (;;)\"\n"
    "      While closed \"while (b)\"\n"
    "        Plain leaf \"deep key\"\n"
    "Plain leaf \"x;\" \"last key\"\n";

LinePos LineWithText(Node& root, const std::string& text)
{
    for (LinePos pos = NextSourceLine({&root, root.strings.first}); !pos.IsNull();
         pos = NextSourceLine(pos)) {
        if (pos.line->text == text)
            return pos;
    }
    return {};
}

TEST(SearchDocument, GoesThroughCollapsedBlocksInSourceOrderAndRoundTheEnd)
{
    Node root;
    testing::BuildTree(root, searchTree);
    const SearchOptions options{true, false};
    struct Step {
        const char* line;
        std::size_t at;
        bool wrapped;
    };
    const Step forward[] = {
        {"key = 1;", 0, false},        {"/* the key", 7, false}, {"   key again */", 3, false},
        {"deep key", 5, false},        {"last key", 5, false},   {"int key;", 4, true},
        {"key = 1;", 0, false},
    };
    LinePos pos = LineWithText(root, "int key;");
    std::size_t at = 4 + 1;  // just after the first match
    for (const Step& step : forward) {
        SCOPED_TRACE(step.line);
        const SearchHit hit = SearchDocument(root, pos, at, "key", options, true);
        ASSERT_TRUE(hit.Found());
        EXPECT_EQ(hit.pos, LineWithText(root, step.line));
        EXPECT_EQ(hit.at, step.at);
        EXPECT_EQ(hit.wrapped, step.wrapped);
        pos = hit.pos;
        at = hit.at + 1;
    }
    // Backwards from the first match: round the start to the last one.
    const SearchHit back = SearchDocument(root, LineWithText(root, "int key;"), 4, "key",
                                          options, false);
    EXPECT_EQ(back.pos, LineWithText(root, "last key"));
    EXPECT_TRUE(back.wrapped);
    const SearchHit before = SearchDocument(root, LineWithText(root, "deep key"), 5, "key",
                                            options, false);
    EXPECT_EQ(before.pos, LineWithText(root, "   key again */"));
    EXPECT_FALSE(before.wrapped);
    // Searching changes nothing, not even a fold.
    EXPECT_EQ(testing::DumpTree(root), [] {
        Node fresh;
        testing::BuildTree(fresh, searchTree);
        return testing::DumpTree(fresh);
    }());
    EXPECT_EQ(CheckTree(root), "");
}

TEST(SearchDocument, TheOnlyMatchIsFoundAgainAfterGoingRound)
{
    Node root;
    testing::BuildTree(root, searchTree);
    const LinePos deep = LineWithText(root, "deep key");
    const SearchHit hit = SearchDocument(root, deep, 1, "deep", {}, true);
    EXPECT_EQ(hit.pos, deep);
    EXPECT_EQ(hit.at, 0u);
    EXPECT_TRUE(hit.wrapped);
    // From before it on its own line, without going round.
    const SearchHit same = SearchDocument(root, deep, 0, "DEEP", {}, true);
    EXPECT_EQ(same.pos, deep);
    EXPECT_FALSE(same.wrapped);
}

TEST(SearchDocument, TextThatIsNowhereIsNotFound)
{
    Node root;
    testing::BuildTree(root, searchTree);
    const LinePos from = LineWithText(root, "key = 1;");
    EXPECT_FALSE(SearchDocument(root, from, 0, "nowhere", {}, true).Found());
    EXPECT_FALSE(SearchDocument(root, from, 0, "nowhere", {}, false).Found());
    EXPECT_FALSE(SearchDocument(root, from, 0, "KEY", {true, false}, true).Found());
    EXPECT_FALSE(SearchDocument(root, from, 0, "ke", {false, true}, true).Found());
    EXPECT_FALSE(SearchDocument(root, from, 0, "", {}, true).Found());
}

TEST(SearchDocument, WalksTheLinesInTheOrderTheyAreWritten)
{
    Node root;
    testing::BuildTree(root, searchTree);
    std::string forward;
    for (LinePos pos = NextSourceLine({&root, root.strings.first}); !pos.IsNull();
         pos = NextSourceLine(pos))
        forward += pos.line->text + "|";
    EXPECT_EQ(forward, "int key;|void f()|key = 1;|/* the key|   more|   key again */|if (a)|"
                       "for (;;)|while (b)|deep key|x;|last key|");
    std::string backward;
    for (LinePos pos = LineWithText(root, "last key"); !pos.IsNull(); pos = PrevSourceLine(pos))
        backward = pos.line->text + "|" + backward;
    EXPECT_EQ(backward, forward);
}

}  // namespace
}  // namespace quillet
