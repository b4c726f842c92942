// The main window as its form describes it, and its creation.

#include "view/form1.h"

#include "app/code_model.h"
#include "app/recovery_store.h"
#include "model/scanner.h"
#include "platform/clipboard.h"

#include <chrono>

namespace quillet {

namespace {

// Pixels of this colour let the tool bar show through a picture.
constexpr TColor PictureBackground = RGB(255, 0, 255);

void Line(TCanvas& canvas, TColor color, int x0, int y0, int x1, int y1)
{
    canvas.Pen.Color = color;
    canvas.MoveTo(x0, y0);
    canvas.LineTo(x1, y1);
    canvas.Pixels(x1, y1) = color;
}

void Fill(TCanvas& canvas, TColor color, int left, int top, int right, int bottom)
{
    canvas.Brush.Color = color;
    canvas.FillRect(Rect(left, top, right, bottom));
}

// A sheet of paper with its top right corner folded down.
void DrawNewPicture(TCanvas& canvas)
{
    const TColor ink = RGB(64, 64, 64);
    Fill(canvas, clWhite, 3, 1, 13, 15);
    Line(canvas, ink, 3, 1, 9, 1);
    Line(canvas, ink, 3, 1, 3, 14);
    Line(canvas, ink, 3, 14, 12, 14);
    Line(canvas, ink, 12, 4, 12, 14);
    Line(canvas, ink, 9, 1, 12, 4);
    Line(canvas, ink, 9, 1, 9, 4);
    Line(canvas, ink, 9, 4, 12, 4);
    for (int y = 1; y < 4; ++y)
        for (int x = 10 + y - 1; x < 13; ++x)
            canvas.Pixels(x, y) = PictureBackground;
}

// A yellow folder with its flap open towards the viewer.
void DrawOpenPicture(TCanvas& canvas)
{
    const TColor edge = RGB(128, 96, 0);
    const TColor back = RGB(230, 190, 60);
    const TColor front = RGB(255, 220, 100);
    Fill(canvas, back, 1, 3, 6, 5);
    Fill(canvas, back, 1, 5, 14, 14);
    Line(canvas, edge, 1, 3, 5, 3);
    Line(canvas, edge, 5, 3, 6, 4);
    Line(canvas, edge, 6, 4, 13, 4);
    Line(canvas, edge, 1, 3, 1, 13);
    Line(canvas, edge, 13, 4, 13, 6);
    // The open flap, drawn in front and slanting.
    for (int y = 7; y <= 13; ++y) {
        const int shift = (13 - y) / 2;
        Line(canvas, front, 2 + shift, y, 14 + shift - 0, y);
    }
    Line(canvas, edge, 5, 7, 15, 7);
    Line(canvas, edge, 15, 7, 12, 13);
    Line(canvas, edge, 1, 13, 12, 13);
    Line(canvas, edge, 5, 7, 1, 13);
}

// A floppy disk: a blue case, a white label and the metal shutter.
void DrawSavePicture(TCanvas& canvas)
{
    const TColor body = RGB(40, 70, 160);
    const TColor edge = RGB(20, 30, 80);
    const TColor metal = RGB(190, 190, 200);
    Fill(canvas, body, 1, 1, 15, 15);
    Line(canvas, edge, 1, 1, 14, 1);
    Line(canvas, edge, 1, 1, 1, 14);
    Line(canvas, edge, 1, 14, 14, 14);
    Line(canvas, edge, 14, 3, 14, 14);
    Line(canvas, edge, 12, 1, 14, 3);
    canvas.Pixels(13, 1) = PictureBackground;
    canvas.Pixels(14, 1) = PictureBackground;
    canvas.Pixels(14, 2) = PictureBackground;
    Fill(canvas, clWhite, 4, 2, 12, 8);
    Line(canvas, RGB(160, 160, 160), 5, 4, 10, 4);
    Line(canvas, RGB(160, 160, 160), 5, 6, 10, 6);
    Fill(canvas, metal, 4, 10, 12, 14);
    Fill(canvas, body, 9, 11, 11, 13);
}

void AddPictures(TImageList& list)
{
    // The pictures of the tool buttons have the indices they have always had; the rest of
    // the list stays empty.
    for (int index = 0; index < 16; ++index) {
        TCanvas canvas(list.Width(), list.Height());
        Fill(canvas, PictureBackground, 0, 0, list.Width(), list.Height());
        if (index == 6)
            DrawNewPicture(canvas);
        else if (index == 7)
            DrawOpenPicture(canvas);
        else if (index == 8)
            DrawSavePicture(canvas);
        list.Add(canvas, PictureBackground);
    }
}

void SetItem(TMenuItem& item, const char* caption, TShortCut shortCut,
             std::function<void()> onClick)
{
    item.Caption = caption;
    item.ShortCut = shortCut;
    item.OnClick = std::move(onClick);
}

void SetAction(TAction& action, const char* category, const char* caption, const char* hint,
               int imageIndex, TShortCut shortCut)
{
    action.Category = category;
    action.Caption = caption;
    action.Hint = hint;
    action.ImageIndex = imageIndex;
    action.ShortCut = shortCut;
}

}  // namespace

TForm1::TForm1()
    : Image1(0, 32, 1600, 1200),
      ScrollBar1(TScrollBarKind::Vertical),
      ScrollBar2(TScrollBarKind::Horizontal)
{
    // The document reports files it cannot open.
    document.showMessage = [](const std::string& text) { ShowMessage(text); };

    SetCaption("Form1");

    SetItem(File3, "&File", 0, {});
    SetItem(New2, "&New", ShortCut('N', ssCtrl), [this] { New2Click(); });
    SetItem(Open3, "&Open", ShortCut('O', ssCtrl), [this] { Open3Click(); });
    SetItem(Close2, "&Close", 0, [this] { Close2Click(); });
    SetItem(N5, "-", 0, {});
    SetItem(Save2, "&Save", ShortCut('S', ssCtrl), [this] { Save2Click(); });
    SetItem(SaveAs2, "Save &As...", 0, [this] { SaveAs2Click(); });
    SetItem(N4, "-", 0, {});
    SetItem(Exit3, "E&xit", 0, [this] { Exit3Click(); });
    SetItem(OpenRecent1, "Open &Recent", 0, {});
    OpenRecent1.OnPopup = [this] { FillRecentMenu(); };
    FillRecentMenu();
    for (TMenuItem* item :
         {&New2, &Open3, &OpenRecent1, &Close2, &N5, &Save2, &SaveAs2, &N4, &Exit3})
        File3.Add(*item);
    SetItem(Edit1, "Edit", 0, {});
    SetItem(Undo1, "&Undo", ShortCut('Z', ssCtrl), [this] { Undo1Click(); });
    SetItem(Redo1, "&Redo", ShortCut('Y', ssCtrl), [this] { Redo1Click(); });
    Redo1.MoreShortCuts = {ShortCut('Z', ssCtrl | ssShift)};
    Undo1.Enabled = false;
    Redo1.Enabled = false;
    Edit1.Add(Undo1);
    Edit1.Add(Redo1);
    SetItem(N8, "-", 0, {});
    Edit1.Add(N8);
    SetItem(Cut1, "Cut", ShortCut('X', ssCtrl), [this] { Cut1Click(); });
    SetItem(Copy1, "Copy", ShortCut('C', ssCtrl), [this] { Copy1Click(); });
    SetItem(Paste1, "Paste", ShortCut('V', ssCtrl), [this] { Paste1Click(); });
    // The Delete key edits the text; the command has no key of its own.
    SetItem(Delete1, "Delete", 0, [this] { Delete1Click(); });
    Paste1.Enabled = false;
    SetItem(N9, "-", 0, {});
    constexpr std::uint16_t slash = 191;
    SetItem(ToggleComment1, "Toggle &Comment", ShortCut(slash, ssCtrl),
            [this] { ToggleComment1Click(); });
    for (TMenuItem* item : {&Cut1, &Copy1, &Paste1, &Delete1, &N9, &ToggleComment1})
        Edit1.Add(*item);
    // The Search and View menus have no "&": Alt with a letter types that letter.
    SetItem(Search1, "Search", 0, {});
    SetItem(Find1, "&Find...", ShortCut('F', ssCtrl), [this] { Find1Click(); });
    SetItem(FindNext1, "Find &Next", ShortCut(VK_F3, 0), [this] { FindNext1Click(); });
    SetItem(FindPrevious1, "Find &Previous", ShortCut(VK_F3, ssShift),
            [this] { FindPrevious1Click(); });
    SetItem(Replace1, "&Replace...", ShortCut('H', ssCtrl), [this] { Replace1Click(); });
    SetItem(N6, "-", 0, {});
    SetItem(GoToLine1, "&Go to Line...", ShortCut('G', ssCtrl), [this] { GoToLine1Click(); });
    for (TMenuItem* item : {&Find1, &FindNext1, &FindPrevious1, &Replace1, &N6, &GoToLine1})
        Search1.Add(*item);
    AddCodeModelCommands();
    // The keys of the folds are those of the most common editor: Ctrl+Shift+[ and ], and
    // two-key shortcuts after Ctrl+K. None of them types a character.
    constexpr std::uint16_t bracketLeft = 219;
    constexpr std::uint16_t bracketRight = 221;
    SetItem(View1, "View", 0, {});
    SetItem(ExpandBlock1, "&Expand Block", ShortCut(bracketRight, ssCtrl | ssShift),
            [this] { ExpandBlock1Click(); });
    SetItem(CollapseBlock1, "&Collapse Block", ShortCut(bracketLeft, ssCtrl | ssShift),
            [this] { CollapseBlock1Click(); });
    SetItem(ExpandSubtree1, "Expand Block and &Subtree", ShortCut('K', ssCtrl),
            [this] { ExpandSubtree1Click(); });
    ExpandSubtree1.SecondShortCut = ShortCut(bracketRight, ssCtrl);
    SetItem(N7, "-", 0, {});
    SetItem(ExpandAll1, "Expand &All", ShortCut('K', ssCtrl), [this] { ExpandAll1Click(); });
    ExpandAll1.SecondShortCut = ShortCut('J', ssCtrl);
    SetItem(CollapseAll1, "C&ollapse All", ShortCut('K', ssCtrl),
            [this] { CollapseAll1Click(); });
    CollapseAll1.SecondShortCut = ShortCut('0', ssCtrl);
    SetItem(N31, "-", 0, {});
    SetUpSyntaxColours();
    for (TMenuItem* item : {&ExpandBlock1, &CollapseBlock1, &ExpandSubtree1, &N7, &ExpandAll1,
                            &CollapseAll1, &N31, &SyntaxColours1})
        View1.Add(*item);
    SetItem(Help1, "Help", 0, {});
    SetItem(About1, "About . . .", 0, [this] { About1Click(); });
    Help1.Add(About1);
    MainMenu1.Add(File3);
    MainMenu1.Add(Edit1);
    MainMenu1.Add(Search1);
    MainMenu1.Add(View1);
    SetUpSettingsMenu();
    MainMenu1.Add(Settings1);
    MainMenu1.Add(Help1);
    SetMenu(MainMenu1);

    SetAction(FileNew1, "File", "&New", "New|Create a new file", 6, ShortCut('N', ssCtrl));
    SetAction(FileOpen1, "File", "&Open", "Open|Open a file", 7, ShortCut('O', ssCtrl));
    SetAction(FileSave1, "File", "&Save", "Save|Save current file", 8, ShortCut('S', ssCtrl));
    SetAction(Make, "File", "&Make", "Make .h - file", 15, ShortCut('M', ssCtrl));
    SetAction(FileExit1, "File", "E&xit", "Exit|Exit application", -1, 0);
    SetAction(HelpAbout1, "Help", "&About...", "About|Show the program's name and version", -1,
              0);
    for (TAction* action : {&FileNew1, &FileOpen1, &FileSave1, &Make, &FileExit1, &HelpAbout1})
        ActionList1.Add(*action);
    AddActionList(ActionList1);

    SetClientSize(656, 510);

    AddPictures(ImageList1);
    ToolBar1.Images = &ImageList1;
    ToolButton9.ImageIndex = 6;
    ToolButton9.OnClick = [this] { ToolButton9Click(); };
    ToolButton1.ImageIndex = 7;
    ToolButton1.OnClick = [this] { ToolButton1Click(); };
    ToolButton2.ImageIndex = 8;
    ToolButton2.OnClick = [this] { ToolButton2Click(); };
    for (TToolButton* button : {&ToolButton9, &ToolButton1, &ToolButton2})
        ToolBar1.AddButton(*button);
    ToolBar1.SetHeight(30);
    ToolBar1.SetParent(this);

    StatusBar1.SetHeight(21);
    StatusBar1.AddPanel("Node:", 300);
    StatusBar1.AddPanel("Level:", 90);
    // Wide enough for a line number of seven digits: in today's fonts the width of old cut
    // the last digit of the line numbers of a file of 100,000 lines.
    StatusBar1.AddPanel("String:", 125);
    StatusBar1.AddPanel("Pos:", 80);
    // No longer the last panel, which takes what the others leave, the mode panel is as wide
    // as "Overwrite".
    StatusBar1.AddPanel("Insert", 80);
    StatusBar1.AddPanel("UTF-8", 100);
    StatusBar1.SetParent(this);

    ScrollBar1.SetBounds(639, 33, 16, 440);
    ScrollBar1.SetParams(1, 1, ScrollBar1.Max());
    ScrollBar1.SetPageSize(0);
    ScrollBar1.SetOnScroll([this](TScrollCode code, int& pos) { ScrollBar1Scroll(code, pos); });
    ScrollBar1.SetParent(this);
    ScrollBar2.SetBounds(1, 472, 640, 16);
    ScrollBar2.SetMax(1024);
    ScrollBar2.SetPageSize(0);
    ScrollBar2.SetOnScroll([this](TScrollCode code, int& pos) { ScrollBar2Scroll(code, pos); });
    ScrollBar2.SetParent(this);

    Timer1.SetInterval(500);
    Timer1.SetOnTimer([this] { Timer1Timer(); });
    Timer2.SetInterval(500);
    Timer2.SetOnTimer([this] {
        RecoveryTick(std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count());
    });
    FileWatcher1.SetOnChange([this] { CheckDocumentFile(); });

    // Laid over the tool bar, so it comes after it.
    FindBar1.OnFindNext = [this] { FindNext1Click(); };
    FindBar1.OnFindPrevious = [this] { FindPrevious1Click(); };
    FindBar1.OnReplace = [this] { ReplaceNext(); };
    FindBar1.OnReplaceAll = [this] { ReplaceAll1Click(); };
    PlaceFindBar();
    FindBar1.SetParent(this);

    const char* const filter =
        "C++ Files (*.cpp)|*.cpp|C Files (*.c)|*.c|Header Files (*.h)|*.h|"
        "Header Files (*.hpp)|*.hpp|All Files (*.*)|*.*";
    OpenDialog.Filter = filter;
    OpenDialog.FilterIndex = 1;
    SaveDialog.Filter = filter;
    SaveDialog.FilterIndex = 1;
}

namespace {

// The window that hears of the clipboard's changes.
TForm1* clipboardWindow = nullptr;

}  // namespace

TForm1::~TForm1() noexcept
{
    if (clipboardWindow == this) {
        SetClipboardHandler(nullptr);
        clipboardWindow = nullptr;
    }
}

void TForm1::FormCreate()
{
    BorderWidth = 0;
    mouseHeld = 0;
    viewReady = 1;
    showSeparators = 1;
    insertMode = 1;
    modified = 0;
    rowHeight = 18;
    charWidth = 8;
    TFont font;
    font.Name = "Courier New";
    font.Height = 16;
    Image1.Canvas.Font.Name = font.Name;
    Image1.Canvas.Font.Height = font.Height;
    StatusBar1.SetFont(font);
    // Paste is offered while the clipboard holds text, whoever put it there.
    clipboardWindow = this;
    SetClipboardHandler([this] { UpdateEditMenu(); });
    NewDocument();
}

}  // namespace quillet
