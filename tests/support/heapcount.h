#pragma once

// Heap blocks counted on one thread: a replaced global operator new counts
// each block it hands out while the calling thread counts, whatever asks
// for it (the code measured, the containers it fills, the GL driver). A test
// program includes this header in one of its files only: the replaced
// operators are the program's own.
#include <cstdlib>
#include <new>

namespace OV2::test {

inline thread_local bool heapCounting = false;
inline thread_local long heapBlocks = 0;

// Counts the calling thread's heap blocks from its making until `stop`.
class HeapCount
{
public:
    HeapCount()
    {
        heapBlocks = 0;
        heapCounting = true;
    }
    ~HeapCount() { heapCounting = false; }
    HeapCount(const HeapCount&) = delete;
    HeapCount& operator=(const HeapCount&) = delete;

    // The blocks counted so far; counting ends.
    long stop()
    {
        heapCounting = false;
        return heapBlocks;
    }
};

} // namespace OV2::test

// A place to stop a debugger on a counted block.
[[gnu::noinline]] inline void ovCountedAllocation()
{
    ++OV2::test::heapBlocks;
    asm volatile("");
}

void* operator new(std::size_t size)
{
    if (OV2::test::heapCounting)
        ovCountedAllocation();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
// The nothrow forms too (Mesa's llvmpipe calls them): left to the runtime,
// they would allocate where the plain delete below does not free, a mismatch
// that AddressSanitizer stops the whole program on.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
