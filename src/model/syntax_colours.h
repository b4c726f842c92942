#pragma once

#include "model/rows.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// What a character of source is, for its colour.
enum class SyntaxClass : std::uint8_t {
    Plain,      // names, operators, punctuation, blanks
    Keyword,    // a reserved word of C or C++
    Literal,    // a string or character literal, raw strings included; a directive's <file>
    Number,     // a number, with its suffix
    Comment,
    Directive,  // a preprocessor directive, apart from its comments and literals
};

// Where the reader of the source stands at a line's start (or end): what the line before
// left open. A line begins in code unless a block comment or a raw string runs on into it,
// or a backslash at the end of the line before carried a line comment, a literal or a
// directive over.
struct LexState {
    enum class Mode : std::uint8_t {
        Code,
        BlockComment,
        LineComment,  // continued by a backslash
        String,       // continued by a backslash
        Character,    // continued by a backslash
        RawString,
    };
    Mode mode = Mode::Code;
    bool directive = false;  // inside a preprocessor directive that goes on
    std::string delimiter;   // the raw string's delimiter, while mode is RawString

    bool operator==(const LexState&) const = default;
};

// Reads one line that begins in `start`: gives each of its bytes its class in `classes`
// (text.size() entries; null when only the state is wanted) and returns the state at its end.
LexState ColourLine(std::string_view text, const LexState& start, SyntaxClass* classes);

// ColourLine for the line at `pos` as it stands in the written source: the empty first line
// of a block with a body, which the writer leaves out, passes the state on unread.
LexState ColourSourceLine(LinePos pos, const LexState& start, SyntaxClass* classes);

// The state at the start of NextSourceLine(pos), given the state at the end of pos's line:
// the braces that the writer puts on lines of their own between the two are read too.
LexState StateAtNextSourceLine(LinePos pos, const LexState& atEnd);

// The state at the start of any line of a document, learnt by reading the source from its
// start and remembered at block starts every so many lines, so that asking again reads only
// the lines since the nearest remembered block before the one asked for. Edits tell it,
// before they change anything, from where on the source may change.
class LineStartStates {
public:
    // The state at the start of `pos`'s line; `root` is the document's root.
    LexState At(Node& root, LinePos pos);

    // The source from the first line of `from.node` on, in the order it is written, is about
    // to change; what lies before stays as it is. Call it while `from` is in the tree.
    void Changing(LinePos from);

    // Anything may have changed: another document, or an edit all over it.
    void Clear()
    {
        checkpoints.clear();
        lastKnown = false;
    }

    // Whether anything was learnt, and so may have to be forgotten.
    bool Learnt() const { return lastKnown || !checkpoints.empty(); }

    // How many block starts are remembered, and how many lines were read so far: what
    // asking costs.
    std::size_t Remembered() const { return checkpoints.size(); }
    std::size_t LinesRead() const { return linesRead; }

private:
    // The state at the start of a block's first line, and that line's number in the source.
    struct Checkpoint {
        int number;
        Node* node;
        const StringOfNode* first;  // node's first line when remembered: tells a block
                                    // whose lines an edit moved away
        LexState state;
    };
    // Reads from `from` (at `number`, in `state`) until `pos`; false when it did not meet it.
    bool Walk(LinePos from, int number, LexState state, LinePos pos, int posNumber,
              bool remember, LexState& result);
    LexState Remember(LinePos pos, const LexState& state);

    std::vector<Checkpoint> checkpoints;  // in source order
    std::size_t linesRead = 0;
    // The last answer: a window redrawn without scrolling asks for the same first row again.
    LinePos lastPos;
    LexState lastState;
    bool lastKnown = false;
};

}  // namespace quillet
