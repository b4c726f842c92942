/*
 * Checks how a document tree turns into source text and how that text reaches the disk. The first
 * half builds trees from a compact text notation, or loads generated source, and compares the
 * written bytes exactly, including the pieces handed to a sink callback. The second half saves one
 * small document into a fresh temporary directory and looks at the file's bytes, its permission
 * bits, the names left in the directory and the messages shown. Throughout, SaveToFile and
 * LoadFromFile return true on failure, so a successful save is checked with EXPECT_FALSE.
 */
#include "document/quillet.h"
#include "file_helpers.h"
#include "model/scanner.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {
namespace {

using testing::BuildTree;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Builds a new document per call, so no state passes from one case to the next. The line end flag
// is set before SourceText runs, because the text is produced with it.
std::string Written(const std::string& tree, bool crLf = false)
{
    Quillet document;
    BuildTree(document.root, tree);
    document.crLfLineEnds = crLf;
    return document.SourceText();
}

// In this notation two spaces of indentation mean one level of nesting, and the quoted strings
// after the kind are the block's lines. A closed block comes out with braces around its children,
// which are indented by four spaces per level; a leaf comes out as its lines alone.
const char* const nineLineExample =
    "Plain closed \"L1\"\n"
    "  Plain leaf \"L2\"\n"
    "  If closed \"L3\"\n"
    "    Plain leaf \"L4\"\n"
    "Plain leaf \"\"\n";

TEST(Write, NineLineExample)
{
    // The empty last block is the file's final line end: the ninth line is that line end.
    const std::string lines = "L1\n{\n    L2\n    L3\n    {\n        L4\n    }\n}\n";
    EXPECT_EQ(Written(nineLineExample), lines);
    // With a further block after it, the empty leaf is no longer last and becomes a real blank
    // line, while the new last block still gets a line end.
    EXPECT_EQ(Written(std::string(nineLineExample) + "Plain leaf \"x;\"\n"),
              lines + "\nx;\n");
}

TEST(Write, CrLfLineEndsWhenTheFileHadThem)
{
    // The flag changes the separators alone: braces and indentation match the case above byte for
    // byte.
    EXPECT_EQ(Written(nineLineExample, true),
              "L1\r\n{\r\n    L2\r\n    L3\r\n    {\r\n        L4\r\n    }\r\n}\r\n");
}

// Statements one per line, `bytes` or a little more in all.
std::string ManyStatements(size_t bytes)
{
    std::string text;
    // The check comes before each append, so the text overshoots by less than one statement:
    // asking for 12 bytes gives two statements of 11 bytes each. The running number makes the
    // lines differ, so pieces that were swapped, lost or repeated would show up in a comparison.
    for (int i = 0; text.size() < bytes; ++i)
        text += "x" + std::to_string(i) + " = f(y);\n";
    return text;
}

TEST(Write, LargeTextGoesOutInPiecesInOrder)
{
    Quillet document;
    const std::string text = ManyStatements(3 << 20);
    document.LoadFromBytes(text);

    std::vector<std::string> pieces;
    EXPECT_TRUE(document.WriteSource([&](std::string_view piece) {
        pieces.emplace_back(piece);
        return true;
    }));
    // The text is at least 3145728 bytes, and the next test holds a piece below 1048576 + 4096 =
    // 1052672 bytes, so two pieces could not carry it.
    EXPECT_GE(pieces.size(), 3u);
    std::string joined;
    for (const std::string& piece : pieces)
        joined += piece;
    EXPECT_EQ(joined, text);
    // Writing leaves the document as it was, so a second pass gives the same text.
    EXPECT_EQ(document.SourceText(), text);

    int calls = 0;
    // A sink that returns false ends the writing at once, and WriteSource passes the failure on.
    // As this text needs several pieces, going on regardless would raise the count above one.
    EXPECT_FALSE(document.WriteSource([&](std::string_view) {
        ++calls;
        return false;
    }));
    EXPECT_EQ(calls, 1);
}

// No piece grows far past its size, whatever the shape: many bodies closing in a row, or one
// block of many lines.
TEST(Write, PiecesStayNearTheirSizeInEveryShape)
{
    // Only 30000 bytes go in, but each brace opens a deeper level, so the indentation makes the
    // output far larger than the input.
    const std::string deepNest = std::string(30000, '{');
    std::string longComment = "/*\n";
    for (int i = 0; i < 100000; ++i)
        longComment += "   a line of a long comment\n";
    longComment += "*/\n";
    for (const std::string& text : {deepNest, longComment, ManyStatements(3 << 20)}) {
        Quillet document;
        document.LoadFromBytes(text);
        size_t largest = 0;
        size_t total = 0;
        document.WriteSource([&](std::string_view piece) {
            largest = std::max(largest, piece.size());
            total += piece.size();
            return true;
        });
        // Guards the size check below from passing on output too small to need splitting. The
        // comment, for example, has 100000 lines of 28 bytes, about 2.8 million against a bound of
        // 2097152. The first 20 characters tell which shape failed.
        EXPECT_GT(total, size_t{2} << 20) << text.substr(0, 20);
        // The 4096 bytes above 1 MiB leave room for a piece to run a little over before it is
        // handed out.
        EXPECT_LT(largest, (size_t{1} << 20) + 4096) << text.substr(0, 20);
    }
}

TEST(Write, NewDocumentWritesAnEmptyFile)
{
    Quillet document;
    EXPECT_EQ(document.SourceText(), "");
}

struct WriteCase {
    const char* name;
    const char* tree;
    std::string bytes;
};

// GoogleTest finds this overload through the argument's namespace and prints the name in place of
// a dump of the struct.
void PrintTo(const WriteCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class WriteCases : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteCases, WriteTheTreeAsSource)
{
    EXPECT_EQ(Written(GetParam().tree), GetParam().bytes) << GetParam().name;
}

// Backslashes are unescaped twice, by C++ and by the tree notation, so four in a tree string make
// one in the line. A line after a trailing backslash keeps column 0 if indentation would change a
// token: "+\" followed by "+b;" forms "++", and blanks inside a string literal would become part
// of it. After a blank, as in "1 \", the next line is indented as usual. Without a remembered
// closing, "struct S" ends in "};" and the control statements in "}"; "semi" and "bare" override
// that choice.
const WriteCase writeCases[] = {
    {"BareBraceBlock", "Plain closed \"\"\n  Plain leaf \"x;\"\nPlain leaf \"y;\"\n",
     "{\n    x;\n}\ny;\n"},
    {"EmptyFirstHeaderLineIsLeftOut",
     "Plain closed \"\" \"h()\"\n  Plain leaf \"x;\"\nPlain leaf \"\"\n", "h()\n{\n    x;\n}\n"},
    {"EmptyLineOfADeepLeafIsItsIndentation",
     "Plain closed \"a\"\n  Plain closed \"b\"\n    Plain leaf \"\"\n    Plain leaf \"c;\"\n",
     "a\n{\n    b\n    {\n        \n        c;\n    }\n}\n"},
    {"ClosingByKind",
     "If closed \"if (a)\"\n  Plain leaf \"x;\"\n"
     "Else closed \"else\"\n  Plain leaf \"x;\"\n"
     "Do closed \"do\"\n  Plain leaf \"x;\"\n"
     "For closed \"for (;;)\"\n  Plain leaf \"x;\"\n"
     "While closed \"while (a)\"\n  Plain leaf \"x;\"\n"
     "Switch closed \"switch (a)\"\n  Plain leaf \"x;\"\n"
     "Plain closed \"struct S\"\n  Plain leaf \"x;\"\n",
     "if (a)\n{\n    x;\n}\nelse\n{\n    x;\n}\ndo\n{\n    x;\n}\n"
     "for (;;)\n{\n    x;\n}\nwhile (a)\n{\n    x;\n}\nswitch (a)\n{\n    x;\n}\n"
     "struct S\n{\n    x;\n};\n"},
    {"TryAndCatchCloseBare",
     "Plain closed \"try\"\n  Plain leaf \"f();\"\n"
     "Plain closed \"catch (...)\"\n  Plain leaf \"g();\"\n",
     "try\n{\n    f();\n}\ncatch (...)\n{\n    g();\n}\n"},
    {"RememberedClosingWins",
     "If closed semi \"if (x) return\"\n  Plain leaf \"1, 2\"\n"
     "Plain closed bare \"typedef struct\"\n  Plain leaf \"int a;\"\nPlain leaf \"T;\"\n",
     "if (x) return\n{\n    1, 2\n};\ntypedef struct\n{\n    int a;\n}\nT;\n"},
    {"CollapsedAndExpandedAlike",
     "Plain closed \"a\"\n  Plain leaf \"x;\"\nPlain open \"b\"\n  Plain leaf \"y;\"\n",
     "a\n{\n    x;\n}\nb\n{\n    y;\n}\n"},
    {"ContinuationLinesAreIndentedToo",
     "Plain closed \"f()\"\n  Plain leaf \"x = g(a,\" \"      b);\"\n",
     "f()\n{\n    x = g(a,\n          b);\n}\n"},
    {"LineContinuingALiteralIsNotIndented",
     "Plain closed \"f()\"\n  Plain leaf \"s = \\\"a\\\\\" \"  b\\\\\" \"c\\\";\"\n",
     "f()\n{\n    s = \"a\\\n  b\\\nc\";\n}\n"},
    {"LiteralEndedByEvenBackslashes",
     "Plain closed \"f()\"\n  Plain leaf \"s = \\\"a\\\\\\\\\\\"\" \"t;\"\n",
     "f()\n{\n    s = \"a\\\\\"\n    t;\n}\n"},
    {"LiteralsInDirectivesAreNotLookedFor",
     "Plain closed \"f()\"\n  Plain leaf \"#define S \\\"a\\\\\" \"  b\\\"\"\n",
     "f()\n{\n    #define S \"a\\\n      b\"\n}\n"},
    {"LineThatASpliceJoinsToATokenIsNotIndented",
     "Plain closed \"f()\"\n  Plain leaf \"#i\\\\\" \"f A\" \"x = a +\\\\\" \"+b;\"\n",
     "f()\n{\n    #i\\\nf A\n    x = a +\\\n+b;\n}\n"},
    {"LineThatASpliceJoinsAfterABlankIsIndented",
     "Plain closed \"f()\"\n  Plain leaf \"#define A 1 \\\\\" \"+ 2\" \"x = a\\\\\" \" + b;\"\n",
     "f()\n{\n    #define A 1 \\\n    + 2\n    x = a\\\n     + b;\n}\n"},
    {"QuotesInCommentsDoNotCount",
     "Plain closed \"f()\"\n  Plain leaf \"/* \\\" \\\\\" \"*/ x; // \\\"\\\\\" \"y;\"\n",
     "f()\n{\n    /* \" \\\n    */ x; // \"\\\n    y;\n}\n"},
    {"LastLineOfTheLastBlockStandsForTheLineEnd",
     "Plain leaf \"x = 1\" \"+ 2\" \"\"\n", "x = 1\n+ 2\n"},
    {"EmptyLastLineOfADeepBlockIsWritten", "Plain closed \"f()\"\n  Plain leaf \"x\" \"\"\n",
     "f()\n{\n    x\n    \n}\n"},
};

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Tables, WriteCases, ::testing::ValuesIn(writeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Write, NulBytesAreWrittenAsTheyAre)
{
    Quillet document;
    BuildTree(document.root, "Plain leaf \"x\"\n");
    // The explicit length of 4 keeps the bytes after the NUL, which would otherwise end the string
    // at "a". The text goes straight into the node because the notation is passed as a C string.
    document.root.firstSub->strings.first->text = std::string("a\0b;", 4);
    EXPECT_EQ(document.SourceText(), std::string("a\0b;\n", 5));
}

class Save : public ::testing::Test {
protected:
    Save()
    {
        // This tree is what the member text spells out in bytes; the two must change together.
        BuildTree(document.root, "Plain closed \"f()\"\n  Plain leaf \"x;\"\n");
        document.showMessage = [this](const std::string& message) {
            messages.push_back(message);
        };
    }

