/*
 * Stores and edits a line's characters through a single word that holds their address, their
 * number and the flags. The characters are either shared, and then never written to, or owned,
 * behind a header with capacity and length. An edit first tells the watcher while the old text is
 * intact, then gets writable room from Reserve, writes, and records the number with SetLength. On
 * the way out the line is tested again for a conditional directive, which keeps the global count
 * and layout number up to date. Texts not marked as lines skip both the watcher and the counting.
 */
#include "model/line_text.h"

#include "model/text_arena.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>

namespace quillet {

namespace {

// Globals: a line's text is one word, with no room to point at its document's history or
// storage; the history installs the watcher for one step, the document the arena for a load.
TextWatcher* watcher = nullptr;
// While this is nullptr, Reserve takes its room from operator new.
TextArena* loadArena = nullptr;
// Global for the same reason: a line cannot reach its document, and need not belong to one
// (the history keeps lines out of every tree).
std::size_t conditionalLines = 0;
// Only ever goes up, so a reader keeps the value it saw and compares it with the present one.
std::uint64_t conditionalLayout = 0;

// Whether `text` may be a line of conditional compilation: the first character that is no
// blank a "#", then after blanks "if", "el" or "en", or a "/" or "\\" that may begin a
// comment or a splice before the directive's name.
bool MayBeConditional(std::string_view text)
{
    // Bytes up to 32 count as blanks; the cast keeps bytes from 128 up from turning negative and
    // passing as blanks. "  # ifdef X" leaves the name "ifdef X" and gives true, "#include" gives
    // false, and "#endregion" is one of the harmless extras.
    size_t at = 0;
    while (at < text.size() && static_cast<unsigned char>(text[at]) <= 32)
        ++at;
    if (at == text.size() || text[at] != '#')
        return false;
    ++at;
    while (at < text.size() && static_cast<unsigned char>(text[at]) <= 32)
        ++at;
    const std::string_view name = text.substr(at);
    return name.starts_with('/') || name.starts_with('\\') || name.starts_with("if") ||
           name.starts_with("el") || name.starts_with("en");
}

// Whether `text` lies within the `size` bytes at `start`.
bool Within(std::string_view text, const char* start, size_t size)
{
    // Looks only at where `text` begins, which is enough for a view taken from the line's own
    // characters.
    return !text.empty() && text.data() >= start && text.data() < start + size;
}

}  // namespace

TextWatcher* SetTextWatcher(TextWatcher* newWatcher)
{
    TextWatcher* previous = watcher;
    watcher = newWatcher;
    return previous;
}

std::size_t ConditionalLines()
{
    return conditionalLines;
}

std::uint64_t ConditionalLayout()
{
    return conditionalLayout;
}

void ConditionalLayoutChanged()
{
    ++conditionalLayout;
}

void LineText::RecountLine()
{
    const bool now = MayBeConditional(view());
    const bool before = (word & ConditionalBit) != 0;
    // A directive that stays one may still have changed, as from "#if A" to "#if B", so the number
    // moves even when the count does not.
    if (now || before)
        ConditionalLayoutChanged();
    if (now == before)
        return;
    // The two differ here, so flipping the bit sets it to `now`.
    word ^= ConditionalBit;
    if (now)
        ++conditionalLines;
    else
        --conditionalLines;
}

// The previous arena is returned so that the caller can put it back afterwards.
TextArena* SetLoadArena(TextArena* arena)
{
    TextArena* previous = loadArena;
    loadArena = arena;
    return previous;
}

void LineText::Set(const char* characters, size_t length, bool owned)
{
    const auto address = reinterpret_cast<std::uintptr_t>(characters);
    // An address with a bit set from 47 up would run into the flags and the length in the same
    // word.
    if ((address & ~PointerMask) != 0) [[unlikely]]
        std::abort();
    // The length field holds at most 16383, and that value means "look in the header". An owned
    // text of 20000 characters stores 16383 here and 20000 in the header. TakeContents leaves the
    // line's marks alone.
    TakeContents(address | (std::uint64_t{std::min(length, LongLength)} << LengthShift)
                 | (owned ? OwnedBit : 0));
    if (owned)
        Header()->length = static_cast<std::uint32_t>(length);
}

// Keeps the address and the ownership, so a shared text can be shortened without a copy.
void LineText::SetLength(size_t length)
{
    Set(Pointer(), length, Owned());
}

LineText::LineText(std::string_view text)
{
    if (text.empty())
        return;
    char* target = Reserve(text.size(), 0);
    std::memcpy(target, text.data(), text.size());
    SetLength(text.size());
}

LineText::LineText(const LineText& other)
{
    // Shared characters outlive the line, so copying the word is enough. Contents() drops the
    // marks: a copy of a line's text is not itself a line.
    if (!other.Owned()) {
        word = other.Contents();
        return;
    }
    // Two texts must not own the same block, since each would free it; the copy gets characters of
    // its own.
    const size_t length = other.size();
    char* target = Reserve(length, 0);
    std::memcpy(target, other.Pointer(), length);
    SetLength(length);
}

LineText::LineText(LineText&& other) noexcept : word(other.Contents())
{
    // The source gives up its characters but keeps its mark as a line, and the recount takes it
    // out of the conditional lines if it was one.
    other.TakeContents(0);
    other.Recount();
}

LineText::~LineText()
{
    // Told before Release, while the old text can still be read.
    if (watcher != nullptr && IsLine())
        watcher->TextGone(*this);
    // Release leaves the marks alone, so a conditional line has to leave the count here.
    if ((word & ConditionalBit) != 0) {
        --conditionalLines;
        ConditionalLayoutChanged();
    }
    Release();
}

LineText LineText::Slice(size_t position, size_t count) const
{
    // A `position` past the end gives an empty slice, where substr alone would throw.
    const std::string_view part = view().substr(std::min(position, size()), count);
    // Owned characters are freed or rewritten with their line, so a slice of them must be a copy.
    if (Owned())
        return LineText(part);
    LineText slice;
    if (!part.empty())
        slice.Set(part.data(), part.size(), false);
    return slice;
}

LineText& LineText::operator=(const LineText& other)
{
    // Declared first so that its destructor runs after the change, whichever return is taken.
    const CountOnExit recount{*this};
    if (&other == this)
        return *this;
    if (!other.Owned()) {
        Changing();
        Release();
        TakeContents(other.Contents());
        return *this;
    }
    return assign(other.view());
}

LineText& LineText::operator=(LineText&& other) noexcept
{
    const CountOnExit recount{*this};
    const CountOnExit recountOther{other};
    // Without this test, Release would free the very characters that are about to be taken over.
    if (&other == this)
        return *this;
    Changing();
    Release();
    TakeContents(other.Contents());
    other.TakeContents(0);
    return *this;
}

void LineText::Changing()
{
    // Has to run before the first byte changes, because the watcher may want to keep the old text.
    if (watcher != nullptr && IsLine())
        watcher->TextChanging(*this);
}

void LineText::Release()
{
    if (Owned())
        ::operator delete(Header());
    // Only the marks survive. With the owned bit gone, a second Release frees nothing.
    TakeContents(0);
}

// Returns writable room and leaves the new length to the caller. Shared characters are never
// handed out for writing: even a shorter text gets a fresh place, because the document's storage
// must not change.
char* LineText::Reserve(size_t newLength, size_t keep)
{
    // The characters already stand in this room, so `keep` needs no copying.
    if (Owned() && newLength <= Header()->capacity)
        return const_cast<char*>(Pointer());
    const size_t length = size();
    keep = std::min(keep, length);
    char* fresh = nullptr;
    bool owned = false;
    // Arena characters have no header, so a length that does not fit in the word cannot go there.
    // They count as shared afterwards, and a later change copies them again.
    if (loadArena != nullptr && !Owned() && newLength < LongLength) {
        fresh = loadArena->Allocate(std::max<size_t>(newLength, 1));
    } else {
        // An edited line grows a character at a time: room to spare keeps that linear.
        const size_t capacity = std::max<size_t>(
            {newLength, Owned() ? 2 * size_t{Header()->capacity} : 0, 16});
        // The header keeps the capacity in 32 bits. As for growth, a full block of 16 that needs
        // 17 gets the largest of 17, 32 and 16, which is 32.
        if (capacity > UINT32_MAX)
            throw std::bad_alloc();
        auto* header = static_cast<OwnHeader*>(::operator new(sizeof(OwnHeader) + capacity));
        header->capacity = static_cast<std::uint32_t>(capacity);
        fresh = reinterpret_cast<char*>(header + 1);
        owned = true;
    }
    // The old characters have to be copied before Release frees them.
    if (keep > 0)
        std::memcpy(fresh, Pointer(), keep);
    Release();
    // The caller sets the new length.
    Set(fresh, std::min(length, newLength), owned);
    return fresh;
}

LineText& LineText::assign(std::string_view text)
{
    const CountOnExit recount{*this};
    Changing();
    if (text.empty()) {
        Release();
        return *this;
    }
    // The new text is a part of the present one. A shared text just points at that part; an owned
    // one shifts it to the front with memmove, since the two ranges may overlap.
    if (Within(text, Pointer(), size())) {
        if (!Owned()) {
            // The document's storage does not change: share the part.
            Set(text.data(), text.size(), false);
        } else {
            std::memmove(const_cast<char*>(Pointer()), text.data(), text.size());
            SetLength(text.size());
        }
        return *this;
    }
    // The old characters are about to be overwritten, so none are kept.
    char* target = Reserve(text.size(), 0);
    std::memcpy(target, text.data(), text.size());
    SetLength(text.size());
    return *this;
}

LineText& LineText::assign(size_t count, char c)
{
    const CountOnExit recount{*this};
    Changing();
    if (count == 0) {
        Release();
        return *this;
    }
    char* target = Reserve(count, 0);
    std::memset(target, c, count);
    SetLength(count);
    return *this;
}

LineText& LineText::assign(const std::string& text, size_t position, size_t count)
{
    // A `position` past the end of `text` throws std::out_of_range, as substr does.
    return assign(std::string_view(text).substr(position, count));
}

LineText& LineText::append(std::string_view text)
{
    const CountOnExit recount{*this};
    if (text.empty())
        return *this;
    if (Within(text, Pointer(), size())) {
        // Reserve may free the block that `text` points into, so the characters are set aside
        // first. The copy lies outside the line, so the second call goes straight on.
        const std::string copy(text);
        return append(std::string_view(copy));
    }
    Changing();
    // Appending "cd" to "ab" reserves 4 and keeps 2, writes from offset 2 and then sets the length
    // to 4.
    const size_t length = size();
    char* target = Reserve(length + text.size(), length);
    std::memcpy(target + length, text.data(), text.size());
    SetLength(length + text.size());
    return *this;
}

LineText& LineText::append(size_t count, char c)
{
    const CountOnExit recount{*this};
    if (count == 0)
        return *this;
    Changing();
    const size_t length = size();
    char* target = Reserve(length + count, length);
    std::memset(target + length, c, count);
    SetLength(length + count);
    return *this;
}

LineText& LineText::insert(size_t position, std::string_view text)
{
    const CountOnExit recount{*this};
    if (text.empty())
        return *this;
    // Besides the block being freed, shifting the tail could move the very characters that are to
    // be inserted.
    if (Within(text, Pointer(), size())) {
        const std::string copy(text);
        return insert(position, std::string_view(copy));
    }
    Changing();
    const size_t length = size();
    // A position past the end appends.
    position = std::min(position, length);
    char* target = Reserve(length + text.size(), length);
    // The tail moves first to open the gap: putting "cd" at 2 in "abef" shifts "ef" two places
    // right and then fills offsets 2 and 3.
    std::memmove(target + position + text.size(), target + position, length - position);
    std::memcpy(target + position, text.data(), text.size());
    SetLength(length + text.size());
    return *this;
}

LineText& LineText::insert(size_t position, size_t count, char c)
{
    const CountOnExit recount{*this};
    if (count == 0)
        return *this;
    Changing();
    const size_t length = size();
    position = std::min(position, length);
    char* target = Reserve(length + count, length);
    std::memmove(target + position + count, target + position, length - position);
    std::memset(target + position, c, count);
    SetLength(length + count);
    return *this;
}

LineText& LineText::erase(size_t position, size_t count)
{
    const size_t length = size();
    if (position >= length)
        return *this;
    // Subtracting avoids the overflow that `position + count` would have with the default npos.
    count = std::min(count, length - position);
    if (count == 0)
        return *this;
    Changing();
    // Cutting the end needs no copy, and CutShort does its own recount, which is why `recount` is
    // declared only after this branch.
    if (position + count == length) {
        CutShort(position);
        return *this;
    }
    const CountOnExit recount{*this};
    // Removing 4 leading blanks just moves the address on by 4.
    if (position == 0 && !Owned()) {
        // The rest of a shared text is still shared.
        Set(Pointer() + count, length - count, false);
        return *this;
    }
    if (!Owned()) {
        // The pointer stays good after Reserve, which frees only owned characters. Erasing 2 at 2
        // from "abcdef" keeps "ab" through Reserve, then copies "ef" from the old place.
        const char* old = Pointer();
        char* target = Reserve(length - count, position);
        std::memcpy(target + position, old + position + count, length - position - count);
    } else {
        char* own = const_cast<char*>(Pointer());
        std::memmove(own + position, own + position + count, length - position - count);
    }
    SetLength(length - count);
    return *this;
}

void LineText::resize(size_t count, char fill)
{
    const size_t length = size();
    // Covers clear() on an empty text too: the watcher hears nothing.
    if (count == length)
        return;
    Changing();
    if (count < length) {
        CutShort(count);
        return;
    }
    const CountOnExit recount{*this};
    char* target = Reserve(count, length);
    std::memset(target + length, fill, count - length);
    SetLength(count);
}

void LineText::CutShort(size_t length)
{
    // An emptied text gives its block back instead of holding on to the capacity.
    if (length == 0)
        Release();
    else
        SetLength(length);
    // A text that read as no directive still reads as none without its end: most lines lose
    // their trailing blanks so while a file is read.
    if ((word & ConditionalBit) != 0)
        RecountLine();
}

void LineText::SetAt(size_t index, char c)
{
    const CountOnExit recount{*this};
    // Writing the same character again must not cost a shared text its sharing. `index` has to be
    // below size(); it is not checked.
    if (Pointer()[index] == c)
        return;
    Changing();
    const size_t length = size();
    // Gives a shared text a copy to write in, and an owned one its present room.
    char* target = Reserve(length, length);
    target[index] = c;
}

void LineText::Share(std::string_view text)
{
    const CountOnExit recount{*this};
    Changing();
    // `text` must not lie in this line's own characters, which are freed here before it is used.
    Release();
    if (text.empty())
        return;
    // 16382 characters are still shared, 16383 are copied. Reserve passes over the arena at that
    // size, so the copy has a header for its length.
    if (text.size() >= LongLength) {
        // Too long to be told in the word: the line keeps a copy with its length.
        char* target = Reserve(text.size(), 0);
        std::memcpy(target, text.data(), text.size());
        SetLength(text.size());
        return;
    }
    Set(text.data(), text.size(), false);
}

// Only the words change places, so nothing is allocated or copied. Each text keeps its own mark as
// a line, and both are tested again because either may now read as a directive.
void LineText::Swap(LineText& other) noexcept
{
    const CountOnExit recount{*this};
    const CountOnExit recountOther{other};
    const std::uint64_t ours = Contents();
    TakeContents(other.Contents());
    other.TakeContents(ours);
}

bool operator==(const LineText& text, std::string_view other)
{
    return text.view() == other;
}

std::string operator+(const std::string& left, const LineText& right)
{
    std::string joined = left;
    joined += right.view();
    return joined;
}

std::string operator+(const LineText& left, const std::string& right)
{
    std::string joined = left.str();
    joined += right;
    return joined;
}

std::string operator+(const char* left, const LineText& right)
{
    std::string joined = left;
    // Appending the view spares the temporary string that str() would make.
    joined += right.view();
    return joined;
}

std::string operator+(const LineText& left, const char* right)
{
    std::string joined = left.str();
    joined += right;
    return joined;
}

std::ostream& operator<<(std::ostream& out, const LineText& text)
{
    // Written by its length, so a zero byte within the line does not end the output.
    return out << text.view();
}

void PrintTo(const LineText& text, std::ostream* out)
{
    *out << '"' << text.view() << '"';
}

}  // namespace quillet
