#include "model/text_arena.h"

#include <sys/mman.h>

#include <new>

namespace quillet {

namespace {

// A block this large (a whole file, say) is mapped with a hint for large pages: filling it
// page by page costs a fault for every 4 KB.
constexpr std::size_t MappedBlockSize = 2 * 1024 * 1024;

}  // namespace

void* TextArena::Pages::do_allocate(std::size_t size, std::size_t alignment)
{
    void* block = nullptr;
    if (size >= MappedBlockSize) {
        block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        madvise(block, size, MADV_HUGEPAGE);
    } else {
        block = ::operator new(size, std::align_val_t{alignment});
    }
    bytes += size;
    return block;
}

void TextArena::Pages::do_deallocate(void* block, std::size_t size, std::size_t alignment)
{
    bytes -= size;
    if (size >= MappedBlockSize)
        munmap(block, size);
    else
        ::operator delete(block, size, std::align_val_t{alignment});
}

}  // namespace quillet