    // stat follows links, so for a link this gives the mode of the file behind it. The mask drops
    // the file type bits and keeps the permissions with the setuid, setgid and sticky bits.
    static mode_t Mode(const std::string& fileName)
    {
        struct stat status {};
        EXPECT_EQ(stat(fileName.c_str(), &status), 0);
        return status.st_mode & 07777;
    }

    // The names in the test's directory, to see that no temporary file stays behind.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory.Path()))
            names.push_back(entry.path().filename().string());
        // A directory iterator promises no order, so the names are sorted to compare with a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

    const std::string text = "f()\n{\n    x;\n}\n";
    TempDir directory;
    // Held by pointer: a node's destructor may throw (under an integrity trap), which the
    // fixture's destructor must not declare.
    std::unique_ptr<Quillet> documentHolder = std::make_unique<Quillet>();
    // Bound to what the holder owns, so the holder has to be declared first.
    Quillet& document = *documentHolder;
    std::vector<std::string> messages;
};

TEST_F(Save, WritesANewFileWithTheUsualPermissions)
{
    std::string fileName = directory.File("new.c");
    EXPECT_FALSE(document.SaveToFile(fileName));
    EXPECT_EQ(ReadBytes(fileName), text);
    // The mask can only be read by setting it, so it is set to 0 and put back at once.
    mode_t mask = umask(0);
    umask(mask);
    // With a mask of 022, for example, the new file gets 0644.
    EXPECT_EQ(Mode(fileName), 0666 & ~mask);
    EXPECT_EQ(Names(), std::vector<std::string>{"new.c"});
    EXPECT_TRUE(messages.empty());
}

TEST_F(Save, ReplacesAnOldFileAndKeepsItsPermissions)
{
    std::string fileName = directory.File("old.c");
    // The old content is longer than the 15 new bytes, so a leftover tail would show in the
    // comparison.
    WriteBytes(fileName, "old text that is longer than the new one\n");
    // The execute bits in 0751 could not come from the 0666 default of a new file, so finding them
    // again shows that the mode was carried over.
    chmod(fileName.c_str(), 0751);
    EXPECT_FALSE(document.SaveToFile(fileName));
    EXPECT_EQ(ReadBytes(fileName), text);
    EXPECT_EQ(Mode(fileName), 0751u);
    EXPECT_EQ(Names(), std::vector<std::string>{"old.c"});
}

TEST_F(Save, ThroughALinkReplacesTheFileItLeadsTo)
{
    std::filesystem::create_directory(directory.File("real"));
    std::string target = directory.File("real/target.c");
    WriteBytes(target, "old\n");
    chmod(target.c_str(), 0640);
    std::string link = directory.File("link.c");
    // A relative link target is resolved from the link's own folder, not from the working
    // directory.
    std::filesystem::create_symlink("real/target.c", link);
    std::string chain = directory.File("chain.c");
    std::filesystem::create_symlink(link, chain);

    // The save has to follow two links, chain.c to link.c to real/target.c. Renaming a new file
    // over the given name would replace the link instead, which the is_symlink checks would catch.
    EXPECT_FALSE(document.SaveToFile(chain));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_symlink(chain));
    EXPECT_EQ(ReadBytes(target), text);
    EXPECT_EQ(Mode(target), 0640u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"chain.c", "link.c", "real"}));
}

