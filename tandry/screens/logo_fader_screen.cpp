#include "tandry/screens/logo_fader_screen.h"

#include <algorithm>
#include <ostream>

#include "foundation/log.h"

#include "framework/app/LumoAppBase.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "framework/widgets/FlashWidget.h"
#include "framework/widgets/Widget.h"
#include "tandry/base/draw_utils.h"
#include "tandry/controls/events.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"

namespace tovek::tandry {

namespace {

// The application's window, else the screen size the skins were given.
math::Dimensions2I window_size() {
    if (const Lumo::LumoAppBase* app = Lumo::gApplication)
        return math::Dimensions2I(app->width, app->height);
    return screen_dimensions();
}

// A window-sized picture filled with one colour.
std::shared_ptr<Lumo::MemoryImage> filled_window_image(const Lumo::Color& color) {
    const math::Dimensions2I size = window_size();
    auto image = std::make_shared<Lumo::MemoryImage>();
    image->CreateEmpty(size.width, size.height);
    image->ClearPixels();
    image->FillRect(Lumo::Rect(0, 0, size.width, size.height), color, 0);
    return image;
}

}  // namespace

// Takes a left press or a key press to cancel the logos, without taking the event from
// anyone else.
class LogoFaderScreen::CancelControl : public Control {
public:
    CancelControl(Control* parent, std::function<void()> action) : Control(parent, ""), action_(std::move(action)) {}

    EventFilterResult wants_event(const events::Event& event) override {
        return dynamic_cast<const SelectPressEvent*>(&event) != nullptr ||
               dynamic_cast<const KeyPressEvent*>(&event) != nullptr;
    }
    EventResult on_event(const events::Event&) override {
        action_();
        return {};
    }

private:
    std::function<void()> action_;
};

ImageLogoFaderObject::ImageLogoFaderObject(std::shared_ptr<Lumo::Image> image) : image_(std::move(image)) {}

ImageLogoFaderObject::ImageLogoFaderObject(Loader loader) : loader_(std::move(loader)) {}

bool ImageLogoFaderObject::prepare() {
    if (loader_) {
        image_ = loader_();
        loader_ = nullptr;
        return image_ != nullptr;
    }
    return true;
}

void ImageLogoFaderObject::draw(Lumo::Graphics& graphics, float opacity) {
    Lumo::Image* destination = graphics.GetDestImage();
    if (!image_ || !destination)
        return;
    // Straight into the destination: the logo covers the window whatever the Graphics' origin.
    const math::Dimensions2I size = window_size();
    const Lumo::Rect window(0, 0, size.width, size.height);
    destination->BlitStretched(image_.get(), window, Lumo::Rect(0, 0, image_->GetWidth(), image_->GetHeight()), window,
                               white_with_alpha(opacity), 0, true);
}

class FlashLogoFaderObject::Impl {
public:
    // Covers the movie in black by the part of the logo that has not faded in.
    class Fader : public Lumo::Widget {
    public:
        Fader() : cover(filled_window_image(Lumo::Color(0, 0, 0, 255))) {}
        void Draw(Lumo::Graphics* graphics) override {
            Lumo::Image* destination = graphics ? graphics->GetDestImage() : nullptr;
            if (!destination)
                return;
            destination->BlitImage(cover.get(), 0, 0, Lumo::Rect(0, 0, cover->GetWidth(), cover->GetHeight()),
                                   white_with_alpha(1.0f - opacity), 0);
        }

        float opacity = 0.0f;
        std::shared_ptr<Lumo::MemoryImage> cover;
    };

    Impl() : flash(0, nullptr) {}

