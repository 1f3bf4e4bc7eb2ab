/*
 * Checks the JPEG 2000 codec entirely in memory. A generated three-component ramp is encoded
 * losslessly, its container is sniffed from the encoded bytes, and the bytes are decoded through a
 * source that reads from a vector, so each pixel can be compared with the sample it came from.
 * Further tests cover refusals: a size callback that says no, planes the encoder must reject with
 * a telling message, and input that is not JPEG 2000.
 */
#include "platform/jpeg2000.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using platform::jpeg2000::Container;
using platform::jpeg2000::Planes;

// Owns a copy of the bytes and a read position that stays between 0 and their count, since a read
// advances by what it delivered and a seek outside that range is refused.
class BytesSource final : public platform::jpeg2000::ByteSource {
public:
    explicit BytesSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::size_t read(void* buffer, std::size_t count) override {
        // Cuts the request to what is left: with 10 bytes and the position at 8, asking for 4
        // gives 2. At the end the result is 0, and the inner min keeps the unsigned subtraction
        // from wrapping.
        const std::size_t n = std::min(count, bytes_.size() - std::min(at_, bytes_.size()));
        // An empty vector may have a null data pointer, which memcpy must not be given even for no
        // bytes.
        if (n > 0) std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        return n;
    }
    bool seek(std::int64_t position) override {
        // The position just past the last byte is valid, and reading there gives 0. A refused seek
        // leaves the position where it was.
        if (position < 0 || position > static_cast<std::int64_t>(bytes_.size())) return false;
        at_ = static_cast<std::size_t>(position);
        return true;
    }
    std::int64_t tell() override { return static_cast<std::int64_t>(at_); }
    std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

bool AnySize(std::int64_t, std::int64_t) { return true; }

// Sample i of component c is (i * 7 + c * 50) % 256, which keeps it within eight bits and makes
// the components differ, so swapped channels would show. Component 0 runs 0, 7, 14 and wraps from
// 252 at i = 36 to 3 at i = 37.
Planes ColourRamp(int width, int height) {
    Planes planes;
    planes.width = width;
    planes.height = height;
    planes.components.resize(3);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < width * height; ++i) planes.components[static_cast<std::size_t>(c)].push_back((i * 7 + c * 50) % 256);
    return planes;
}

TEST(Jpeg2000, LosslessRoundTripInBothContainersAndOddSizes) {
    for (const Container container : {Container::CodeStream, Container::Jp2}) {
        for (const auto& [w, h] : {std::pair{1, 1}, {300, 2}, {33, 17}}) {
            const Planes planes = ColourRamp(w, h);
            std::string error;
            const auto bytes = platform::jpeg2000::encode_lossless(planes, container, error);
            ASSERT_TRUE(bytes) << error << " " << w << "x" << h;
            EXPECT_EQ(platform::jpeg2000::sniff(bytes->data(), bytes->size()), container);
            BytesSource source(*bytes);
            const auto picture = platform::jpeg2000::decode(source, AnySize);
            ASSERT_TRUE(picture) << w << "x" << h;
            ASSERT_EQ(picture->width, w);
            ASSERT_EQ(picture->height, h);
            for (int i = 0; i < w * h; ++i) {
                const auto at = static_cast<std::size_t>(i);
                // Three components decode to opaque ARGB, component 0 in the red bits. Pixel 1 has
                // samples 7, 57 and 107, so it must be 0xFF07396B.
                const std::uint32_t expected = 0xFF000000u |
                                               static_cast<std::uint32_t>(planes.components[0][at]) << 16 |
                                               static_cast<std::uint32_t>(planes.components[1][at]) << 8 |
                                               static_cast<std::uint32_t>(planes.components[2][at]);
                ASSERT_EQ(picture->pixels[at], expected) << i;
            }
        }
    }
}

TEST(Jpeg2000, TheSizeCheckRefusesBeforeDecoding) {
    std::string error;
    const auto bytes = platform::jpeg2000::encode_lossless(ColourRamp(40, 30), Container::Jp2, error);
    ASSERT_TRUE(bytes) << error;
    std::vector<std::pair<std::int64_t, std::int64_t>> asked;
    BytesSource source(*bytes);
    const auto refused = platform::jpeg2000::decode(source, [&](std::int64_t w, std::int64_t h) {
        asked.emplace_back(w, h);
        // The picture is exactly 40 wide, so this refuses it. The recorded calls then show that
        // the size was asked for once, width first.
        return w < 40;
    });
    EXPECT_FALSE(refused);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(std::int64_t{40}, std::int64_t{30}));
}

// Each case spoils one property of an otherwise valid 3 by 2 ramp, whose planes hold 6 samples
// each, and looks for a fragment of the message, so the refusal must come from the intended check.
TEST(Jpeg2000, EncoderRefusesPlanesItCannotWrite) {
    struct Case {
        const char* name;
        void (*edit)(Planes&);
        const char* message;
    } cases[] = {
        {"no pixels", [](Planes& p) { p.width = 0; }, "no pixels"},
        {"no components", [](Planes& p) { p.components.clear(); }, "1 to 16 components, not 0"},
        {"seventeen components", [](Planes& p) { p.components.resize(17, p.components[0]); }, "not 17"},
        {"precision 0", [](Planes& p) { p.precision = 0; }, "1 to 16 bits, not 0"},
        {"precision 17", [](Planes& p) { p.precision = 17; }, "not 17"},
        {"short plane", [](Planes& p) { p.components[1].pop_back(); }, "holds 5 samples instead of 6"},
        {"sample too large", [](Planes& p) { p.components[2][0] = 256; }, "outside 0..255"},
        {"negative sample", [](Planes& p) { p.components[0][3] = -1; }, "outside 0..255"},
    };
    for (const Case& c : cases) {
        // A fresh ramp for each case keeps one edit from leaking into the next.
        Planes planes = ColourRamp(3, 2);
        c.edit(planes);
        std::string error;
        EXPECT_FALSE(platform::jpeg2000::encode_lossless(planes, Container::CodeStream, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

TEST(Jpeg2000, OtherBytesAreNotSniffedOrDecoded) {
    const std::uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
    EXPECT_FALSE(platform::jpeg2000::sniff(png, sizeof png));
    // With a size of 0 the answer must be no match, although the pointer is valid.
    EXPECT_FALSE(platform::jpeg2000::sniff(png, 0));
    BytesSource source({png, png + sizeof png});
    EXPECT_FALSE(platform::jpeg2000::decode(source, AnySize));
    BytesSource empty({});
    EXPECT_FALSE(platform::jpeg2000::decode(empty, AnySize));
}

}  // namespace
