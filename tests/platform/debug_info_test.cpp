// The parameters of a live frame from the debug information of this file, which the build
// compiles with full debug information (the other test files carry line tables only).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/crash.h"
#include "platform/debug_info.h"
#include "platform/memory.h"
#include "tests/support/opaque_function.h"

namespace {

namespace probe {
struct Sample {
    int value = 0;
};
}  // namespace probe

enum class Crop { Wheat, Corn, Beet };

// What describe_own_frame saw of its own frame: the parameters, and the bytes of each value
// (read while the frame is alive).
std::optional<std::vector<platform::FrameParameter>> g_seen;
std::vector<std::array<unsigned char, 8>> g_values;

volatile std::uint64_t g_after = 0;  // never read: written so that the parameters stay alive

// The parameters are used after the walk, so that they live on where the walk finds them, in a
// register a call preserves or in memory, whatever the optimiser does.
HARVORA_OPAQUE_FUNCTION void describe_own_frame(int count, const char* name, double scale, const probe::Sample& sample,
                                                Crop crop, unsigned long amount) {
    const auto frames = platform::capture_stack(0, 1);
    g_seen = frames.empty() ? std::nullopt : platform::frame_parameters(frames[0]);
    g_values.clear();
    for (const auto& parameter : g_seen.value_or(std::vector<platform::FrameParameter>{})) {
        std::array<unsigned char, 8> bytes{};
        if (parameter.where == platform::FrameParameter::Where::Memory)
            platform::read_memory(parameter.address, bytes.data(), bytes.size());
        else if (parameter.where == platform::FrameParameter::Where::Register)
            std::memcpy(bytes.data(), &parameter.register_value, bytes.size());
        g_values.push_back(bytes);
    }
    g_after = static_cast<std::uint64_t>(count) + static_cast<std::uint64_t>(name[0]) + static_cast<std::uint64_t>(scale) +
              static_cast<std::uint64_t>(sample.value) + static_cast<std::uint64_t>(crop) + amount;
}

template <typename T>
T seen_value(std::size_t index) {
    EXPECT_NE((*g_seen)[index].where, platform::FrameParameter::Where::Unknown) << (*g_seen)[index].name;
    T value{};
    std::memcpy(&value, g_values[index].data(), sizeof value);
    return value;
}

TEST(DebugInfo, TheParametersOfALiveFrameWithTheirTypesAndValues) {
    const probe::Sample sample{42};
    describe_own_frame(5, "bee", 2.5, sample, Crop::Beet, 123456789012ul);
    ASSERT_TRUE(g_seen.has_value());
    const auto& parameters = *g_seen;
    ASSERT_EQ(parameters.size(), 6u);
    using Kind = platform::DebugType::Kind;
    using platform::BaseKind;
    const struct {
        const char* name;
        Kind kind;
        int depth;
        Kind target;
        BaseKind base;
        std::size_t size;
        const char* type_name;
    } expected[] = {
        {"count", Kind::Base, 0, Kind::Base, BaseKind::Int, 4, "int"},
        {"name", Kind::Pointer, 1, Kind::Base, BaseKind::Char, 1, "char"},
        {"scale", Kind::Base, 0, Kind::Base, BaseKind::Float, 8, "double"},
        {"sample", Kind::Pointer, 1, Kind::Class, BaseKind::None, 0, "(anonymous namespace)::probe::Sample"},
        {"crop", Kind::Other, 0, Kind::Other, BaseKind::Int, 4, ""},
        {"amount", Kind::Base, 0, Kind::Base, BaseKind::ULong, 8, "long unsigned int"},
    };
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(parameters[i].name, expected[i].name);
        EXPECT_EQ(parameters[i].type.kind, expected[i].kind);
        EXPECT_EQ(parameters[i].type.pointer_depth, expected[i].depth);
        EXPECT_EQ(parameters[i].type.target, expected[i].target);
        EXPECT_EQ(parameters[i].type.base, expected[i].base);
        EXPECT_EQ(parameters[i].type.base_size, expected[i].size);
        EXPECT_EQ(parameters[i].type.name, expected[i].type_name);
    }
    EXPECT_EQ(seen_value<int>(0), 5);
    EXPECT_STREQ(seen_value<const char*>(1), "bee");
    EXPECT_EQ(seen_value<double>(2), 2.5);
    EXPECT_EQ(seen_value<const probe::Sample*>(3), &sample) << "a reference is the address of what it names";
    EXPECT_EQ(seen_value<Crop>(4), Crop::Beet);
    EXPECT_EQ(seen_value<unsigned long>(5), 123456789012ul);
}

HARVORA_OPAQUE_FUNCTION std::vector<platform::StackFrame> frame_without_parameters() {
    return platform::capture_stack(0, 1);
}

TEST(DebugInfo, FramesWithoutDescribedParametersGiveNothing) {
    platform::StackFrame nowhere;
    nowhere.address = 16;
    EXPECT_FALSE(platform::frame_parameters(nowhere).has_value());
    const auto frames = frame_without_parameters();
    ASSERT_FALSE(frames.empty());
    EXPECT_FALSE(platform::frame_parameters(frames[0]).has_value());
}

}  // namespace
