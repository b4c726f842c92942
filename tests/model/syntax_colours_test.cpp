/*
 * Checks syntax colouring on single lines and then over whole trees. ColourLine takes a line and
 * the state it starts in, gives its bytes a class and returns the state it leaves open for what
 * follows. LineStartStates finds the start state of a line anywhere in a tree and remembers states
 * on the way. The tree tests compare its answers with a plain reading from the first line on.
 * Before an edit, Changing has to name the place, or states learnt earlier could stay in use.
 */
#include "model/syntax_colours.h"

#include "model_helpers.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace quillet {
namespace {

using Mode = LexState::Mode;

LexState State(Mode mode, bool directive = false, std::string delimiter = {})
{
    return {mode, directive, std::move(delimiter)};
}

// Has to stay above lineCases: the table copies it, and variables of one source file are set up in
// written order.
const LexState code = State(Mode::Code);

std::string Describe(const LexState& state)
{
    // Indexed by the mode's value, so the names must keep the order of the Mode enumerators.
    static const char* const names[] = {"Code",   "BlockComment", "LineComment",
                                        "String", "Character",    "RawString"};
    std::string text = names[static_cast<int>(state.mode)];
    if (state.directive)
        text += "+directive";
    if (state.mode == Mode::RawString)
        text += "(" + state.delimiter + ")";
    return text;
}

// One letter a byte: . plain, k keyword, s literal, n number, c comment, d directive.
std::string Letters(std::string_view text, const LexState& start, LexState& end)
{
    // There must be one entry for each byte, as ColourLine gets only the bare pointer. All start
    // as Plain, so a byte it leaves alone shows as a dot.
    std::vector<SyntaxClass> classes(text.size(), SyntaxClass::Plain);
    end = ColourLine(text, start, classes.data());
    std::string letters;
    // The letters are in the order of the SyntaxClass values, which serve as the index.
    for (SyntaxClass syntaxClass : classes)
        letters += ".ksncd"[static_cast<int>(syntaxClass)];
    return letters;
}

struct LineCase {
    const char* text;
    LexState start;
    const char* letters;  // under the text, byte for byte
    LexState end;
};

// Each case is read from its own start state; the cases that follow one another carry the
// state that the one before ends in.
const LineCase lineCases[] = {
    // Keywords, names and numbers.
    {"if (x) return 0;", code,
     "kk.....kkkkkk.n.", code},
    {"int interval = sizeof(x);", code,
     "kkk............kkkkkk....", code},
    {"iffy for_each x1 = y2 / z;", code,
     "..........................", code},
    {"a = 0x1p3 + 1'000 + 42ull + 1.5e-3f + .5 + 0x1.8P+2L;", code,
     "....nnnnn...nnnnn...nnnnn...nnnnnnn...nn...nnnnnnnnn.", code},
    {"x = a.b5 + 7.e3;", code,
     "...........nnnn.", code},
    // Literals, their escapes and prefixes.
    {"s = \"a\\\"b\\\\\" + 'c' + '\\'';", code,
     "....ssssssss...sss...ssss.", code},
    {"w = u8\"x\" + L'a' + U\"y\"s;", code,
     "....sssss...ssss...ssss..", code},
    {"c = '\"'; t = \"//\" \"/*\";", code,
     "....sss......ssss.ssss.", code},
    {"\"abc", code,
     "ssss", code},
    {"f(\"abc\\", code,
     "..sssss", State(Mode::String)},
    {"def\" + 1;", State(Mode::String),
     "ssss...n.", code},
    {"'x\\", code,
     "sss", State(Mode::Character)},
    // Comments.
    {"x; // note if \"a", code,
     "...ccccccccccccc", code},
    {"// goes on \\", code,
     "cccccccccccc", State(Mode::LineComment)},
    {"still", State(Mode::LineComment),
     "ccccc", code},
    {"a /* b", code,
     "..cccc", State(Mode::BlockComment)},
    {"  if \"", State(Mode::BlockComment),
     "cccccc", State(Mode::BlockComment)},
    {"c */ d /* e */ 1", State(Mode::BlockComment),
     "cccc...ccccccc.n", code},
    {"a = b/*c*/ / d;", code,
     ".....ccccc.....", code},
    // Directives.
    {"#include <vector>", code,
     "dddddddddssssssss", code},
    {"  # include \"a.h\" // b", code,
     "..ddddddddddsssssdcccc", code},
    {"#define N 10 // ten", code,
     "dddddddddddddcccccc", code},
    {"#define F(x) \\", code,
     "dddddddddddddd", State(Mode::Code, true)},
    {"  (x + sizeof(int))", State(Mode::Code, true),
     "ddddddddddddddddddd", code},
    {"#error \"no\" 'x'", code,
     "dddddddssssdsss", code},
    {"#if A /* x", code,
     "ddddddcccc", State(Mode::BlockComment, true)},
    {"y */ && B", State(Mode::BlockComment, true),
     "ccccddddd", code},
    {"/* c */ #pragma once", code,
     "ccccccc.dddddddddddd", code},
    {"x # y", code,
     ".....", code},
    {"#define S \"a\\", code,
     "ddddddddddsss", State(Mode::String, true)},
    {"b\" 1", State(Mode::String, true),
     "ssdd", code},
    // Raw strings.
    {"s = R\"x(a)\" )x\";", code,
     "....sssssssssss.", code},
    {"s = R\"(first", code,
     "....ssssssss", State(Mode::RawString, false, "")},
    {"  */ \"still // \\", State(Mode::RawString, false, ""),
     "ssssssssssssssss", State(Mode::RawString, false, "")},
    {"end)\"; if", State(Mode::RawString, false, ""),
     "sssss..kk", code},
    {"t = LR\"--(", code,
     "....ssssss", State(Mode::RawString, false, "--")},
    {")\" )-\" )--\" + 1", State(Mode::RawString, false, "--"),
     "sssssssssss...n", code},
    {"r = R\"no delimiter\" + 1", code,
     "....sssssssssssssss...n", code},
    {"r = R\"a b(x)a b\";", code,
     "....ssssssssssss.", code},
};

TEST(SyntaxColours, ColoursEachByteAndCarriesWhatTheLineLeavesOpen)
{
    for (const LineCase& line : lineCases) {
        SCOPED_TRACE(line.text);
        LexState end;
        EXPECT_EQ(Letters(line.text, line.start, end), line.letters);
        EXPECT_EQ(Describe(end), Describe(line.end));
        EXPECT_EQ(end, line.end);
        // Without classes the line ends in the same state.
        EXPECT_EQ(ColourLine(line.text, line.start, nullptr), line.end);
    }
}

// Every line's start state, read from the document's first line on.
std::map<const StringOfNode*, LexState> ReadWholeSource(Node& root)
{
    // Keyed by the line's address, so the map fits only until lines are added, removed or changed.
    std::map<const StringOfNode*, LexState> states;
    LexState state;
    for (LinePos pos = NextSourceLine({&root, root.strings.first}); !pos.IsNull();) {
        // Stored before the line is read, since this is the state it starts in.
        states[pos.line] = state;
        // The writer may put braces between two source lines, and they pass through the state as
        // well. This step accounts for them and needs the position of the line just read, so it
        // comes before moving on.
        state = StateAtNextSourceLine(pos, ColourSourceLine(pos, state, nullptr));
        pos = NextSourceLine(pos);
    }
    return states;
}

std::vector<LinePos> SourceLines(Node& root)
{
    std::vector<LinePos> lines;
    for (LinePos pos = NextSourceLine({&root, root.strings.first}); !pos.IsNull();
         pos = NextSourceLine(pos))
        lines.push_back(pos);
    return lines;
}

TEST(SyntaxColours, TheWritersBracesEndWhatABackslashCarriedOver)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    // The raw literal keeps both backslashes, and the tree text's own escape turns them into the
    // one that ends the line.
    testing::BuildTree(root, R"tree(Plain open "void f()"
  Plain leaf "// a comment that goes on \\"
Plain leaf "g();"
Plain open "#define X \\"
  Plain leaf "h();"
)tree");
    const auto states = ReadWholeSource(root);
    // The "}" after the body is the comment's second line; the directive's goes on into the
    // "{", after which the body is code.
    EXPECT_EQ(states.at(root.firstSub->next->strings.first), code);
    EXPECT_EQ(states.at(root.lastSub->firstSub->strings.first), code);
}

