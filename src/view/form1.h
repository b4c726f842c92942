#pragma once

#include "codemodel/problem_marks.h"
#include "document/file_identity.h"
#include "document/quillet.h"
#include "model/edit_history.h"
#include "model/reanalyse.h"
#include "model/rows.h"
#include "model/syntax_colours.h"
#include "model/text_search.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/file_watcher.h"
#include "platform/find_bar.h"
#include "platform/form.h"
#include "platform/graphics.h"
#include "platform/menus.h"
#include "platform/scroll_bar.h"
#include "platform/status_bar.h"
#include "platform/timer.h"
#include "platform/tool_bar.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillet {

class RecoveryWriter;
class CodeModel;

// The main window: the document and all state of the tree view. Its member functions live
// with the subsystem that owns them: drawing, set-up and resizing in view/, keys in edit/,
// the making of its controls, menu and tool bar (app/unit1.cpp) and its commands in app/.
//
// The object starts zero-filled, with viewReady 0, so that nothing draws before FormCreate;
// the values after "start" in the comments are those FormCreate and the New command give.
class TForm1 : public TForm {
public:
    // Makes the window's controls, menu, tool bar and dialogs, with their captions, shortcuts
    // and handlers.
    TForm1();
    // An integrity failure while the tree is destroyed ends the program here.
    ~TForm1() noexcept override;

    // The menu.
    TMainMenu MainMenu1;
    TMenuItem File3, New2, Open3, Close2, N5, Save2, SaveAs2, N4, Exit3;
    TMenuItem OpenRecent1, NoRecentFiles1;      // File > Open Recent, filled as it opens
    std::array<TMenuItem, 10> RecentFiles1;    // its items, the latest file first
    TMenuItem Edit1, Undo1, Redo1, N8, Cut1, Copy1, Paste1, Delete1, N9, ToggleComment1;
    TMenuItem Search1, Find1, FindNext1, FindPrevious1, Replace1, N6, GoToLine1;
    TMenuItem View1, ExpandBlock1, CollapseBlock1, ExpandSubtree1, N7, ExpandAll1, CollapseAll1;
    TMenuItem N31, SyntaxColours1;              // View > Syntax Colours, a check item
    TMenuItem Settings1, KeepLayout1;
    TMenuItem Help1, About1;
    // The tool bar: New, Open and Save, with pictures 6, 7 and 8 of ImageList1.
    TImageList ImageList1;
    TToolBar ToolBar1;
    TToolButton ToolButton9, ToolButton1, ToolButton2;
    // Actions linked to nothing: their shortcuts that the menu lacks (Ctrl+M) do nothing.
    TActionList ActionList1;
    TAction FileNew1, FileOpen1, FileSave1, Make, FileExit1, HelpAbout1;
    TOpenDialog OpenDialog;
    TSaveDialog SaveDialog;

    // Controls of the form that the view uses.
    TImage Image1;           // hidden 1600 x 1200 bitmap at (0, 32): all drawing goes here
    TStatusBar StatusBar1;   // 21 high along the bottom: Node, Level, String, Pos, Insert,
                             // and the document's encoding
    TScrollBar ScrollBar1;   // vertical; Min 1; Max the number of rows, Position topRow
    TScrollBar ScrollBar2;   // horizontal; 0 to 1024, the horizontal scroll offset
    TTimer Timer1;           // every 500 ms: status bar and caret blink
    TFindBar FindBar1;       // over the tool bar, right of its buttons, while finding

