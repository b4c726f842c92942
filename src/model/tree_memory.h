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
// Objects made elsewhere (on the stack, for instance) can still be linked: they get a number
// from a small table of their own while they live.
namespace tree_memory {

// The start of the reserved range, reserved when the program starts. It never changes, so
// that code can keep it in a register.
extern char* const base;

// The size of the reserved range, and the unit in which places in it are counted.
constexpr std::size_t RangeSize = std::size_t{4} << 30;
constexpr std::size_t Granule = 4;
// Numbers with this bit stand for objects outside the range, and for null, which is the
// first of them: so that a number of the range turns into its address with no test.
constexpr std::uint32_t ForeignBit = 0x80000000u;
constexpr std::uint32_t NullNumber = ForeignBit;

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

std::uint32_t ForeignNumber(const void* object);
void* ForeignObject(std::uint32_t number);
void ForgetForeignObject(const void* object);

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
    return object == nullptr ? NullNumber : ForeignNumber(object);
}

// An object outside the range that goes away gives its number back.
inline void ForgetForeign(const void* object)
{
    if (!InRange(object)) [[unlikely]]
        ForgetForeignObject(object);
}

inline void* Object(std::uint32_t number)
{
    if ((number & ForeignBit) != 0) [[unlikely]]
        return ForeignObject(number);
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
