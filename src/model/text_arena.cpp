#include "model/text_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

namespace quillet {

namespace {

// A block this large (a whole file, say) is mapped with a hint for large pages: filling it
// page by page costs a fault for every 4 KB.
constexpr std::size_t MappedBlockSize = 2 * 1024 * 1024;
// A request this large gets a block of its own.
constexpr std::size_t OwnBlockSize = 64 * 1024;

}  // namespace

TextArena::~TextArena()
{
    for (const Block& block : blocks)
        pages.deallocate(block.start, block.size, 1);
}

char* TextArena::Allocate(std::size_t bytes)
{
    if (bytes < OwnBlockSize)
        return static_cast<char*>(pieces.allocate(std::max<std::size_t>(bytes, 1), 1));
    // The entry first, empty until the pages come, so that no block is ever lost.
    Block& block = blocks.emplace_back();
    block.start = pages.allocate(bytes, 1);
    block.size = bytes;
    return static_cast<char*>(block.start);
}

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