    // State of the view, in the order the rest of the program knows it.
    std::uint8_t modified = 0;   // changed since created, loaded or saved; start 0
    std::string fileName;        // path of the current document; start "Noname.cpp"
    int rowCount = 0;            // fully visible rows entered in rowTable by the last DrawView
    int rowCapacity = 0;         // text rows that fit in the drawing area (7 to 60)
    int colCapacity = 0;         // character columns that fit (37 to 196)
    int topRow = 0;              // absolute number of the first visible row; start 1
    int bottomRow = 0;           // absolute number of the last fully visible row
    int rowHeight = 0;           // row pitch in pixels; start 18
    int charWidth = 0;           // character cell width in pixels; start 8
    int drawBottom = 0;          // bottom edge (exclusive) of the drawing area
    int drawRight = 0;           // right edge (exclusive) of the drawing area
    int penX = 0;                // pen x while a row is drawn
    int penY = 0;                // top pixel row of the row being drawn (33 for the first)
    std::array<LinePos, 80> rowTable{};  // entry i from 1 is row topRow + i - 1; 0 stays null
    LinePos topPos;              // position of row topRow; start the first block's first line
    LinePos bottomPos;           // position of row bottomRow
    Quillet document;            // the document; start one empty top-level block
    EditHistory history;         // the edits that Undo takes back and Redo makes again
    int scrollCol = 0;           // horizontal scroll offset in columns; start 0
    int cursorRow = 0;           // absolute row of the cursor; start 1
    int caretRow = 0;            // absolute row where the caret was last drawn or erased; start 1
    Node* curNode = nullptr;     // block of the cursor; start the first top-level block
    StringOfNode* curLine = nullptr;  // line of the cursor, one of curNode's; start its first
    int cursorCol = 0;           // cursor column from the view's left edge; start 0
    int caretCol = 0;            // view column where the caret was last drawn or erased; start 0
    std::uint8_t caretShown = 0;  // the caret is drawn and caretSave holds what it covers
    std::array<std::array<TColor, 2>, 16> caretSave{};  // pixel row k (1-16) at k - 1, column 0-1
    std::uint8_t viewReady = 0;       // drawing, resizing and status updates may run; start 1
    std::uint8_t showSeparators = 0;  // dotted line above every block's first line; start 1
    std::uint8_t insertMode = 0;      // 1 Insert, 0 Overwrite; start 1
    std::uint8_t mouseHeld = 0;       // a left press not yet ended by its release; start 0
    Node* selectionAnchor = nullptr;  // the block where a selection of blocks began; none: null
    // The block that the last typed character went into alone, split off the end of the
    // statement it was typed after; Backspace of that character takes the block back too.
    Node* typedAlone = nullptr;
    int typedAloneColumn = 0;  // the cursor's column after it: typedAlone holds only there
    std::uint8_t rowSelected = 0;     // the row being drawn lies in the selection
    std::string statusMessage;        // shown in place of the Node panel until the next key
                                      // or press; start empty
    BraceEnd braceEnd;         // the cursor stands on the rest of a line after the brace that
                               // was typed last, with nothing on it yet (see BraceEnd)
    CursorPlace braceCursor;   // where that left the cursor: braceEnd holds only there

    // Finding and the folds (edit/navigation.cpp, view/folds.cpp).
    LinePos foundPos;            // line of the match shown highlighted; compared, never followed
    int foundAt = 0;             // its 0-based place in the line's text, in bytes
    int foundLength = 0;         // its length in bytes; 0 when no match is highlighted
    std::string lastSearch;      // the text last searched for, which Find Next looks for again
    FileIdentity documentFile;   // the file the tree was last read from or written to
    unsigned long long documentDevice = 0;  // with documentInode, tells that file from one
    unsigned long long documentInode = 0;   // that another program put in its place

    // Recovery copies and files that other programs change (app/recovery.cpp).
    TTimer Timer2;               // every 500 ms: writes the recovery copy, looks at the file
    TFileWatcher FileWatcher1;   // hints that the document's file changed on disk
    std::unique_ptr<RecoveryWriter> recoveryWriter;  // writes copies off the keyboard's path
    std::string recoveryCopy;    // path of the current document's copy; empty: none yet
    int newDocuments = 0;        // new documents so far; they name their copies
    bool copyDue = false;        // edits since the copy was last handed to the writer
    long long lastEditTime = 0;  // steady clock, milliseconds, of the last edit
    std::string fileNotice;      // what the status bar last said of the file on disk

