/*
 * Pins down what a main window holds straight after construction, before a resize or a document
 * load: zeroed fields and null positions, a valid tree with one empty block, a DrawView call that
 * leaves things alone, and child components with their fixed sizes and ranges.
 */
#include "view/form1.h"

#include "model/tree_check.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(MainWindow, StartsZeroedWithOneEmptyBlockAndNothingDrawn)
{
    TForm1 form;
    EXPECT_EQ(form.viewReady, 0);
    EXPECT_EQ(form.modified, 0);
    EXPECT_EQ(form.fileName, "");
    EXPECT_EQ(form.rowCount, 0);
    EXPECT_EQ(form.rowCapacity, 0);
    EXPECT_EQ(form.topRow, 0);
    EXPECT_EQ(form.rowHeight, 0);
    EXPECT_EQ(form.charWidth, 0);
    EXPECT_TRUE(form.topPos.IsNull());
    EXPECT_EQ(form.curNode, nullptr);
    EXPECT_EQ(form.showSeparators, 0);
    EXPECT_EQ(form.insertMode, 0);
    for (const LinePos& pos : form.rowTable)
        EXPECT_TRUE(pos.IsNull());

    // An empty document is not an empty tree: the root keeps one sub-block with one empty line, so
    // there is a row for a cursor to stand on.
    const Node& root = form.document.root;
    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(root.count, 1);
    EXPECT_EQ(root.firstSub->strings.count, 1);
    EXPECT_EQ(root.firstSub->strings.first->text, "");

    form.DrawView();  // not ready: draws nothing
    EXPECT_EQ(form.rowCount, 0);
    EXPECT_EQ(form.Image1.Canvas.Pixels(10, 40), clWhite);
}

TEST(MainWindow, HasTheFormsBitmapAndScrollBars)
{
    // Rows are numbered from 1, so the vertical bar starts at 1 although topRow is still 0. Its
    // top, 33, is the y of the first row.
    TForm1 form;
    EXPECT_EQ(form.Image1.Width(), 1600);
    EXPECT_EQ(form.Image1.Height(), 1200);
    EXPECT_FALSE(form.Image1.Visible);
    EXPECT_EQ(form.ScrollBar1.Kind(), TScrollBarKind::Vertical);
    EXPECT_EQ(form.ScrollBar1.Min(), 1);
    EXPECT_EQ(form.ScrollBar1.Position(), 1);
    EXPECT_EQ(form.ScrollBar1.Top(), 33);
    EXPECT_EQ(form.ScrollBar2.Kind(), TScrollBarKind::Horizontal);
    EXPECT_EQ(form.ScrollBar2.Max(), 1024);
    EXPECT_EQ(form.ScrollBar2.Left(), 1);
}

}  // namespace
}  // namespace quillet
