/*
 * Checks that a document saved with its layout kept gives back the bytes it was read from, and
 * that an edit rewrites just the touched lines in the style of the file. KeptDocument loads the
 * bytes, finds a line in the tree, changes it together with the re-analysis and the undo step, and
 * hands out the saved text. The tests compare that text with expected files, compare its tokens
 * with those of the canonical writer, and undo the edits to get the first bytes again. Other tests
 * cover the detection of a layout, the writer's own layouts and the line numbers of the file as
 * saved. Tests on real files need headers on the machine or a folder named in the environment, and
 * are skipped without them.
 */
#include "document/code_guard.h"
#include "document/layout_style.h"
#include "document/quillet.h"
#include "file_helpers.h"
#include "model/analyse.h"
#include "model/edit_history.h"
#include "model/reanalyse.h"
#include "model/scanner.h"
#include "model/tree_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

namespace quillet {
namespace {

using testing::TempDir;
using testing::WriteBytes;

// A document read as the Open command reads a file, with the layout kept on saving.
class KeptDocument {
public:
    explicit KeptDocument(std::string_view bytes)
    {
        document.LoadFromBytes(bytes);
        document.keepLayout = true;
    }

    // The first line of the tree whose text holds `from`, and its block.
    bool Find(std::string_view from, Node*& node, StringOfNode*& line)
    {
        // The walk is depth first: the lines of a block, then its sub-blocks, then the next block.
        // It starts below the root, so the root's own line, the display name, is not searched. The
        // tree must hold at least one block, which a loaded document has even for empty text. When
        // nothing is found, node and line stay as the caller set them.
        Node* n = document.root.firstSub;
        for (;;) {
            for (StringOfNode* l = n->strings.first;; l = l->next) {
                if (l->text.view().find(from) != std::string_view::npos) {
                    node = n;
                    line = l;
                    return true;
                }
                // A list ends with an element whose next is itself, not null, so a test for null
                // would loop here for good.
                if (l->next == l)
                    break;
            }
            if (n->count > 0) {
                n = n->firstSub;
                continue;
            }
            // Blocks end their list in the same way. From a last block the walk climbs until an
            // ancestor has a following block; reaching the root means that the whole tree was
            // seen.
            while (n->next == n) {
                n = n->parent;
                if (n->IsRoot())
                    return false;
            }
            n = n->next;
        }
    }

    // Replaces `from` with `to` in the first line that holds it, as typing there would, with
    // the re-analysis that follows a key, recorded as a step of the history.
    void Edit(std::string_view from, std::string_view to)
    {
        Node* node = nullptr;
        StringOfNode* line = nullptr;
        // A failed ASSERT leaves this method but not the test that called it, so the checks after
        // the call still run, on an unedited document.
        ASSERT_TRUE(Find(from, node, line)) << from;
        // The step opens before the text changes and closes after the re-analysis, so one undo
        // takes back both the typed text and the blocks that were rebuilt for it.
        history.Begin({node, line, 0});
        std::string text = line->text.str();
        // Only the first occurrence in the line is replaced. The search cannot fail, because Find
        // chose the line by the same text.
        text.replace(text.find(from), from.size(), to);
        line->text = text;
        node->RefreshFirstLine();
        curNode = node;
        curLine = line;
        ViewCursor view{curNode, curLine, cursorCol, scrollCol, cursorRow, topPos, topRow};
        // The level passed is that of the parent, but not below 1: a statement at level 3 gives 2,
        // while one at level 1 gives 1 and not 0.
        Reanalyse(view, *node, node->level > 1 ? node->level - 1 : node->level);
        history.End({curNode, curLine, 0}, true, EditKind::Other, nullptr);
        // CheckTree describes what is wrong with the tree; an empty text means that it is sound.
        ASSERT_EQ(CheckTree(document.root), "");
    }

    void UndoAll()
    {
        // Undo returns false once no step is left, which ends the loop. The place it reports for
        // the cursor is not used here.
        CursorPlace cursor;
        while (history.Undo(cursor)) {
        }
    }

    // The result follows keepLayout as it stands at the call, so a test that switches it off gets
    // the canonical text from the same tree.
    std::string Saved() { return document.SourceText(); }

