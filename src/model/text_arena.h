#pragma once

#include <algorithm>
#include <cstddef>
#include <memory_resource>

namespace quillet {

// Storage for the characters of many lines that are freed together: a monotonic buffer
// resource, over pages that it counts and that it maps with a hint for large pages when a
// request is large (a whole file is read into one).
class TextArena {
public:
    char* Allocate(std::size_t bytes)
    {
        return static_cast<char*>(pieces.allocate(std::max<std::size_t>(bytes, 1), 1));
    }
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
    // A file's lines cost few requests of pages; the pieces go before the pages they use.
    Pages pages;
    std::pmr::monotonic_buffer_resource pieces{256 * 1024, &pages};
};

}  // namespace quillet
