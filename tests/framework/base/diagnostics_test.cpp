/*
 * Checks how DirectX error codes become names, how a formatted wide debug message reaches the
 * platform's output sink as narrow text, and how a critical section behaves towards its own thread
 * and others. The debug tests share a sink that the fixture installs and removes, and the lock
 * tests start real threads and join them before looking at the results.
 */
#include "framework/base/CriticalSection.h"
#include "framework/base/Diagnostics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/debug.h"

namespace {

TEST(DirectXErrorNameTest, NamesTheRealCodes) {
    const struct {
        std::uint32_t code;
        const char* name;
    } cases[] = {
        {0x00000000u, "S_OK"},
        {0x00000001u, "S_FALSE"},
        {0x80004005u, "E_FAIL"},
        {0x8007000Eu, "E_OUTOFMEMORY"},
        {0x80070057u, "E_INVALIDARG"},
        {0x80004001u, "E_NOTIMPL"},
        {0x80004002u, "E_NOINTERFACE"},
        {0x88760091u, "DDERR_INVALIDPIXELFORMAT"},
        {0x887601C2u, "DDERR_SURFACELOST"},
        {0x88760248u, "DDERR_NOTLOCKED"},
        {0x88760219u, "DDERR_VERTICALBLANKINPROGRESS"},
        {0x8876021Cu, "DDERR_WASSTILLDRAWING"},
        {0x887600E1u, "DDERR_NOEXCLUSIVEMODE"},
        {0x8876017Cu, "DDERR_OUTOFVIDEOMEMORY"},
        {0x887601AEu, "DDERR_SURFACEBUSY"},
        {0x88760868u, "D3DERR_DEVICELOST"},
        {0x88760869u, "D3DERR_DEVICENOTRESET"},
        {0x8876086Cu, "D3DERR_INVALIDCALL"},
        {0x88760818u, "D3DERR_WRONGTEXTUREFORMAT"},
        {0x800401F0u, "DDERR_NOTINITIALIZED"},
        {0x12345678u, "Unknown"},
        {0xFFFFFFFFu, "Unknown"},
        {0x88760000u, "Unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lumo::DirectXErrorName(static_cast<Lumo::HRESULT>(c.code)), c.name) << std::hex << c.code;
}

// Several constants share one numeric value, so the lookup can return only one name for it; these
// rows fix which name wins. S_FALSE is nonzero and still a success, because the top bit marks
// failure.
TEST(DirectXErrorNameTest, SharedValuesGiveTheGeneralName) {
    EXPECT_EQ(Lumo::DirectXErrorName(Lumo::DDERR_GENERIC), "E_FAIL");
    EXPECT_EQ(Lumo::DirectXErrorName(Lumo::DDERR_INVALIDPARAMS), "E_INVALIDARG");
    EXPECT_EQ(Lumo::DirectXErrorName(Lumo::DDERR_OUTOFMEMORY), "E_OUTOFMEMORY");
    EXPECT_EQ(Lumo::DirectXErrorName(Lumo::DDERR_UNSUPPORTED), "E_NOTIMPL");
    EXPECT_EQ(Lumo::DirectXErrorName(Lumo::D3DERR_OUTOFVIDEOMEMORY), "DDERR_OUTOFVIDEOMEMORY");
    EXPECT_EQ(Lumo::DirectXErrorName(Lumo::DD_OK), "S_OK");
    EXPECT_TRUE(Lumo::Failed(Lumo::DDERR_SURFACELOST));
    EXPECT_TRUE(Lumo::Succeeded(Lumo::S_FALSE));
}

// Collects what the debug output sends. The sink captures this fixture, so TearDown has to remove
// it, or later output would call into a destroyed object. Text is copied into strings because a
// string_view owns nothing.
class DebugPrintTest : public testing::Test {
protected:
    void SetUp() override {
        platform::set_debug_output_sink([this](std::string_view text) { received.emplace_back(text); });
    }
    void TearDown() override { platform::set_debug_output_sink({}); }
    std::vector<std::string> received;
};

TEST_F(DebugPrintTest, FormatsAndNarrowsWithoutLineEnd) {
    Lumo::DebugPrint(L"%d-%ls|%04x", 42, L"\u00e9t\u00e9", 0xBEEFu);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "42-\xe9t\xe9|beef");
}

// The whole message is lost, including the x that could be narrowed, yet the sink is still called
// once.
TEST_F(DebugPrintTest, TextThatCannotBeNarrowedGoesOutEmpty) {
    Lumo::DebugPrint(L"x%ls", L"\u0444");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "");
}

// Entries are counted: three succeed on this thread, two are left, so another thread is still
// refused. The flag starts as true so that false can only come from that thread's attempt.
TEST(CriticalSectionTest, OneThreadMayEnterAgain) {
    Lumo::CriticalSection section;
    section.Enter();
    section.Enter();
    EXPECT_TRUE(section.TryEnter());
    section.Leave();
    section.Leave();
    bool otherEntered = true;
    std::thread([&] { otherEntered = section.TryEnter(); }).join();
    EXPECT_FALSE(otherEntered) << "still held once by this thread";
    section.Leave();
    std::thread([&] {
        otherEntered = section.TryEnter();
        if (otherEntered) section.Leave();
    }).join();
    EXPECT_TRUE(otherEntered);
}

TEST(CriticalSectionTest, SerialisesThreads) {
    Lumo::CriticalSection section;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                std::lock_guard<Lumo::CriticalSection> lock(section);
                // Read and write are separate steps, so a thread let in between them would lose an
                // increment and the sum would fall short of 4 * 20000 = 80000.
                const long seen = counter;
                counter = seen + 1;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counter, 80000);
}

}  // namespace