    // The code model (app/code_model.cpp): the problems that clangd found, on their lines,
    // and the places that Go to Definition left, for Back.
    TMenuItem N30, NextProblem1, PreviousProblem1, GoToDefinition1, Back1;
    std::vector<ProblemMark> problemMarks;  // in the order the server gave them
    MarkIndex problemIndex;                 // what the rows show of them
    std::vector<std::pair<int, int>> backPlaces;  // source line and text place, last on top
    std::unique_ptr<CodeModel> codeModel;   // the conversation with clangd; none in tests
    void AddCodeModelCommands();
    // Talks to clangd from now on (the editor does; tests do not).
    void StartCodeModel();
    // After New, Open and Save As: the server looks at the document now shown.
    void CodeModelDocumentShown();
    // After every edit: drops the marks whose lines went, and tells the server in a while.
    void DocumentEdited();
    void SetProblemMarks(std::vector<ProblemMark> marks);
    void NextProblem1Click();
    void PreviousProblem1Click();
    // Goes to the next problem after the cursor's line in file order, or the one before it,
    // opening the blocks around it.
    void GoToProblem(bool forward);
    void GoToDefinition1Click();
    void Back1Click();
    // Remembers the cursor's place for Back.
    void PushBackPlace();
    // Draws the sign of the worst problem that the row being drawn stands for.
    void DrawProblemSign(LinePos row);

    // Set-up, resizing and take-down (FormCreate in app/unit1.cpp, since it starts the New
    // command; the others in view/form1.cpp).
    void FormCreate() override;
    void FormResize() override;
    void FormDestroy() override;
    // Puts the view at the start of the document: first row on top, cursor on it.
    void ResetView();

    // File commands (app/file_commands.cpp). Each returns true when it stopped or failed.
    bool AskSaveChanges();
    bool NewDocument();
    bool OpenDocument();
    bool SaveDocument();
    // Open without its prompt and dialog: reads `path` and shows it, or, when it cannot be
    // read, shows the empty document. For a file named on the command line.
    bool OpenFile(const std::string& path);
    void New2Click();
    void Open3Click();
    void Close2Click();
    void Save2Click();
    void SaveAs2Click();
    void Exit3Click();
    void About1Click();
    void Undo1Click();
    void Redo1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void Delete1Click();
    // Enables Undo and Redo by what the history holds.
    void UpdateEditMenu();
    void ToolButton9Click();
    void ToolButton1Click();
    void ToolButton2Click();
    void FormCloseQuery(bool& canClose) override;

    // File > Open Recent (app/recent_menu.cpp). A file opened or saved goes first in the list
    // of the settings file; the menu shows the list as it stands when it opens; a file chosen
    // there that no longer exists leaves the list, and the status bar says so.
    void NoteRecentFile(const std::string& path);
    void FillRecentMenu();
    void OpenRecentFile(const std::string& path);

    // The Search menu (edit/navigation.cpp).
    void Find1Click();
    void FindNext1Click();
    void FindPrevious1Click();
    void GoToLine1Click();
    // Looks for `text` from the cursor on (or back) as Find Next and Find Previous do: shows
    // the match, or says in the status bar that there is none. True when it found one.
    bool FindText(const std::string& text, const SearchOptions& options, bool forward);
    // Puts the cursor at the start of the text of source line `number` (within 1 to the
    // last line), opening the blocks around it.
    void GoToLine(int number);

