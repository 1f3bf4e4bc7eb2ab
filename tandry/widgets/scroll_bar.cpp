/*
 * Runs the skinned scroll bar of one framework list. attach and detach keep four links in step:
 * the bar as the list's child, the list's scrollbar pointer, list_ and the target of SBListener,
 * which hands position changes on to the list. The mouse handlers and Update only choose an image
 * through show_thumb, and DrawThumb paints it. An arrow press reaches BL, which calls line_down or
 * line_up on the bar and so changes its value. Where images could not be read, drawing falls back
 * to the framework's own.
 */
#include "tandry/widgets/scroll_bar.h"

#include <exception>
#include "framework/display/Graphics.h"
#include "framework/widgets/ListWidget.h"
#include "tandry/skin/skin.h"

namespace tovek::tandry {

namespace {

// Reads the images in order; a missing one (reported by the skin) stops the reading and
// leaves it and the rest as none. True when every image was read.
bool read_images(const std::string& base, std::initializer_list<std::pair<const char*, Lumo::Image**>> images) {
    Skin* main_skin = skin();
    if (!main_skin)
        return false;
    try {
        // The target is written only once image has returned, so when it throws, this target and
        // the later ones keep their null.
        for (const auto& [suffix, target] : images)
            *target = main_skin->image(base + suffix);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace

class ScrollBar::SBListener : public Lumo::ScrollListener {
public:
    void OnScrollPositionChanged(int id, double position) override {
        if (list)
            list->OnScrollPositionChanged(id, position);
    }
    // Not owned. Set by attach and cleared by detach; while it is null, position changes are
    // dropped.
    Lumo::ListWidget* list = nullptr;
};

// The base is built before the members, so it gets a null listener and the real one is set in the
// body.
ScrollBar::ScrollBar(const std::string& skin_path)
    : ScrollbarWidget(0, nullptr), scroll_listener_(std::make_shared<SBListener>()) {
    listener = scroll_listener_.get();
    Skin* main_skin = skin();
    if (main_skin) {
        const math::Dimensions2I size = main_skin->dimensions(skin_path);
        Resize(0, 0, size.width, size.height);
        if (main_skin->key_exist(skin_path + "/thumb", "dimensions"))
            thumb_length_ = main_skin->dimensions(skin_path + "/thumb").height;
    }
    // The framework's own arrows stay as children without a size: they neither draw nor
    // take the mouse.
    upButton = new ScrollBarButton(this, 1, skin_path + "/buttons/up");
    downButton = new ScrollBarButton(this, 2, skin_path + "/buttons/down");
    // If one of the three is missing, the current image starts as null, for which DrawThumb uses
    // the framework's thumb.
    if (read_images(skin_path, {{"/thumb_normal", &thumb_normal_},
                                {"/thumb_active", &thumb_active_},
                                {"/thumb_selected", &thumb_selected_}}))
        thumb_current_ = thumb_normal_;
    read_images(skin_path, {{"/background", &background_}});
}

// The listener is cleared because scroll_listener_ is destroyed before the base destructor runs,
// which would otherwise be left with a dangling pointer.
ScrollBar::~ScrollBar() {
    detach();
    listener = nullptr;
}

void ScrollBar::detach() {
    if (!list_)
        return;
    list_->RemoveChild(this);
    // attach overwrites this pointer without asking the bar that was there, so a bar clears it
    // only while it is still its own.
    if (list_->scrollbar == this)
        list_->scrollbar = nullptr;
    list_ = nullptr;
    scroll_listener_->list = nullptr;
}

// The list must not be null. Its target is set in the listener only after the maximum and page
// size, so a position change caused by those two calls does not reach the list. A list 200 wide
// and a bar 16 wide put the bar at x 184.
void ScrollBar::attach(Lumo::ListWidget* list) {
    detach();
    ResizeScrollbar(list->width - width, 0, width, height);
    SetMaxValue(static_cast<double>(list->GetLineCount()));
    SetPageSize(list->pageSize);
    list->scrollbar = this;
    scroll_listener_->list = list;
    list_ = list;
    list->AddChild(this);
}

void ScrollBar::line_down() {
    if (list_)
        SetValue(value + 1);
}

void ScrollBar::line_up() {
    if (list_)
        SetValue(value - 1);
}

int ScrollBar::GetThumbSize() const {
    return thumb_length_ != -1 ? thumb_length_ : ScrollbarWidget::GetThumbSize();
}

// The image is drawn at its own size; w and h serve only the framework's thumb.
void ScrollBar::DrawThumb(Lumo::Graphics* graphics, int x, int y, int w, int h) {
    if (thumb_current_)
        graphics->DrawImage(thumb_current_, x, y);
    else
        ScrollbarWidget::DrawThumb(graphics, x, y, w, h);
}

void ScrollBar::Draw(Lumo::Graphics* graphics) {
    if (!background_) {
        ScrollbarWidget::Draw(graphics);
        return;
    }
    graphics->DrawImage(background_, 0, 0);
    DrawThumb(graphics, 0, GetThumbPosition(), width, GetThumbSize());
}

// Returning early for the same image avoids a redraw on each mouse move.
void ScrollBar::show_thumb(Lumo::Image* image) {
    if (image == thumb_current_)
        return;
    thumb_current_ = image;
    MarkDirtyWithOverlaps();
}

// With a proportional thumb (length -1) the area is empty: only the normal image shows.
void ScrollBar::follow_mouse(int x, int y) {
    // With the thumb at 40 and a length of 20, y from 40 to 59 is on it and 60 is not.
    const int top = GetThumbPosition();
    const bool on_thumb = x >= 0 && x < width && y >= top && y < top + thumb_length_;
    show_thumb(on_thumb ? thumb_active_ : thumb_normal_);
}

void ScrollBar::OnMouseMove(int x, int y) {
    ScrollbarWidget::OnMouseMove(x, y);
    follow_mouse(x, y);
}

void ScrollBar::OnMouseUpAt(int x, int y) {
    ScrollbarWidget::OnMouseUpAt(x, y);
    // For a bar at x 184 in a list at screen x 100, a release at screen x 290 arrives as 106, and
    // 106 + 184 - 284 gives the local 6.
    const Lumo::Point screen = GetScreenPosition();
    follow_mouse(x + this->x - screen.x, y + this->y - screen.y);
}

void ScrollBar::OnMouseLeave() {
    ScrollbarWidget::OnMouseLeave();
    show_thumb(thumb_normal_);
}

void ScrollBar::Update() {
    ScrollbarWidget::Update();
    // Repeated on each update, so the selected image comes back after a mouse handler has changed
    // it during a drag.
    if (dragging && thumb_length_ != -1)
        show_thumb(thumb_selected_);
}

// ---- arrows ----

ScrollBarButton::ScrollBarButton(ScrollBar* bar, int kind, const std::string& skin_path)
    : ScrollbuttonWidget(kind, nullptr, kind), bar_(bar), kind_(kind) {
    listener = &listener_;
    if (read_images(skin_path, {{"/normal", &normal_}, {"/active", &active_}, {"/selected", &selected_}}))
        current_ = normal_;
    bar->AddChild(this);
}

void ScrollBarButton::Draw(Lumo::Graphics* graphics) {
    if (current_)
        graphics->DrawImage(current_, 0, 0);
    else
        ScrollbuttonWidget::Draw(graphics);
}

void ScrollBarButton::show(Lumo::Image* image) {
    current_ = image;
    MarkDirtyWithOverlaps();
}

void ScrollBarButton::OnMouseEnter() { show(active_); }

void ScrollBarButton::OnMouseLeave() { show(normal_); }

void ScrollBarButton::OnMouseUpAt(int, int) { show(active_); }

// The only mouse handler here that passes the event on to the framework; the others just change
// the image.
void ScrollBarButton::OnMouseDown(int x, int y, int signed_count) {
    show(selected_);
    ScrollbuttonWidget::OnMouseDown(x, y, signed_count);
}

// The button's kind decides the direction, and the id passed in is ignored.
void ScrollBarButton::BL::OnButtonPressed(int) {
    switch (button_->kind_) {
    case 2:
    case 4:
        button_->bar_->line_down();
        break;
    case 1:
    case 3:
        button_->bar_->line_up();
        break;
    default:
        break;
    }
}

}  // namespace tovek::tandry
