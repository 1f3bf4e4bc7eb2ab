/*
 * Builds five standard widgets as members, adds them to a container and answers their events. The
 * demo is the listener of the button, the list and the scroll bar, so a click or scroll comes here
 * first and is passed on to the dialog callback or back to the list. The container gets bare
 * pointers to members, so the destructor must take them out of the tree.
 */
#include "game/demo/WidgetDemo.h"

#include <functional>
#include <vector>

#include "framework/display/Font.h"
#include "framework/widgets/WidgetContainer.h"
#include "framework/widgets/WidgetHost.h"

namespace tovek::harvora {

namespace {

constexpr int kOpenDialogButton = 1;
// Shared by the list and its scroll bar, so the id alone does not tell which of them sent an
// event.
constexpr int kListId = 2;

// A solid picture with a one-pixel darker frame.
void Paint(Lumo::MemoryImage& image, int width, int height, std::uint32_t face, std::uint32_t frame) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, face);
    // The corners are written twice, which does no harm; width and height must be at least 1, or
    // the indexes leave the buffer.
    for (int x = 0; x < width; ++x) {
        pixels[static_cast<std::size_t>(x)] = frame;
        pixels[static_cast<std::size_t>(height - 1) * width + x] = frame;
    }
    for (int y = 0; y < height; ++y) {
        pixels[static_cast<std::size_t>(y) * width] = frame;
        pixels[static_cast<std::size_t>(y) * width + width - 1] = frame;
    }
    image.SetBits(pixels.data(), width, height);
}

}  // namespace

// Members are built in the order of their declaration: the font comes before the list and the two
// pictures before the slider that points at them. They are destroyed in reverse, so the users go
// first. A null host leaves the list with a null font.
WidgetDemo::WidgetDemo(Lumo::WidgetContainer* parent, Lumo::WidgetHost* host, std::function<void()> openDialog)
    : parent_(parent),
      openDialog_(std::move(openDialog)),
      listFont_(host != nullptr ? host->CreateSystemFont("DejaVu Sans", 9, 0, false, false, false) : nullptr),
      button_(kOpenDialogButton, this),
      list_(kListId, listFont_.get(), this),
      scrollbar_(kListId, this),
      slider_(&track_, &thumb_, 3, nullptr),
      edit_(4, nullptr) {
    Paint(track_, 30, 8, 0xFF806040u, 0xFF402010u);
    Paint(thumb_, 12, 18, 0xFFE0C080u, 0xFF604020u);

    button_.label = L"Open dialog";
    button_.Resize(560, 40, 200, 28);
    list_.Resize(560, 80, 184, 120);
    scrollbar_.ResizeScrollbar(744, 80, 16, 120);
    list_.scrollbar = &scrollbar_;
    // The wheel goes to the widget with the keyboard focus: a click on the list gives it that.
    list_.takesFocus = true;
    scrollbar_.SetPageSize(list_.pageSize);
    for (const wchar_t* name : {L"Daisy", L"Tulip", L"Rose", L"Poppy", L"Lily", L"Iris", L"Aster", L"Pansy", L"Orchid",
                                L"Violet", L"Peony", L"Lupin"})
        list_.AddLine(name, true);
    slider_.Resize(560, 210, 200, 20);
    slider_.SetValue(0.5);
    edit_.Resize(560, 240, 200, 24);
    edit_.SetText(L"Type here", false);

    for (Lumo::Widget* widget : std::initializer_list<Lumo::Widget*>{&button_, &list_, &scrollbar_, &slider_, &edit_})
        parent_->AddChild(widget);
}

WidgetDemo::~WidgetDemo() {
    for (Lumo::Widget* widget : std::initializer_list<Lumo::Widget*>{&edit_, &slider_, &scrollbar_, &list_, &button_}) {
        // Each widget is removed from the parent it has now, not from parent_; one already taken
        // out has none and is skipped.
        if (widget->parent != nullptr)
            widget->parent->RemoveChild(widget);
    }
}

void WidgetDemo::OnButtonClicked(int id) {
    if (id == kOpenDialogButton && openDialog_)
        openDialog_();
}

// The scroll bar reports to the demo, so the list scrolls only because the position is forwarded
// here.
void WidgetDemo::OnScrollPositionChanged(int id, double position) { list_.OnScrollPositionChanged(id, position); }

void WidgetDemo::OnListItemClicked(int, int line, int) { list_.SetSelection(line); }

}  // namespace tovek::harvora
