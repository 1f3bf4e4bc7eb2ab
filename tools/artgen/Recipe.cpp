/*
 * Parses recipe records into images and their shapes, and checks them so that the SVG writer can
 * draw without checks of its own. Read walks the lines in file order: an "image" line opens an
 * image, and the shape lines after it join the last image opened. Each shape line is matched to a
 * rule by its keyword, and that rule tells ParseShape which keys to accept and demand. Order
 * matters, because a "use" may name only an image that is already in the list.
 */
#include "tools/artgen/Recipe.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "tools/table_reader/table_reader.h"

namespace artgen {

namespace {

using harvora::tools::TableLine;

// Bounds the width, the height and the frame count, and also the height of all frames stacked.
constexpr int kMaxSide = 1024;
constexpr double kLargest = 1e6;  // coordinates and sizes beyond any picture

// One row for each shape keyword. The paint keys (fill, stroke, width, opacity) are not listed
// here, since ParseShape adds them for every kind but Use.
struct ShapeRule {
    const char* keyword;
    ShapeKind kind;
    std::vector<std::string> required;  // numbers that must be given
    std::vector<std::string> optional;  // numbers that may be given
    const char* textKey;                // the one text attribute, or null
};

const std::vector<ShapeRule>& Rules() {
    static const std::vector<ShapeRule> rules = {
        {"rect", ShapeKind::Rect, {"x", "y", "w", "h"}, {"r"}, nullptr},
        {"circle", ShapeKind::Circle, {"cx", "cy", "r"}, {}, nullptr},
        {"ellipse", ShapeKind::Ellipse, {"cx", "cy", "rx", "ry"}, {}, nullptr},
        {"line", ShapeKind::Line, {"x1", "y1", "x2", "y2"}, {}, nullptr},
        {"poly", ShapeKind::Poly, {}, {}, "points"},
        {"path", ShapeKind::Path, {}, {}, "d"},
        {"use", ShapeKind::Use, {}, {"dx", "dy"}, "image"},
    };
    return rules;
}

// Splits at the first '~', or failing that at the first '^'. "0~12" gives first 0, last 12; "0^6"
// gives first 0, last 6 and returns set; "5" gives 5 for both ends.
FrameNumber ParseFrameNumber(const std::string& key, const std::string& text, const TableLine& line) {
    using harvora::tools::ParseNumber;
    FrameNumber number;
    std::size_t tilde = text.find('~');
    if (tilde == std::string::npos) {
        tilde = text.find('^');
        number.returns = tilde != std::string::npos;
    }
    const bool ranged = tilde != std::string::npos;
    // Without a separator tilde is npos, so substr takes the whole text as the first number.
    if (!ParseNumber(text.substr(0, tilde), -kLargest, kLargest, number.first) ||
        (ranged && !ParseNumber(text.substr(tilde + 1), -kLargest, kLargest, number.last)))
        line.Fail("\"" + key + "\" is not a number, a range a~b or a step a^b: \"" + text + "\"");
    // Equal ends mark a number that stays constant, which is what Read tests for in images of one
    // frame.
    if (!ranged) number.last = number.first;
    return number;
}

void CheckColour(const std::string& key, const std::string& name, const Palette& palette, const TableLine& line) {
    if (!palette.Has(name)) line.Fail("\"" + key + "\": no colour \"" + name + "\" in the palette");
}

// Path data and point lists reach the SVG verbatim, so only numbers and commands pass.
void CheckGeometry(const std::string& key, const std::string& text, const std::string& allowed,
                   const TableLine& line) {
    if (text.empty()) line.Fail("\"" + key + "\" is empty");
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)) && allowed.find(c) == std::string::npos)
            line.Fail(std::string("\"") + key + "\" holds the character '" + c + "'");
}

// Sorts the pairs of one line into text, paint and numbers, then checks what depends on the whole
// line. The checks come after the loop because keys may stand in any order, so "width" can precede
// its "stroke".
Shape ParseShape(const ShapeRule& rule, const TableLine& line, const Recipe& sofar, const Palette& palette) {
    Shape shape;
    shape.kind = rule.kind;
    std::vector<std::string> allowed = rule.required;
    allowed.insert(allowed.end(), rule.optional.begin(), rule.optional.end());
    if (rule.textKey) allowed.push_back(rule.textKey);
    // A use draws the shapes of another image with their own paint, so paint keys are not accepted
    // on it.
    if (rule.kind != ShapeKind::Use) allowed.insert(allowed.end(), {"fill", "stroke", "width", "opacity"});
    for (const auto& [key, value] : harvora::tools::KeyValues(line, 1, allowed)) {
        if (rule.textKey && key == rule.textKey) {
            shape.text = value;
        } else if (key == "fill" || key == "stroke") {
            const std::size_t arrow = value.find('>');
            // Only a fill may be a gradient. A stroke such as "ink>sun" is looked up whole and
            // fails, as no palette name holds '>'.
            if (key == "fill" && arrow != std::string::npos) {
                CheckColour(key, value.substr(0, arrow), palette, line);
                // Everything after the first '>' counts as one name, so "a>b>c" fails on "b>c".
                CheckColour(key, value.substr(arrow + 1), palette, line);
            } else {
                CheckColour(key, value, palette, line);
            }
            (key == "fill" ? shape.fill : shape.stroke) = value;
        } else {
            shape.numbers[key] = ParseFrameNumber(key, value, line);
        }
    }
    for (const std::string& key : rule.required)
        if (!shape.numbers.count(key)) line.Fail(std::string("\"") + rule.keyword + "\" needs \"" + key + "\"");
    if (rule.textKey && shape.text.empty()) line.Fail(std::string("\"") + rule.keyword + "\" needs \"" + rule.textKey + "\"");
    if (const auto opacity = shape.numbers.find("opacity"); opacity != shape.numbers.end()) {
        const FrameNumber& o = opacity->second;
        // Checking both ends is enough: FrameNumber::At interpolates between them and never leaves
        // their span.
        if (o.first < 0 || o.first > 1 || o.last < 0 || o.last > 1) line.Fail("\"opacity\" lies outside 0..1");
    }
    if (const auto width = shape.numbers.find("width"); width != shape.numbers.end()) {
        if (width->second.first < 0 || width->second.last < 0) line.Fail("\"width\" is negative");
        if (shape.stroke.empty()) line.Fail("\"width\" without a stroke");
    }
    switch (rule.kind) {
        case ShapeKind::Line:
            if (shape.stroke.empty()) line.Fail("a line needs a stroke");
            break;
        case ShapeKind::Poly:
            CheckGeometry("points", shape.text, ".,-", line);
            break;
        case ShapeKind::Path:
            // The list has no 'e', so a number in exponent form such as 1e3 is refused.
            CheckGeometry("d", shape.text, "MmLlHhVvCcSsQqTtAaZz.,-", line);
            break;
        case ShapeKind::Use:
            // The image being filled is already in the list, so a use of itself passes here and is
            // caught in Read. As no later image can be named, uses can't form a cycle, and the
            // writer's recursion ends.
            if (!sofar.Find(shape.text)) line.Fail("\"use\" names no earlier image \"" + shape.text + "\"");
            break;
        default:
            break;
    }
    // A use has no paint, and a line has had its stricter stroke check above.
    if (rule.kind != ShapeKind::Use && rule.kind != ShapeKind::Line && shape.fill.empty() && shape.stroke.empty())
        line.Fail(std::string("\"") + rule.keyword + "\" has neither fill nor stroke");
    return shape;
}

