#pragma once
// The ready-made tooltip with a wrapped text: a Tooltip frame around a StaticText. Text, font
// and text colour come from the main skin ("<path>/text", "<path>/font"; without a font the
// system's "SansSerif" at 14 points); the text wraps at a maximum width (0: a third of the
// application window's width) and the frame fits around it with its borders and optional
// margins. With a click callback a select press on the tooltip calls it and is taken.
//
//     button.set_tooltip(create_text_tooltip("root/tooltip", L"Waters every ridge"));
#include <functional>
#include <memory>
#include <string>

#include "tandry/controls/tooltip.h"

namespace tovek::tandry {

class StaticText;

class TextTooltip : public Tooltip {
public:
    // An empty text shows the skin text "<path>/text"; a text that names a skin text shows
    // that text; any other text shows as given.
    TextTooltip(const std::string& skin_path, const std::wstring& text);
    ~TextTooltip() override;

    void set_text(const std::wstring& text);
    const std::wstring& text() const;
    void set_margins(int left, int top, int right, int bottom);
    // 0: a third of the application window's width.
    void set_max_width(int width);
    void set_on_click(std::function<void()> callback);
    StaticText& text_control();

    EventFilterResult wants_event(const events::Event& event) override;
    EventResult on_event(const events::Event& event) override;

private:
    struct Impl;
    void layout();
    std::unique_ptr<Impl> impl_;
};

std::shared_ptr<Tooltip> create_text_tooltip(const std::string& skin_path, const std::wstring& text);

}  // namespace tovek::tandry
