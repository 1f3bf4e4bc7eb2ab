// The process's own memory: its mappings, reads of unreadable addresses, and writes into the
// read-only constants of the program's image.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/memory.h"

namespace {

// In the program's read-only data: the write test changes it and puts it back.
const char kImageConstant[] = "constant of the image";

// Regions are half-open, so an address equal to one region's end belongs to the next one, if that
// starts there. The result points into the caller's vector and is valid only as long as that
// vector is; null means that no region holds the address.
const platform::MemoryRegion* region_holding(const std::vector<platform::MemoryRegion>& regions, const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    for (const auto& region : regions)
        if (region.start <= at && at < region.end) return &region;
    return nullptr;
}

TEST(ProcessMemory, RegionsTellTheProgramsImageFromAllocatedMemory)
{
    // Allocated before the regions are listed, so that the list can include it.
    const auto heap = std::make_unique<char[]>(1 << 20);
    const auto regions = platform::memory_regions();
    ASSERT_FALSE(regions.empty());
    // Regions come in ascending order without overlap; neighbours may touch, one's end equal to
    // the next one's start.
    for (std::size_t i = 1; i < regions.size(); ++i) EXPECT_LE(regions[i - 1].end, regions[i].start);

    // The helper's own address serves as a sample of the program's code.
    const auto* code = region_holding(regions, reinterpret_cast<const void*>(&region_holding));
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(code->image);
    EXPECT_TRUE(code->executable);
    // Holds only while the test program's file path contains this name.
    EXPECT_NE(code->path.find("test_platform"), std::string::npos) << code->path;

    const auto* constants = region_holding(regions, kImageConstant);
    ASSERT_NE(constants, nullptr);
    EXPECT_TRUE(constants->image);
    EXPECT_TRUE(constants->readable);
    EXPECT_FALSE(constants->writable);

    const auto* allocated = region_holding(regions, heap.get());
    ASSERT_NE(allocated, nullptr);
    EXPECT_FALSE(allocated->image);
    EXPECT_TRUE(allocated->writable);
}

TEST(ProcessMemory, ReadsReadableBytesAndRefusesOthersWithoutFaulting)
{
    // The size counts the terminating zero, so the copy is a complete string.
    char copy[sizeof kImageConstant] = {};
    ASSERT_TRUE(platform::read_memory(reinterpret_cast<std::uintptr_t>(kImageConstant), copy, sizeof copy));
    EXPECT_STREQ(copy, kImageConstant);
    // A read of no bytes succeeds even at address 0, which fails below for 8 bytes.
    EXPECT_TRUE(platform::read_memory(0, copy, 0)) << "nothing to read";

    // The last address leaves three bytes below the top of the address space, so adding 8 wraps
    // round to 5. A range check that compared only the computed end would be fooled by it.
    const struct {
        const char* name;
        std::uintptr_t address;
    } unreadable[] = {{"null", 0}, {"the first page", 16}, {"past every address", ~std::uintptr_t{0} - 2}};
    for (const auto& c : unreadable) EXPECT_FALSE(platform::read_memory(c.address, copy, 8)) << c.name;
}

TEST(ProcessMemory, WritesIntoReadOnlyConstantsAndKeepsTheirProtection)
{
    const std::string original = kImageConstant;
    const char replacement[] = "CONST";
    // Five bytes leave out the replacement's terminator; writing that too would cut the string
    // short after CONST.
    ASSERT_TRUE(platform::write_protected_memory(const_cast<char*>(kImageConstant), replacement, 5));
    char copy[sizeof kImageConstant] = {};
    // Read back through the platform call, because the compiler may assume that a const array
    // never changes and use its original text.
    ASSERT_TRUE(platform::read_memory(reinterpret_cast<std::uintptr_t>(kImageConstant), copy, sizeof copy));
    EXPECT_EQ(std::string(copy), "CONSTant of the image");
    // Listed anew after the write, so it shows the protection as the write left it.
    const auto regions = platform::memory_regions();
    const auto* constants = region_holding(regions, kImageConstant);
    ASSERT_NE(constants, nullptr);
    EXPECT_FALSE(constants->writable) << "the page is read-only again";

    ASSERT_TRUE(platform::write_protected_memory(const_cast<char*>(kImageConstant), original.data(), 5));
    ASSERT_TRUE(platform::read_memory(reinterpret_cast<std::uintptr_t>(kImageConstant), copy, sizeof copy));
    EXPECT_EQ(std::string(copy), original);

    // An unmapped address must be reported as a failure, without a fault that would end the test
    // program.
    EXPECT_FALSE(platform::write_protected_memory(reinterpret_cast<void*>(16), replacement, 5)) << "nothing mapped";
}

}  // namespace
