/*
 * Draws a recipe image as SVG text, relying on the checks made when the recipe was read. WriteSvg
 * writes the document frame and one group for each animation frame, and a single SvgBuilder
 * appends the shapes to a shared stream. Shapes and Draw call each other, so that a "use" can nest
 * the shapes of an earlier image. Every number is evaluated for the current frame and printed
 * through Format.
 */
#include "tools/artgen/SvgWriter.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace artgen {

namespace {

constexpr double kOutlineWidth = 2;

// Hundredths at most, without trailing zeros: the text does not depend on the locale or on
// how a double prints.
std::string Format(double value) {
    // Works on whole hundredths: 3.07 becomes 307, split into 3 and 7, and prints "3.07"; 2.5
    // becomes 250 and prints "2.5".
    const long long hundredths = std::llround(value * 100);
    const long long whole = std::llabs(hundredths) / 100;
    const long long part = std::llabs(hundredths) % 100;
    // The sign comes from the rounded value, so -0.004 prints "0" and not "-0". It is written
    // apart from the whole part, which would lose it for -0.25.
    std::string text = hundredths < 0 ? "-" : "";
    text += std::to_string(whole);
    if (part != 0) {
        // A whole tenth keeps one digit (part is then at least 10).
        text += part < 10 ? ".0" : ".";
        text += std::to_string(part % 10 == 0 ? part / 10 : part);
    }
    return text;
}

// Holds references, so the recipe and the palette must outlive it. One builder serves a whole
// document, because the gradient ids are counted in it.
class SvgBuilder {
public:
    SvgBuilder(const Recipe& recipe, const Palette& palette) : recipe_(recipe), palette_(palette) {}

    // The frame count comes from the caller, not from image.frames: an image of 4 frames used in
    // one of 8 has its ranges spread over 8.
    void Shapes(const ArtImage& image, int frame, int frames, const std::string& indent) {
        for (const Shape& shape : image.shapes) Draw(shape, frame, frames, indent);
    }
    std::string Text() const { return out_.str(); }
    std::ostringstream& Out() { return out_; }

private:
    double Number(const Shape& shape, const std::string& key, int frame, int frames, double fallback) const {
        const auto found = shape.numbers.find(key);
        // Over 4 frames "0~12" gives 0, 4, 8, 12, and "0^6" gives 0, 3, 6, 3.
        return found == shape.numbers.end() ? fallback : found->second.At(frame, frames);
    }

    std::string Attribute(const char* name, const Shape& shape, const std::string& key, int frame, int frames) const {
        return std::string(" ") + name + "=\"" + Format(Number(shape, key, frame, frames, 0)) + "\"";
    }

    // The fill and stroke attributes; a gradient fill is declared just before its shape.
    std::string Paint(const Shape& shape, int frame, int frames, const std::string& indent) {
        std::string paint;
        const std::size_t arrow = shape.fill.find('>');
        if (shape.fill.empty()) {
            paint += " fill=\"none\"";
        } else if (arrow != std::string::npos) {
            std::string id(1, 'g');
            // A new id for each gradient drawn (g1, g2, ...), even when the same shape returns in
            // another frame or through a use, so ids stay unique in the document.
            id += std::to_string(++gradients_);
            out_ << indent << "<defs><linearGradient id=\"" << id << "\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
                 << "<stop offset=\"0\" stop-color=\"" << palette_.Hex(shape.fill.substr(0, arrow)) << "\"/>"
                 << "<stop offset=\"1\" stop-color=\"" << palette_.Hex(shape.fill.substr(arrow + 1)) << "\"/>"
                 << "</linearGradient></defs>\n";
            paint += " fill=\"url(#" + id + ")\"";
        } else {
            paint += " fill=\"" + palette_.Hex(shape.fill) + "\"";
        }
        if (!shape.stroke.empty()) {
            paint += " stroke=\"" + palette_.Hex(shape.stroke) + "\" stroke-width=\"" +
                     Format(Number(shape, "width", frame, frames, kOutlineWidth)) +
                     "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"";
        }
        const double opacity = Number(shape, "opacity", frame, frames, 1);
        // 1 is the SVG default and is left out.
        if (opacity != 1) paint += " opacity=\"" + Format(opacity) + "\"";
        return paint;
    }

