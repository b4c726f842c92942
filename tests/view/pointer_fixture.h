#pragma once

#include "view/form1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::testing {

// A window of 10 rows x 40 columns over this tree (rows, levels, where the text begins, and
// the line's number in the written source):
//
//   row 1 L1 leaf   "#include <x.h>"   column 0   line 1
//   row 2 L1 open   "int main()"       4          2
//   row 3 L2 leaf     "a = 1;"         6          4
//   row 4 L2 closed   "if (a)"         6          5   (its sub-block "b = 2;" is line 7)
//   row 5 L2 open     "for (;;)"       6          9
//   row 6               "  more"       6          10  (the for's second line)
//   row 7 L3 leaf       "c = 3;"       8          12
//   row 8 L1 leaf   "d = 4;"           0          15
class PointerView : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Row `row` of the document, by walking from its start.
    LinePos Row(int row);
    // Puts the cursor at row `row`, absolute column `col`, with the view scrolled by
    // `scroll` columns from row `top`, and redraws.
    void Place(int row, int col, int scroll = 0, int top = 1);
    // The picture of the drawing area on `canvas`.
    std::vector<TColor> Picture(const TCanvas& canvas) const;
    // Whether the caret's 2 x 16 pixels at view row `viewRow` and view column `column` are
    // black on both canvases.
    bool CaretAt(int viewRow, int column) const;

    TForm1 form;
    TForm about;  // stands in for the About window, which a press hides
};

extern const char* const PointerTree;

// Window coordinates of the middle of the cell at view column `column`, view row `viewRow`.
constexpr int X(int column)
{
    return 2 + column * 8 + 4;
}
constexpr int Y(int viewRow)
{
    return 33 + (viewRow - 1) * 18 + 9;
}

}  // namespace quillet::testing
