// The main window's set-up, resizing and take-down: FormCreate, FormResize, FormDestroy.

#include "view/form1.h"
#include "view_fixture.h"

#include "model/scanner.h"
#include "model/tree_check.h"
#include "platform/form_window.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quillet {
namespace {

std::unique_ptr<TForm1> CreatedWindow()
{
    auto form = std::make_unique<TForm1>();
    form->AfterConstruction();
    return form;
}

TEST(FormCreate, GivesTheStartValuesAndAnEmptyDocumentNamedNoname)
{
    auto form = CreatedWindow();
    EXPECT_EQ(form->BorderWidth, 0);
    EXPECT_EQ(form->mouseHeld, 0);
    EXPECT_EQ(form->viewReady, 1);
    EXPECT_EQ(form->showSeparators, 1);
    EXPECT_EQ(form->insertMode, 1);
    EXPECT_EQ(form->modified, 0);
    EXPECT_EQ(form->rowHeight, 18);
    EXPECT_EQ(form->charWidth, 8);
    EXPECT_EQ(form->Image1.Canvas.Font.Name, "Courier New");
    EXPECT_EQ(form->Image1.Canvas.Font.Height, 16);
    EXPECT_EQ(form->StatusBar1.Font().Name, "Courier New");
    EXPECT_EQ(form->StatusBar1.Font().Height, 16);

    // The New command: the design-time caption "Form1" gives way to the document's name.
    EXPECT_EQ(form->Caption(), "Noname.cpp");
    EXPECT_EQ(form->fileName, "Noname.cpp");
    const Node& root = form->document.root;
    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(root.strings.first->text, "Noname.cpp");
    EXPECT_EQ(root.count, 1);
    EXPECT_EQ(root.state, StateExpanded);
    Node* first = root.firstSub;
    EXPECT_EQ(first->strings.count, 1);
    EXPECT_EQ(first->strings.first->text, "");
    EXPECT_EQ(form->topPos, (LinePos{first, first->strings.first}));
    EXPECT_EQ(form->curNode, first);
    EXPECT_EQ(form->curLine, first->strings.first);
    EXPECT_EQ(form->topRow, 1);
    EXPECT_EQ(form->cursorRow, 1);
    EXPECT_EQ(form->caretRow, 1);
    EXPECT_EQ(form->cursorCol, 0);
    EXPECT_EQ(form->caretCol, 0);
    EXPECT_EQ(form->scrollCol, 0);
    EXPECT_EQ(form->caretShown, 0);

    // Until the first resize nothing is visible: the first row is entered, but not counted.
    EXPECT_EQ(form->rowCapacity, 0);
    EXPECT_EQ(form->rowTable[1], form->topPos);
    EXPECT_EQ(form->rowCount, 0);
    EXPECT_EQ(form->bottomRow, form->topRow - 1);
    EXPECT_EQ(form->drawRight, 0);
    for (int y = 30; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(form->Image1.Canvas.Pixels(x, y), clWhite) << x << "," << y;
}

TEST(FormCreate, TheFormsControlsStandWhereItsDescriptionPutsThem)
{
    auto form = CreatedWindow();
    EXPECT_EQ(form->ToolBar1.Top(), 0);
    EXPECT_EQ(form->ToolBar1.Height(), 30);
    EXPECT_EQ(form->StatusBar1.Height(), 21);
    // The five panels of old, the line number's panel wide enough for seven digits and the
    // mode panel for "Overwrite" now that it is not the last, then the document's encoding.
    ASSERT_EQ(form->StatusBar1.PanelCount(), 6);
    const std::pair<const char*, int> panels[] = {{"Node:", 300}, {"Level:", 90},
                                                  {"String:", 125}, {"Pos:", 80},
                                                  {"Insert", 80}, {"UTF-8", 100}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(form->StatusBar1.Panels(i).Text(), panels[i].first);
        EXPECT_EQ(form->StatusBar1.Panels(i).Width(), panels[i].second);
    }
    EXPECT_EQ(form->Timer1.Interval(), 500);
    EXPECT_TRUE(form->Timer1.Running());
    EXPECT_EQ(form->ScrollBar1.Kind(), TScrollBarKind::Vertical);
    EXPECT_EQ(form->ScrollBar1.Min(), 1);
    EXPECT_EQ(form->ScrollBar1.Top(), 33);
    EXPECT_EQ(form->ScrollBar1.Width(), 16);
    EXPECT_EQ(form->ScrollBar1.PageSize(), 0);
    EXPECT_EQ(form->ScrollBar2.Kind(), TScrollBarKind::Horizontal);
    EXPECT_EQ(form->ScrollBar2.Min(), 0);
    EXPECT_EQ(form->ScrollBar2.Max(), 1024);
    EXPECT_EQ(form->ScrollBar2.Left(), 1);
    EXPECT_EQ(form->ScrollBar2.Height(), 16);
    EXPECT_EQ(form->Image1.Left, 0);
    EXPECT_EQ(form->Image1.Top, 32);
    EXPECT_FALSE(form->Image1.Visible);
}

struct SizeCase {
    const char* name;
    int width;  // asked for
    int height;
    int snappedWidth;
    int snappedHeight;
    int columns;
    int rows;
};

const SizeCase sizeCases[] = {
    {"the size the form is designed with", 664, 556, 662, 549, 79, 24},
    {"whole rows and columns already", 830, 657, 830, 657, 100, 30},
    {"just under a whole row and column", 837, 674, 830, 657, 100, 30},
    {"the smallest", 326, 243, 326, 243, 37, 7},
    {"just under the smallest", 325, 242, 326, 243, 37, 7},
    {"far under the smallest", 40, 30, 326, 243, 37, 7},
    {"one row and column over the smallest, nearly", 333, 260, 326, 243, 37, 7},
    {"the largest", 1598, 1197, 1598, 1197, 196, 60},
    {"the bitmap's size", 1600, 1200, 1598, 1197, 196, 60},
    {"far over the largest", 3000, 2500, 1598, 1197, 196, 60},
    {"wide and low", 1500, 100, 1494, 243, 183, 7},
};

// Everything FormResize leaves, for a window of `columns` x `rows`.
void ExpectFittedTo(TForm1& form, const SizeCase& size)
{
    const int w = size.snappedWidth;
    const int h = size.snappedHeight;
    EXPECT_EQ(form.Width(), w);
    EXPECT_EQ(form.Height(), h);
    EXPECT_EQ(form.ClientWidth(), w - 8);
    EXPECT_EQ(form.ClientHeight(), h - 46);
    EXPECT_EQ(form.colCapacity, size.columns);
    EXPECT_EQ(form.rowCapacity, size.rows);
    EXPECT_EQ(form.viewReady, 1);
    EXPECT_EQ(form.drawBottom, h - 85);
    EXPECT_EQ(form.drawRight, w - 26);
    EXPECT_EQ(form.ScrollBar1.Left(), w - 25);
    EXPECT_EQ(form.ScrollBar1.Top(), 33);
    EXPECT_EQ(form.ScrollBar1.Height(), h - 117);
    EXPECT_EQ(form.ScrollBar2.Left(), 1);
    EXPECT_EQ(form.ScrollBar2.Top(), h - 84);
    EXPECT_EQ(form.ScrollBar2.Width(), w - 26);
    // The rows end just above the horizontal scroll bar, which ends just above the status
    // bar; the vertical bar ends where the horizontal one begins.
    EXPECT_EQ(33 + form.rowCapacity * form.rowHeight, form.ScrollBar2.Top());
    EXPECT_EQ(form.ScrollBar2.Top() + 16, form.StatusBar1.Top() - 1);
    EXPECT_EQ(form.ScrollBar1.Left() + 16, form.ClientWidth() - 1);
    EXPECT_EQ(form.StatusBar1.Width(), form.ClientWidth());
    EXPECT_EQ(form.StatusBar1.Top() + 21, form.ClientHeight());
    EXPECT_EQ(form.ToolBar1.Width(), form.ClientWidth());
    // What Qt shows is where the program put it.
    EXPECT_EQ(form.ScrollBar1.Peer()->widget->geometry(), QRect(w - 25, 33, 16, h - 117));
    EXPECT_EQ(form.ScrollBar2.Peer()->widget->geometry(), QRect(1, h - 84, w - 26, 16));
    EXPECT_EQ(form.Window().client->size(), QSize(w - 8, h - 46));

    // The white page and the grey line down the left edge and along the top.
    const TCanvas& canvas = form.Image1.Canvas;
    EXPECT_EQ(canvas.Pixels(0, 32), clGray);
    EXPECT_EQ(canvas.Pixels(0, h - 68), clGray);
    EXPECT_EQ(canvas.Pixels(1, h - 68), clWhite);
    EXPECT_EQ(canvas.Pixels(w - 10, 32), clGray);
    EXPECT_EQ(canvas.Pixels(w - 9, 32), clWhite);
    EXPECT_EQ(canvas.Pixels(w - 9, 33), clWhite);
}

TEST(FormResize, SnapsToWholeRowsAndColumnsWithinTheSmallestAndLargestSizes)
{
    auto form = CreatedWindow();
    // The window has its design-time size; a resize to it would be no resize at all.
    form->SetBounds(form->Left(), form->Top(), 700, 700);
    for (const SizeCase& size : sizeCases) {
        SCOPED_TRACE(size.name);
        form->SetBounds(form->Left(), form->Top(), size.width, size.height);
        ExpectFittedTo(*form, size);
        EXPECT_EQ(form->rowCount, 1);  // the one empty row, drawn
    }
}

TEST(FormResize, SnapsAShownWindowThatTheWindowSystemResizes)
{
    auto form = CreatedWindow();
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form->Window()));
    // Shown, the first resize has fitted the window to its design-time size.
    ExpectFittedTo(*form, sizeCases[0]);
    const int menuHeight = form->Window().MenuBarHeight();
    for (const SizeCase& size : sizeCases) {
        SCOPED_TRACE(size.name);
        // The Qt window is the client area and the menu bar, without the frame.
        form->Window().resize(size.width - 8, size.height - 46 + menuHeight);
        ExpectFittedTo(*form, size);
        QTest::qWait(1);  // what the window system reports back changes nothing
        ExpectFittedTo(*form, size);
    }
    form->Hide();
}

