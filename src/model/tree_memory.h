#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace quillet {

// Where blocks and lines live. A file of a quarter of a million lines has hundreds of
// thousands of them, each linked to several others: allocated one by one, and linked with
// 64-bit pointers, they took several times the file's size. So every block and every line is
// taken from one range of reserved address space, in slots that are given back to a free list
// of their size and used again, and the links between them are 32-bit numbers of slots there.
//
// Every block and line is made with new, never on the stack or inside another object: a link
// to one outside the range is a fault, reported through Fatal (integrity.h).
namespace tree_memory {

// The start of the reserved range, reserved when the program starts. It never changes, so
// that code can keep it in a register.
extern char* const base;

// The size of the reserved range, and the unit in which places in it are counted.
constexpr std::size_t RangeSize = std::size_t{4} << 30;
constexpr std::size_t Granule = 4;
// The number of null, beyond every number of the range.
constexpr std::uint32_t NullNumber = 0x80000000u;
static_assert(RangeSize / Granule <= NullNumber);

// A slot of `size` bytes (a multiple of Granule) in the range, from the free list for that
// size when it has one. Throws std::bad_alloc when the range is used up.
void* Allocate(std::size_t size);
// Gives the slot back to the free list of its size. When the last slot in use goes, the
// range starts afresh.
void Release(void* slot, std::size_t size);

// Starting afresh: the next blocks and lines are handed out one after another from the start
// of the range (or from `from` on), in the order a document is read, rather than scattered
// over the holes that the last one left; its pages stay, so that they are not faulted in
// again. A tree laid out in reading order is walked several times faster.
void StartAfresh(std::size_t from);
struct Kept {
    const void* object;
    std::size_t size;
};
// Starts afresh above the slots `kept` when they are the only ones in use (a document's root
// and its line, when it is about to read a file); false when others are.
bool StartAfreshKeeping(std::initializer_list<Kept> kept);

// Reports a link to an object outside the range.
[[noreturn]] void OutsideRange(const void* object);

inline std::uintptr_t Offset(const void* object)
{
    return reinterpret_cast<std::uintptr_t>(object) - reinterpret_cast<std::uintptr_t>(base);
}

inline bool InRange(const void* object)
{
    return Offset(object) < RangeSize;
}

inline std::uint32_t Number(const void* object)
{
    if (InRange(object)) [[likely]]
        return static_cast<std::uint32_t>(Offset(object) / Granule);
    if (object != nullptr) [[unlikely]]
        OutsideRange(object);
    return NullNumber;
}

inline void* Object(std::uint32_t number)
{
    if (number == NullNumber) [[unlikely]]
        return nullptr;
    return base + std::size_t{number} * Granule;
}

// How many slots of blocks and of lines are in use, for tests that check that whatever an
// edit, the history or a document let go of went back.
std::size_t SlotsInUse();
// The bytes of the range handed out so far, free slots among them.
std::size_t BytesHandedOut();

}  // namespace tree_memory

// A link to a block or a line: reads and assigns as a pointer does, in 32 bits.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(T* object) : number(tree_memory::Number(object)) {}
    Ref& operator=(T* object)
    {
        number = tree_memory::Number(object);
        return *this;
    }
    operator T*() const { return static_cast<T*>(tree_memory::Object(number)); }
    T* operator->() const { return static_cast<T*>(tree_memory::Object(number)); }
    T& operator*() const { return *static_cast<T*>(tree_memory::Object(number)); }
    T* get() const { return static_cast<T*>(tree_memory::Object(number)); }

private:
    std::uint32_t number = tree_memory::NullNumber;
};

}  // namespace quillet
