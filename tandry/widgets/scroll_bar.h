#pragma once
// The skinned vertical scroll bar of lists: a background image, a thumb image that changes
// between normal, active (mouse over the thumb) and selected (dragged), and two arrow buttons
// with their own three images. It scrolls one framework list, inside which it sits against
// the right edge once attached. An arrow press moves exactly one line (no repeat).
//
// Skin under path P: "dimensions" of P (the bar's size), "dimensions" of P/thumb (its height
// is a fixed thumb length; without it the thumb is proportional), P/thumb_normal,
// P/thumb_active, P/thumb_selected, P/background, and P/buttons/up|down + /normal|/active|
// /selected. Missing images are reported by the skin and leave the rest unread.
//
//     auto bar = std::make_shared<ScrollBar>("root/players/list/scrollbar");
//     bar->attach(&list);
#include <memory>
#include <string>

#include "framework/widgets/ScrollbarWidget.h"

namespace Lumo {
class Image;
class ListWidget;
}  // namespace Lumo

namespace tovek::tandry {

class ScrollBar : public Lumo::ScrollbarWidget {
public:
    explicit ScrollBar(const std::string& skin_path);
    // Leaves the attached list (which then has no scroll bar), then deletes its buttons.
    ~ScrollBar() override;

    // Leaves a list it was attached to, then sits inside this one against its right edge,
    // takes its line count and page size, and scrolls it.
    virtual void attach(Lumo::ListWidget* list);
    Lumo::ListWidget* attached_list() const { return list_; }
    // One line down or up; nothing while not attached.
    void line_down();
    void line_up();
    // -1: the framework's proportional thumb.
    void set_thumb_length(int length) { thumb_length_ = length; }
    int thumb_length() const { return thumb_length_; }
    Lumo::Image* current_thumb_image() const { return thumb_current_; }

    void Update() override;
    void Draw(Lumo::Graphics* graphics) override;
    void OnMouseLeave() override;
    void OnMouseMove(int x, int y) override;
    // The manager gives the release point relative to the bar's place in its parent; it is
    // made local before use.
    void OnMouseUpAt(int x, int y) override;
    void DrawThumb(Lumo::Graphics* graphics, int x, int y, int width, int height) override;
    int GetThumbSize() const override;

private:
    class SBListener;
    void detach();
    void show_thumb(Lumo::Image* image);
    void follow_mouse(int x, int y);

    Lumo::ListWidget* list_ = nullptr;
    Lumo::Image* thumb_normal_ = nullptr;
    Lumo::Image* thumb_active_ = nullptr;
    Lumo::Image* thumb_selected_ = nullptr;
    Lumo::Image* thumb_current_ = nullptr;
    int thumb_length_ = -1;
    Lumo::Image* background_ = nullptr;
    std::shared_ptr<SBListener> scroll_listener_;
};

// An arrow of the skinned scroll bar: kind 1 (or 3) scrolls up a line, 2 (or 4) down.
class ScrollBarButton : public Lumo::ScrollbuttonWidget {
public:
    // Adds itself to the bar.
    ScrollBarButton(ScrollBar* bar, int kind, const std::string& skin_path);

    Lumo::Image* current_image() const { return current_; }

    void Draw(Lumo::Graphics* graphics) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseDown(int x, int y, int signed_count) override;
    void OnMouseUpAt(int x, int y) override;

private:
    class BL : public Lumo::ButtonListener {
    public:
        explicit BL(ScrollBarButton* button) : button_(button) {}
        void OnButtonPressed(int id) override;

    private:
        ScrollBarButton* button_;
    };
    void show(Lumo::Image* image);

    ScrollBar* bar_;
    Lumo::Image* normal_ = nullptr;
    Lumo::Image* active_ = nullptr;
    Lumo::Image* selected_ = nullptr;
    Lumo::Image* current_ = nullptr;
    int kind_;
    BL listener_{this};
};

}  // namespace tovek::tandry