    Quillet document;
    EditHistory history;

private:
    // The cursor and view state lasts from one Edit to the next, as in an editor; block and line
    // are null until the first Edit.
    Node* curNode = nullptr;
    StringOfNode* curLine = nullptr;
    int cursorCol = 0;
    int scrollCol = 0;
    int cursorRow = 1;
    LinePos topPos;
    int topRow = 1;
};

// The tokens of `written` are those of what the canonical writer makes of the same tree.
void ExpectCanonicalTokens(Quillet& document, const std::string& written)
{
    // The same tree is written twice, so a difference comes from the writing and not from the
    // reading. keepLayout is set to true afterwards whatever it was before, so a caller that wants
    // it off must switch it off again.
    document.keepLayout = false;
    const std::string canonical = document.SourceText();
    document.keepLayout = true;
    CodeComparison comparison(canonical);
    // Finish runs only if Add accepted the text; the line and the reason in the message come from
    // the comparison after that.
    const bool same = comparison.Add(written) && comparison.Finish();
    EXPECT_TRUE(same) << "line " << comparison.Line() << ": " << comparison.What() << "\n"
                      << written;
}

// One edit of a small file. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits or underscores. The texts are C strings, so a file here cannot contain
// a NUL byte.
struct EditCase {
    const char* name;
    const char* file;
    const char* from;  // replaced, in the first line that holds it, by `to`
    const char* to;
    const char* saved;
};

// The expected text is the whole file, so a change to an untouched line fails too. In the case of
// odd indentation, "b();" had three blanks and is written anew with six, like "a();" before it,
// while the tab and two blanks of "c();" stay. Where "int a; int b;" share a line, editing the
// second gives both a line of their own. Typing "if (x) {" in place of a statement gives a body
// with an empty line and a closing brace, its opening brace attached as in the rest of the file.
const EditCase editCases[] = {
    {"TabsAttachedOneStatement",
     "int f(int a) {\n\tif (a) {\n\t\treturn 1;\n\t} else {\n\t\treturn 2;\n\t}\n}\n",
     "return 1;", "return 10;",
     "int f(int a) {\n\tif (a) {\n\t\treturn 10;\n\t} else {\n\t\treturn 2;\n\t}\n}\n"},
    {"TabsAttachedHeader",
     "int f(int a) {\n\tif (a) {\n\t\treturn 1;\n\t}\n\treturn 0;\n}\n",
     "if (a)", "if (a > 1)",
     "int f(int a) {\n\tif (a > 1) {\n\t\treturn 1;\n\t}\n\treturn 0;\n}\n"},
    {"TabsAttachedElseHeaderCuddles",
     "void g() {\n\tif (a) {\n\t\tx();\n\t} else {\n\t\ty();\n\t}\n}\n",
     "else", "else if (b)",
     "void g() {\n\tif (a) {\n\t\tx();\n\t} else if (b) {\n\t\ty();\n\t}\n}\n"},
    {"AllmanFourBlanksComment",
     "// head\nint main()\n{\n    /* keep  this */\n    int x = 1;   // note\n\n"
     "    return x;\n}\n",
     "return x;", "return x + 1;",
     "// head\nint main()\n{\n    /* keep  this */\n    int x = 1;   // note\n\n"
     "    return x + 1;\n}\n"},
    {"AllmanHeaderKeepsBraceOnItsLine",
     "void h()\n{\n    while (a)\n    {\n        a--;\n    }\n}\n",
     "while (a)", "while (a > 0)",
     "void h()\n{\n    while (a > 0)\n    {\n        a--;\n    }\n}\n"},
    {"TwoBlanksAttached",
     "struct S {\n  int a;\n  int b;\n};\nint k(S s) {\n  return s.a;\n}\n",
     "int b;", "long b;",
     "struct S {\n  int a;\n  long b;\n};\nint k(S s) {\n  return s.a;\n}\n"},
    {"OddIndentationOfUntouchedLinesStays",
     "void f() {\n      a();\n   b();\n\t  c();\n}\n",
     "b();", "bb();",
     "void f() {\n      a();\n      bb();\n\t  c();\n}\n"},
    {"TabbedContinuationLinesKeepTheirTabs",
     "int f(int a,\n\t\tint b);\nint g;\n",
     "int b);", "long b);",
     "int f(int a,\n\t\tlong b);\nint g;\n"},
    {"StatementsSharingALineAreWrittenApart",
     "void f() {\n\tint a; int b;\n\tint c;\n}\n",
     "int b;", "int bb;",
     "void f() {\n\tint a;\n\tint bb;\n\tint c;\n}\n"},
    {"CrLfLineEndsAndNoFinalLineEnd",
     "int a;\r\nint b;\r\n\r\nint c;",
     "int b;", "int d;",
     "int a;\r\nint d;\r\n\r\nint c;"},
    {"ByteOrderMarkStaysWhenTheFirstLineChanges",
     "\xEF\xBB\xBFint a;\nint b;\n",
     "int a;", "int z;",
     "\xEF\xBB\xBFint z;\nint b;\n"},
    {"NewBodyTypedInAStatementTakesTheFileStyle",
     "void f() {\n\tx = 1;\n\ty = 2;\n}\n",
     "x = 1;", "if (x) {",
     "void f() {\n\tif (x) {\n\n\t}\n\ty = 2;\n}\n"},
    {"ClosingBraceOfADoCuddlesItsWhile",
     "void f() {\n\tdo {\n\t\tx++;\n\t} while (x < 3);\n}\n",
     "while (x < 3);", "while (x < 4);",
     "void f() {\n\tdo {\n\t\tx++;\n\t} while (x < 4);\n}\n"},
};

class KeptLayoutEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(KeptLayoutEdits, ChangeOnlyTheEditedLinesInTheFileStyle)
{
    const EditCase& edit = GetParam();
    KeptDocument kept(edit.file);
    // Checked before the edit, so that a failure in plain copying is not taken for one caused by
    // the edit.
    EXPECT_EQ(kept.Saved(), edit.file) << "unedited";
    kept.Edit(edit.from, edit.to);
    const std::string saved = kept.Saved();
    EXPECT_EQ(saved, edit.saved);
    ExpectCanonicalTokens(kept.document, saved);
    kept.UndoAll();
    // Undo has to bring back the layout as well as the code: two statements that the edit wrote
    // apart must share their line again.
    EXPECT_EQ(kept.Saved(), edit.file) << "after undo";
}

INSTANTIATE_TEST_SUITE_P(Files, KeptLayoutEdits, ::testing::ValuesIn(editCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeptLayout, OffSavesTheCanonicalLayoutAsBefore)
{
    const std::string file = "int f() {\n\treturn 1;\n}\n";
    KeptDocument kept(file);
    kept.document.keepLayout = false;
    // Compared both with the Format helper and with a literal text, so that a change that alters
    // both writers alike still shows.
    EXPECT_EQ(kept.Saved(), testing::Format(file));
    EXPECT_EQ(kept.Saved(), "int f()\n{\n    return 1;\n}\n");
}

TEST(KeptLayout, EditorConfigDecidesTheIndentationOfWhatIsWrittenAnew)
{
    TempDir directory;
    // By the EditorConfig rules "root = true" ends the search in parent folders, so a settings
    // file above the temporary folder cannot change the result.
    WriteBytes(directory.File(".editorconfig"),
               "root = true\n[*.c]\nindent_style = space\nindent_size = 3\n");
    const std::string path = directory.File("f.c");
    KeptDocument kept("void f() {\n\ta();\n\tb();\n}\n");
    // Only the path is needed to find the settings; the file f.c itself is not created. The
    // indentation comes from the settings, three blanks against the tabs of the text, while the
    // attached braces, about which the settings say nothing, still come from the text.
    kept.document.DetectStyle(path);
    EXPECT_FALSE(kept.document.keptStyle.tabs);
    EXPECT_EQ(kept.document.keptStyle.indentWidth, 3);
    EXPECT_TRUE(kept.document.keptStyle.attachBraces);
    kept.Edit("b();", "c();");
    // The untouched "a();" keeps its tab; the edited line gets three blanks even though its
    // neighbour is indented with a tab.
    EXPECT_EQ(kept.Saved(), "void f() {\n\ta();\n   c();\n}\n");
}

// The values of a Layout are, in order: whether tabs indent, the width of a step, and whether an
// opening brace stays on the line of its header.
struct StyleCase {
    const char* text;
    Layout layout;
};

TEST(DetectLayout, FindsTabsBlankStepsAndBracePlacement)
{
    // With tabs the width is reported as 4. In the third text the step is three blanks, although
    // the comment has lines with four and the initializer goes on at six. A text without
    // indentation or braces gives four blanks and braces on their own lines.
    const StyleCase cases[] = {
        {"int f() {\n\tif (a) {\n\t\tb();\n\t}\n}\n", {true, 4, true}},
        {"int f()\n{\n  if (a)\n  {\n    b();\n  }\n}\n", {false, 2, false}},
        {"int f() {\n   g();\n   /*\n    * x\n    */\n   int a[] = {\n      1, 2 };\n}\n",
         {false, 3, true}},
        {"int x;\n", {false, 4, false}},
    };
    for (const StyleCase& one : cases)
        EXPECT_EQ(DetectLayout(one.text), one.layout) << one.text;
}

// Every layout of the writer reads back as the same tree, and writes the same text again.
TEST(WriterLayouts, ReadBackAsTheSameTree)
{
    // The text mixes shapes whose braces or line ends a layout could disturb: a comment after a
    // header, several bodies on one line, an initializer, an empty statement and a continued
    // directive.
    const std::string file =
        "#include <x.h>\n"
        "namespace n {\n"
        "int f(int a) // why\n"
        "{\n"
        "    if (a) { return 1; } else if (a < 0) { return -1; }\n"
        "    else { a++; }\n"
        "    do { a--; } while (a > 0);\n"
        "    switch (a) { case 1: break; default: ; }\n"
        "    int t[] = { 1, 2 };\n"
        "    try { g(); } catch (...) { }\n"
        "    return a;\n"
        "}\n"
        "struct S { int x; };\n"
        "#define M(x) \\\n    do { x; } while (0)\n"
        "}\n";
    const std::string canonical = testing::Format(file);
    for (const Layout& layout : {Layout{false, 4, false}, Layout{true, 4, true},
                                 Layout{false, 2, true}, Layout{true, 4, false}}) {
        Quillet document;
        document.LoadFromBytes(file);
        document.layout = layout;
        const std::string written = document.SourceText();
        // Equal canonical text stands for an equal tree here. It would not show code that both
        // writings lose, so the comparison below goes back to the source itself.
        EXPECT_EQ(testing::Format(written), canonical) << written;
        CodeComparison comparison(file);
        EXPECT_TRUE(comparison.Add(written) && comparison.Finish()) << written;
    }
}

TEST(WriterLayouts, AttachedBracesCuddleElseAndWhile)
{
    Quillet document;
    document.LoadFromBytes("void f()\n{\n    if (a)\n    {\n        b();\n    }\n    else\n    {\n"
                           "        c();\n    }\n    do\n    {\n        d();\n    }\n"
                           "    while (e);\n    x(); // c\n}\n");
    // Set after loading: the layout is applied when the text is written, not when it is read. The
    // comment after "x();" is written on a line of its own.
    document.layout = {true, 4, true};
    EXPECT_EQ(document.SourceText(),
              "void f() {\n\tif (a) {\n\t\tb();\n\t} else {\n\t\tc();\n\t}\n\tdo {\n\t\td();\n"
              "\t} while (e);\n\tx();\n\t// c\n}\n");
}

// An attached brace would end up inside the line comment and be lost to the compiler, so this
// header keeps its brace on the next line even though the layout attaches braces. The body still
// takes the two blanks of the layout.
TEST(WriterLayouts, BraceAfterALineCommentGoesOnItsOwnLine)
{
    Quillet document;
    document.LoadFromBytes("int f() // note\n{\n    return 1;\n}\n");
    document.layout = {false, 2, true};
    EXPECT_EQ(document.SourceText(), "int f() // note\n{\n  return 1;\n}\n");
}

// Real files: with no edit, saving gives back every byte; with random edits, every line that
// lies outside the edited blocks is copied and the code is what the canonical writer makes.
// QUILLET_KEPT_CORPUS names a folder of C and C++ files to take instead, all of them
// (scripts/kept-layout-corpus.sh).
std::vector<std::string> SampleFiles()
{
    std::vector<std::string> files;
    // With an error code a folder that cannot be opened gives an empty range in place of an
    // exception. The code is not looked at, so such a folder simply adds no files.
    std::error_code error;
    if (const char* corpus = std::getenv("QUILLET_KEPT_CORPUS")) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus, error)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".c" || extension == ".h" ||
                                            extension == ".cpp" || extension == ".hpp" ||
                                            extension == ".cc"))
                files.push_back(entry.path().string());
        }
        return files;
    }
    // These folders are read without their subfolders and without a look at the extension, since
    // C++ headers such as "vector" have none. The limit of 400 holds for both together. The order
    // of a directory is unspecified, so the choice can differ between machines.
    for (const char* folder : {"/usr/include", "/usr/include/c++/12"}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.is_regular_file() && files.size() < 400)
                files.push_back(entry.path().string());
        }
    }
    return files;
}

