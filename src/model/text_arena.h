#pragma once

#include <cstddef>
#include <memory_resource>
#include <vector>

namespace quillet {

// Storage for the characters of many lines that are freed together: small pieces come from a
// monotonic buffer resource, and a large request (a whole file is read into one) gets a block
// of its own, so that it leaves no room unused behind it. All of it is counted, and a very
// large block is mapped with a hint for large pages.
class TextArena {
public:
    TextArena() = default;
    ~TextArena();

    char* Allocate(std::size_t bytes);
    // Everything the arena holds.
    std::size_t Bytes() const { return pages.bytes; }

private:
    class Pages : public std::pmr::memory_resource {
    public:
        std::size_t bytes = 0;

    private:
        void* do_allocate(std::size_t size, std::size_t alignment) override;
        void do_deallocate(void* block, std::size_t size, std::size_t alignment) override;
        bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override
        {
            return &other == this;
        }
    };
    Pages pages;
    // A file's lines cost few requests of pages. The pieces and the blocks go before the
    // pages that hold them.
    std::pmr::monotonic_buffer_resource pieces{256 * 1024, &pages};
    struct Block {
        void* start;
        std::size_t size;
    };
    std::vector<Block> blocks;
};

}  // namespace quillet
