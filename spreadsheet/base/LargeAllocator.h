#pragma once

#include <cstddef>
#include <new>

#include <sys/mman.h>

namespace spreadsheet {

// An allocator for the few arrays that hold a record per formula or per row of a large sheet
// (tens of megabytes, filled once at open): they are mapped in 2 MB pages where the system
// offers them, so that filling them takes a fault every 2 MB instead of every 4 KB. Small
// arrays come from the heap as usual.
template <typename T> struct LargeAllocator
{
    using value_type = T;
    static constexpr std::size_t kThreshold = std::size_t(4) << 20;
    static constexpr std::size_t kPage = std::size_t(2) << 20;

    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U> &) {}

    T *allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kThreshold)
            return static_cast<T *>(::operator new(bytes));
        const std::size_t mapped = roundUp(bytes);
        void *p =
            ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        ::madvise(p, mapped, MADV_HUGEPAGE); // a hint: without it the pages are small
        return static_cast<T *>(p);
    }
    void deallocate(T *p, std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kThreshold)
            ::operator delete(p);
        else
            ::munmap(p, roundUp(bytes));
    }

    template <typename U> bool operator==(const LargeAllocator<U> &) const { return true; }

private:
    static std::size_t roundUp(std::size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }
};

} // namespace spreadsheet
