/*
 * Checks how a document reads a file: where lines end, which blocks result, and what a load
 * changes in a document already in use. Most tests write bytes to a temporary file, load it, and
 * compare a text dump of the tree; the Load helper does this and also checks that the tree is
 * sound. The others prepare a document with blocks and a display name first, to see what a
 * successful or a failed load leaves of them. One test bounds the memory that the text takes.
 */
#include "document/quillet.h"
#include "file_helpers.h"
#include "model/scanner.h"
#include "model/tree_observer.h"
#include "model/tree_check.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

using namespace std::string_literals;
using testing::DumpTree;
using testing::TempDir;
using testing::WriteBytes;

// A copy of what the tests look at, since the document and its temporary folder are gone when Load
// returns.
struct Loaded {
    bool failed;
    std::string tree;
    bool crLf;
};

Loaded Load(const std::string& bytes)
{
    TempDir directory;
    std::string fileName = directory.File("a.c");
    WriteBytes(fileName, bytes);
    Quillet document;
    // LoadFromFile returns true when it fails, not when it succeeds.
    bool failed = document.LoadFromFile(fileName);
    EXPECT_EQ(CheckTree(document.root), "");
    EXPECT_EQ(document.root.state, StateExpanded);
    return {failed, DumpTree(document.root), document.crLfLineEnds};
}

// The texts are std::string and not C strings, so that a case can hold a NUL byte; such a literal
// needs the s suffix, or it would end at that byte.
struct LoadCase {
    const char* name;
    std::string bytes;
    std::string tree;
    bool crLf;
};

// GoogleTest finds this overload by the type of the argument and prints the name of the case in
// place of its fields.
void PrintTo(const LoadCase& loadCase, std::ostream* out)
{
    *out << loadCase.name;
}

class LoadCases : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadCases, ReadLinesAsTheFileHoldsThem)
{
    Loaded loaded = Load(GetParam().bytes);
    EXPECT_FALSE(loaded.failed);
    EXPECT_EQ(loaded.tree, GetParam().tree);
    // The first line end of the file decides the flag: "a\r\nb\rc\n" sets it, while "a\rb\r\n"
    // does not, although a CR LF follows later.
    EXPECT_EQ(loaded.crLf, GetParam().crLf);
}

// Statements without ";" run on over every following line, so one block shows all the lines
// that the reader made.
const LoadCase loadCases[] = {
    {"EmptyFile", "", "Plain leaf \"\"\n", false},
    {"MissingFinalLineEndIsAdded", "a\nb", "Plain leaf \"a\" \"b\" \"\"\n", false},
    {"FinalLineEndMakesAnEmptyLine", "a\nb\n", "Plain leaf \"a\" \"b\" \"\"\n", false},
    {"OnlyALineEnd", "\n", "Plain leaf \"\"\nPlain leaf \"\"\n", false},
    {"CrLfEndsALine", "a\r\nb\r\n", "Plain leaf \"a\" \"b\" \"\"\n", true},
    {"FirstLineEndDecides", "a\nb\r\nc\n", "Plain leaf \"a\" \"b\" \"c\" \"\"\n", false},
    // As for the compilers, a CR alone ends a line; CR CR LF is two line ends.
    {"LoneCrEndsALine", "a\rb\r\nc\r\r\nd\r", "Plain leaf \"a\" \"b\" \"c\" \"\" \"d\" \"\"\n",
     false},
    {"CrLfAfterALoneCr", "a\r\nb\rc\n", "Plain leaf \"a\" \"b\" \"c\" \"\"\n", true},
    {"NulByteStaysInItsLine", "a\0b;\n"s, "Plain leaf \"a\0b;\"\nPlain leaf \"\"\n"s, false},
};