    // The Settings menu (app/settings_menu.cpp): builds it, and gives the document what the
    // settings file says of saving.
    void SetUpSettingsMenu();
    void KeepLayout1Click();
    // View > Syntax Colours: builds the item from the settings file; a click turns the
    // colours on or off, remembers that there and redraws.
    void SetUpSyntaxColours();
    void SyntaxColours1Click();
    // Replacing and Toggle comment (edit/text_commands.cpp). Replace1Click opens the find bar with its
    // Replace field. ReplaceNext replaces the match shown at the cursor and shows the next;
    // ReplaceAll1Click replaces every match of the document as one step of the history and
    // says how many in the status bar. Replaced text is re-analysed as typed text is.
    void Replace1Click();
    void ReplaceNext();
    void ReplaceAll1Click();
    // Replaces every match of `pattern` (document bytes) in the order the source is written,
    // collapsed blocks included, and re-analyses each changed block; returns how many. The
    // caller records the step and keeps the window's positions.
    int ReplaceAll(const std::string& pattern, const std::string& replacement,
                   const SearchOptions& options);
    // Edit > Toggle comment: every line of the selected blocks (or the cursor's block), their
    // bodies included, gets "// " after its indentation, or loses it when all have it; blank
    // lines stay as they are. One step of the history.
    void ToggleComment1Click();

    // The View menu and the folds (view/folds.cpp).
    void ExpandBlock1Click();
    void CollapseBlock1Click();
    void ExpandSubtree1Click();
    void ExpandAll1Click();
    void CollapseAll1Click();
    // Every change of a block's state between expanded and collapsed that a command makes
    // goes through here, so that it can be recorded. Does nothing for leaves, for the root,
    // and for a state that is already the block's. Nothing is redrawn.
    void SetFold(Node* node, NodeState state);
    // Opens every collapsed block around `pos` so that its line is a row, puts the cursor
    // `textPlace` cells into that row's text, scrolls it into the middle of the window when
    // it is not in view (and sideways so that `length` cells from the cursor show), redraws
    // and moves the caret.
    void ShowPosition(LinePos pos, int textPlace, int length);
    // After folds changed: keeps the first visible row on a row, puts the cursor's row, or
    // `anchor`'s when it is given, `offset` rows below the window's top (within the window),
    // redraws and moves the caret.
    void SettleFolds(LinePos anchor, int offset);
    // Takes away the highlight of the last match and the status message, redrawing when a
    // match was shown.
    void EndFoundMatch();
    // Places the find bar over the tool bar, right of its buttons.
    void PlaceFindBar();

    // After every edit, Undo and Redo: the recovery copy is written two seconds after the
    // last one; a document back at its saved state needs none.
    void NoteEdit();
    // Timer2's work, at `now` (steady clock, milliseconds): reports a copy that could not be
    // written, writes one that is due, and looks whether the file changed on disk.
    void RecoveryTick(long long now);
    // Hands the document's text to the writer now, whatever the time.
    void WriteRecoveryCopyNow();
    // The changes were saved or discarded: the copy goes.
    void DropRecoveryCopy();
    // Offers, one after another, the copies of new documents and of files that are gone
    // that an editor that ended without saving left; true when one was recovered.
    bool OfferLeftCopies();
    // Notes the file at fileName as the one the tree was read from or written to.
    void NoteDocumentFile();
    // An unmodified document follows its file when another program changes it; a modified
    // one is told in the status bar.
    void CheckDocumentFile();
    // Reads the file again, keeping the folds and the cursor where the blocks still match.
    void ReloadDocument();
    // Save As, as the menu runs it; true when cancelled or failed.
    bool SaveDocumentAs();
    // Writes the document to fileName and marks it saved; true when it failed. A change of
    // the file on disk after `expected` was read leaves it and sets `changedMeanwhile`.
    bool WriteDocument(const FileIdentity& expected, unsigned long long expectedInode,
                       bool& changedMeanwhile);

    // Remembered folds (app/fold_memory.cpp): the expanded blocks and the cursor of the file
    // now shown are stored when it is closed unchanged, and given back when it is opened
    // again unchanged.
    void RememberFolds();
    void RecallFolds();
    // Puts the cursor on line `lineIndex` of `node` (on the first line of the outermost
    // collapsed block around it), `place` columns from its text, `screenRow` rows below the
    // window's top where the window allows.
    void PlaceCursor(Node* node, int lineIndex, int place, int screenRow);