TEST_F(Save, DanglingLinkCreatesTheFileItNames)
{
    std::string link = directory.File("link.c");
    // Nothing named made.c exists yet; the save has to create it beside the link and leave the
    // link in place.
    std::filesystem::create_symlink("made.c", link);
    EXPECT_FALSE(document.SaveToFile(link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(directory.File("made.c")), text);
}

TEST_F(Save, FolderThatDoesNotExistCannotBeOpened)
{
    std::string fileName = directory.File("missing/a.c");
    EXPECT_TRUE(document.SaveToFile(fileName));
    EXPECT_EQ(messages, std::vector<std::string>{"Can't open file: " + fileName});
    // The missing folder is not created on the way.
    EXPECT_TRUE(Names().empty());
}

TEST_F(Save, FolderIsNotAFile)
{
    EXPECT_TRUE(document.SaveToFile(directory.Path()));
    // Comparing the whole list also checks that the message is shown exactly once.
    EXPECT_EQ(messages, std::vector<std::string>{"Can't open file: " + directory.Path()});
}

TEST_F(Save, PlaceWhereNoFileCanBeMadeCannotBeOpened)
{
    // No user, the superuser included, can create a file in /proc.
    for (const std::string fileName : {"/proc/quillet-test.c", "/proc/version"}) {
        // Messages add up over the loop, and each round expects just its own.
        messages.clear();
        EXPECT_TRUE(document.SaveToFile(fileName));
        EXPECT_EQ(messages, std::vector<std::string>{"Can't open file: " + fileName});
    }
}

TEST_F(Save, ReadOnlyFolderCannotBeOpened)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop the superuser";
    std::string fileName = directory.File("a.c");
    WriteBytes(fileName, "old\n");
    // Without write permission on the folder no entry can be created or renamed in it. The file's
    // own mode is not touched here, so the refusal comes from the folder.
    chmod(directory.Path().c_str(), 0555);
    EXPECT_TRUE(document.SaveToFile(fileName));
    // Restored before the checks, since removing the folder's entries later needs write permission
    // on it.
    chmod(directory.Path().c_str(), 0755);
    EXPECT_EQ(messages, std::vector<std::string>{"Can't open file: " + fileName});
    EXPECT_EQ(ReadBytes(fileName), "old\n");
}

