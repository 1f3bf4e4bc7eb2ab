#pragma once
// The standard widgets on the demonstration scene: a button that opens a modal dialog, a
// list with its scroll bar, a slider and an edit field, placed in a container of the widget
// tree (the widget manager, or a screen's root). The demo owns them and takes them out of the
// tree when it goes.
#include <functional>
#include <memory>
#include <string>

#include "framework/display/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/Slider.h"

namespace Lumo {
class Font;
class WidgetHost;
class WidgetContainer;
}  // namespace Lumo

namespace tovek::harvora {

class WidgetDemo : public Lumo::ButtonListener, public Lumo::ScrollListener, public Lumo::ListListener {
public:
    // `openDialog` opens the demo's modal dialog (the application does it).
    WidgetDemo(Lumo::WidgetContainer* parent, Lumo::WidgetHost* host, std::function<void()> openDialog);
    ~WidgetDemo() override;

    void OnButtonClicked(int id) override;
    void OnScrollPositionChanged(int id, double position) override;
    void OnListItemClicked(int id, int line, int clickCount) override;

    Lumo::ButtonWidget& Button() { return button_; }
    Lumo::ListWidget& List() { return list_; }
    Lumo::EditWidget& Edit() { return edit_; }
    Lumo::Slider& Slider() { return slider_; }

private:
    Lumo::WidgetContainer* parent_;
    std::function<void()> openDialog_;
    std::unique_ptr<Lumo::Font> listFont_;
    Lumo::MemoryImage track_;
    Lumo::MemoryImage thumb_;
    Lumo::ButtonWidget button_;
    Lumo::ListWidget list_;
    Lumo::ScrollbarWidget scrollbar_;
    Lumo::Slider slider_;
    Lumo::EditWidget edit_;
};

}  // namespace tovek::harvora
