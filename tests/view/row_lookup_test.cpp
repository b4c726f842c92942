// Rows and source lines found by number: the quick answers against a walk from the start,
// and the source line numbers against the text the writer produces.

#include "view/row_lookup.h"

#include "document/quillet.h"
#include "model/scanner.h"
#include "model/tree_check.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace quillet {
namespace {

std::vector<Node*> PreOrder(Node& root)
{
    std::vector<Node*> nodes;
    std::vector<Node*> work{&root};
    while (!work.empty()) {
        Node* node = work.back();
        work.pop_back();
        nodes.push_back(node);
        Node* sub = node->lastSub;
        for (int i = 0; i < node->count; ++i, sub = sub->prev)
            work.push_back(sub);
    }
    return nodes;
}

// Every row and every line of the tree, each looked up both ways.
void ExpectLookupsAgree(Node& root)
{
    const int rows = CountRows(root) - 1;
    for (int row = 1; row <= rows; ++row)
        ASSERT_EQ(DocumentRow(root, row), DocumentRowByWalk(root, row)) << "row " << row;
    for (Node* node : PreOrder(root)) {
        if (node == &root)
            continue;
        StringOfNode* line = node->strings.first;
        for (int i = 0; i < node->strings.count; ++i, line = line->next)
            ASSERT_EQ(SourceLine(root, {node, line}), SourceLineByWalk(root, line))
                << line->text;
    }
}

TEST(RowLookup, NumbersOfAKnownTree)
{
    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    testing::BuildTree(root,
                       "Plain leaf \"#include <x.h>\"\n"
                       "Plain open \"int main()\"\n"
                       "  Plain leaf \"a = 1;\"\n"
                       "  If closed \"if (a)\"\n"
                       "    Plain leaf \"b = 2;\"\n"
                       "  For open \"for (;;)\" \"  more\"\n"
                       "    Plain leaf \"c = 3;\"\n"
                       "Plain leaf \"d = 4;\"\n");
    const char* const rowTexts[] = {"#include <x.h>", "int main()", "a = 1;", "if (a)",
                                    "for (;;)",       "  more",     "c = 3;", "d = 4;"};
    for (int row = 1; row <= 8; ++row)
        EXPECT_EQ(DocumentRow(root, row).line->text, rowTexts[row - 1]);
    // Brace lines come before and after every body, collapsed or not.
    const int lineNumbers[] = {1, 2, 4, 5, 9, 10, 12, 15};
    for (int row = 1; row <= 8; ++row)
        EXPECT_EQ(SourceLine(root, DocumentRow(root, row)), lineNumbers[row - 1]);
    Node* hidden = DocumentRow(root, 4).node->firstSub;
    EXPECT_EQ(SourceLine(root, {hidden, hidden->strings.first}), 7);
}

TEST(RowLookup, QuickAnswersAgreeWithTheWalkAsTheTreeChanges)
{
    unsigned seed = std::random_device{}();
    if (const char* fixed = std::getenv("QUILLET_SEED"))
        seed = static_cast<unsigned>(std::strtoul(fixed, nullptr, 10));
    SCOPED_TRACE("QUILLET_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);

    const auto ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    std::vector<Node*> nodes;
    for (int step = 0; step < 300; ++step) {
        nodes = PreOrder(root);
        Node* node = nodes[random() % nodes.size()];
        switch (random() % 4) {
        case 0:  // a new block after the current sub-block
        case 1:
            node->curSub = node->count == 0 ? node : node->lastSub.get();
            node->AddAfterSubNode();
            node->curSub->strings.first->text = "block " + std::to_string(step);
            node->SetState(StateExpanded);
            break;
        case 2:  // a line more
            if (node != &root) {
                node->strings.current = node->strings.last;
                node->strings.AddAfterString();
                node->strings.current->text = "line " + std::to_string(step);
            }
            break;
        default:  // open or close a block
            if (node != &root && node->count > 0)
                node->SetState(node->state == StateExpanded ? StateCollapsed : StateExpanded);
            break;
        }
        ASSERT_EQ(CheckTree(root), "") << "step " << step;
        if (step % 10 == 0) {
            SCOPED_TRACE("step " + std::to_string(step));
            ExpectLookupsAgree(root);
            if (HasFatalFailure())
                return;
        }
    }
    ExpectLookupsAgree(root);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string Trimmed(std::string text)
{
    Trim(text);
    return text;
}

// Loads `text` as Open does and checks every line's number against the text the writer
// writes: the written line of that number holds the line's text, or, for the empty first
// line of a body, which is not written, the line written in its place ("{" or the next line).
// Returns how many lines were checked.
int ExpectNumbersOfTheWrittenLines(const std::string& text)
{
    const std::string path = ::testing::TempDir() + "quillet_row_lookup.c";
    std::ofstream(path, std::ios::binary) << text;
    Quillet document;
    EXPECT_FALSE(document.LoadFromFile(path));
    std::remove(path.c_str());
    Node& root = document.root;
    const std::vector<std::string> written = Lines(document.SourceText());
    EXPECT_EQ(SourceLineCount(root), static_cast<int>(written.size()) +
                                         (root.lastSub->strings.last->text.empty() ? 1 : 0));
    int checked = 0;
    for (Node* node : PreOrder(root)) {
        if (node == &root)
            continue;
        StringOfNode* line = node->strings.first;
        for (int i = 0; i < node->strings.count; ++i, line = line->next) {
            const int number = SourceLine(root, {node, line});
            EXPECT_EQ(number, SourceLineByWalk(root, line));
            // The empty last line of the last block stands for the file's final line end.
            if (node == root.lastSub && line == node->strings.last && line->text.empty() &&
                number == static_cast<int>(written.size()) + 1)
                continue;
            if (number < 1 || number > static_cast<int>(written.size())) {
                ADD_FAILURE() << "line " << number << " of " << written.size();
                continue;
            }
            const std::string shown = Trimmed(written[static_cast<std::size_t>(number - 1)]);
            if (line == node->strings.first && node->count > 0 && line->text.empty()) {
                const std::string inItsPlace(
                    node->strings.count > 1 ? Trimmed(line->next->text) : "{");
                EXPECT_EQ(shown, inItsPlace) << "line " << number;
            } else {
                EXPECT_EQ(shown, Trimmed(line->text)) << "line " << number;
            }
            ++checked;
        }
    }
    return checked;
}

TEST(RowLookup, SourceLineNumbersNameTheWrittenLines)
{
    const int checked = ExpectNumbersOfTheWrittenLines(
        "#include <stdio.h>\n"
        "/* a comment\n"
        "   on two lines */\n"
        "static int Count(const char* text)\n"
        "{\n"
        "    int n = 0;\n"
        "    while (*text)\n"
        "    {\n"
        "        if (*text == ' ')\n"
        "        {\n"
        "            n++;\n"
        "        }\n"
        "        else\n"
        "        {\n"
        "            text++;\n"
        "        }\n"
        "    }\n"
        "    return n;\n"
        "}\n"
        "\n"
        "int main(void)\n"
        "{\n"
        "    return Count(\"a b c\");\n"
        "}\n");
    // Every line of the file but its braces.
    EXPECT_EQ(checked, 14);
}

TEST(RowLookup, BareBlocksAboveDoNotPushTheNumbersDown)
{
    // As a user found it: with both bodies expanded, "a = 1;" showed 5 instead of 4.
    const std::string text = "void f()\n"
                             "{\n"
                             "    {\n"
                             "        a = 1;\n"
                             "    }\n"
                             "    b = 2;\n"
                             "}\n"
                             "int z;\n";
    ExpectNumbersOfTheWrittenLines(text);
    const std::string path = ::testing::TempDir() + "quillet_bare_blocks.c";
    std::ofstream(path, std::ios::binary) << text;
    Quillet document;
    ASSERT_FALSE(document.LoadFromFile(path));
    std::remove(path.c_str());
    // The writer gives the file back as it was.
    EXPECT_EQ(document.SourceText(), text);
    Node& root = document.root;
    Node* bare = root.firstSub->firstSub;
    ASSERT_EQ(bare->strings.first->text, "");
    EXPECT_EQ(SourceLine(root, {bare->firstSub, bare->firstSub->strings.first}), 4);
    EXPECT_EQ(SourceLine(root, {bare->next, bare->next->strings.first}), 6);
    EXPECT_EQ(SourceLine(root, {root.firstSub->next, root.firstSub->next->strings.first}), 8);
    // Deeper and more of them: each would have added one more.
    ExpectNumbersOfTheWrittenLines("int g()\n{\n{\n{\n{\nx;\n}\n}\n{\ny;\n}\n}\n}\nint w;\n"
                                   "{\n}\nint v;");
}

}  // namespace
}  // namespace quillet