INSTANTIATE_TEST_SUITE_P(Tables, LoadCases, ::testing::ValuesIn(loadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Load, LongLinesAreReadWhole)
{
    // The length includes the ";" that ends the statement, so 1024 means 1023 letters and the
    // semicolon.
    for (size_t length : {1023u, 1024u, 5000u, 200000u}) {
        std::string line(length - 1, 'x');
        line += ';';
        Loaded loaded = Load(line + "\nnext;\n");
        // Not EXPECT_EQ: a failure would print the line.
        EXPECT_TRUE(loaded.tree ==
                    "Plain leaf \"" + line + "\"\nPlain leaf \"next;\"\nPlain leaf \"\"\n")
            << length;
    }
}

// A file's characters are kept once, plus what the analysis makes anew: stray closing
// braces, thousands to a line, are blanked out in one copy of the line, not one per brace.
TEST(Load, StrayClosingBracesCostOneCopyOfTheirLine)
{
    for (const size_t braces : {10u, 10000u, 100000u}) {
        std::string bytes;
        for (int line = 0; line < 20; ++line)
            bytes += std::string(braces, '}') + "\n";
        bytes += "int a;\n";
        Quillet document;
        document.LoadFromBytes(bytes);
        // The blanked braces leave empty lines when saved, so 20 line ends come before the
        // declaration.
        EXPECT_EQ(document.SourceText(), std::string(20, '\n') + "int a;\n") << braces;
        // With 100000 braces to a line the file has 2000027 bytes and the limit is 7048657. One
        // copy of the line for each brace would take about 200 thousand million bytes.
        EXPECT_LT(document.TextBytes(), 3 * bytes.size() + 1024 * 1024) << braces;
    }
}

TEST(Load, FileThatCannotBeReadLeavesTheDocumentAlone)
{
    TempDir directory;
    // Two ways to fail: a file that does not exist, and a path that names a folder.
    for (const std::string& fileName : {directory.File("missing.c"), directory.Path()}) {
        Quillet document;
        // The root's own line holds the display name. It is set together with some blocks, so that
        // a load that clears anything before it fails would show.
        document.root.strings.first->text = "shown.c";
        testing::BuildTree(document.root, "Plain closed \"f()\"\n  Plain leaf \"x;\"\n");
        const std::string before = DumpTree(document.root);
        std::vector<std::string> messages;
        document.showMessage = [&](const std::string& message) { messages.push_back(message); };
        EXPECT_TRUE(document.LoadFromFile(fileName));
        // The whole list is compared, so a second message would fail as well as a missing one.
        EXPECT_EQ(messages, std::vector<std::string>{"Can't open file: " + fileName});
        EXPECT_EQ(DumpTree(document.root), before);
        EXPECT_EQ(document.root.strings.first->text, "shown.c");
    }
}

TEST(Load, ReplacesTheBlocksAndKeepsTheDisplayName)
{
    TempDir directory;
    std::string fileName = directory.File("b.c");
    WriteBytes(fileName, "int x;\n");
    Quillet document;
    document.root.strings.first->text = "shown.c";
    testing::BuildTree(document.root, "Plain closed \"f()\"\n  Plain leaf \"x;\"\n");
    EXPECT_FALSE(document.LoadFromFile(fileName));
    EXPECT_EQ(CheckTree(document.root), "");
    EXPECT_EQ(DumpTree(document.root), "Plain leaf \"int x;\"\nPlain leaf \"\"\n");
    // The load replaces the blocks below the root but leaves the root's own single line alone.
    EXPECT_EQ(document.root.strings.count, 1);
    EXPECT_EQ(document.root.strings.first->text, "shown.c");
}

// Counts what the tree tells it.
struct CountingObserver : TreeObserver {
    void NodeDeleting(Node&) override { ++calls; }
    void LineDeleting(StringsOfNode&, StringOfNode&) override { ++calls; }
    void LinesMoved(StringsOfNode&, StringsOfNode&, StringOfNode&, StringOfNode&) override
    {
        ++calls;
    }
    int calls = 0;
};

TEST(Load, TellsTheObserverNothingAndKeepsIt)
{
    TempDir directory;
    std::string fileName = directory.File("d.c");
    WriteBytes(fileName, "f() {\n  x; y;\n}\n");
    Quillet document;
    // The document needs blocks before the load; otherwise there would be nothing to drop and a
    // silent observer would prove little.
    testing::BuildTree(document.root, "Plain closed \"g()\"\n  Plain leaf \"z;\"\n");
    CountingObserver observer;
    TreeObserver* previous = SetTreeObserver(&observer);
    EXPECT_FALSE(document.LoadFromFile(fileName));
    EXPECT_EQ(CurrentTreeObserver(), &observer);
    // The observer is shared by all trees and lives on this stack frame, so the previous one is
    // put back before it goes away. The document is destroyed after the observer and must not
    // report to it.
    SetTreeObserver(previous);
    EXPECT_EQ(observer.calls, 0);
}

// The document tells the analysis that it loads: no caller has to.
TEST(Load, TakesTheIndentationOutOfStatements)
{
    TempDir directory;
    std::string fileName = directory.File("c.c");
    WriteBytes(fileName, "  a;\n");
    Quillet document;
    EXPECT_FALSE(document.LoadFromFile(fileName));
    // The two blanks before "a;" are layout and not text, so the tree holds the statement without
    // them.
    EXPECT_EQ(DumpTree(document.root), "Plain leaf \"a;\"\nPlain leaf \"\"\n");
}

}  // namespace
}  // namespace quillet
