// Finding text in a line and in the whole tree: what matches, in which order the lines are
// searched, and going round the document's end.

#include "model/text_search.h"

#include "model/tree_check.h"
#include "model_helpers.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quillet {
namespace {

constexpr std::size_t npos = std::string_view::npos;

constexpr Encoding Utf8 = Encoding::Utf8;
// Rows in this encoding use \x escapes. "a\x97" "b" is split in two because the b would be read as
// a further hex digit.
constexpr Encoding Cp1251 = Encoding::Windows1251;

struct TextCase {
    const char* name;
    Encoding encoding;
    const char* text;
    const char* pattern;
    bool matchCase;
    bool wholeWord;
    std::size_t from;
    std::size_t found;   // FindInText from `from`: the byte where the match starts
    std::size_t length;  // and its bytes
};

// GoogleTest finds this through the argument's namespace and prints the row's name in place of its
// raw bytes.
void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << c.name;
}

// Places are bytes of the text, and the length is that of the text matched, not the pattern's: "k"
// is one byte but matches the Kelvin sign with 3. A start inside a character moves on to the next
// one: from byte 1 of a 3-byte character, x is at 3 and the match at 4. Whole words are checked
// only at an end where the pattern has a word character, so "(x" is found at 8 right behind the g.
const TextCase textCases[] = {
    {"Plain", Utf8, "int count = 0;", "count", false, false, 0, 4, 5},
    {"FromAfterTheFirst", Utf8, "a = a + a;", "a", true, false, 1, 4, 1},
    {"FromTheMatchItself", Utf8, "a = a + a;", "a", true, false, 4, 4, 1},
    {"NoneLeft", Utf8, "a = a + a;", "a", true, false, 9, npos, 0},
    {"CaseFoldedWhenOff", Utf8, "Total = TOTAL + total;", "total", false, false, 0, 0, 5},
    {"CaseKeptWhenOn", Utf8, "Total = TOTAL + total;", "total", true, false, 0, 16, 5},
    {"CaseOnUpper", Utf8, "Total = TOTAL + total;", "TOTAL", true, false, 0, 8, 5},
    {"WholeWordSkipsLongerNames", Utf8, "counter = count_a + count;", "count", false, true, 0,
     20, 5},
    {"WholeWordAtTheEdges", Utf8, "count", "count", false, true, 0, 0, 5},
    {"WholeWordDigitsBelong", Utf8, "x1 = x;", "x", false, true, 0, 5, 1},
    {"WholeWordPunctuationPattern", Utf8, "f(x) + g(x)", "(x", false, true, 3, 8, 2},
    {"WholeWordOperatorBetweenNames", Utf8, "a->b", "->", false, true, 0, 1, 2},
    {"LongerThanTheText", Utf8, "ab", "abc", false, false, 0, npos, 0},
    {"PastTheEnd", Utf8, "abc", "c", false, false, 7, npos, 0},
    {"NotThere", Utf8, "int x;", "y", false, false, 0, npos, 0},
    // UTF-8: letters of every script fold one for one; places and lengths are bytes.
    {"Utf8CyrillicFolds", Utf8, "s = \"\u041F\u0420\u0418\u0412\u0415\u0422\";",
     "\u043F\u0440\u0438\u0432\u0435\u0442", false, false, 0, 5, 12},
    {"Utf8CaseKeptWhenOn", Utf8, "\u041F\u0440\u0438 \u043F\u0440\u0438",
     "\u043F\u0440\u0438", true, false, 0, 7, 6},
    {"Utf8AccentedLatinFolds", Utf8, "// \u00C4rger", "\u00E4RGER", false, false, 0, 3, 6},
    {"Utf8GreekFinalSigmaFolds", Utf8, "\u039F\u0394\u039F\u03A3",
     "\u03BF\u03B4\u03BF\u03C2", false, false, 0, 0, 8},
    {"Utf8KelvinSignMatchesK", Utf8, "T = 5\u212A;", "k", false, false, 0, 5, 3},
    {"Utf8CapitalSharpSIsLongerThanItsSmallOne", Utf8, "STRA\u1E9EE", "stra\u00DFe", false,
     false, 0, 0, 8},
    {"Utf8SharpSIsNoDoubleS", Utf8, "stra\u00DFe", "strasse", false, false, 0, npos, 0},
    {"Utf8CjkFound", Utf8, "/* \u4E2D\u6587\u6CE8\u91CA */", "\u6CE8\u91CA", false, false, 0,
     9, 6},
    {"Utf8FromInsideACharacter", Utf8, "\u4E2Dx\u4E2D", "\u4E2D", false, false, 1, 4, 3},
    {"Utf8EmojiFound", Utf8, "// \U0001F600 ok", "\U0001F600", true, false, 0, 3, 4},
    {"Utf8WholeWordOtherAlphabetsBelong", Utf8, "x\u0436 x", "x", false, true, 0, 4, 1},
    {"Utf8WholeWordCombiningMarksBelong", Utf8, "e\u0301 e", "e", false, true, 0, 4, 1},
    {"Utf8WholeWordDashEndsAWord", Utf8, "a\u2014b", "b", false, true, 0, 4, 1},
    {"Utf8WholeWordEmojiEndsAWord", Utf8, "\U0001F600x", "x", false, true, 0, 4, 1},
    // Windows-1251: every byte is a character, and its letters fold too.
    {"Cp1251LettersFold", Cp1251, "\xC0\xE0", "\xE0", false, false, 0, 0, 1},
    {"Cp1251CaseKeptWhenOn", Cp1251, "\xC0\xE0", "\xE0", true, false, 0, 1, 1},
    {"Cp1251WholeWordOtherAlphabetsBelong", Cp1251, "x\xE0 x", "x", false, true, 0, 3, 1},
    {"Cp1251WholeWordDashEndsAWord", Cp1251, "a\x97" "b", "a", false, true, 0, 0, 1},
};