TEST(SyntaxColours, ABlockCommentThatBeginsInACollapsedBlockRunsOnToTheRowsAfterIt)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, R"tree(Plain closed "void f()"
  Plain leaf "x = 1; /* begins in the hidden body"
Plain leaf "still the comment */ y = 2;"
Plain closed "const char* s = R\"(raw"
  Plain leaf "  text"
Plain leaf "  more )\";"
)tree");
    LineStartStates states;
    Node* afterComment = root.firstSub->next;
    EXPECT_EQ(states.At(root, {afterComment, afterComment->strings.first}),
              State(Mode::BlockComment));
    // The raw string opens in the block's own header, so the written braces and the body are part
    // of it, and the row after the block still starts inside.
    Node* afterRaw = root.lastSub;
    EXPECT_EQ(states.At(root, {afterRaw, afterRaw->strings.first}),
              State(Mode::RawString, false, ""));
}

// A long document of functions whose bodies hold comments, raw strings and directives that
// run over several lines and blocks, empty block headers and collapsed blocks.
std::string LongDocument(int functions)
{
    std::string text;
    for (int i = 0; i < functions; ++i) {
        const std::string n = std::to_string(i);
        text += "Plain " + std::string(i % 3 == 0 ? "closed" : "open") + " \"int f" + n +
                "()\"\n";
        text += "  Plain leaf \"int a = " + n + ";\" \"/* two\" \"lines */\"\n";
        if (i % 4 == 1) {
            text += "  Plain leaf \"s = R\\\"(raw\"\n";
            text += "  Plain leaf \"  inside the raw string;\"\n";
            text += "  Plain leaf \")\\\";\"\n";
        }
        if (i % 5 == 2) {
            text += "  Plain open \"\"\n";
            // Escaped twice, for C++ and for the tree text: four backslashes here are one at the
            // line's end.
            text += "    Plain leaf \"#define M \\\\\" \"  1\"\n";
            text += "    Plain leaf \"/* opens\"\n";
        }
        text += "  Plain leaf \"closes? */ return a;\"\n";
    }
    return text;
}

