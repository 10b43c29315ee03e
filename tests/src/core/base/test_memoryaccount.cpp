#include "src/core/base/memoryaccount.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using OV2::MemoryAccount;

// The process's figures: the resident set, its peak, and the part no file
// backs, which grows by what the process touches and shrinks by the free
// heap pages given back. Blocks small enough to come from the heap itself,
// freed under a block still held, stay resident until then.
TEST(MemoryAccount, FreedHeapPagesStayResidentUntilGivenBack)
{
    constexpr std::size_t blockBytes = 48 * 1024;
    constexpr std::size_t blocks = 1024; // 48 MiB
    constexpr std::int64_t total = std::int64_t(blockBytes * blocks);
    // The kernel raises the peak a little after the resident set.
    constexpr std::int64_t peakLag = 1024 * 1024;
    const std::int64_t resident = MemoryAccount::residentBytes();
    ASSERT_GT(resident, 0);
    EXPECT_GE(MemoryAccount::peakResidentBytes() + peakLag, resident);
    const std::int64_t start = MemoryAccount::unbackedResidentBytes();
    ASSERT_GT(start, 0);
    EXPECT_LT(start, MemoryAccount::residentBytes());

    std::vector<void*> held;
    held.reserve(blocks);
    for (std::size_t i = 0; i < blocks; ++i) {
        void* block = std::malloc(blockBytes);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0x5a, blockBytes);
        held.push_back(block);
    }
    // Keeps the freed blocks below the top of the heap, which a free alone
    // would give back.
    void* above = std::malloc(blockBytes);
    ASSERT_NE(above, nullptr);
    std::memset(above, 1, blockBytes);
    const std::int64_t touched = MemoryAccount::unbackedResidentBytes();
    EXPECT_GE(touched - start, total * 3 / 4) << "the touched blocks are resident";
    EXPECT_GE(MemoryAccount::peakResidentBytes() + peakLag, MemoryAccount::residentBytes());
    EXPECT_GE(MemoryAccount::peakResidentBytes(), resident + total / 2) << "the peak follows";

    for (void* block : held)
        std::free(block);
    const std::int64_t freed = MemoryAccount::unbackedResidentBytes();
    EXPECT_GE(freed - start, total / 2) << "a free keeps the pages";
    MemoryAccount::releaseFreeHeap();
    const std::int64_t released = MemoryAccount::unbackedResidentBytes();
    EXPECT_GE(freed - released, total / 2) << "given back: " << (freed - released) / 1024 << " KiB";
    std::free(above);
}
