/*
 * Connects the framework's slider to a callback in percent. Each slider takes an id from one
 * registry before its framework part is built, and the shared Listener uses that id to find the
 * slider and call notify_change. Impl holds the callback and the parent, and its destructor takes
 * the slider out of that parent.
 */
#include "tandry/widgets/slidebar.h"

#include "tandry/skin/skin.h"
#include "tandry/widgets/widget_registry.h"
#include "tandry/widgets/widget_skin.h"

namespace tovek::tandry {

namespace impl {

class Listener : public Lumo::SliderListener {
public:
    void OnSliderValueChanged(int id, double value) override;
};

}  // namespace impl

namespace {

// Built on first use, so it exists even for a slider made during static initialisation.
WidgetRegistry<Slidebar, impl::Listener>& slidebar_registry() {
    static WidgetRegistry<Slidebar, impl::Listener> registry;
    return registry;
}

// The cast cuts toward zero: 0.756 gives 75.
int percent_of(double value) { return static_cast<int>(value * 100); }

}  // namespace

void impl::Listener::OnSliderValueChanged(int id, double value) {
    if (Slidebar* bar = slidebar_registry().find(id))
        bar->notify_change(value);
}

struct Slidebar::Impl {
    std::string skin_path;
    std::function<void(int)> on_change;
    Lumo::WidgetContainer* parent = nullptr;
    Slidebar* owner = nullptr;

    ~Impl() {
        if (parent)
            parent->RemoveChild(owner);
    }
};

Slidebar::Looks Slidebar::read_looks(const std::string& skin_path) {
    Skin* main_skin = skin();
    if (!main_skin)
        return {nullptr, nullptr};
    // Read first because a missing thumb throws, while find_image serves the optional track.
    Lumo::Image* thumb = main_skin->image(skin_path + "/thumb");
    return {main_skin->find_image(skin_path + "/track"), thumb};
}

// The images are read before the id is taken, so a missing thumb leaves no stale entry.
Slidebar::Slidebar(Lumo::WidgetContainer* parent, const std::string& skin_path)
    : Slidebar(parent, skin_path, read_looks(skin_path)) {}

Slidebar::Slidebar(Lumo::WidgetContainer* parent, const std::string& skin_path, Looks looks)
    : Slider(looks.track, looks.thumb, slidebar_registry().add(this), slidebar_registry().listener()),
      impl_(new Impl{skin_path, {}, parent, this}) {
    // Placed before it is added, so the parent receives it with its final position and size.
    if (Skin* main_skin = skin())
        place_widget(*this, *main_skin, skin_path);
    if (parent)
        parent->AddChild(this);
}

Slidebar::Slidebar(Lumo::WidgetContainer* parent, Lumo::Image* track, Lumo::Image* thumb)
    : Slider(track, thumb, slidebar_registry().add(this), slidebar_registry().listener()),
      impl_(new Impl{"", {}, parent, this}) {
    if (parent)
        parent->AddChild(this);
}

Slidebar::~Slidebar() {
    // Unregistered before impl_ goes: a value change reported while the slider leaves its parent
    // then finds no slider, instead of one whose impl_ is already null.
    slidebar_registry().remove(id);
    impl_.reset();
}

void Slidebar::set_value(float new_value) { SetValue(new_value); }
// Dividing by 100.0 keeps the fraction: 75 gives 0.75, where integer division would give 0.
void Slidebar::set_value_percent(int percent) { SetValue(percent / 100.0); }
int Slidebar::value_percent() const { return percent_of(value); }
void Slidebar::set_on_change(std::function<void(int)> callback) { impl_->on_change = std::move(callback); }

void Slidebar::notify_change(double new_value) {
    if (impl_->on_change)
        impl_->on_change(percent_of(new_value));
}

const std::string& Slidebar::skin_path() const { return impl_->skin_path; }

}  // namespace tovek::tandry
