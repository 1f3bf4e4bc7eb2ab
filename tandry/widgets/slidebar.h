#pragma once
// A skinned slider: the framework's slider with its thumb ("/thumb", required) and track
// ("/track", optional) images, position and size from the main skin, added to a widget
// container. Its callback gets the value in percent when the player moves it.
//
//     Slidebar volume(root.widget(), "root/options/sound");
//     volume.set_value_percent(sound_volume());
//     volume.set_on_change([](int percent) { set_sound_volume(percent); });
#include <functional>
#include <memory>
#include <string>

#include "framework/widgets/Slider.h"

namespace tovek::tandry {

class Slidebar : public Lumo::Slider {
public:
    // A skin without "/thumb" is an error (reported and thrown by the skin); nothing is
    // registered or added then.
    Slidebar(Lumo::WidgetContainer* parent, const std::string& skin_path);
    // No skin: the given images, added to the parent at once.
    Slidebar(Lumo::WidgetContainer* parent, Lumo::Image* track, Lumo::Image* thumb);
    // Leaves the parent.
    ~Slidebar() override;

    // Neither tells the callback.
    void set_value(float new_value);
    void set_value_percent(int percent);
    // Value x 100, truncated.
    int value_percent() const;
    void set_on_change(std::function<void(int)> callback);
    void notify_change(double new_value);
    const std::string& skin_path() const;

    struct Impl;

private:
    struct Looks {
        Lumo::Image* track;
        Lumo::Image* thumb;
    };
    static Looks read_looks(const std::string& skin_path);
    Slidebar(Lumo::WidgetContainer* parent, const std::string& skin_path, Looks looks);

    std::unique_ptr<Impl> impl_;
};

}  // namespace tovek::tandry
