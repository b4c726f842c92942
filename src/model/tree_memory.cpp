#include "model/tree_memory.h"

#include "model/integrity.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <new>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QUILLET_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define QUILLET_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
// A slot given back is used again as late as possible, so that a use after its release meets
// poisoned memory for long.
constexpr bool ReuseLate = true;
#else
#define QUILLET_POISON(address, size) ((void)(address), (void)(size))
#define QUILLET_UNPOISON(address, size) ((void)(address), (void)(size))
constexpr bool ReuseLate = false;
#endif

namespace quillet::tree_memory {

namespace {

char* Reserve()
{
    void* range = mmap(nullptr, RangeSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED)
        throw std::bad_alloc();
    // A large file fills thousands of pages here, one fault each: large pages fault far less
    // often. Only a hint: without them the range works the same.
    madvise(range, RangeSize, MADV_HUGEPAGE);
    return static_cast<char*>(range);
}

}  // namespace

char* const base = Reserve();

namespace {

constexpr std::size_t LargestSlot = 256;
constexpr std::size_t PoisonStep = 64 * 1024;

struct FreeList {
    std::uint32_t head = 0;  // numbers of slots; 0 for none
    std::uint32_t tail = 0;
};

std::array<FreeList, LargestSlot / Granule + 1> freeLists{};
std::size_t used = Granule;  // offset 0 stays unused: number 0 is null
std::size_t poisonedUpTo = 0;
std::size_t slotsInUse = 0;

// The number stored in a free slot: the next free slot's.
std::uint32_t& NextFree(void* slot)
{
    return *static_cast<std::uint32_t*>(slot);
}

}  // namespace

void* Allocate(std::size_t size)
{
    if (size % Granule != 0 || size > LargestSlot)
        throw std::bad_alloc();
    FreeList& list = freeLists[size / Granule];
    if (list.head != 0) {
        void* slot = base + std::size_t{list.head} * Granule;
        QUILLET_UNPOISON(slot, size);
        list.head = NextFree(slot);
        if (list.head == 0)
            list.tail = 0;
        ++slotsInUse;
        return slot;
    }
    // A slot whose size is a multiple of 8 (a line, whose text is a 64-bit word) starts at
    // a multiple of 8; a block of 60 bytes needs only 4.
    if (size % 8 == 0)
        used = (used + 7) & ~std::size_t{7};
    if (used + size > RangeSize)
        throw std::bad_alloc();
    void* slot = base + used;
    used += size;
    if (ReuseLate) {
        // Memory not handed out yet is poisoned too, a step ahead.
        while (poisonedUpTo < used) {
            QUILLET_POISON(base + poisonedUpTo, PoisonStep);
            poisonedUpTo += PoisonStep;
        }
        QUILLET_UNPOISON(slot, size);
    }
    ++slotsInUse;
    return slot;
}

void Release(void* slot, std::size_t size)
{
    if (slot == nullptr)
        return;
    FreeList& list = freeLists[size / Granule];
    const auto number = static_cast<std::uint32_t>(Offset(slot) / Granule);
    NextFree(slot) = 0;
    if (ReuseLate && list.tail != 0) {
        void* last = base + std::size_t{list.tail} * Granule;
        QUILLET_UNPOISON(last, sizeof(std::uint32_t));
        NextFree(last) = number;
        QUILLET_POISON(last, size);
        list.tail = number;
    } else if (ReuseLate) {
        list.head = list.tail = number;
    } else {
        NextFree(slot) = list.head;
        list.head = number;
    }
    QUILLET_POISON(slot, size);
    --slotsInUse;
    if (slotsInUse == 0)
        StartAfresh(Granule);
}

void StartAfresh(std::size_t from)
{
    // Every slot above `from` is free, and so poisoned under the sanitizer until it is handed
    // out again.
    freeLists.fill(FreeList{});
    used = from;
}

bool StartAfreshKeeping(std::initializer_list<Kept> kept)
{
    if (kept.size() != slotsInUse)
        return false;
    std::size_t from = Granule;
    for (const Kept& slot : kept) {
        if (!InRange(slot.object))
            return false;
        from = std::max<std::size_t>(from, Offset(slot.object) + slot.size);
    }
    StartAfresh(from);
    return true;
}

void OutsideRange(const void* object)
{
    std::ostringstream message;
    message << "Fatal error: a block or a line at " << object << " is outside the tree's memory";
    Fatal(message.str());
}

std::size_t SlotsInUse()
{
    return slotsInUse;
}

std::size_t BytesHandedOut()
{
    return used;
}

}  // namespace quillet::tree_memory
