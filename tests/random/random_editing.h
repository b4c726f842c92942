#pragma once

// Random sessions of a user with the whole editor: a document to start from, then a long
// list of keys, typed characters, mouse presses, wheel turns, scroll bar moves and resizes,
// each given straight to the main window's handlers. After every step the tree, the cursor,
// the first visible row and the rows on screen must agree with each other.
//
// A session is plain data made from a seed, so that a failing one can be written down,
// replayed, and cut down to the few steps that still fail.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillet::testing {

enum class Action : std::uint8_t {
    Type,           // the Windows-1251 byte `a` typed: its key, then FormKeyPress;
                    // FormKeyPress alone when `b` is 1, as an input method may deliver it
    Key,            // FormKeyDown with the virtual-key code `a`
    Click,          // left press and release on view row `a`, view column `b`
    MarkerClick,    // left press and release on the box of the block on view row `a`
    RightPress,     // a right press and release on view row `a`, view column `b`
    LeftPress,      // a left press on view row `a`, view column `b`, not yet released
    LeftRelease,    // the left button let go
    WheelDown,
    WheelUp,
    Resize,         // the window's outer size set to `a` x `b`
    VerticalBar,    // the vertical scroll bar dragged to `a` thousandths of its range
    HorizontalBar,  // the horizontal scroll bar dragged to column `a`
    Tick,           // the caret timer fires
    Undo,           // Edit > Undo
    Redo,           // Edit > Redo
    ShiftKey,       // Shift with the virtual-key code `a` (Up or Down): selects blocks
    ShiftClick,     // a left press and release with Shift on view row `a`, view column `b`
    Cut,            // Edit > Cut
    Copy,           // Edit > Copy
    Paste,          // Edit > Paste
    DeleteBlocks,   // Edit > Delete
    Clipboard,      // another program puts piece `a` of source text on the clipboard
    TypeCharacter,  // the character of code `a` typed: a key, then FormKeyPressUnicode;
                    // FormKeyPressUnicode alone when `b` is 1, as an input method commits it
    Find,           // Find Next (`b` bit 0 clear) or Previous of word `a` of a list; `b` bit 1
                    // Match case, bit 2 Whole word
    GoToLine,       // Go to line `a`
    Fold,           // a command of the View menu: `a` 0 Expand Block, 1 Expand Block and
                    // Subtree, 2 Expand All, 3 Collapse Block, 4 Collapse All
    Last = Fold,
};

struct Step {
    Action action = Action::Tick;
    int a = 0;
    int b = 0;
};

enum class Start : std::uint8_t { Empty, SmallFile, RandomText };

struct Session {
    unsigned seed = 0;
    Start start = Start::Empty;
    std::string text;        // the file opened first, unless the start is Empty
    bool expandAll = false;  // every block opened before the first step
    int width = 0;           // the window's first outer size
    int height = 0;
    std::vector<Step> steps;
};

// The session of `seed`: its start, its window and `length` steps. Only the seed decides.
Session MakeSession(unsigned seed, int length);

// What went wrong, if anything. `step` is the index of the failing step, or -1 for the start.
struct Outcome {
    bool failed = false;
    int step = -1;
    std::string kind;     // what kind of fault: the name of the broken rule or "integrity"
    std::string message;  // with the details
};

// Plays the session on a new main window and checks after the start and after every step.
// At the end every step is taken back, which must give the document as it was before the
// first step, and made again, which must give the document as it was at the end. What saving
// then writes goes to `saved` when it is given.
// Stops at the first failure. The window of a failed session is left alive on purpose: its
// tree may be broken, and taking it down could only fail again.
Outcome Play(const Session& session, std::string* saved = nullptr);

// The session cut down as far as `stillFails` allows: chunks of steps, then single steps,
// then lines of the starting text are dropped while it keeps returning true.
Session Shrink(Session session, const std::function<bool(const Session&)>& stillFails);

// The step, the whole session and its outcome as a reader wants them.
std::string Describe(const Step& step);
std::string Describe(const Session& session);
std::string Describe(const Outcome& outcome);

// A session as text and back, for a replay in another process. Parse returns false when the
// text is not a session.
std::string Serialize(const Session& session);
bool Parse(const std::string& text, Session& session);

}  // namespace quillet::testing
