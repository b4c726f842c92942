#include "view/colors.h"
#include "view/form1.h"
#include "view_fixture.h"

#include "model/tree_check.h"
#include "support/tree_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace quillet {
namespace {

// A small C file as the analysis would shape it: a function with a for loop holding an
// if/else, comments, collapsed and expanded blocks over several levels.
const char* const sampleDocument =
    "Plain leaf \"#include <stdio.h>\"\n"
    "Plain leaf \"\"\n"
    "Plain leaf \"// Sums the even numbers below a limit.\"\n"
    "Plain open \"int SumEven(int limit)\"\n"
    "  Plain leaf \"int sum = 0;\"\n"
    "  For open \"for (int i = 0; i < limit; i++)\"\n"
    "    If open \"if (i % 2 == 0)\"\n"
    "      Plain leaf \"sum += i;\"\n"
    "    Else open \"else\"\n"
    "      Plain leaf \"/* odd numbers */\" \"continue;\"\n"
    "  Plain leaf \"return sum;\"\n"
    "Plain leaf \"\"\n"
    "Plain open \"int main(void)\" \"    /* second header line */\"\n"
    "  Plain leaf \"int n = 10;\"\n"
    "  While closed \"while (n > 0)\"\n"
    "    Plain leaf \"n--;\"\n"
    "  If open \"if (n == 0)\"\n"
    "    Plain leaf \"puts(message);\"\n"
    "  Switch closed \"switch (n)\"\n"
    "    Plain leaf \"case 0: break;\"\n"
    "  Do open \"do\"\n"
    "    Plain leaf \"n++;\"\n"
    "  Plain leaf \"while (n < 3);\"\n"
    "  Plain leaf \"return 0; // \xCA\xE8\xF0\xE8\xEB\xEB\xE8\xF6\xE0 \xB9 1\"\n"
    "Plain closed \"struct Point\"\n"
    "  Plain leaf \"int x, y;\"\n";

TEST(RenderSample, DrawsEveryRowOfASmallDocument)
{
    TForm1 form;
    testing::ShowTree(form, sampleDocument, 30, 60);
    form.DrawView();
    EXPECT_EQ(form.rowCount, 25);
    EXPECT_EQ(form.ScrollBar1.Max(), 25);
    EXPECT_EQ(form.bottomPos.line->text, "struct Point");
    form.FormPaint();

    // Set QUILLET_VIEW_PNG to a path (without ".png") to look at the result.
    if (const char* path = std::getenv("QUILLET_VIEW_PNG")) {
        const TRect client = Rect(0, 32, form.Width() - 8, form.Height() - 67);
        EXPECT_TRUE(SavePng(form.Canvas, client, std::string(path) + ".png"));
        EXPECT_TRUE(SavePng(form.Canvas, Rect(0, 32, 260, 32 + 18 * 12),
                            std::string(path) + "-zoom.png", 4));
    }
}

// The pixels of the drawing area.
std::uint64_t DrawingHash(const TForm1& form)
{
    std::uint64_t hash = 14695981039346656037u;
    for (int y = 33; y < form.drawBottom; ++y) {
        for (int x = 1; x < form.drawRight; ++x) {
            hash ^= form.Image1.Canvas.Pixels(x, y);
            hash *= 1099511628211u;
        }
    }
    return hash;
}

// The row at absolute number `row`.
LinePos Row(TForm1& form, int row)
{
    LinePos pos{&form.document.root, form.document.root.strings.first};
    for (int i = 0; i < row; ++i)
        pos = NextRow(pos);
    return pos;
}

// Turns the colours on or off as the menu item does, without writing the settings file that
// the other tests' windows read.
void UseSyntaxColours(TForm1& form, bool on)
{
    form.syntaxColours = on ? 1 : 0;
    form.DrawView();
}

// The sample with blocks selected and a match shown, so that the text is drawn on all three
// backgrounds.
void ShowSampleWithHighlights(TForm1& form)
{
    testing::ShowTree(form, sampleDocument, 30, 60);
    const LinePos sum = Row(form, 5);      // "int sum = 0;"
    const LinePos back = Row(form, 12);    // "return sum;"
    form.selectionAnchor = sum.node;
    form.curNode = back.node;
    form.curLine = back.line;
    form.foundPos = Row(form, 19);         // "puts(message);"
    form.foundAt = 2;
    form.foundLength = 9;
    form.DrawView();
}

TEST(RenderSample, WithSyntaxColoursOffTheDrawingIsTheOneOfOld)
{
    TForm1 form;
    ShowSampleWithHighlights(form);
    ASSERT_EQ(form.syntaxColours, 0);
    // The drawing that the program made before it had syntax colours, font and all: the
    // same steps against the program of then gave this hash.
    const std::uint64_t before = 16961689671491399394u;
    EXPECT_EQ(DrawingHash(form), before);
    // Colours on and off again leave nothing behind.
    UseSyntaxColours(form, true);
    EXPECT_NE(DrawingHash(form), before);
    UseSyntaxColours(form, false);
    EXPECT_EQ(DrawingHash(form), before);
}

// Whether the character at `column` of the text of view row `viewRow` (one cell wide) is
// drawn in `color` on `background`, as the canvas draws that character alone.
bool CellDrawnIn(TForm1& form, int viewRow, int column, TColor color,
                 TColor background = clWhite)
{
    const LinePos pos = form.rowTable[static_cast<size_t>(viewRow)];
    const int x = form.charWidth * (TextColumn(*pos.node) - form.scrollCol + column) + 2;
    const int y = 33 + (viewRow - 1) * form.rowHeight + 1;
    TCanvas alone(form.charWidth, 16);
    alone.Font = form.Image1.Canvas.Font;
    alone.Font.Color = color;
    alone.Brush.Color = background;
    alone.DrawCharacter(0, 0, static_cast<unsigned char>(pos.line->text[column]));
    for (int dy = 0; dy < 16; ++dy) {
        for (int dx = 0; dx < form.charWidth; ++dx) {
            if (form.Image1.Canvas.Pixels(x + dx, y + dy) != alone.Pixels(dx, dy))
                return false;
        }
    }
    return true;
}

struct CellCase {
    int viewRow;
    int column;
    TColor color;
};

TEST(RenderSample, SyntaxColoursPaintEachKindInItsColour)
{
    TForm1 form;
    testing::ShowTree(form, sampleDocument, 30, 60);
    UseSyntaxColours(form, true);
    const CellCase cells[] = {
        {1, 1, DirectiveColor},  // #include <stdio.h>
        {1, 9, LiteralColor},
        {3, 3, CommentColor},    // // Sums the even numbers below a limit.
        {4, 0, KeywordColor},    // int SumEven(int limit)
        {4, 4, clWindowText},
        {5, 10, NumberColor},    // int sum = 0;
        {6, 0, KeywordColor},    // for (int i = 0; i < limit; i++)
        {10, 3, CommentColor},   // /* odd numbers */
        {11, 0, KeywordColor},   // continue;
        {15, 4, CommentColor},   //     /* second header line */
        {24, 0, KeywordColor},   // return 0; // ...
        {24, 10, CommentColor},
    };
    for (const CellCase& cell : cells) {
        SCOPED_TRACE(::testing::Message() << "row " << cell.viewRow << " column " << cell.column);
        EXPECT_TRUE(CellDrawnIn(form, cell.viewRow, cell.column, cell.color));
    }
    // The highlights keep the colours.
    TForm1 highlighted;
    ShowSampleWithHighlights(highlighted);
    UseSyntaxColours(highlighted, true);
    EXPECT_TRUE(CellDrawnIn(highlighted, 5, 0, KeywordColor, SelectionColor));
    EXPECT_TRUE(CellDrawnIn(highlighted, 19, 5, clWindowText, FoundMatchColor));
}

// A comment that begins in a collapsed block's hidden body, and one whose first line is
// scrolled off, colour the rows that they reach.
TEST(RenderSample, SyntaxColoursFollowCommentsThatBeganAboveOrOutOfSight)
{
    TForm1 form;
    // A long hidden body too, which the redraw does not read through.
    std::string longBody = "Plain closed \"void g()\"\n";
    for (int i = 0; i < 80; ++i)
        longBody += "  Plain leaf \"n = 0;\"\n";
    longBody += "  Plain leaf \"/* opens at the end\"\n";
    testing::ShowTree(form,
                      "Plain closed \"void f()\"\n"
                      "  Plain leaf \"x = 1; /* begins in the hidden body\"\n"
                      "Plain leaf \"rest */ y = 2;\"\n"
                      "Plain leaf \"/* a comment\" \"over three\" \"lines */ if (x) z = 3;\"\n"
                      "Plain leaf \"s = R\\\"(raw\" \"  y = 4; )\\\"; w = 5;\"\n" +
                          longBody + "Plain leaf \"tail */ int t;\"\n",
                      10, 40);
    UseSyntaxColours(form, true);
    const CellCase unscrolled[] = {
        {1, 0, KeywordColor},   // void f()
        {2, 0, CommentColor},   // rest */ y = 2;
        {2, 8, clWindowText},
        {2, 12, NumberColor},
        {8, 0, KeywordColor},   // void g()
        {9, 0, CommentColor},   // tail */ int t;
        {9, 8, KeywordColor},
    };
    for (const CellCase& cell : unscrolled) {
        SCOPED_TRACE(::testing::Message() << "row " << cell.viewRow << " column " << cell.column);
        EXPECT_TRUE(CellDrawnIn(form, cell.viewRow, cell.column, cell.color));
    }
    // The comment's first line is scrolled off.
    form.topPos = Row(form, 4);
    form.topRow = 4;
    form.DrawView();
    const CellCase scrolled[] = {
        {1, 0, CommentColor},    // over three
        {2, 0, CommentColor},    // lines */ if (x) z = 3;
        {2, 9, KeywordColor},
        {2, 20, NumberColor},
        {3, 4, LiteralColor},    // s = R"(raw
        {4, 2, LiteralColor},    //   y = 4; )"; w = 5;
        {4, 17, NumberColor},
    };
    for (const CellCase& cell : scrolled) {
        SCOPED_TRACE(::testing::Message() << "row " << cell.viewRow << " column " << cell.column);
        EXPECT_TRUE(CellDrawnIn(form, cell.viewRow, cell.column, cell.color));
    }
}

}  // namespace
}  // namespace quillet