    // Scrolling and the timer (view/scrolling.cpp).
    void Timer1Timer();
    void ScrollBar1Scroll(TScrollCode scrollCode, int& scrollPos);
    void ScrollBar2Scroll(TScrollCode scrollCode, int& scrollPos);
    void FormMouseWheelDown(TShiftState shift, TPoint mousePos, bool& handled) override;
    void FormMouseWheelUp(TShiftState shift, TPoint mousePos, bool& handled) override;

    // The mouse (view/mouse.cpp).
    void FormMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void FormMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

    // The caret and the status bar (view/caret.cpp).
    // Rewrites the five panels, then toggles the caret: erases it when it is shown, else
    // draws it at the cursor, when the cursor is in view.
    void UpdateStatusAndCaret();
    // Shows `message` in the status bar at once, until the next key or mouse press.
    void ShowStatusMessage(const std::string& message);
    // The caret's bar at the cursor, in client coordinates, for input methods.
    TRect CaretBounds() const override;
    // After a cursor move: erases the caret where it was, then draws it at the cursor and
    // rewrites the status bar.
    void RefreshCaret();
    // The level of the block in whose part of the margin the cursor stands; the cursor
    // block's own level when it is on the text or right of it.
    int ColumnLevel() const;
    // The number of the line at `pos` in the written source, counting the brace lines the
    // writer adds and the lines of collapsed blocks; the first line of the document is 1.
    int SourceLineNumber(LinePos pos);
    // Makes row `row`, at `pos`, the last visible row: the rows above it fill the window.
    // Sets topPos, topRow, bottomPos and bottomRow; the caller redraws.
    void MakeLastVisibleRow(LinePos pos, int row);

    // The keys (edit/cursor_keys.cpp): dispatch and cursor movement.
    void FormKeyDown(std::uint16_t& key, TShiftState shift) override;
    // Puts the rows and columns around a cursor that lies outside the window, and redraws.
    // `col` is the cursor's column in its row, `e` where the row's text begins.
    void BringIntoView(int col, int e);
    void KeyUpArrow(int col, int e, int columnLevel);
    void KeyDownArrow(int col, int e, int columnLevel);
    void KeyLeftArrow(int col, int e);
    void KeyRightArrow(int col, int e);
    void KeyPageDown();
    void KeyPageUp();
    void KeyHome(int e);
    void KeyEnd(int e);

    // The editing keys (edit/editing_keys.cpp), reached through FormKeyDown with the values
    // it computed before any change: `col` the cursor's column in its row, `e` where the
    // row's text begins, `columnLevel` ColumnLevel().
    void KeyDelete(int col, int e, int columnLevel);
    void KeyEnter(int col, int e, int columnLevel);
    void KeyBackspace(int col, int e, int columnLevel);
    // `key` is a Windows-1251 character; a UTF-8 document gets the character's UTF-8 bytes.
    void FormKeyPress(char& key) override;
    // A character typed from the keyboard or an input method, in either kind of document. A
    // Windows-1251 document refuses one that its code page does not hold, with a message.
    void FormKeyPressUnicode(char32_t character) override;

    // Drawing (view/draw.cpp).
    void DrawView();
    void DrawRow(Node* node, StringOfNode* line);
    void DrawOpenMarker(int ownIndex, int parentIndex);
    void DrawClosedMarker(int ownIndex, int parentIndex);
    void DrawLeafConnector(int parentIndex);
    void DrawGuide(int colorIndex);
    void DrawSeparator();
    // Draws the highlighted match over the text of `line`, whose first character is at x
    // `textX` of the row being drawn.
    void DrawFoundMatch(const StringOfNode& line, int textX);
    // With syntax colours, fills rowClasses for the row at `pos`, whose start state is
    // `state` when `pos` is `carried` (else asked of lexicalStates), and leaves in them the
    // state at the start of the next source line and that line.
    void ClassifyRow(LinePos pos, LexState& state, LinePos& carried);
    // Before an edit at the cursor (or on the selection): the states at line starts are
    // learnt again from where the edit may change the source on.
    void SourceChanging();

