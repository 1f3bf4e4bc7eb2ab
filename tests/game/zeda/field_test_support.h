#pragma once
// Shared by the tests of the farm field's parts: record bytes written by hand or by a writer,
// reads that report the stream's failure text, and a world with both property managers and a
// skin whose images the test hands over by id.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/object_stream.h"
#include "foundation/shared_objects.h"
#include "foundation/stream_operators.h"
#include "game/zeda/way_map.h"
#include "framework/display/MemoryImage.h"
#include "tests/tandry/support/controls_test_support.h"

namespace field_test {

// Little-endian record bytes, built field by field.
class Bytes {
public:
    Bytes& i32(std::int32_t value) {
        for (int i = 0; i < 4; ++i) text_ += static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
        return *this;
    }
    Bytes& f32(float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        return i32(static_cast<std::int32_t>(bits));
    }
    Bytes& byte(int value) {
        text_ += static_cast<char>(value);
        return *this;
    }
    Bytes& str(const std::string& text) {
        i32(static_cast<std::int32_t>(text.size()));
        text_ += text;
        return *this;
    }
    Bytes& raw(const std::string& bytes) {
        text_ += bytes;
        return *this;
    }
    operator std::string() const { return text_; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// The stream header every saved file begins with.
inline std::string header() { return Bytes().raw("tovek::io::Stream").i32(2); }

// What the writer puts after the header.
inline std::string written(const std::function<void(tovek::io::OStream&)>& write) {
    std::stringbuf buffer;
    {
        tovek::io::OStream out(&buffer);
        out.write_header();
        write(out);
        EXPECT_TRUE(out.good()) << "the writer failed, state " << out.state();
    }
    return buffer.str().substr(header().size());
}

// Reads the record bytes (after a header) with the game's exception mask: "" when the read
// worked, else the failure's text.
inline std::string read_failure(const std::string& record, const std::function<void(tovek::io::IStream&)>& read) {
    std::stringbuf buffer(header() + record);
    tovek::io::IStream in(&buffer);
    in.read_header();
    try {
        read(in);
    } catch (const std::exception& failure) {
        return failure.what()[0] ? failure.what() : "failed";
    }
    return in.failed() ? "failed without an exception" : "";
}

// The farm's empty grid: 800 x 600 pixels in cells of 25 x 15.
inline tovek::harvora::WayMap farm_grid() {
    tovek::harvora::WayMap map;
    map.init(800, 600, 25, 15);
    return map;
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// An image of one colour per pixel, given row by row.
inline std::unique_ptr<Lumo::MemoryImage> picture(int width, int height,
                                                  const std::function<std::uint32_t(int, int)>& pixel) {
    auto image = std::make_unique<Lumo::MemoryImage>();
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bits[static_cast<std::size_t>(y) * width + x] = pixel(x, y);
    image->SetBits(bits.data(), width, height);
    return image;
}

// Both property managers and a skin (reset when the world goes), with images by id.
class FieldWorld {
public:
    FieldWorld() : world_("<root/>", "", &resources_) {}
    FieldWorld(const FieldWorld&) = delete;
    FieldWorld& operator=(const FieldWorld&) = delete;
    // The image becomes the skin's resource of that id; the world keeps it.
    Lumo::MemoryImage* add_image(const std::string& id, std::unique_ptr<Lumo::MemoryImage> image) {
        images_.push_back(std::move(image));
        resources_.add_image(id, images_.back().get());
        return images_.back().get();
    }
    // A language property, made when missing; its updaters run.
    void set(const std::string& group, const std::string& key, const std::string& value) {
        tandry_test::ControlWorld::set(group, key, value);
    }
    std::string value(const std::string& group, const std::string& key) {
        return tandry_test::ControlWorld::value(group, key);
    }

private:
    // The images outlive the skin that points at them.
    std::vector<std::unique_ptr<Lumo::MemoryImage>> images_;
    tandry_test::TestResources resources_;
    tandry_test::ControlWorld world_;
};

}  // namespace field_test
