#pragma once

#include "view/form1.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace quillet::testing {

// Unfolds every block of the tree.
void ExpandAll(Node& root);

// A main window showing a small C file read from disk, every block expanded, in the
// smallest window: 7 rows of 37 columns. Its rows:
//
//    1 L1 leaf      "#include <stdio.h>"                       text at column 0
//    2 L1 open      "int main(int argc, char** argv)"          text at column 4
//    3 L2 leaf        "int total = 0;"                         6
//    4 L2 open        "for (int i = 0;"                        6
//    5                "     i < argc; i++)"  (its second line) 6
//    6 L3 open          "if (argv[i][0] == '-')"               8
//    7 L4 leaf            "total++;"                           10
//    8 L3 leaf          "printf(...);", 54 characters          8
//    9 L2 leaf        "return total;"                          6
//   10 L1 leaf      "int last;"                                0
//   11 L1 leaf      ""                                         0
class SmallFileView : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Row `row` of the document, found by walking from its start.
    LinePos Row(int row);

    // Puts the cursor on row `row` at absolute column `col`, the view at `scroll` columns
    // and first row `top`, and redraws as the program would have.
    void Place(int row, int col, int scroll = 0, int top = 1);

    // A key pressed on the window, as the window system delivers it.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // The cursor's absolute column.
    int Column() const { return form.scrollCol + form.cursorCol; }

    // Fails unless the cursor, the first row and the row table agree with the tree.
    void ExpectConsistentView();

    TForm1 form;
    std::string path;
};

}  // namespace quillet::testing
