#include "codemodel/problem_marks.h"

#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillet {
namespace {

using testing::BuildTree;

// A function whose body holds a statement and an "if" with one of its own.
const char* const FunctionTree =
    "Plain closed \"int main()\"\n"
    "  Plain leaf \"int a = 1;\"\n"
    "  If closed \"if (a)\"\n"
    "    Plain leaf \"b();\"\n"
    "  Plain leaf \"return 0;\"\n"
    "Plain leaf \"int c;\"\n";

struct Tree {
    std::unique_ptr<Node> ownedRoot = std::make_unique<Node>();
    Node& root = *ownedRoot;
    Node* main = nullptr;
    Node* first = nullptr;   // "int a = 1;"
    Node* branch = nullptr;  // "if (a)"
    Node* call = nullptr;    // "b();"
    Node* after = nullptr;   // "int c;"

    Tree()
    {
        BuildTree(root, FunctionTree);
        main = root.firstSub;
        first = main->firstSub;
        branch = first->next;
        call = branch->firstSub;
        after = root.lastSub;
    }
    LinePos Row(Node* node) { return {node, node->strings.first}; }
    // The diagnostic that clangd gives for the source line of `node`'s first line.
    Diagnostic On(Node* node, Severity severity, const std::string& message)
    {
        return {SourceLineNumber(*node, *node->strings.first) - 1, 0, severity, message};
    }
};

TEST(ProblemMarks, EachDiagnosticMarksTheLineOfItsSourceLineNumber)
{
    Tree tree;
    const std::vector<Diagnostic> diagnostics = {
        tree.On(tree.call, Severity::Error, "undeclared"),
        tree.On(tree.after, Severity::Warning, "unused"),
        // The brace lines of "if (a)" name its header line; a line past the end the last.
        {SourceLineNumber(*tree.branch, *tree.branch->strings.first), 0, Severity::Warning,
         "after the brace"},
        {100000, 0, Severity::Warning, "beyond"},
    };
    const std::vector<ProblemMark> marks = MarksFromDiagnostics(tree.root, diagnostics);
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(LinePos(marks[0].node, marks[0].line), tree.Row(tree.call));
    EXPECT_EQ(marks[0].message, "undeclared");
    EXPECT_EQ(LinePos(marks[1].node, marks[1].line), tree.Row(tree.after));
    EXPECT_EQ(LinePos(marks[2].node, marks[2].line), tree.Row(tree.branch));
    EXPECT_EQ(marks[3].node, tree.root.lastSub);
}

TEST(ProblemMarks, ACollapsedBlockShowsTheWorstMarkInsideAtEveryLevel)
{
    Tree tree;
    const std::vector<ProblemMark> marks = MarksFromDiagnostics(
        tree.root, {tree.On(tree.first, Severity::Warning, "unused a"),
                    tree.On(tree.call, Severity::Error, "undeclared b"),
                    tree.On(tree.call, Severity::Warning, "second on the line")});
    struct Case {
        NodeState mainState;
        NodeState branchState;
        Severity main, first, branch, call;
    } cases[] = {
        // Both folded: the function's row stands for everything.
        {StateCollapsed, StateCollapsed, Severity::Error, Severity::Warning, Severity::Error,
         Severity::Error},
        // The function open: each row shows its own, the folded "if" what it hides.
        {StateExpanded, StateCollapsed, Severity::None, Severity::Warning, Severity::Error,
         Severity::Error},
        // All open: the marks stand on their own rows only.
        {StateExpanded, StateExpanded, Severity::None, Severity::Warning, Severity::None,
         Severity::Error},
        // The function folded over an open "if": still the worst inside.
        {StateCollapsed, StateExpanded, Severity::Error, Severity::Warning, Severity::None,
         Severity::Error},
    };
    for (const Case& c : cases) {
        tree.main->state = c.mainState;
        tree.branch->state = c.branchState;
        const MarkIndex index(marks);
        SCOPED_TRACE(testing::DumpTree(tree.root));
        EXPECT_EQ(index.OnRow(tree.Row(tree.main)), c.main);
        EXPECT_EQ(index.OnRow(tree.Row(tree.first)), c.first);
        EXPECT_EQ(index.OnRow(tree.Row(tree.branch)), c.branch);
        EXPECT_EQ(index.OnRow(tree.Row(tree.call)), c.call);
        EXPECT_EQ(index.OnRow(tree.Row(tree.after)), Severity::None);
    }
    tree.main->state = StateCollapsed;
    const MarkIndex index(marks);
    ASSERT_NE(index.MessageOfRow(tree.Row(tree.main)), nullptr);
    EXPECT_EQ(index.MessageOfRow(tree.Row(tree.main))->message, "undeclared b");
    EXPECT_EQ(index.MessageOfRow(tree.Row(tree.after)), nullptr);
}

TEST(ProblemMarks, NextAndPreviousGoInFileOrderAndRoundTheEnds)
{
    Tree tree;
    // Given out of order, as a server may.
    const std::vector<ProblemMark> marks = MarksFromDiagnostics(
        tree.root, {tree.On(tree.after, Severity::Warning, "c"),
                    tree.On(tree.call, Severity::Error, "b"),
                    tree.On(tree.first, Severity::Warning, "a")});
    bool wrapped = false;
    EXPECT_EQ(NextProblem(marks, tree.Row(tree.main), true, wrapped), tree.Row(tree.first));
    EXPECT_FALSE(wrapped);
    EXPECT_EQ(NextProblem(marks, tree.Row(tree.first), true, wrapped), tree.Row(tree.call));
    EXPECT_EQ(NextProblem(marks, tree.Row(tree.branch), true, wrapped), tree.Row(tree.call));
    EXPECT_EQ(NextProblem(marks, tree.Row(tree.after), true, wrapped), tree.Row(tree.first));
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(NextProblem(marks, tree.Row(tree.after), false, wrapped), tree.Row(tree.call));
    EXPECT_FALSE(wrapped);
    EXPECT_EQ(NextProblem(marks, tree.Row(tree.main), false, wrapped), tree.Row(tree.after));
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(NextProblem({}, tree.Row(tree.main), true, wrapped).IsNull());
    EXPECT_FALSE(wrapped);
}

}  // namespace
}  // namespace quillet