    // Syntax colours (view/draw.cpp).
    std::uint8_t syntaxColours = 0;    // text in the colours of its kind; start from the
                                       // settings file, off by default
    LineStartStates lexicalStates;     // the source's state at line starts, as far as learnt
    std::vector<SyntaxClass> rowClasses;  // with syntax colours, the class of each byte of
                                          // the row being drawn
    void FormPaint() override;

    // Where the cursor stands, for the history.
    CursorPlace CursorHere() const;

    // The selection of blocks (edit/block_commands.cpp): the run of sibling blocks from the
    // anchor's level to the cursor's, widened to the level where both meet, so that it never
    // cuts a body in two. False when nothing is selected.
    bool SelectedBlocks(Node*& first, Node*& last, int& count) const;
    // Ends the selection and takes its highlight away.
    void EndSelection();
    // The blocks the Edit commands act on: the selection, or else the cursor's block.
    void CommandBlocks(Node*& first, Node*& last, int& count) const;

private:
    class EditScope;
    class StepScope;
    // The find bar's texts in the document's encoding; false, with a status message, when
    // there is nothing to replace or the document cannot hold the replacement.
    bool ReplaceTexts(std::string& pattern, std::string& replacement);
    // A new empty block right after `block`, with the cursor at its text's start.
    void NewBlockAfter(Node& block);
    // braceEnd while the cursor stands where it left it; it then no longer holds.
    BraceEnd TakeBraceEnd();
    // Typing: `bytes` are the typed character in the document's encoding, which takes
    // `width` cells.
    void TypeCharacter(const std::string& bytes, int width);
    // Puts the cursor where the history says after Undo or Redo, shows it, and redraws.
    void AfterHistoryMove(EditScope& scope, const CursorPlace& place);
    // Deletes the blocks from `first` to `last` as one edit; the document keeps a block, and
    // a body keeps an empty one. The cursor goes to the block after them, else the one before,
    // else their parent.
    void DeleteBlocks(Node* first, Node* last);
    // After a block command: the view follows the cursor and everything is redrawn.
    void ShowCursorAfterCommand();
    // Forgets the highlighted match and the status message without redrawing; true when a
    // match was highlighted.
    bool DropFoundMatch();
    // The end of every edit: the floor for the analysis, the re-analysis of curNode, the
    // positions settled on existing rows, the redraw and the caret.
    void FinishEdit(EditScope& scope, int floor);
    // Delete at or beyond the end of the text: joins the next line, or gives an empty block's
    // place to the block after it. `len` is the length of the trimmed text.
    void DeleteAtLineEnd(int col, int e, int len);
    // Backspace at the start of the text; false when it changes nothing and the key ends.
    bool BackspaceAtLineStart(int len);
    // Joins the cursor's line, not its block's first, to the line above it.
    void JoinLineAbove();
    // Backspace emptied the first line of typedAlone: the line goes, and the cursor to the
    // end of the row above.
    void TakeBackTypedAlone();
    // Merges the cursor's block, a first sub-block, into its parent.
    void LiftIntoParent();
    // Deletes the cursor's empty one-line block; false when it has to stay.
    bool DeleteEmptyBlock();
    int BaseX(int level) const;
    void GuideSegment(TColor color, int endY);
    // Up and Down share all but the direction and the target level in the margin.
    void MoveVertically(bool up, int col, int e, int columnLevel);
    // After Left and Right: scrolls to a cursor that left the window, or moves the caret.
    void FollowHorizontally(int e);
    // Draws or erases the caret as UpdateStatusAndCaret's last steps.
    void ToggleCaret();
    // Writes the pixels saved from under the caret back where it was drawn.
    void RestoreCaretPixels();
};

// The furthest column that Right takes the cursor to, and so the furthest the view scrolls
// with it: the end of the horizontal scroll bar's range.
constexpr int MaxCursorColumn = 1024;

// The two windows of the program, set when the application creates them: the main window
// and the About window, which a press on the main window hides.
extern TForm1* Form1;
extern TForm* Form2;

}  // namespace quillet