    Lumo::FlashWidget flash;
    Fader fader;
    bool shown = false;  // drawn once: its playback is no longer held
};

FlashLogoFaderObject::FlashLogoFaderObject(const std::string& movie_path) : movie_path_(movie_path) {}

FlashLogoFaderObject::~FlashLogoFaderObject() {
    if (impl_)
        impl_->flash.RemoveChild(&impl_->fader);
}

bool FlashLogoFaderObject::prepare() {
    if (impl_)
        return true;
    impl_ = std::make_unique<Impl>();
    const math::Dimensions2I size = window_size();
    impl_->flash.Resize(0, 0, size.width, size.height);
    impl_->flash.StartMovie(movie_path_);
    if (const std::string& problem = impl_->flash.LoadProblem(); !problem.empty()) {
        // The logos go on without it: a warning in the log, and a line on standard error, where
        // a player sees it whatever the log keeps.
        const std::string text = "The logo movie cannot be played: " + problem;
        warning_log.default_stream() << text << std::endl;
        if (Lumo::gApplication)
            Lumo::gApplication->TellPlayer(text);
    }
    // The movie plays from the first time it is drawn, not from the update its turn came.
    impl_->flash.HoldPlayback();
    impl_->fader.Resize(0, 0, size.width, size.height);
    impl_->flash.AddChild(&impl_->fader);
    return true;
}

void FlashLogoFaderObject::draw(Lumo::Graphics& graphics, float opacity) {
    prepare();
    if (!impl_->shown) {
        impl_->shown = true;
        impl_->flash.ReleasePlayback();
    }
    impl_->fader.opacity = opacity;
    impl_->flash.Draw(&graphics);
    impl_->fader.Draw(&graphics);
}

LogoFaderScreen::LogoFaderScreen(ScreenSystem* system) : BasicScreen(system, "") {
    const math::Dimensions2I size = window_size();
    control()->set_position(math::Point2I(0, 0));
    control()->set_dimensions(size);
    cancel_control_ = std::make_unique<CancelControl>(control(), [this] { cancel(); });
}

LogoFaderScreen::~LogoFaderScreen() = default;

void LogoFaderScreen::add_logo(std::shared_ptr<LogoFaderObject> logo) {
    if (logo)
        logos_.push_back(std::move(logo));
}

void LogoFaderScreen::add_image_logo(std::shared_ptr<Lumo::Image> image) {
    add_logo(std::make_shared<ImageLogoFaderObject>(std::move(image)));
}

void LogoFaderScreen::add_image_logo(ImageLogoFaderObject::Loader loader) {
    if (loader)
        add_logo(std::make_shared<ImageLogoFaderObject>(std::move(loader)));
}

void LogoFaderScreen::set_background(const Lumo::Color& color) { background_ = color; }

float LogoFaderScreen::opacity() const {
    float opacity = 0.0f;
    switch (phase_) {
    case fading_in:
        opacity = fade_time_ > 0.0f ? (fade_time_ - timer_) / fade_time_ : 1.0f;
        break;
    case showing:
        opacity = 1.0f;
        break;
    case fading_out:
        // A fade of no time shows the logo whole until it goes.
        opacity = fade_time_ > 0.0f ? 1.0f - (fade_time_ - timer_) / fade_time_ : 1.0f;
        break;
    default:
        break;
    }
    return std::min(opacity, 1.0f);
}

void LogoFaderScreen::on_calculate() {
    // The base ends a push effect that has run its course.
    BasicScreen::on_calculate();
    if (phase_ == idle)
        drop_unready_logos();
    if (logos_.empty()) {
        finish();
        return;
    }
    if (phase_ == idle) {
        phase_ = fading_in;
        timer_ = fade_time_;
    }
    timer_ -= step_;
    advance_phase();
    control()->invalidate();
}

void LogoFaderScreen::on_draw(Lumo::Graphics& graphics) {
    // A fill, not a window-sized picture of one colour: the same pixels without the picture's
    // memory and its making before the first frame.
    const Lumo::Color remembered = graphics.GetColor();
    graphics.SetColor(background_);
    const math::Dimensions2I size = control()->dimensions();
    graphics.FillRect(0, 0, size.width, size.height);
    graphics.SetColor(remembered);
    if (phase_ == idle || logos_.empty())
        return;
    const float a = opacity();
    if (a > 0.0f)
        logos_.front()->draw(graphics, a);
}

void LogoFaderScreen::advance_phase() {
    if (logos_.empty() || timer_ > 0.0f)
        return;
    switch (phase_) {
    case fading_in:
        phase_ = showing;
        timer_ = show_time_;
        break;
    case showing:
        phase_ = fading_out;
        timer_ = fade_time_;
        break;
    case fading_out:
        logos_.pop_front();
        drop_unready_logos();
        if (logos_.empty()) {
            phase_ = idle;
            finish();
        } else {
            phase_ = fading_in;
            timer_ = fade_time_;
        }
        break;
    default:
        break;
    }
}

void LogoFaderScreen::drop_unready_logos() {
    while (!logos_.empty() && !logos_.front()->prepare())
        logos_.pop_front();
}

void LogoFaderScreen::cancel() {
    if (!skippable_)
        return;
    logos_.clear();
    finish();
}

void LogoFaderScreen::finish() {
    if (finished_)
        finished_();
}

}  // namespace tovek::tandry