    void Draw(const Shape& shape, int frame, int frames, const std::string& indent) {
        if (shape.kind == ShapeKind::Use) {
            out_ << indent << "<g transform=\"translate(" << Format(Number(shape, "dx", frame, frames, 0)) << " "
                 << Format(Number(shape, "dy", frame, frames, 0)) << ")\">\n";
            // The dereference relies on Recipe::Read having accepted only uses of earlier images.
            // The group's translation applies to everything inside it, so nested uses add up their
            // offsets.
            Shapes(*recipe_.Find(shape.text), frame, frames, indent + "  ");
            out_ << indent << "</g>\n";
            return;
        }
        // Must run before the element's tag is opened, since Paint may itself write a gradient
        // declaration to the stream.
        const std::string paint = Paint(shape, frame, frames, indent);
        out_ << indent;
        switch (shape.kind) {
            case ShapeKind::Rect: {
                out_ << "<rect" << Attribute("x", shape, "x", frame, frames) << Attribute("y", shape, "y", frame, frames)
                     << Attribute("width", shape, "w", frame, frames) << Attribute("height", shape, "h", frame, frames);
                // Optional in a recipe, so square corners get no attribute. With rx alone, SVG
                // uses the same radius for ry.
                if (shape.numbers.count("r")) out_ << Attribute("rx", shape, "r", frame, frames);
                break;
            }
            case ShapeKind::Circle:
                out_ << "<circle" << Attribute("cx", shape, "cx", frame, frames)
                     << Attribute("cy", shape, "cy", frame, frames) << Attribute("r", shape, "r", frame, frames);
                break;
            case ShapeKind::Ellipse:
                out_ << "<ellipse" << Attribute("cx", shape, "cx", frame, frames)
                     << Attribute("cy", shape, "cy", frame, frames) << Attribute("rx", shape, "rx", frame, frames)
                     << Attribute("ry", shape, "ry", frame, frames);
                break;
            case ShapeKind::Line:
                out_ << "<line" << Attribute("x1", shape, "x1", frame, frames)
                     << Attribute("y1", shape, "y1", frame, frames) << Attribute("x2", shape, "x2", frame, frames)
                     << Attribute("y2", shape, "y2", frame, frames);
                break;
            case ShapeKind::Poly:
                // Written without escaping; CheckGeometry has let through no quote or angle
                // bracket. The points are the same in every frame.
                out_ << "<polygon points=\"" << shape.text << "\"";
                break;
            case ShapeKind::Path:
                out_ << "<path d=\"" << shape.text << "\"";
                break;
            // Already handled above by the early return.
            case ShapeKind::Use:
                break;
        }
        out_ << paint << "/>\n";
    }

    const Recipe& recipe_;
    const Palette& palette_;
    std::ostringstream out_;
    int gradients_ = 0;
};

}  // namespace

std::string WriteSvg(const ArtImage& image, const Recipe& recipe, const Palette& palette) {
    SvgBuilder svg(recipe, palette);
    // Recipe::Read keeps this product within 1024.
    const int totalHeight = image.height * image.frames;
    svg.Out() << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << image.width << "\" height=\"" << totalHeight
              << "\" viewBox=\"0 0 " << image.width << " " << totalHeight << "\">\n";
    if (image.frames == 1) {
        svg.Shapes(image, 0, 1, "  ");
    } else {
        // Each frame is clipped to its own cell, so a wide stroke never reaches its neighbour.
        for (int frame = 0; frame < image.frames; ++frame) {
            // The clip rectangle is measured in the coordinates of the group that refers to it,
            // after its translation. It therefore starts at 0,0 for every frame: with height 32,
            // frame 2 is moved down by 64 and its clip moves along.
            svg.Out() << "  <clipPath id=\"f" << frame << "\"><rect x=\"0\" y=\"0\" width=\"" << image.width
                      << "\" height=\"" << image.height << "\"/></clipPath>\n"
                      << "  <g transform=\"translate(0 " << frame * image.height << ")\" clip-path=\"url(#f" << frame
                      << ")\">\n";
            svg.Shapes(image, frame, image.frames, "    ");
            svg.Out() << "  </g>\n";
        }
    }
    svg.Out() << "</svg>\n";
    return svg.Text();
}

}  // namespace artgen
