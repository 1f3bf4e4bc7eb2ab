#pragma once
// The HUD tests' world: a bare headless application with a recording sound manager, over the
// farm fixture of location_1, with the HUD's pictures in the skin and helpers that deliver
// cursor events and draw a control into a picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "tandry/controls/events.h"
#include "tandry/controls/input.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/game/zeda/farm_test_support.h"
#include "tests/tandry/support/sound_test_support.h"

namespace hud_test {

class HudFixture : public tandry_test::SoundFixture {
protected:
    void SetUp() override {
        // The application reads picture files through the media services it finds at its making.
        Lumo::SetAppMedia(&media_);
        SoundFixture::SetUp();
        world_ = std::make_unique<farm_test::FarmGame>();
    }
    void TearDown() override {
        world_.reset();
        SoundFixture::TearDown();
        Lumo::SetAppMedia(nullptr);
    }

    farm_test::FarmGame& world() { return *world_; }
    // The sounds played so far, by file name ("data\\sounds\\tick").
    std::size_t played(const std::string& name) const { return static_cast<std::size_t>(sound_->played(name)); }
    // Writes a picture of one colour into the data folder (without extension in name).
    void write_picture(const std::string& name, int width, int height, std::uint32_t argb) {
        const std::string file = world_->data().write(name + ".png", "");
        ASSERT_TRUE(displaytest::WritePng(file, game_app_test::solid(width, height, argb)));
        platform::forget_resolved_paths();
    }
    // Delivers a cursor event of the kind at the point to the control; its answer.
    template <class Event, class Receiver, class... Extra>
    bool send(Receiver& control, const tovek::math::Point2I& point, Extra... extra) {
        input_.set_cursor_position(point);
        const Event event(&input_, extra...);
        if (!control.wants_event(event).value)
            return false;
        return control.on_event(event).value;
    }

    tovek::tandry::Input input_;

private:
    Lumo::MediaServices media_;
    std::unique_ptr<farm_test::FarmGame> world_;
};

// A transparent frame of the size.
inline std::unique_ptr<Lumo::MemoryImage> frame(int width, int height) {
    return field_test::picture(width, height, [](int, int) { return 0u; });
}

// Opaque and within 2 per channel of the colour: a blit rounds a little.
inline bool close_colour(std::uint32_t drawn, std::uint32_t expected) {
    if (drawn >> 24 != expected >> 24)
        return false;
    for (int shift : {0, 8, 16}) {
        const int difference = static_cast<int>((drawn >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF);
        if (difference > 2 || difference < -2)
            return false;
    }
    return true;
}

inline std::uint32_t pixel(Lumo::MemoryImage& image, int x, int y) { return image.GetBits()[y * image.GetWidth() + x]; }

}  // namespace hud_test
