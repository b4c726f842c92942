#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

class Quillet;

// The code of C or C++ text as the compiler reads it, as a stream of bytes that two texts share
// exactly when they have the same tokens: comments go, line splices (a backslash at the end of
// a line) join their lines, literals stay byte for byte, every run of blanks between tokens
// becomes one blank where two tokens would otherwise run together, and the end of a
// directive line is kept. Saving changes blanks, line ends and comments' indentation only,
// so any difference in this stream is a change of the code.
class CodeStream {
public:
    // Appends the stream of the next piece of the text to `out`. Tokens may run across
    // pieces.
    void Add(std::string_view piece, std::string& out);
    // Ends the text.
    void Finish(std::string& out);

    // Keeps TokenStart and PreviousTokenStart, which the comparison needs only to say what
    // changed.
    void TrackTokens() { tracking = true; }
    // Where in the whole stream put out so far the last token and the one before it began.
    std::size_t TokenStart() const { return tokenStart; }
    std::size_t PreviousTokenStart() const { return previousTokenStart; }

private:
    enum class State : unsigned char {
        Code,
        Slash,             // after a "/" that may begin a comment
        LineComment,
        BlockComment,
        BlockCommentStar,  // after a "*" in a block comment
        Literal,
        RawDelimiter,      // the delimiter of a raw string literal, up to its "("
        RawBody,
    };
    enum Kind : unsigned char { Nothing, Word, Punctuation, Other, LiteralStart, LiteralEnd };

    // Takes in the longest run at the start of `text` that needs no look at each character;
    // returns its length, 0 when the first character needs one.
    std::size_t Run(const char* text, std::size_t size, std::string& out);
    // What RunCode takes at once: what it puts out gathers on the stack, in a frame that
    // stays below a page.
    static constexpr std::size_t CodeBlock = 1000;
    std::size_t RunCode(const char* text, std::size_t size, std::string& out);
    void TokenStarts(const char* run, std::size_t size, Kind before, bool apart, std::size_t at);
    void Unspliced(std::string& out);
    void Spliced(char c, std::string& out);
    void Logical(char c, std::string& out);
    void Code(char c, std::string& out);
    static bool RunsInto(Kind last, Kind kind);
    void Token(char c, Kind kind, std::string& out);

    State state = State::Code;
    Kind last = Nothing;          // what was put out last
    bool gap = false;             // blanks or a comment since then
    bool lineStart = true;        // no token yet on this line
    bool directive = false;       // on a directive line
    bool carriageReturn = false;  // a CR that may come right before a line end
    bool backslash = false;       // a backslash that may splice two lines
    std::string blanks;           // the blanks after that backslash
    char quote = 0;               // the quote of the literal being read
    bool escaped = false;         // the next character of the literal is escaped
    char word[4] = {};            // the first characters of the last word put out
    std::size_t wordLength = 0;
    std::string delimiter;        // of the raw string being read
    std::size_t matched = 0;      // characters of its end matched so far
    bool tracking = false;
    // What turns a place in `out` into one in the whole stream, in the current Add or Finish.
    std::size_t origin = 0;
    std::size_t putOut = 0;       // bytes put out before the current Add or Finish
    std::size_t tokenStart = 0;
    std::size_t previousTokenStart = 0;
};

// Compares the code of `original` with that of another text, handed over in pieces as it is
// written, without holding either text's code whole: both are streamed a chunk at a time and
// what the two streams share is dropped as it is found.
class CodeComparison {
public:
    explicit CodeComparison(std::string_view original);

    // The next piece of the other text; false once the two are known to differ (and a little
    // of the other text after the difference has been taken in, to say what it is).
    bool Add(std::string_view piece);
    // Ends the other text; true when both have the same code.
    bool Finish();

    // After a difference: the line of the original where it is, from 1, and what changes
    // there in a few words, such as "\"}\" is removed".
    int Line() const { return differenceLine; }
    const std::string& What() const { return differenceWhat; }

private:
    void Compare(bool otherEnded);
    void Describe();

    std::string_view original;
    std::size_t originalRead = 0;  // bytes of the original streamed so far
    CodeStream originalStream;
    CodeStream otherStream;
    std::string originalCode;  // the streams from `base` on
    std::string otherCode;
    std::size_t base = 0;
    bool differs = false;
    std::size_t differenceAt = 0;  // in the streams
    int differenceLine = 0;        // 0 until the difference is described
    std::string differenceWhat;
};

// Where saving `document` as it stands would change the code of the text it was loaded from.
struct CodeChange {
    int line = 0;      // of the loaded text, from 1
    std::string what;  // in a few words
};

// Writes the document's source text through a comparison with the text it was loaded from;
// nothing when the code stays the same.
std::optional<CodeChange> FindCodeChange(Quillet& document);

// The message the editor shows when opening a file whose code saving would change.
std::string CodeChangeMessage(const CodeChange& change);

}  // namespace quillet
