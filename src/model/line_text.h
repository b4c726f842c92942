#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace quillet {

class TextArena;
class LineText;

// Told before the text of a line changes, and when a line's text goes away, while an edit is
// being recorded (the edit history), so that the old text can be kept. None by default.
class TextWatcher {
public:
    virtual ~TextWatcher() = default;
    virtual void TextChanging(LineText& text) = 0;
    virtual void TextGone(LineText& text) = 0;
};

// Installs the watcher (nullptr for none) and returns the previous one.
TextWatcher* SetTextWatcher(TextWatcher* watcher);

// The characters of one line, with the reading operations of std::string_view and the writing
// operations of std::string that the program uses.
//
// A line's characters either belong to the line or lie in storage that the document keeps for
// as long as its lines live: the bytes of the file it read, or an arena filled while it read
// them. Most lines of a file are never edited, so they are never copied; a line that is
// changed copies its characters first. Shortening a text never copies it.
class LineText {
public:
    static constexpr size_t npos = std::string_view::npos;

    LineText() noexcept = default;
    explicit LineText(std::string_view text);
    LineText(const LineText& other);
    LineText(LineText&& other) noexcept;
    ~LineText();

    // Assigning shares characters that lie in the document's storage instead of copying them.
    LineText& operator=(const LineText& other);
    LineText& operator=(LineText&& other) noexcept;
    LineText& operator=(std::string_view text) { return assign(text); }
    LineText& operator=(const std::string& text) { return assign(std::string_view(text)); }
    LineText& operator=(const char* text) { return assign(std::string_view(text)); }