class FindInLine : public ::testing::TestWithParam<TextCase> {};

TEST_P(FindInLine, FindsTheFirstMatchFromThePlaceGiven)
{
    const TextCase& c = GetParam();
    const SearchOptions options{c.matchCase, c.wholeWord};
    const TextMatch match = FindInText(c.encoding, c.text, c.from, c.pattern, options);
    EXPECT_EQ(match.at, c.found);
    if (c.found != npos) {
        EXPECT_EQ(match.length, c.length);
        EXPECT_EQ(MatchLength(c.encoding, c.text, c.found, c.pattern, options), c.length);
        // Backwards from just after its start, the same match is the last one.
        const TextMatch back =
            FindLastInText(c.encoding, c.text, c.found + 1, c.pattern, options);
        // The limit is for the match's start, not its end: "count" at 4 is found with limit 5
        // though it runs up to 9.
        EXPECT_EQ(back.at, c.found);
        EXPECT_EQ(back.length, c.length);
    }
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Table, FindInLine, ::testing::ValuesIn(textCases),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(FindInLine, BackwardsFindsTheLastMatchBeforeThePlace)
{
    const SearchOptions options{};
    // The matches start at 0, 4 and 8. The limit itself is excluded, so 8 gives 4, 4 gives 0 and 0
    // gives nothing; npos takes in the whole text.
    EXPECT_EQ(FindLastInText(Utf8, "a = a + a;", 8, "a", options).at, 4u);
    EXPECT_EQ(FindLastInText(Utf8, "a = a + a;", 4, "a", options).at, 0u);
    EXPECT_EQ(FindLastInText(Utf8, "a = a + a;", 0, "a", options).at, npos);
    EXPECT_EQ(FindLastInText(Utf8, "a = a + a;", npos, "a", options).at, 8u);
    EXPECT_EQ(FindLastInText(Utf8, "", npos, "a", options).at, npos);
    EXPECT_EQ(MatchLength(Utf8, "abc", 0, "", options), 0u);
    // Over characters of many bytes, backwards steps from character to character.
    const char* const text = "\u4E2D\u00E9\u4E2D\U0001F600\u4E2D";
    // The characters start at bytes 0, 3, 5, 8 and 12, and a result has to be one of these even
    // though the steps between them differ in length.
    EXPECT_EQ(FindLastInText(Utf8, text, npos, "\u4E2D", options).at, 12u);
    EXPECT_EQ(FindLastInText(Utf8, text, 12, "\u4E2D", options).at, 5u);
    EXPECT_EQ(FindLastInText(Utf8, text, 5, "\u4E2D", {true, false}).at, 0u);
    EXPECT_EQ(FindLastInText(Utf8, text, npos, "\u00C9", options).at, 3u);
}

// Pairs hold a character and its folded form. Some stay themselves: the digit, the multiplication
// sign among the Latin letters, and the small sharp s, which does not become "ss". One to one is
// meant in characters, not bytes: the capital sharp s has 3 bytes in UTF-8 and its folded form 2,
// so a match can be longer than its pattern.
TEST(CaseFolding, FoldsEachLetterToOneCharacter)
{
    const std::pair<char32_t, char32_t> cases[] = {
        {U'A', U'a'},          {U'z', U'z'},          {U'1', U'1'},
        {U'\u00C0', U'\u00E0'}, {U'\u00DE', U'\u00FE'}, {U'\u00D7', U'\u00D7'},  // not ×
        {U'\u0100', U'\u0101'}, {U'\u0101', U'\u0101'}, {U'\u0178', U'\u00FF'},
        {U'\u017F', U's'},      {U'\u00B5', U'\u03BC'}, {U'\u0391', U'\u03B1'},
        {U'\u03C2', U'\u03C3'}, {U'\u0401', U'\u0451'}, {U'\u0416', U'\u0436'},
        {U'\u212A', U'k'},      {U'\u1E9E', U'\u00DF'}, {U'\u00DF', U'\u00DF'},
        {U'\uFF21', U'\uFF41'}, {U'\U00010400', U'\U00010428'}, {U'\u4E2D', U'\u4E2D'},
        {U'\u0130', U'\u0130'},  // dotted capital I folds to two characters: kept
    };
    for (const auto& [code, folded] : cases)
        EXPECT_EQ(FoldedCase(code), folded) << std::hex << static_cast<unsigned>(code);
}

TEST(CaseFolding, WordCharactersAreLettersDigitsAndMarksOfEveryScript)
{
    // The combining mark U+0301 belongs to the word, so an e followed by it is not the whole word
    // "e".
    for (char32_t code : {U'a', U'Z', U'_', U'7', U'\u00E9', U'\u00B5', U'\u0436', U'\u03B1',
                          U'\u0301', U'\u4E2D', U'\uAC00', U'\uFF21', U'\u212A'})
        EXPECT_TRUE(IsWordCharacter(code)) << std::hex << static_cast<unsigned>(code);
    // Full-width forms are told apart too: the letter U+FF21 above is a word character, the comma
    // U+FF0C here is not.
    for (char32_t code : {U' ', U'(', U'-', U'\u00A0', U'\u00A9', U'\u00AB', U'\u00B0',
                          U'\u00D7', U'\u2014', U'\u2116', U'\u20AC', U'\u2192', U'\u3001',
                          U'\uFF0C', U'\uFFFD', U'\U0001F600'})
        EXPECT_FALSE(IsWordCharacter(code)) << std::hex << static_cast<unsigned>(code);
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

// Gives the first line in source order with exactly this text, or an empty position. The tests can
// name a line by its text because no two lines of searchTree are the same.
LinePos LineWithText(Node& root, const std::string& text)
{
    // Starts at the root's own line, which is not a source line, so the first step leads to the
    // first block.
    for (LinePos pos = NextSourceLine({&root, root.strings.first}); !pos.IsNull();
         pos = NextSourceLine(pos)) {
        if (pos.line->text == text)
            return pos;
    }
    return {};
}

TEST(SearchDocument, GoesThroughCollapsedBlocksInSourceOrderAndRoundTheEnd)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, searchTree);
    const SearchOptions options{true, false};
    struct Step {
        const char* line;
        std::size_t at;
        bool wrapped;
    };
    // The wrapped flag tells about one search, not about the run: it is true for the hit reached
    // past the end and false again for the one after it.
    const Step forward[] = {
        {"key = 1;", 0, false},        {"/* the key", 7, false}, {"   key again */", 3, false},
        {"deep key", 5, false},        {"last key", 5, false},   {"int key;", 4, true},
        {"key = 1;", 0, false},
    };
    LinePos pos = LineWithText(root, "int key;");
    std::size_t at = 4 + 1;  // just after the first match
    for (const Step& step : forward) {
        SCOPED_TRACE(step.line);
        const SearchHit hit = SearchDocument(Utf8, root, pos, at, "key", options, true);
        // Must stop here on failure, because the next search starts from this hit.
        ASSERT_TRUE(hit.Found());
        EXPECT_EQ(hit.pos, LineWithText(root, step.line));
        EXPECT_EQ(hit.at, step.at);
        EXPECT_EQ(hit.wrapped, step.wrapped);
        pos = hit.pos;
        // One past the match's start, or the same match would be found again.
        at = hit.at + 1;
    }
    // Backwards from the first match: round the start to the last one.
    const SearchHit back =
        SearchDocument(Utf8, root, LineWithText(root, "int key;"), 4, "key", options, false);
    // The start at 4 is excluded, so the key on that line does not count and the search has to go
    // round.
    EXPECT_EQ(back.pos, LineWithText(root, "last key"));
    EXPECT_TRUE(back.wrapped);
    const SearchHit before =
        SearchDocument(Utf8, root, LineWithText(root, "deep key"), 5, "key", options, false);
    // Going back passes the while, for and if headers, which hold no match, and reaches the last
    // line of the comment.
    EXPECT_EQ(before.pos, LineWithText(root, "   key again */"));
    EXPECT_FALSE(before.wrapped);
    // Searching changes nothing, not even a fold.
    EXPECT_EQ(testing::DumpTree(root), [] {
        const auto ownedFresh = std::make_unique<Node>();
        Node& fresh = *ownedFresh;
        testing::BuildTree(fresh, searchTree);
        return testing::DumpTree(fresh);
    }());
    EXPECT_EQ(CheckTree(root), "");
}