TEST_F(Save, ReadOnlyFileCannotBeOpened)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop the superuser";
    std::string fileName = directory.File("a.c");
    WriteBytes(fileName, "old\n");
    // The folder stays writable, so the system would allow a rename over this file; the save has
    // to respect the file's own mode.
    chmod(fileName.c_str(), 0444);
    EXPECT_TRUE(document.SaveToFile(fileName));
    EXPECT_EQ(messages, std::vector<std::string>{"Can't open file: " + fileName});
    EXPECT_EQ(ReadBytes(fileName), "old\n");
}

TEST_F(Save, FullDiskKeepsTheOldFileAndSaysWhy)
{
    std::string fileName = directory.File("big.c");
    const std::string old = "the old text\n";
    WriteBytes(fileName, old);
    // Text of several pieces, so that the disk fills after some of them have been written.
    document.LoadFromBytes(ManyStatements(3 << 20));

    // A file size limit makes writes fail as a full disk would, for every user.

    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    // The limit is 1572864 bytes, half of the text, so the failure comes partway through. Only the
    // soft limit is lowered, which lets an ordinary user raise it again.
    small.rlim_cur = 3 << 19;
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, whose text closes the expected message.
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = document.SaveToFile(fileName);
    // The limit holds for the whole process, so it is lifted before anything else writes, and the
    // signal handler returns only after that.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(failed);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Can't write file: " + fileName + ": File too large");
    EXPECT_EQ(ReadBytes(fileName), old);
    // The partly written temporary file has to be gone as well.
    EXPECT_EQ(Names(), std::vector<std::string>{"big.c"});
}

TEST_F(Save, SavedFileLoadsBackToTheSameBytes)
{
    std::string fileName = directory.File("a.c");
    document.crLfLineEnds = true;
    EXPECT_FALSE(document.SaveToFile(fileName));
    Quillet loaded;
    EXPECT_FALSE(loaded.LoadFromFile(fileName));
    EXPECT_TRUE(loaded.crLfLineEnds);
    // Saving from the second document overwrites the first result, so the bytes compared below
    // come from what was loaded, with the line end style detected from the file.
    EXPECT_FALSE(loaded.SaveToFile(fileName));
    EXPECT_EQ(ReadBytes(fileName), "f()\r\n{\r\n    x;\r\n}\r\n");
}

}  // namespace
}  // namespace quillet
