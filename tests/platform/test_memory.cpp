// Memory made resident before it is filled: every page of the range is in
// memory afterwards, and what it held is unchanged.
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace tavrel;

namespace {
// How many of the pages of the mapping [base, base + bytes) are in memory.
std::size_t residentPages(void *base, std::size_t bytes)
{
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((bytes + page - 1) / page);
    if (::mincore(base, bytes, in.data()) != 0)
        return 0;
    std::size_t n = 0;
    for (const unsigned char c : in)
        n += c & 1;
    return n;
}
} // namespace

TEST(Memory, AFreshMappingIsResidentAfterwardsWithItsContentsKept)
{
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)), pages = 64, bytes = pages * page;
    auto *base = static_cast<unsigned char *>(
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(base, MAP_FAILED);
    std::memset(base + 3 * page + 10, 0x5A, 100);   // one page written before
    ASSERT_LT(residentPages(base, bytes), pages);
    // A range that neither starts nor ends on a page boundary: its pages whole.
    if (!makeResident(base + 17, bytes - 17 - 5)) {
        ::munmap(base, bytes);
        GTEST_SKIP() << "this system does not make memory resident on request";
    }
    EXPECT_EQ(residentPages(base, bytes), pages);
    for (std::size_t i = 0; i < bytes; ++i)
        ASSERT_EQ(base[i], i >= 3 * page + 10 && i < 3 * page + 110 ? 0x5A : 0) << "byte " << i;
    ::munmap(base, bytes);
}

TEST(Memory, NothingToMakeResidentIsRefused)
{
    EXPECT_FALSE(makeResident(nullptr, 4096));
    int x = 0;
    EXPECT_FALSE(makeResident(&x, 0));
}