    // Reading.
    size_t size() const
    {
        const auto length = static_cast<size_t>((word >> LengthShift) & LengthMask);
        if (length == LongLength) [[unlikely]]
            return Header()->length;
        return length;
    }
    size_t length() const { return size(); }
    bool empty() const { return size() == 0; }
    const char* data() const
    {
        const char* characters = Pointer();
        return characters != nullptr ? characters : "";
    }
    const char* begin() const { return data(); }
    const char* end() const { return data() + size(); }
    char operator[](size_t index) const { return Pointer()[index]; }
    char front() const { return Pointer()[0]; }
    char back() const { return Pointer()[size() - 1]; }
    std::string_view view() const { return {data(), size()}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    std::string substr(size_t position, size_t count = npos) const
    {
        return std::string(view().substr(position, count));
    }
    // The characters from `position` on, at most `count` of them: shared, not copied, where
    // they lie in the document's storage.
    LineText Slice(size_t position, size_t count = npos) const;
    size_t find(char c, size_t position = 0) const { return view().find(c, position); }
    size_t find(std::string_view text, size_t position = 0) const
    {
        return view().find(text, position);
    }
    size_t rfind(char c, size_t position = npos) const { return view().rfind(c, position); }
    int compare(size_t position, size_t count, std::string_view text) const
    {
        return view().compare(position, count, text);
    }
    // Whether the characters lie in the document's storage rather than belong to the line.
    bool Shared() const { return !Owned() && size() > 0; }
    // Bytes that belong to this line alone.
    size_t OwnBytes() const { return Owned() ? sizeof(OwnHeader) + Header()->capacity : 0; }

    // Writing. Each tells the watcher first, when it changes anything.
    LineText& assign(std::string_view text);
    LineText& assign(size_t count, char c);
    LineText& assign(const std::string& text, size_t position, size_t count);
    LineText& append(std::string_view text);
    LineText& append(size_t count, char c);
    LineText& operator+=(std::string_view text) { return append(text); }
    LineText& operator+=(const std::string& text) { return append(std::string_view(text)); }
    LineText& operator+=(const char* text) { return append(std::string_view(text)); }
    LineText& operator+=(char c) { return append(1, c); }
    void push_back(char c) { append(1, c); }
    LineText& insert(size_t position, std::string_view text);
    LineText& insert(size_t position, size_t count, char c);
    LineText& erase(size_t position = 0, size_t count = npos);
    void resize(size_t count, char fill = '\0');
    void clear() { resize(0); }
    void SetAt(size_t index, char c);

    // Makes the text `text`, whose characters the document keeps alive for as long as this
    // line may show them; nothing is copied.
    void Share(std::string_view text);

    // Exchanges the two texts without telling the watcher (the edit history puts back what it
    // kept this way).
    void Swap(LineText& other) noexcept;

    // Marks the text as the one of a line of the tree (StringOfNode::text): only such texts
    // tell the watcher of their changes, and count in ConditionalLines().
    void MarkAsLine()
    {
        word |= LineBit;
        Recount();
    }
    bool IsLine() const { return (word & LineBit) != 0; }
    // The text of a line that reads as a directive of conditional compilation, as
    // ConditionalLines() counts them.
    bool ReadsAsConditional() const { return (word & ConditionalBit) != 0; }

private:
    // A file has a line for every few bytes, so a line's text is one word: the address of its
    // characters, their number, and three flags. Characters that the line owns follow a header
    // with their capacity and their number, which is also where a number too large for the
    // word goes; characters in the document's storage are never that many (a longer line
    // gets characters of its own).
    struct OwnHeader {
        std::uint32_t capacity;
        std::uint32_t length;
    };
    static constexpr int LengthShift = 48;
    // Addresses of the program's memory take 47 bits on the machines it runs on.
    static constexpr std::uint64_t PointerMask = (std::uint64_t{1} << 47) - 1;
    // The text of a line reads as a directive of conditional compilation (see Recount).
    static constexpr std::uint64_t ConditionalBit = std::uint64_t{1} << 47;
    static constexpr std::uint64_t LengthMask = 0x3FFF;
    static constexpr size_t LongLength = LengthMask;  // the number is in the header
    static constexpr std::uint64_t OwnedBit = std::uint64_t{1} << 62;
    static constexpr std::uint64_t LineBit = std::uint64_t{1} << 63;  // see MarkAsLine

    const char* Pointer() const { return reinterpret_cast<const char*>(word & PointerMask); }
    bool Owned() const { return (word & OwnedBit) != 0; }
    OwnHeader* Header() const
    {
        return reinterpret_cast<OwnHeader*>(const_cast<char*>(Pointer()) - sizeof(OwnHeader));
    }
    // Points the text at `length` characters at `characters`, owned or not; a shared text is
    // shorter than LongLength.
    void Set(const char* characters, size_t length, bool owned);
    void SetLength(size_t length);
    // The word without the line's marks, and the word of `other` under our marks.
    static constexpr std::uint64_t Marks = LineBit | ConditionalBit;
    std::uint64_t Contents() const { return word & ~Marks; }
    void TakeContents(std::uint64_t contents) { word = (word & Marks) | contents; }

    // Brings ConditionalBit, and the count of such lines, up to date after a change; every
    // writing operation does so on its way out (CountOnExit), whatever it changed.
    void Recount()
    {
        if (IsLine())
            RecountLine();
    }
    void RecountLine();
    struct CountOnExit {
        LineText& text;
        ~CountOnExit() { text.Recount(); }
    };

    void Changing();
    // Keeps the first `length` characters, fewer than there are.
    void CutShort(size_t length);
    // Makes room for `newLength` characters that the line owns, keeping the first `keep`.
    char* Reserve(size_t newLength, size_t keep);
    void Release();

    std::uint64_t word = 0;  // no characters: data() gives ""
};

bool operator==(const LineText& text, std::string_view other);
// Joining a line's text to other text makes a std::string.
std::string operator+(const std::string& left, const LineText& right);
std::string operator+(const LineText& left, const std::string& right);
std::string operator+(const char* left, const LineText& right);
std::string operator+(const LineText& left, const char* right);
std::ostream& operator<<(std::ostream& out, const LineText& text);
void PrintTo(const LineText& text, std::ostream* out);

// How many texts of lines, among those alive, read as a directive of conditional compilation
// (a "#" and then "if", "el", "en" or a comment; a few more than that is harmless): while
// there is none, typing a brace needs no look at the text around it. The lines that the edit
// history keeps for an undo count too, so the number is never too low.
std::size_t ConditionalLines();

// A number that changes whenever lines of conditional compilation may have come, gone, changed
// or moved to another place in the text or to another top-level block, or the top-level
// blocks changed, so that what is read from those lines can be kept until then
// (BraceStaysText). A line's text tells of its own changes, the tree of the changes of its
// shape that concern such lines or the top-level blocks, and the edit history of a step it
// takes back or makes again that changed the number.
std::uint64_t ConditionalLayout();
void ConditionalLayoutChanged();

// While a file is read, characters that a line needs anew (tabs expanded, for instance) come
// from this arena instead of an allocation of their own. The document owns it.
TextArena* SetLoadArena(TextArena* arena);

}  // namespace quillet
