/*
 * Draws a resizable frame around a content control from nine pieces of one picture. Borders decide
 * where the picture is cut and paddings where the content sits, so the constructor reads both
 * before it hands over the image. A flip goes back to the uncut source, mirrors a copy, cuts it
 * again and lays out anew; drawing just places and stretches the finished pieces. The free
 * functions at the end put the balloon's tip on a point and mirror pixels in place.
 */
#include "tandry/controls/tooltip.h"

#include <algorithm>
#include <utility>

#include "framework/display/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "tandry/controls/control_impl.h"
#include "tandry/skin/skin.h"

namespace tovek::tandry {

namespace {

// A new image holding the rectangle of the source; null for an empty rectangle, which has
// nothing to draw.
std::unique_ptr<Lumo::MemoryImage> copy_region(Lumo::Image& source, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    auto piece = std::make_unique<Lumo::MemoryImage>();
    piece->CreateEmpty(width, height);
    std::uint32_t* to = piece->GetBits();
    auto* memory = dynamic_cast<Lumo::MemoryImage*>(&source);
    // A memory image gives its pixels as one array, row after row; another kind of image, or one
    // without bits, is read pixel by pixel.
    const std::uint32_t* from = memory ? memory->GetBits() : nullptr;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            to[row * width + column] = from ? from[(y + row) * source.GetWidth() + x + column]
                                            : source.GetPixel(x + column, y + row).ToInt();
    // The pixels were written through the raw pointer, so the image has to be told that they
    // changed.
    piece->MarkBitsChanged();
    return piece;
}

}  // namespace

Tooltip::Tooltip(const std::string& skin_path) : frame_path_(skin_path) {
    widget()->translucent = true;
    Skin* common = common_skin();
    // Without a common skin the borders and paddings stay 0 and there is no frame to draw.
    if (!common)
        return;
    const std::string border = skin_path + "/border";
    const std::string padding = skin_path + "/padding";
    border_left_ = common->get_int_or(border, "left", 0);
    border_top_ = common->get_int_or(border, "top", 0);
    border_right_ = common->get_int_or(border, "right", 0);
    border_bottom_ = common->get_int_or(border, "bottom", 0);
    // The border just read is the default, so the borders must come first: a left border of 12
    // with no left padding gives a padding of 12.
    padding_left_ = common->get_int_or(padding, "left", border_left_);
    padding_top_ = common->get_int_or(padding, "top", border_top_);
    padding_right_ = common->get_int_or(padding, "right", border_right_);
    padding_bottom_ = common->get_int_or(padding, "bottom", border_bottom_);
    // Comes last because setting the image cuts it at once, using the borders read above.
    set_frame_image(common->find_image(skin_path));
}

// The delegated constructor has read the paddings by the time the content is laid out with them.
Tooltip::Tooltip(const std::string& skin_path, std::shared_ptr<Control> content) : Tooltip(skin_path) {
    set_content(std::move(content));
}

Tooltip::~Tooltip() {
    // A tooltip that goes while it is in a widget manager's tree closes that manager's popup,
    // whether or not the popup is this tooltip.
    if (Lumo::WidgetManager* manager = widget()->manager)
        manager->ClearPopupCommandTarget();
}

void Tooltip::set_content(std::shared_ptr<Control> content) {
    // Must precede the move below, which empties the pointer. Null content skips this, clears
    // content_ and leaves the tooltip's size as it was.
    if (content)
        add_child(content.get());
    content_ = std::move(content);
    update_layout();
}

void Tooltip::update_layout() {
    if (!content_)
        return;
    content_->set_position(math::Point2I(padding_left_, padding_top_));
    set_dimensions(preferred_dimensions());
}

// Content of 100 by 20 with paddings of 12 on all sides gives 124 by 44. Without content the
// paddings alone make up the size.
math::Dimensions2I Tooltip::preferred_dimensions() const {
    const math::Dimensions2I inner = content_ ? content_->dimensions() : math::Dimensions2I(0, 0);
    return math::Dimensions2I(inner.width + padding_left_ + padding_right_,
                              inner.height + padding_top_ + padding_bottom_);
}

void Tooltip::set_frame_image(Lumo::Image* image) {
    if (!image)
        return;
    // The pointer is read again at each flip, so the image has to stay alive as long as the
    // tooltip may be flipped.
    frame_image_ = image;
    recut_mirrored();
}

// Pieces whose borders leave no room (borders larger than the image) are empty and skipped.
void Tooltip::cut_pieces(Lumo::Image& image) {
    const int w = image.GetWidth(), h = image.GetHeight();
    // Clamping keeps the copies inside the picture: a border of 50 on a picture 40 wide counts as
    // 40.
    const int l = std::clamp(border_left_, 0, w), t = std::clamp(border_top_, 0, h);
    const int r = std::clamp(border_right_, 0, w), b = std::clamp(border_bottom_, 0, h);
    // Two clamped borders can still add up to more than the picture, so the middle is held at 0 or
    // above. A picture of 40 by 30 with borders of 10 has a middle of 20 by 10.
    const int middle_width = std::max(0, w - l - r), middle_height = std::max(0, h - t - b);
    pieces_[LeftEdge] = copy_region(image, 0, t, l, middle_height);
    pieces_[TopEdge] = copy_region(image, l, 0, middle_width, t);
    pieces_[RightEdge] = copy_region(image, w - r, t, r, middle_height);
    pieces_[BottomEdge] = copy_region(image, l, h - b, middle_width, b);
    pieces_[TopLeft] = copy_region(image, 0, 0, l, t);
    pieces_[TopRight] = copy_region(image, w - r, 0, r, t);
    pieces_[BottomLeft] = copy_region(image, 0, h - b, l, b);
    pieces_[BottomRight] = copy_region(image, w - r, h - b, r, b);
    pieces_[Centre] = copy_region(image, l, t, middle_width, middle_height);
}

// Mirrors the whole picture before cutting it. The flips have swapped the borders by then, so the
// cut lines fall on the same details: borders of 10 left and 30 right become 30 and 10 in the
// mirrored copy. The source itself stays unmirrored, which is why flipping twice restores the
// frame.
void Tooltip::recut_mirrored() {
    if (!frame_image_)
        return;
    std::unique_ptr<Lumo::MemoryImage> copy =
        copy_region(*frame_image_, 0, 0, frame_image_->GetWidth(), frame_image_->GetHeight());
    // A picture without area gives no copy; the old pieces are dropped so that they are not drawn
    // for it.
    if (!copy) {
        pieces_ = {};
        return;
    }
    if (flipped_vertical_)
        mirror_image_vertical(*copy);
    if (flipped_horizontal_)
        mirror_image_horizontal(*copy);
    cut_pieces(*copy);
}

// Borders and flag change before the recut, which reads both. The layout follows because the
// content moves to the swapped padding.
void Tooltip::flip_horizontal() {
    std::swap(border_left_, border_right_);
    std::swap(padding_left_, padding_right_);
    flipped_horizontal_ = !flipped_horizontal_;
    recut_mirrored();
    update_layout();
}

void Tooltip::flip_vertical() {
    std::swap(border_top_, border_bottom_);
    std::swap(padding_top_, padding_bottom_);
    flipped_vertical_ = !flipped_vertical_;
    recut_mirrored();
    update_layout();
}

bool Tooltip::is_shown() const {
    const Lumo::WidgetManager* manager = widget()->manager;
    return manager && manager->popupWidget == widget();
}

void Tooltip::on_draw(Lumo::Graphics& graphics) {
    const math::Dimensions2I size = dimensions();
    const int w = size.width, h = size.height;
    const int l = border_left_, t = border_top_, r = border_right_, b = border_bottom_;
    const auto corner = [&](Piece piece, int x, int y) {
        if (pieces_[piece])
            graphics.DrawImage(pieces_[piece].get(), x, y);
    };
    // Drawn as it is at its own size, so a tooltip of the frame's size shows the frame unchanged.
    const auto stretched = [&](Piece piece, int x, int y, int width, int height) {
        Lumo::MemoryImage* image = pieces_[piece].get();
        // A tooltip smaller than its borders leaves a negative middle: 15 wide with borders of 10
        // gives -5, and the piece is left out.
        if (!image || width <= 0 || height <= 0)
            return;
        if (width == image->GetWidth() && height == image->GetHeight())
            graphics.DrawImage(image, x, y);
        else
            graphics.DrawImageStretched(image, x, y, width, height);
    };
    const int corner_width = pieces_[TopRight] ? pieces_[TopRight]->GetWidth() : 0;
    const int corner_height = pieces_[BottomLeft] ? pieces_[BottomLeft]->GetHeight() : 0;
    corner(TopLeft, 0, 0);
    corner(TopRight, w - corner_width, 0);
    corner(BottomLeft, 0, h - corner_height);
    corner(BottomRight, w - corner_width, h - corner_height);
    stretched(LeftEdge, 0, t, l, h - t - b);
    stretched(TopEdge, l, 0, w - l - r, t);
    stretched(RightEdge, w - r, t, r, h - t - b);
    stretched(BottomEdge, l, h - b, w - l - r, b);
    stretched(Centre, l, t, w - l - r, h - t - b);
}

// For a tooltip of 100 by 40 and an inset of 12 this gives (-88, -40), or (-12, -40) when flipped
// horizontally. A vertical flip puts the tip on the top edge, so y becomes 0.
math::Point2I tooltip_tip_offset(const Tooltip& tooltip, int inset) {
    const math::Dimensions2I size = tooltip.dimensions();
    const bool horizontal = tooltip.is_flipped_horizontal(), vertical = tooltip.is_flipped_vertical();
    const int x = horizontal ? inset : size.width - inset;
    const int y = vertical ? 0 : size.height;
    return math::Point2I(-x, -y);
}

void place_tooltip_at_point(Tooltip& tooltip, const math::Point2I& point, int inset) {
    const math::Point2I offset = tooltip_tip_offset(tooltip, inset);
    // With the offset (-88, -40), the point (300, 200) puts the tooltip at (212, 160), and its tip
    // at 212 + 88 = 300 across.
    tooltip.set_position(math::Point2I(point.x + offset.x, point.y + offset.y));
}

void mirror_image_horizontal(Lumo::MemoryImage& image) {
    std::uint32_t* bits = image.GetBits();
    const int w = image.GetWidth();
    if (!bits || w <= 0)
        return;
    for (int y = 0; y < image.GetHeight(); ++y)
        std::reverse(bits + y * w, bits + (y + 1) * w);
    image.MarkBitsChanged();
}

void mirror_image_vertical(Lumo::MemoryImage& image) {
    std::uint32_t* bits = image.GetBits();
    const int w = image.GetWidth(), h = image.GetHeight();
    if (!bits || w <= 0)
        return;
    // The rows meet in the middle: of 5 rows, 0 and 4 then 1 and 3 are exchanged, and row 2 stays
    // where it is.
    for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(bits + top * w, bits + (top + 1) * w, bits + bottom * w);
    image.MarkBitsChanged();
}

bool Tooltip::describe_look(Lumo::DrawnLook& look) const {
    return look_by_drawing(look);
}

}  // namespace tovek::tandry
