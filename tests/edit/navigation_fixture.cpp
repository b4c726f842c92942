/*
 * Writes a small C file to the temporary directory, opens it in a form, unfolds the whole tree and
 * sizes the window to 7 rows by 37 columns. Tests then set the cursor and view directly, send keys
 * to the client window, and compare the form's cached positions with rows found by walking the
 * tree. That walk is the independent reference for both placing and checking.
 */
#include "navigation_fixture.h"

#include "model/tree_check.h"
#include "platform/form_window.h"
#include "view/row_lookup.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace quillet::testing {

namespace {

const char* const SmallFile =
    "#include <stdio.h>\n"
    "int main(int argc, char** argv)\n"
    "{\n"
    "    int total = 0;\n"
    "    for (int i = 0;\n"
    "         i < argc; i++)\n"
    "    {\n"
    "        if (argv[i][0] == '-')\n"
    "        {\n"
    "            total++;\n"
    "        }\n"
    "        printf(\"%s is one of the arguments given\\n\", argv[i]);\n"
    "    }\n"
    "    return total;\n"
    "}\n"
    "int last;\n";

}  // namespace

void ExpandAll(Node& root)
{
    // Pre-order through the links; the file is shallow, but no walk here recurses.
    Node* node = &root;
    for (;;) {
        if (node->count > 0) {
            node->SetState(StateExpanded);
            node = node->firstSub;
            continue;
        }
        // Climbs past finished last children; the root is tested first, so its parent is never
        // read.
        while (node != &root && node == node->parent->lastSub)
            node = node->parent;
        if (node == &root)
            return;
        node = node->next;
    }
}

void SmallFileView::SetUp()
{
    // Parameterised tests have slashes in their names.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    path = ::testing::TempDir() + "quillet_navigation_" + name + ".c";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // OpenFile reads it.
    std::ofstream(path, std::ios::binary) << SmallFile;
    form.AfterConstruction();
    ASSERT_FALSE(form.OpenFile(path));
    ExpandAll(form.document.root);
    ASSERT_EQ(CheckTree(form.document.root), "");
    // ExpandAll changed the nodes directly, without going through the form.
    form.ResetView();
    form.SetBounds(form.Left(), form.Top(), 37 * 8 + 30, 7 * 18 + 117);
    ASSERT_EQ(form.rowCapacity, 7);
    ASSERT_EQ(form.colCapacity, 37);
    ASSERT_EQ(CountRows(form.document.root) - 1, 11);
}

void SmallFileView::TearDown()
{
    std::remove(path.c_str());
}

LinePos SmallFileView::Row(int row)
{
    return DocumentRowByWalk(form.document.root, row);
}

void SmallFileView::Place(int row, int col, int scroll, int top)
{
    const LinePos pos = Row(row);
    form.curNode = pos.node;
    form.curLine = pos.line;
    form.cursorRow = row;
    form.scrollCol = scroll;
    // Relative to the scroll: column 50 at scroll 20 gives 30. Nothing here checks the range.
    form.cursorCol = col - scroll;
    form.topRow = top;
    form.topPos = Row(top);
    form.DrawView();
}

void SmallFileView::Press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(form.Window().client, key, modifiers);
}

void SmallFileView::ExpectConsistentView()
{
    EXPECT_EQ((LinePos{form.curNode, form.curLine}), Row(form.cursorRow));
    EXPECT_EQ(form.topPos, Row(form.topRow));
    EXPECT_EQ(form.rowTable[1], form.topPos);
    // Both ends are inclusive: top row 3 with 7 rows ends at 9.
    EXPECT_EQ(form.bottomRow, form.topRow + form.rowCount - 1);
    EXPECT_EQ(form.ScrollBar2.Position(), form.scrollCol);
    EXPECT_EQ(form.ScrollBar1.Position(), form.topRow);
}

}  // namespace quillet::testing
