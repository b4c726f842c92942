#pragma once

#include "view/form1.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace quillet::testing {

// Where the cursor stands: its row and absolute column.
struct Caret {
    int row;
    int col;
    bool operator==(const Caret&) const = default;
};

void PrintTo(const Caret& caret, std::ostream* out);

// A main window of 12 rows of 60 columns that edits a document read from text, every block
// expanded. Keys go through the real window, as the window system delivers them, and after
// every key the whole tree and the view's positions are checked, so that a broken link
// fails at the key that made it.
class EditingView : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens `text` as File > Open opens a file, then unfolds every block.
    void Open(const std::string& text);

    // Row `row` of the document, found by walking from its start.
    LinePos Row(int row);

    // Puts the cursor on row `row` at absolute column `col`, the view at `scroll` columns
    // and first row `top`, and redraws as the program would have.
    void Place(int row, int col, int scroll = 0, int top = 1);

    // Presses the keys of `keys`, UTF-8, one by one: '\n' is Enter, '\b' Backspace, '\x7f'
    // Delete; every other character is typed. Checks the tree and the view after each.
    void Keys(const std::string& keys);
    void Press(Qt::Key key);

    Caret Cursor() const { return {form.cursorRow, form.scrollCol + form.cursorCol}; }

    // The text that saving would write now.
    std::string Saved() { return form.document.SourceText(); }

    // Fails unless the tree is sound and the cursor, the first row and the row table
    // agree with it.
    void ExpectSound();

    TForm1 form;
    std::string path;
};

}  // namespace quillet::testing
