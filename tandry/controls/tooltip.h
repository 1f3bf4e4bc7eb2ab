#pragma once
// A control that draws a frame around a content control: a balloon or panel cut from one
// frame image into nine pieces (four corners drawn as they are, four edges and the centre
// stretched), with border sizes and paddings from the common skin at the tooltip's skin path:
// "<path>/border" and "<path>/padding" with the keys "left", "top", "right", "bottom" (a
// missing padding is the border of that side); the frame image is the image resource whose
// id is the skin path. The frame can be mirrored on either axis, so one picture of a balloon
// with its pointer in one corner serves all four corners; flipping an axis twice restores it.
//
//     auto tip = std::make_shared<Tooltip>("root/tooltip", text);
//     control.set_tooltip(tip);
//     place_tooltip_at_point(*tip, point, 12);     // the balloon's tip lands on the point
#include <array>
#include <memory>
#include <string>

#include "framework/display/MemoryImage.h"
#include "tandry/controls/control.h"

namespace tovek::tandry {

class Tooltip : public Control {
public:
    explicit Tooltip(const std::string& skin_path);
    Tooltip(const std::string& skin_path, std::shared_ptr<Control> content);
    // A tooltip whose widget is in a widget manager's tree clears that manager's popup first
    // (the popup is taken out of the tree), be it this tooltip or another widget.
    ~Tooltip() override;

    // Adds the content as a child and lays the tooltip out around it.
    void set_content(std::shared_ptr<Control> content);
    Control* content() const { return content_.get(); }
    // The skin path it was made with: the frame's picture and its borders.
    const std::string& frame_path() const { return frame_path_; }
    // The content goes to (padding left, padding top); the tooltip takes the content's size
    // plus the paddings.
    void update_layout();
    math::Dimensions2I preferred_dimensions() const;
    // Cuts the pieces from the image, mirrored as the tooltip is flipped (not owned; null
    // keeps the frame there is).
    void set_frame_image(Lumo::Image* image);

    // Swap the borders and paddings of the axis, mirror the frame on it (back, the second
    // time) and lay out again.
    void flip_horizontal();
    void flip_vertical();
    bool is_flipped_horizontal() const { return flipped_horizontal_; }
    bool is_flipped_vertical() const { return flipped_vertical_; }

    int border_left() const { return border_left_; }
    int border_top() const { return border_top_; }
    int border_right() const { return border_right_; }
    int border_bottom() const { return border_bottom_; }
    int padding_left() const { return padding_left_; }
    int padding_top() const { return padding_top_; }
    int padding_right() const { return padding_right_; }
    int padding_bottom() const { return padding_bottom_; }

    // Subtracted from the position where the input layer shows the tooltip.
    math::Point2I offset() const { return offset_; }
    void set_offset(const math::Point2I& offset) { offset_ = offset; }
    // Whether it is its widget manager's popup widget.
    bool is_shown() const;

    void on_draw(Lumo::Graphics& graphics) override;
    bool describe_look(Lumo::DrawnLook& look) const override;

private:
    enum Piece { LeftEdge, TopEdge, RightEdge, BottomEdge, TopLeft, TopRight, BottomLeft, BottomRight, Centre };

    void cut_pieces(Lumo::Image& image);
    // The frame image mirrored as the flags say, cut again.
    void recut_mirrored();

    int border_left_ = 0, border_top_ = 0, border_right_ = 0, border_bottom_ = 0;
    int padding_left_ = 0, padding_top_ = 0, padding_right_ = 0, padding_bottom_ = 0;
    Lumo::Image* frame_image_ = nullptr;
    std::array<std::unique_ptr<Lumo::MemoryImage>, 9> pieces_;
    std::shared_ptr<Control> content_;
    std::string frame_path_;
    bool flipped_horizontal_ = false;
    bool flipped_vertical_ = false;
    math::Point2I offset_{0, 0};
};

// Where the balloon's tip lies relative to the tooltip, negated: on its bottom edge, inset
// pixels from its right end, moved by the flips.
math::Point2I tooltip_tip_offset(const Tooltip& tooltip, int inset);
// Moves the tooltip so that its tip lands on the point.
void place_tooltip_at_point(Tooltip& tooltip, const math::Point2I& point, int inset);

// Mirror the image's 32-bit pixels in place: each row reversed, or each column.
void mirror_image_horizontal(Lumo::MemoryImage& image);
void mirror_image_vertical(Lumo::MemoryImage& image);

}  // namespace tovek::tandry