TEST(KeptLayout, RealFilesWithoutAnEditAreWrittenByteForByte)
{
    const std::vector<std::string> files = SampleFiles();
    if (files.empty())
        GTEST_SKIP() << "no headers on this machine";
    for (const std::string& file : files) {
        const std::string bytes = testing::ReadBytes(file);
        KeptDocument kept(bytes);
        // Compared as a bool, so a failure prints the name of the file and not its whole contents
        // twice.
        EXPECT_TRUE(kept.Saved() == bytes) << file;
    }
}

TEST(KeptLayout, RandomEditsChangeOnlyTheEditedBlocks)
{
    const std::vector<std::string> files = SampleFiles();
    if (files.empty())
        GTEST_SKIP() << "no headers on this machine";
    // A fixed seed repeats the same edits for the same list of files; QUILLET_SEED replaces it.
    // One generator serves all files, so another list gives other edits even with the same seed.
    unsigned seed = 27;
    if (const char* given = std::getenv("QUILLET_SEED"))
        seed = static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    std::mt19937 random(seed);
    // A corpus is taken whole. Of the system headers every seventh is used: 400 files give 58
    // edits at most.
    const size_t step = std::getenv("QUILLET_KEPT_CORPUS") != nullptr ? 1 : 7;
    for (size_t k = 0; k < files.size(); k += step) {
        const std::string bytes = testing::ReadBytes(files[k]);
        KeptDocument kept(bytes);
        // A statement of the file, changed in place: an identifier gains a letter.
        std::vector<std::string> candidates;
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\n', start);
            // A last line without a line end runs to the end of the text; start then passes the
            // size and the loop stops.
            if (end == std::string::npos)
                end = bytes.size();
            const std::string line = bytes.substr(start, end - start);
            const std::string_view trimmed = Trimmed(line);
            constexpr auto none = std::string_view::npos;
            const int lineClass = ClassifyText(trimmed);
            // The length is tested first, which also keeps back() and front() off an empty text.
            // Strings, comments, directives and lines starting with "*" are left out, because a
            // letter put in front of those would not simply change a statement.
            if (trimmed.size() > 8 && trimmed.back() == ';' && trimmed.find('"') == none &&
                trimmed.find("//") == none && trimmed.find("/*") == none &&
                trimmed.front() != '#' && trimmed.front() != '*' &&
                lineClass == LineClass::Other)
                candidates.emplace_back(trimmed);
            start = end + 1;
        }
        if (candidates.empty())
            continue;
        const std::string target = candidates[random() % candidates.size()];
        Node* node = nullptr;
        StringOfNode* line = nullptr;
        // A line of the file need not be a line of the tree: "x = 1; y = 2;" is cut into two
        // statements, so the whole text is found in neither, and the file is passed over.
        if (!kept.Find(target, node, line))
            continue;
        // Counted before the edit, because the re-analysis may rebuild the block. Edit searches
        // for the same text and so reaches the same line.
        const int editedLines = node->strings.count;
        // Where the canonical layout would change the code of the file (braces that
        // conditional compilation pairs up across branches), it is no measure.
        kept.document.keepLayout = false;
        CodeComparison canonical(bytes);
        const bool canonicalKeepsCode =
            canonical.Add(kept.document.SourceText()) && canonical.Finish();
        kept.document.keepLayout = true;
        // For example "count = 0;" becomes "qcount = 0;".
        kept.Edit(target, "q" + target);
        const std::string saved = kept.Saved();
        if (canonicalKeepsCode)
            ExpectCanonicalTokens(kept.document, saved);
        // Outside the lines of the edited statement, and of a header and a closing brace
        // that share a line with it (as in "f() { g(); }"), the saved text is the file's.
        const auto lines = [](const std::string& text) {
            // The line end stays part of its line, so a lost final line end counts as a
            // difference. The views point into the given string, which must outlive them.
            std::vector<std::string_view> result;
            for (size_t start = 0; start < text.size();) {
                size_t end = text.find('\n', start);
                end = end == std::string::npos ? text.size() : end + 1;
                result.emplace_back(text.data() + start, end - start);
                start = end;
            }
            return result;
        };
        const std::vector<std::string_view> before = lines(bytes);
        const std::vector<std::string_view> after = lines(saved);
        size_t prefix = 0;
        while (prefix < before.size() && prefix < after.size() &&
               before[prefix] == after[prefix])
            ++prefix;
        size_t suffix = 0;
        // The suffix stops where the prefix ended, so no line is counted twice. With two equal
        // lines before and three after, the prefix takes two and the suffix none.
        while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
               before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
            ++suffix;
        // What remains is the number of the file's lines that were replaced. Of 100 lines with 40
        // equal at the start and 58 at the end, 2 remain; a statement of one line allows up to 7.
        // Lines that the save adds are not limited here.
        EXPECT_LE(before.size() - prefix - suffix, static_cast<size_t>(editedLines) + 6)
            << files[k] << " seed " << seed << " edit " << target;
        kept.UndoAll();
        EXPECT_TRUE(kept.Saved() == bytes) << files[k] << " after undo";
    }
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// The line numbers the user sees count the lines of the file as it will be saved.
TEST(KeptLayout, LineNumbersAreThoseOfTheFileAsSaved)
{
    KeptDocument kept("int f() {\n\tif (a) {\n\t\tb();\n\t} else {\n\t\tc();\n\t}\n"
                      "\tint x; int y;\n\td();\n}\n");
    const auto numberOf = [&kept](std::string_view text) {
        Node* node = nullptr;
        StringOfNode* line = nullptr;
        EXPECT_TRUE(kept.Find(text, node, line)) << text;
        return kept.document.KeptLineNumber(*line);
    };
    const auto textAt = [&kept](int number) {
        return kept.document.KeptLineAt(number).second->text.str();
    };
    // The second round repeats the checks on the edited document. "b();" is still found then, as a
    // part of "bb();", and the edit after it gives "bbb();".
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(numberOf("int f()"), 1);
        EXPECT_EQ(numberOf("b();"), 3);
        EXPECT_EQ(numberOf("else"), 4);
        EXPECT_EQ(numberOf("c();"), 5);
        EXPECT_EQ(numberOf("int y;"), 7);
        EXPECT_EQ(numberOf("d();"), 8);
        EXPECT_EQ(textAt(5), "c();");
        EXPECT_EQ(textAt(6), "c();");  // a closing brace: the line before it
        EXPECT_EQ(textAt(8), "d();");
        EXPECT_EQ(kept.document.KeptLineCount(), 10);
        // An edited line keeps its number; so do the others.
        kept.Edit("b();", "bb();");
    }
    // Lines shared with an edited statement are written apart: those after them move down.
    kept.Edit("int y;", "int z;");
    EXPECT_EQ(numberOf("int z;"), 8);
    EXPECT_EQ(numberOf("d();"), 9);
    EXPECT_EQ(kept.document.KeptLineCount(), 11);
}

// Lines that end in a CR alone, as old Mac files have them: kept byte for byte while nothing
// changes, and an edit writes sound lines.
TEST(KeptLayout, LinesEndedByACrAlone)
{
    const std::string file = "int f() {\r\treturn 1;\r}\r// c\rint g;\r";
    KeptDocument kept(file);
    EXPECT_EQ(kept.Saved(), file);
    kept.Edit("return 1;", "return 10;");
    const std::string saved = kept.Saved();
    // After the edit only the new text and the tokens are checked, not the exact bytes, so the
    // test does not fix which line end the rewritten lines get.
    EXPECT_NE(saved.find("return 10;"), std::string::npos) << saved;
    ExpectCanonicalTokens(kept.document, saved);
}

}  // namespace
}  // namespace quillet
