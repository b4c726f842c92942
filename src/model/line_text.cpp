#include "model/line_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <ostream>
#include <vector>

namespace quillet {

namespace {

TextWatcher* watcher = nullptr;
TextArena* loadArena = nullptr;

// Whether `text` lies within the `size` bytes at `start`.
bool Within(std::string_view text, const char* start, size_t size)
{
    return !text.empty() && text.data() >= start && text.data() < start + size;
}

}  // namespace

TextWatcher* SetTextWatcher(TextWatcher* newWatcher)
{
    TextWatcher* previous = watcher;
    watcher = newWatcher;
    return previous;
}

TextArena* SetLoadArena(TextArena* arena)
{
    TextArena* previous = loadArena;
    loadArena = arena;
    return previous;
}

LineText::LineText(std::string_view text)
{
    if (text.empty())
        return;
    char* target = Reserve(text.size(), 0);
    std::memcpy(target, text.data(), text.size());
    used = static_cast<std::uint32_t>(text.size());
}

LineText::LineText(const LineText& other)
{
    if (other.owned == 0) {
        characters = other.characters;
        used = other.used;
        return;
    }
    char* target = Reserve(other.used, 0);
    std::memcpy(target, other.characters, other.used);
    used = other.used;
}

LineText::LineText(LineText&& other) noexcept
    : characters(other.characters), used(other.used), owned(other.owned)
{
    other.characters = "";
    other.used = 0;
    other.owned = 0;
}

LineText::~LineText()
{
    if (watcher != nullptr && inLine != 0)
        watcher->TextGone(*this);
    Release();
}

LineText LineText::Slice(size_t position, size_t count) const
{
    const std::string_view part = view().substr(std::min<size_t>(position, used), count);
    if (owned != 0)
        return LineText(part);
    LineText slice;
    slice.characters = part.empty() ? "" : part.data();
    slice.used = static_cast<std::uint32_t>(part.size());
    return slice;
}

LineText& LineText::operator=(const LineText& other)
{
    if (&other == this)
        return *this;
    if (other.owned == 0) {
        Changing();
        Release();
        characters = other.characters;
        used = other.used;
        return *this;
    }
    return assign(other.view());
}

LineText& LineText::operator=(LineText&& other) noexcept
{
    if (&other == this)
        return *this;
    Changing();
    Release();
    characters = other.characters;
    used = other.used;
    owned = other.owned;
    other.characters = "";
    other.used = 0;
    other.owned = 0;
    return *this;
}

void LineText::Changing()
{
    if (watcher != nullptr && inLine != 0)
        watcher->TextChanging(*this);
}

void LineText::Release()
{
    if (owned != 0)
        delete[] const_cast<char*>(characters);
    characters = "";
    owned = 0;
}

char* LineText::Reserve(size_t newLength, size_t keep)
{
    if (owned != 0 && newLength <= owned)
        return const_cast<char*>(characters);
    keep = std::min<size_t>(keep, used);
    char* fresh = nullptr;
    std::uint32_t freshOwned = 0;
    if (loadArena != nullptr && owned == 0) {
        fresh = loadArena->Allocate(std::max<size_t>(newLength, 1));
    } else {
        // An edited line grows a character at a time: room to spare keeps that linear.
        const size_t capacity = std::max<size_t>({newLength, 2 * size_t{owned}, 16});
        fresh = new char[capacity];
        freshOwned = static_cast<std::uint32_t>(capacity);
    }
    if (keep > 0)
        std::memcpy(fresh, characters, keep);
    const std::uint32_t keptLength = used;
    Release();
    characters = fresh;
    owned = freshOwned;
    used = keptLength;
    return fresh;
}

LineText& LineText::assign(std::string_view text)
{
    Changing();
    if (text.empty()) {
        Release();
        used = 0;
        return *this;
    }
    if (Within(text, characters, used)) {
        if (owned == 0) {
            // The document's storage does not change: share the part.
            characters = text.data();
        } else {
            char* own = const_cast<char*>(characters);
            std::memmove(own, text.data(), text.size());
        }
        used = static_cast<std::uint32_t>(text.size());
        return *this;
    }
    char* target = Reserve(text.size(), 0);
    std::memcpy(target, text.data(), text.size());
    used = static_cast<std::uint32_t>(text.size());
    return *this;
}

LineText& LineText::assign(size_t count, char c)
{
    Changing();
    if (count == 0) {
        Release();
        used = 0;
        return *this;
    }
    char* target = Reserve(count, 0);
    std::memset(target, c, count);
    used = static_cast<std::uint32_t>(count);
    return *this;
}

LineText& LineText::assign(const std::string& text, size_t position, size_t count)
{
    return assign(std::string_view(text).substr(position, count));
}

LineText& LineText::append(std::string_view text)
{
    if (text.empty())
        return *this;
    if (Within(text, characters, used)) {
        const std::string copy(text);
        return append(std::string_view(copy));
    }
    Changing();
    char* target = Reserve(size_t{used} + text.size(), used);
    std::memcpy(target + used, text.data(), text.size());
    used += static_cast<std::uint32_t>(text.size());
    return *this;
}

LineText& LineText::append(size_t count, char c)
{
    if (count == 0)
        return *this;
    Changing();
    char* target = Reserve(size_t{used} + count, used);
    std::memset(target + used, c, count);
    used += static_cast<std::uint32_t>(count);
    return *this;
}

LineText& LineText::insert(size_t position, std::string_view text)
{
    if (text.empty())
        return *this;
    if (Within(text, characters, used)) {
        const std::string copy(text);
        return insert(position, std::string_view(copy));
    }
    Changing();
    position = std::min<size_t>(position, used);
    char* target = Reserve(size_t{used} + text.size(), used);
    std::memmove(target + position + text.size(), target + position, used - position);
    std::memcpy(target + position, text.data(), text.size());
    used += static_cast<std::uint32_t>(text.size());
    return *this;
}

LineText& LineText::insert(size_t position, size_t count, char c)
{
    if (count == 0)
        return *this;
    Changing();
    position = std::min<size_t>(position, used);
    char* target = Reserve(size_t{used} + count, used);
    std::memmove(target + position + count, target + position, used - position);
    std::memset(target + position, c, count);
    used += static_cast<std::uint32_t>(count);
    return *this;
}

LineText& LineText::erase(size_t position, size_t count)
{
    if (position >= used)
        return *this;
    count = std::min<size_t>(count, used - position);
    if (count == 0)
        return *this;
    Changing();
    if (position + count == used) {
        used = static_cast<std::uint32_t>(position);
        if (used == 0)
            Release();
        return *this;
    }
    if (position == 0 && owned == 0) {
        // The rest of a shared text is still shared.
        characters += count;
        used -= static_cast<std::uint32_t>(count);
        return *this;
    }
    const char* old = characters;
    const size_t oldUsed = used;
    if (owned == 0) {
        char* target = Reserve(oldUsed - count, position);
        std::memcpy(target + position, old + position + count, oldUsed - position - count);
    } else {
        char* own = const_cast<char*>(characters);
        std::memmove(own + position, own + position + count, oldUsed - position - count);
    }
    used = static_cast<std::uint32_t>(oldUsed - count);
    return *this;
}

void LineText::resize(size_t count, char fill)
{
    if (count == used)
        return;
    Changing();
    if (count < used) {
        used = static_cast<std::uint32_t>(count);
        if (used == 0)
            Release();
        return;
    }
    char* target = Reserve(count, used);
    std::memset(target + used, fill, count - used);
    used = static_cast<std::uint32_t>(count);
}

void LineText::SetAt(size_t index, char c)
{
    if (characters[index] == c)
        return;
    Changing();
    char* target = Reserve(used, used);
    target[index] = c;
}

void LineText::Share(std::string_view text)
{
    Changing();
    Release();
    characters = text.empty() ? "" : text.data();
    used = static_cast<std::uint32_t>(text.size());
}

void LineText::Swap(LineText& other) noexcept
{
    std::swap(characters, other.characters);
    std::swap(used, other.used);
    const std::uint32_t ours = owned;
    owned = other.owned;
    other.owned = ours;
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
    return out << text.view();
}

void PrintTo(const LineText& text, std::ostream* out)
{
    *out << '"' << text.view() << '"';
}

// TextArena

struct TextArena::Block {
    Block* next;
    size_t size;
};

namespace {

// Blocks are large, so that a file's lines cost few allocations; a request larger than a
// block gets one of its own.
constexpr size_t ArenaBlockSize = 256 * 1024;

}  // namespace

TextArena::~TextArena()
{
    Clear();
}

char* TextArena::Allocate(size_t size)
{
    if (size > left) {
        const size_t blockSize = std::max(ArenaBlockSize, size + sizeof(Block));
        void* memory = std::malloc(blockSize);
        if (memory == nullptr)
            throw std::bad_alloc();
        auto* block = static_cast<Block*>(memory);
        block->next = blocks;
        block->size = blockSize;
        blocks = block;
        free = reinterpret_cast<char*>(block + 1);
        left = blockSize - sizeof(Block);
        bytes += blockSize;
    }
    char* result = free;
    free += size;
    left -= size;
    return result;
}

char* TextArena::AllocateBlock(size_t size)
{
    void* memory = std::malloc(sizeof(Block) + std::max<size_t>(size, 1));
    if (memory == nullptr)
        throw std::bad_alloc();
    auto* block = static_cast<Block*>(memory);
    // Such blocks go behind the current one, so that small allocations go on in it.
    if (blocks == nullptr) {
        block->next = nullptr;
        blocks = block;
    } else {
        block->next = blocks->next;
        blocks->next = block;
    }
    block->size = sizeof(Block) + size;
    bytes += block->size;
    return reinterpret_cast<char*>(block + 1);
}

std::string_view TextArena::Keep(std::string_view buffer)
{
    char* data = AllocateBlock(buffer.size());
    if (!buffer.empty())
        std::memcpy(data, buffer.data(), buffer.size());
    return {data, buffer.size()};
}

void TextArena::Clear()
{
    while (blocks != nullptr) {
        Block* next = blocks->next;
        std::free(blocks);
        blocks = next;
    }
    free = nullptr;
    left = 0;
    bytes = 0;
}

}  // namespace quillet
