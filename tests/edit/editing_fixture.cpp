/*
 * Drives a real form with simulated keys and, after each one, checks that its stored cursor, row
 * table and scroll bar still agree with the document tree. Open writes a text to a temporary file,
 * loads it and unfolds its blocks; Place then sets the cursor and the view, and Press or Keys
 * sends the input. The check finds the expected positions afresh by walking the tree, so a stale
 * row table cannot confirm itself.
 */
#include "editing_fixture.h"

#include "navigation_fixture.h"

#include "model/tree_check.h"
#include "platform/form_window.h"
#include "view/row_lookup.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <ostream>

namespace quillet::testing {

void PrintTo(const Caret& caret, std::ostream* out)
{
    *out << "row " << caret.row << " column " << caret.col;
}

void EditingView::SetUp()
{
    // Parameterised tests have slashes in their names.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Left in, a slash would make the file name a path into a directory that need not exist.
    std::replace(name.begin(), name.end(), '/', '_');
    path = ::testing::TempDir() + "quillet_editing_" + name + ".c";
    form.AfterConstruction();
    form.SetBounds(form.Left(), form.Top(), 60 * 8 + 30, 12 * 18 + 117);
    ASSERT_EQ(form.rowCapacity, 12);
    ASSERT_EQ(form.colCapacity, 60);
}

void EditingView::TearDown()
{
    std::remove(path.c_str());
}

void EditingView::Open(const std::string& text)
{
    // The temporary stream closes at the end of this statement, so the file is complete before
    // OpenFile reads it. Binary mode keeps the line ends as given.
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_FALSE(form.OpenFile(path));
    ExpandAll(form.document.root);
    form.ResetView();
    form.DrawView();
    ExpectSound();
}

LinePos EditingView::Row(int row)
{
    return DocumentRowByWalk(form.document.root, row);
}

void EditingView::Place(int row, int col, int scroll, int top)
{
    const LinePos pos = Row(row);
    ASSERT_FALSE(pos.IsNull()) << "no row " << row;
    form.curNode = pos.node;
    form.curLine = pos.line;
    form.cursorRow = row;
    form.scrollCol = scroll;
    // Stored relative to the window: column 20 with scroll 5 becomes 15.
    form.cursorCol = col - scroll;
    form.topRow = top;
    form.topPos = Row(top);
    form.DrawView();
}

void EditingView::Press(Qt::Key key)
{
    QTest::keyClick(form.Window().client, key);
    ExpectSound();
}

void EditingView::Keys(const std::string& keys)
{
    const QList<uint> characters = QString::fromUtf8(keys).toUcs4();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        SCOPED_TRACE("key " + std::to_string(i) + " of \"" + keys + "\"");
        const char32_t character = characters[i];
        // Meaningful only below 0x80, which is why larger characters are handled first: U+010A
        // would narrow to '\n'.
        const char key = static_cast<char>(character);
        QWidget* client = form.Window().client;
        if (character >= 0x80)
            // A key that the program has no code for, typing its character.
            QTest::sendKeyEvent(QTest::Click, client, Qt::Key_unknown,
                                QString::fromUcs4(&character, 1), Qt::NoModifier);
        else if (key == '\n')
            QTest::sendKeyEvent(QTest::Click, client, Qt::Key_Return, "\r", Qt::NoModifier);
        else if (key == '\b')
            QTest::sendKeyEvent(QTest::Click, client, Qt::Key_Backspace, "\b", Qt::NoModifier);
        else if (key == '\x7f')
            QTest::sendKeyEvent(QTest::Click, client, Qt::Key_Delete, "\x7f", Qt::NoModifier);
        else if (key == '\t')
            QTest::sendKeyEvent(QTest::Click, client, Qt::Key_Tab, "\t", Qt::NoModifier);
        else
            QTest::keyClick(client, key);
        ExpectSound();
        // Stops at the first bad key, so the trace names the one that broke the state.
        if (::testing::Test::HasFailure())
            return;
    }
}

void EditingView::ExpectSound()
{
    // Fatal, because the checks below walk this tree.
    ASSERT_EQ(CheckTree(form.document.root), "");
    ASSERT_FALSE(form.curNode == nullptr || form.curLine == nullptr);
    EXPECT_EQ((LinePos{form.curNode, form.curLine}), Row(form.cursorRow));
    EXPECT_EQ(form.topPos, Row(form.topRow));
    EXPECT_EQ(form.rowTable[1], form.topPos);
    EXPECT_EQ(form.bottomPos, form.rowTable[form.rowCount]);
    EXPECT_EQ(form.bottomRow, form.topRow + form.rowCount - 1);
    // Entries count from 1: with topRow 5, entry 3 must be row 7.
    for (int i = 1; i <= form.rowCount; ++i)
        EXPECT_EQ(form.rowTable[i], Row(form.topRow + i - 1)) << "row table entry " << i;
    EXPECT_EQ(form.ScrollBar1.Max(), CountRows(form.document.root) - 1);
}

}  // namespace quillet::testing