TEST(FormResize, ARowTallerWindowShowsMoreRows)
{
    auto form = std::make_unique<TForm1>();
    std::string text;
    for (int i = 1; i <= 40; ++i)
        text += "Plain leaf \"r" + std::to_string(i) + "\"\n";
    testing::ShowTree(*form, text, 10, 40);
    EXPECT_EQ(form->rowCount, 10);
    form->SetHeight(form->Height() + 18 * 5 + 7);
    EXPECT_EQ(form->rowCapacity, 15);
    EXPECT_EQ(form->rowCount, 15);
    EXPECT_EQ(form->bottomPos.line->text, "r15");
}

TEST(FormResize, DoesNothingBeforeFormCreateOrWhileTheDocumentIsRebuilt)
{
    TForm1 unready;
    unready.SetBounds(unready.Left(), unready.Top(), 500, 400);
    EXPECT_EQ(unready.Width(), 500);
    EXPECT_EQ(unready.Height(), 400);
    EXPECT_EQ(unready.rowCapacity, 0);
    EXPECT_EQ(unready.drawRight, 0);

    auto form = CreatedWindow();
    form->SetBounds(form->Left(), form->Top(), 662, 549);
    form->viewReady = 0;
    form->SetBounds(form->Left(), form->Top(), 500, 400);
    EXPECT_EQ(form->Width(), 500);
    EXPECT_EQ(form->rowCapacity, 24);
    EXPECT_EQ(form->drawRight, 662 - 26);
}

TEST(FormDestroy, LeavesOneEmptyBlockAndStopsDrawing)
{
    auto form = std::make_unique<TForm1>();
    testing::ShowTree(*form, "Plain open \"f()\"\n  Plain leaf \"x;\"\nPlain leaf \"y;\"\n", 7,
                      40);
    form->BeforeDestruction();
    const Node& root = form->document.root;
    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(root.count, 1);
    EXPECT_EQ(root.firstSub->count, 0);
    EXPECT_EQ(root.firstSub->strings.count, 1);
    EXPECT_EQ(root.firstSub->strings.first->text, "");
    EXPECT_EQ(form->viewReady, 0);
    const int width = form->Width();
    form->SetWidth(width + 100);  // no longer snapped
    EXPECT_EQ(form->Width(), width + 100);
}

}  // namespace
}  // namespace quillet