bool IsImageName(const std::string& name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_' ||
               c == '-';
    });
}

ArtImage ParseImageLine(const TableLine& line) {
    const std::vector<std::string>& words = line.fields;
    if (words.size() < 4 || words.size() > 5) line.Fail("expected \"image <name> <width> <height> [frames=<n>]\"");
    ArtImage image;
    image.name = words[1];
    if (!IsImageName(image.name)) line.Fail("image name \"" + image.name + "\" is not lower case a-z, 0-9, _, -");
    long width = 0, height = 0;
    if (!harvora::tools::ParseInteger(words[2], 1, kMaxSide, width) ||
        !harvora::tools::ParseInteger(words[3], 1, kMaxSide, height))
        line.Fail("the size of \"" + image.name + "\" is not two whole numbers from 1 to 1024");
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    if (words.size() == 5) {
        long frames = 0;
        // rfind with position 0 matches only at the start, so this is a prefix test; substr(7)
        // skips the seven characters of "frames=".
        if (words[4].rfind("frames=", 0) != 0 || !harvora::tools::ParseInteger(words[4].substr(7), 1, kMaxSide, frames))
            line.Fail("expected frames=<n> with n from 1 to 1024, got \"" + words[4] + "\"");
        image.frames = static_cast<int>(frames);
        // The frames are stacked in one column: 100 high with 10 frames makes 1000 and passes, 200
        // with 6 makes 1200 and fails.
        if (static_cast<long long>(image.height) * image.frames > kMaxSide)
            line.Fail("the frames of \"" + image.name + "\" are taller than 1024 together");
    }
    return image;
}

}  // namespace

// The pointer leads into images_, so adding an image can invalidate it. Use it at once rather than
// keep it while reading.
const ArtImage* Recipe::Find(const std::string& name) const {
    for (const ArtImage& image : images_)
        if (image.name == name) return &image;
    return nullptr;
}

Recipe Recipe::Read(const std::string& path, const Palette& palette) {
    using harvora::tools::TableFormat;
    Recipe recipe;
    for (const TableLine& line : harvora::tools::ReadTable(path, {TableFormat::Split::Blanks, 1, 64})) {
        const std::string& keyword = line.fields[0];
        if (keyword == "image") {
            ArtImage image = ParseImageLine(line);
            if (recipe.Find(image.name)) line.Fail("image \"" + image.name + "\" is defined twice");
            // Stored before its shapes are read, so that back() is the image the next shape lines
            // belong to.
            recipe.images_.push_back(std::move(image));
            continue;
        }
        const auto rule = std::find_if(Rules().begin(), Rules().end(),
                                       [&](const ShapeRule& r) { return keyword == r.keyword; });
        // The code below dereferences rule, so it relies on Fail not returning.
        if (rule == Rules().end()) line.Fail("unknown shape \"" + keyword + "\"");
        if (recipe.images_.empty()) line.Fail("a shape before the first \"image\" line");
        Shape shape = ParseShape(*rule, line, recipe, palette);
        if (shape.kind == ShapeKind::Use && shape.text == recipe.images_.back().name)
            line.Fail("image \"" + shape.text + "\" uses itself");
        // With one frame At returns first and would silently ignore last, so a range such as
        // x=0~12 is refused. "3~3" passes, since its ends are equal.
        if (recipe.images_.back().frames == 1)
            for (const auto& [key, number] : shape.numbers)
                if (number.first != number.last) line.Fail("\"" + key + "\" changes over frames the image does not have");
        shape.line = line.number;
        recipe.images_.back().shapes.push_back(std::move(shape));
    }
    // Can be judged only once all lines are read, as shapes follow their image line. A use of an
    // empty image is therefore also caught here.
    for (const ArtImage& image : recipe.images_)
        if (image.shapes.empty()) throw harvora::tools::TableError(path, 0, "image \"" + image.name + "\" has no shape");
    return recipe;
}

}  // namespace artgen