TEST(SyntaxColours, AStateAskedForAnywhereIsTheOneReadFromTheStart)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, LongDocument(200));
    const auto expected = ReadWholeSource(root);
    std::vector<LinePos> lines = SourceLines(root);
    LineStartStates states;
    // From the end backwards, then in a random order.
    for (auto at = lines.rbegin(); at != lines.rend(); ++at)
        ASSERT_EQ(states.At(root, *at), expected.at(at->line)) << at->line->text;
    std::mt19937 random(7);
    std::shuffle(lines.begin(), lines.end(), random);
    for (const LinePos& pos : lines)
        ASSERT_EQ(states.At(root, pos), expected.at(pos.line)) << pos.line->text;
}

TEST(SyntaxColours, OnceLearntAStateCostsOnlyTheLinesSinceARememberedBlock)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, LongDocument(2000));
    const std::vector<LinePos> lines = SourceLines(root);
    LineStartStates states;
    // Asking for the last line first makes it read all the lines before it, which fills the memory
    // for the questions below.
    states.At(root, lines.back());
    EXPECT_GE(states.LinesRead(), lines.size() - 1);
    EXPECT_GT(states.Remembered(), lines.size() / 100);
    // The longest functions, such as number 17 with both a raw string and an inner block, have 12
    // lines: 1 + 3 + 3 + 4 + 1. That fits in the 16 allowed below on top of the 64.
    for (size_t i = 0; i < lines.size(); i += 37) {
        const std::size_t before = states.LinesRead();
        states.At(root, lines[i]);
        // The spacing of remembered blocks, and the longest function.
        EXPECT_LE(states.LinesRead() - before, 64u + 16u) << i;
    }
}

TEST(SyntaxColours, AnEditForgetsOnlyWhatFollowsItsPlace)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root, LongDocument(300));
    std::vector<LinePos> lines = SourceLines(root);
    LineStartStates states;
    states.At(root, lines.back());
    // Open a raw string in the middle that runs to the end of the document.
    Node* middle = testing::SubAt(root, root.count / 2);
    const LinePos edited{middle, middle->strings.first};
    states.Changing(edited);
    // No later line holds )end", so the raw string stays open and the lines after this one all
    // start inside it.
    edited.line->text = edited.line->text + " R\"end(";
    const auto expected = ReadWholeSource(root);
    // Makes sure that the edit reaches the last line; otherwise an outdated state could pass for a
    // right one.
    ASSERT_EQ(expected.at(lines.back().line).mode, Mode::RawString);
    const std::size_t before = states.LinesRead();
    EXPECT_EQ(states.At(root, lines.back()), expected.at(lines.back().line));
    // Read again from a block before the edit, not from the start.
    EXPECT_LT(states.LinesRead() - before, lines.size() / 2 + 64);
    for (const LinePos& pos : lines)
        ASSERT_EQ(states.At(root, pos), expected.at(pos.line)) << pos.line->text;

    // Blocks removed and added after the place that an edit names.
    Node* removed = root.lastSub->prev;
    // Must come before the deletion, while the block and its line still exist.
    states.Changing({removed, removed->strings.first});
    root.curSub = removed;
    root.DeleteSubNode();
    root.curSub = root.firstSub->next;
    // The new block does not exist yet, so the edit is named by the block it will follow.
    states.Changing({root.curSub, root.curSub->strings.first});
    root.AddAfterSubNode();
    // This raw string ends at the )"; of function 5, so the lines up to there change their start
    // states and those after it do not.
    root.curSub->strings.first->text = "x = R\"(";
    const auto afterwards = ReadWholeSource(root);
    // Collected afresh, since the earlier list still points at the deleted block's lines.
    for (const LinePos& pos : SourceLines(root))
        ASSERT_EQ(states.At(root, pos), afterwards.at(pos.line)) << pos.line->text;
}

}  // namespace
}  // namespace quillet
