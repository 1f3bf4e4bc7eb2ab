#pragma once
// The farm's well: a pail picture whose water level refills over time, drawn among the field's
// objects. A click on the pail's visible pixels pours the available water into the farm's water
// storage (as much as it has room for; the rest is lost), empties the well and starts the pause
// before it refills. Every day begins with a full well.
//
// Pictures: "root/<name>/pail", "/water" and "/mask" of the main skin; the pail is also the
// hit-test mask. The farm makes, updates, refills, draws and saves it.
//
//     auto well = std::make_shared<WellControl>(farm, "pail", 10, 10, 5, 16);
//     well->update(dt);                       // every frame
//     int water = well->water_amount();
//
// Record: int32 0 (version, not checked), the name, delay, fill_time, water_capacity and
// pail_height (int32 each), delay_left and fill (float each).
#include <cstdint>
#include <memory>
#include <string>

#include "game/zeda/visual_object.h"
#include "tandry/controls/control.h"

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::harvora {

class ChangeCapacityObject;
class Zeda;

class WellControl : public VisualObject, public tandry::Control {
public:
    static constexpr std::int32_t record_version = 0;
    // Longest well name a record may hold.
    static constexpr std::int32_t max_name = 256;

    // An empty well for loading: no name, no picture.
    explicit WellControl(Zeda& farm);
    WellControl(Zeda& farm, const std::string& name, std::int32_t delay, std::int32_t fill_time,
                std::int32_t water_capacity, std::int32_t pail_height);
    ~WellControl() override;

    // Moves the picture to the control; runs the pause down, then refills.
    void update(float seconds);
    // Full, without pause.
    void refill();
    // water_capacity * fill / fill_time, rounded; the whole capacity when fill_time is 0 or less.
    std::int32_t water_amount() const;
    std::int32_t capacity() const { return water_capacity_; }
    const std::string& name() const { return name_; }
    std::int32_t delay() const { return delay_; }
    std::int32_t fill_time() const { return fill_time_; }
    std::int32_t pail_height() const { return pail_height_; }
    float delay_left() const { return delay_left_; }
    float fill() const { return fill_; }
    bool is_hovered() const { return hovered_; }
    ChangeCapacityObject* picture() const { return picture_.get(); }

    void write(io::OStream& out) const;
    // A damaged record fails the stream and leaves the well as it was.
    void read(io::IStream& in);

    // VisualObject: the control's y + 50.
    int draw_priority() override;
    void draw(Lumo::Graphics& graphics) override;

    // Control: every cursor event is looked at, none is taken.
    tandry::EventFilterResult wants_event(const tandry::events::Event& event) override;
    tandry::EventResult on_event(const tandry::events::Event& event) override;

private:
    // The fill picture and the hit-test mask from the name; none when a picture is missing.
    void build_picture();
    void show_fill();
    float fraction() const;
    void pour();

    Zeda& farm_;
    std::string name_;
    std::int32_t delay_ = 0;
    std::int32_t fill_time_ = 0;
    std::int32_t water_capacity_ = 0;
    std::int32_t pail_height_ = 0;
    float delay_left_ = 0.0f;
    float fill_ = 0.0f;
    bool hovered_ = false;
    std::unique_ptr<ChangeCapacityObject> picture_;
};

}  // namespace tovek::harvora
