#pragma once
// A screen that shows a queue of splash logos one after another on an opaque full-window
// background: each fades in, stays, and fades out, then the next begins. When the queue runs
// out, or when the player clicks or presses a key (unless the screen is unskippable), the
// finished callback runs. Time advances by a fixed step per update, so the sequence lasts the
// same updates however many frames are drawn; drawing only shows it.
//
//     auto logos = std::make_unique<LogoFaderScreen>(&screens);
//     logos->add_image_logo(publisher_logo);
//     logos->set_step(app.update_step_ms() / 1000.0f);
//     logos->set_on_finished([&] { if (!left) { left = true; screens.pop_screen(); } });
//     screens.push_screen(logos.get());
//
// The finished callback runs again on every later update while the queue stays empty:
// callers that must act once keep their own guard.
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "framework/display/Color.h"
#include "tandry/screens/basic_screen.h"

namespace Lumo {
class Graphics;
class Image;
}  // namespace Lumo

namespace tovek::tandry {

// One logo: draws itself over the whole window at an opacity of 0..1.
class LogoFaderObject {
public:
    virtual ~LogoFaderObject() = default;
    // Called once, on the update its turn comes; false drops it from the queue unseen.
    virtual bool prepare() { return true; }
    virtual void draw(Lumo::Graphics& graphics, float opacity) = 0;
};

// An image stretched over the window. One made from a loader reads its image at its turn, so
// the logos after the first cost nothing before the first frame; one whose image cannot be
// read is dropped as if it had never been queued.
class ImageLogoFaderObject : public LogoFaderObject {
public:
    using Loader = std::function<std::shared_ptr<Lumo::Image>()>;

    explicit ImageLogoFaderObject(std::shared_ptr<Lumo::Image> image);
    explicit ImageLogoFaderObject(Loader loader);
    bool prepare() override;
    void draw(Lumo::Graphics& graphics, float opacity) override;

private:
    std::shared_ptr<Lumo::Image> image_;
    Loader loader_;
};

// A movie played in a Flash widget over the whole window (the player draws it into the
// widget's area), covered in black by the part of it that has not faded in. The movie is
// opened at its turn in the queue (or its first drawing) and starts playing when it is first
// drawn. A movie the player cannot play shows only the black cover.
class FlashLogoFaderObject : public LogoFaderObject {
public:
    explicit FlashLogoFaderObject(const std::string& movie_path);
    ~FlashLogoFaderObject() override;
    bool prepare() override;
    void draw(Lumo::Graphics& graphics, float opacity) override;

private:
    class Impl;
    std::string movie_path_;
    std::unique_ptr<Impl> impl_;
};

class LogoFaderScreen : public BasicScreen {
public:
    enum Phase : int { idle = 0, fading_in = 1, showing = 2, fading_out = 3 };

    explicit LogoFaderScreen(ScreenSystem* system);
    ~LogoFaderScreen() override;

    void add_logo(std::shared_ptr<LogoFaderObject> logo);
    void add_image_logo(std::shared_ptr<Lumo::Image> image);
    void add_image_logo(ImageLogoFaderObject::Loader loader);
    // Seconds; 2 each by default. The fade time is used for fading in and out.
    void set_show_time(float seconds) { show_time_ = seconds; }
    void set_fade_time(float seconds) { fade_time_ = seconds; }
    // Seconds taken off the current phase per update (0.032 by default).
    void set_step(float seconds) { step_ = seconds; }
    // Opaque black by default.
    void set_background(const Lumo::Color& color);
    void set_on_finished(std::function<void()> finished) { finished_ = std::move(finished); }
    void set_skippable(bool skippable) { skippable_ = skippable; }
    void make_unskippable() { set_skippable(false); }

    int phase() const { return phase_; }
    std::size_t logo_count() const { return logos_.size(); }
    // The logo shown now or next; null when none is left.
    const LogoFaderObject* front_logo() const { return logos_.empty() ? nullptr : logos_.front().get(); }
    // The opacity the current logo is drawn with, 0..1.
    float opacity() const;

    void on_calculate() override;
    void on_draw(Lumo::Graphics& graphics) override;

private:
    class CancelControl;

    void advance_phase();
    void drop_unready_logos();
    void cancel();
    void finish();

    std::deque<std::shared_ptr<LogoFaderObject>> logos_;
    Lumo::Color background_ = Lumo::Color(0, 0, 0, 255);
    float show_time_ = 2.0f;
    float fade_time_ = 2.0f;
    float timer_ = 0.0f;
    int phase_ = idle;
    bool skippable_ = true;
    float step_ = 0.032f;
    std::function<void()> finished_;
    std::unique_ptr<CancelControl> cancel_control_;
};

}  // namespace tovek::tandry