TEST(SearchDocument, TheOnlyMatchIsFoundAgainAfterGoingRound)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, searchTree);
    const LinePos deep = LineWithText(root, "deep key");
    // The search starts behind the only match, so it goes through the rest of the document and
    // comes back to the part of this line before its start. The starting line is thus looked at in
    // two parts, one at each end of the search.
    const SearchHit hit = SearchDocument(Utf8, root, deep, 1, "deep", {}, true);
    EXPECT_EQ(hit.pos, deep);
    EXPECT_EQ(hit.at, 0u);
    EXPECT_TRUE(hit.wrapped);
    // From before it on its own line, without going round.
    const SearchHit same = SearchDocument(Utf8, root, deep, 0, "DEEP", {}, true);
    EXPECT_EQ(same.pos, deep);
    EXPECT_FALSE(same.wrapped);
}

TEST(SearchDocument, TextThatIsNowhereIsNotFound)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, searchTree);
    // Starting inside the document means that both directions have to pass an end of it before
    // giving up.
    const LinePos from = LineWithText(root, "key = 1;");
    EXPECT_FALSE(SearchDocument(Utf8, root, from, 0, "nowhere", {}, true).Found());
    EXPECT_FALSE(SearchDocument(Utf8, root, from, 0, "nowhere", {}, false).Found());
    EXPECT_FALSE(SearchDocument(Utf8, root, from, 0, "KEY", {true, false}, true).Found());
    // In this tree "ke" is followed by y wherever it stands, so it is never a whole word.
    EXPECT_FALSE(SearchDocument(Utf8, root, from, 0, "ke", {false, true}, true).Found());
    EXPECT_FALSE(SearchDocument(Utf8, root, from, 0, "", {}, true).Found());
}

TEST(SearchDocument, WalksTheLinesInTheOrderTheyAreWritten)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, searchTree);
    std::string forward;
    for (LinePos pos = NextSourceLine({&root, root.strings.first}); !pos.IsNull();
         pos = NextSourceLine(pos))
        forward += pos.line->text + "|";
    // Headers come before the lines of their blocks, folded or not, and neither the root's own
    // line nor the written braces are in the walk.
    EXPECT_EQ(forward, "int key;|void f()|key = 1;|/* the key|   more|   key again */|if (a)|"
                       "for (;;)|while (b)|deep key|x;|last key|");
    std::string backward;
    // Texts are put in front, so walking backwards builds the string in forward order and the two
    // can be compared.
    for (LinePos pos = LineWithText(root, "last key"); !pos.IsNull(); pos = PrevSourceLine(pos))
        backward = pos.line->text + "|" + backward;
    EXPECT_EQ(backward, forward);
}

struct ReplaceCase {
    const char* name;
    Encoding encoding;
    const char* text;
    const char* pattern;
    const char* replacement;
    bool matchCase;
    bool wholeWord;
    const char* replaced;
    int count;
};

void PrintTo(const ReplaceCase& c, std::ostream* out)
{
    *out << c.name;
}

// Matches are taken from left to right and the search goes on behind the one just replaced: in
// "aaaa" the pattern "aa" matches at 0 and 2, and the one at 1 is passed over. The count is of
// matches, so removing four single spaces gives 4.
const ReplaceCase replaceCases[] = {
    {"EveryMatch", Utf8, "a = a + a;", "a", "b", true, false, "b = b + b;", 3},
    {"NoneLeavesTheText", Utf8, "int x;", "y", "z", false, false, "int x;", 0},
    // A replacement that holds the pattern is not searched again.
    {"ReplacementHoldsThePattern", Utf8, "x + x", "x", "xx", true, false, "xx + xx", 2},
    {"MatchesNeverOverlap", Utf8, "aaaa", "aa", "b", true, false, "bb", 2},
    {"CaseFolded", Utf8, "Total + TOTAL", "total", "sum", false, false, "sum + sum", 2},
    {"CaseKept", Utf8, "Total + total", "total", "sum", true, false, "Total + sum", 1},
    // Whole words are judged in the text as it was.
    {"WholeWordOnly", Utf8, "count = counter + count;", "count", "n", false, true,
     "n = counter + n;", 2},
    {"ToNothing", Utf8, "f(  x  )", " ", "", true, false, "f(x)", 4},
    {"Utf8CyrillicFolded", Utf8, "\u0416 = \u0436;", "\u0436", "z", false, false, "z = z;", 2},
    {"Cp1251Bytes", Cp1251, "\xC6 = \xE6;", "\xE6", "z", false, false, "z = z;", 2},
};

class ReplaceInLine : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceInLine, ReplacesEachMatchOnceInWrittenOrder)
{
    const ReplaceCase& c = GetParam();
    // Not a possible count, so a row without a match also shows that 0 is really written.
    int count = -1;
    EXPECT_EQ(ReplaceInText(c.encoding, c.text, c.pattern, c.replacement,
                            {c.matchCase, c.wholeWord}, count),
              c.replaced);
    EXPECT_EQ(count, c.count);
}

INSTANTIATE_TEST_SUITE_P(Table, ReplaceInLine, ::testing::ValuesIn(replaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillet
