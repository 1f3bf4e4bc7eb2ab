#include "tools/artgen/Recipe.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <set>

#include "tools/artgen/ArtError.h"
#include "tools/artgen/TextLines.h"

namespace artgen {

namespace {

constexpr int kMaxSide = 1024;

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

class LineError {
public:
    LineError(const std::string& file, int line) : file_(file), line_(line) {}
    [[noreturn]] void operator()(const std::string& message) const { throw ErrorAt(file_, line_, message); }

private:
    const std::string& file_;
    int line_;
};

// Splits at blanks; a double-quoted part of a word keeps its blanks (the quotes go).
std::vector<std::string> SplitWords(const std::string& text, const LineError& fail) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) fail("a quote is not closed");
    if (inWord) words.push_back(word);
    return words;
}

bool ParseDouble(const std::string& text, double& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

FrameNumber ParseNumber(const std::string& key, const std::string& text, const LineError& fail) {
    FrameNumber number;
    const std::size_t tilde = text.find('~');
    const bool ranged = tilde != std::string::npos;
    if (!ParseDouble(text.substr(0, tilde), number.first) ||
        (ranged && !ParseDouble(text.substr(tilde + 1), number.last)))
        fail("\"" + key + "\" is not a number or a range a~b: \"" + text + "\"");
    if (!ranged) number.last = number.first;
    return number;
}

void CheckColour(const std::string& key, const std::string& name, const Palette& palette, const LineError& fail) {
    if (!palette.Has(name)) fail("\"" + key + "\": no colour \"" + name + "\" in the palette");
}

// Path data and point lists reach the SVG verbatim, so only numbers and commands pass.
void CheckGeometry(const std::string& key, const std::string& text, const std::string& allowed,
                   const LineError& fail) {
    if (text.empty()) fail("\"" + key + "\" is empty");
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)) && allowed.find(c) == std::string::npos)
            fail(std::string("\"") + key + "\" holds the character '" + c + "'");
}

Shape ParseShape(const ShapeRule& rule, const std::vector<std::string>& words, const Recipe& sofar,
                 const Palette& palette, const LineError& fail) {
    Shape shape;
    shape.kind = rule.kind;
    std::set<std::string> seen;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::size_t equals = words[i].find('=');
        if (equals == std::string::npos || equals == 0) fail("expected key=value, got \"" + words[i] + "\"");
        const std::string key = words[i].substr(0, equals);
        const std::string value = words[i].substr(equals + 1);
        if (!seen.insert(key).second) fail("\"" + key + "\" is given twice");
        const bool numeric = std::count(rule.required.begin(), rule.required.end(), key) ||
                             std::count(rule.optional.begin(), rule.optional.end(), key);
        const bool paint = rule.kind != ShapeKind::Use && (key == "fill" || key == "stroke");
        const bool style = rule.kind != ShapeKind::Use && (key == "width" || key == "opacity");
        if (numeric || style) {
            shape.numbers[key] = ParseNumber(key, value, fail);
        } else if (rule.textKey && key == rule.textKey) {
            shape.text = value;
        } else if (paint) {
            const std::size_t arrow = value.find('>');
            if (key == "fill" && arrow != std::string::npos) {
                CheckColour(key, value.substr(0, arrow), palette, fail);
                CheckColour(key, value.substr(arrow + 1), palette, fail);
            } else {
                CheckColour(key, value, palette, fail);
            }
            (key == "fill" ? shape.fill : shape.stroke) = value;
        } else {
            fail(std::string("\"") + rule.keyword + "\" takes no \"" + key + "\"");
        }
    }
    for (const std::string& key : rule.required)
        if (!shape.numbers.count(key)) fail(std::string("\"") + rule.keyword + "\" needs \"" + key + "\"");
    if (rule.textKey && shape.text.empty()) fail(std::string("\"") + rule.keyword + "\" needs \"" + rule.textKey + "\"");
    if (const auto opacity = shape.numbers.find("opacity"); opacity != shape.numbers.end()) {
        const FrameNumber& o = opacity->second;
        if (o.first < 0 || o.first > 1 || o.last < 0 || o.last > 1) fail("\"opacity\" lies outside 0..1");
    }
    if (const auto width = shape.numbers.find("width"); width != shape.numbers.end()) {
        if (width->second.first < 0 || width->second.last < 0) fail("\"width\" is negative");
        if (shape.stroke.empty()) fail("\"width\" without a stroke");
    }
    switch (rule.kind) {
        case ShapeKind::Line:
            if (shape.stroke.empty()) fail("a line needs a stroke");
            break;
        case ShapeKind::Poly:
            CheckGeometry("points", shape.text, ".,- ", fail);
            break;
        case ShapeKind::Path:
            CheckGeometry("d", shape.text, "MmLlHhVvCcSsQqTtAaZz.,- ", fail);
            break;
        case ShapeKind::Use:
            if (!sofar.Find(shape.text)) fail("\"use\" names no earlier image \"" + shape.text + "\"");
            break;
        default:
            break;
    }
    if (rule.kind != ShapeKind::Use && rule.kind != ShapeKind::Line && shape.fill.empty() && shape.stroke.empty())
        fail(std::string("\"") + rule.keyword + "\" has neither fill nor stroke");
    return shape;
}

bool IsImageName(const std::string& name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_' ||
               c == '-';
    });
}

ArtImage ParseImageLine(const std::vector<std::string>& words, const LineError& fail) {
    if (words.size() < 4 || words.size() > 5) fail("expected \"image <name> <width> <height> [frames=<n>]\"");
    ArtImage image;
    image.name = words[1];
    if (!IsImageName(image.name)) fail("image name \"" + image.name + "\" is not lower case a-z, 0-9, _, -");
    if (!ParseInt(words[2], image.width) || !ParseInt(words[3], image.height) || image.width <= 0 ||
        image.height <= 0 || image.width > kMaxSide || image.height > kMaxSide)
        fail("the size of \"" + image.name + "\" is not two whole numbers from 1 to 1024");
    if (words.size() == 5) {
        if (words[4].rfind("frames=", 0) != 0 || !ParseInt(words[4].substr(7), image.frames) || image.frames < 1)
            fail("expected frames=<n> with n at least 1, got \"" + words[4] + "\"");
        if (static_cast<long long>(image.height) * image.frames > kMaxSide)
            fail("the frames of \"" + image.name + "\" are taller than 1024 together");
    }
    return image;
}

}  // namespace

const ArtImage* Recipe::Find(const std::string& name) const {
    for (const ArtImage& image : images_)
        if (image.name == name) return &image;
    return nullptr;
}

Recipe Recipe::Read(const std::string& path, const Palette& palette) {
    Recipe recipe;
    for (const TextLine& line : ReadTextLines(path)) {
        if (IsBlankOrComment(line.text)) continue;
        const LineError fail(path, line.number);
        const std::vector<std::string> words = SplitWords(line.text, fail);
        if (words[0] == "image") {
            ArtImage image = ParseImageLine(words, fail);
            if (recipe.Find(image.name)) fail("image \"" + image.name + "\" is defined twice");
            recipe.images_.push_back(std::move(image));
            continue;
        }
        const auto rule = std::find_if(Rules().begin(), Rules().end(),
                                       [&](const ShapeRule& r) { return words[0] == r.keyword; });
        if (rule == Rules().end()) fail("unknown shape \"" + words[0] + "\"");
        if (recipe.images_.empty()) fail("a shape before the first \"image\" line");
        Shape shape = ParseShape(*rule, words, recipe, palette, fail);
        if (shape.kind == ShapeKind::Use && shape.text == recipe.images_.back().name)
            fail("image \"" + shape.text + "\" uses itself");
        shape.line = line.number;
        recipe.images_.back().shapes.push_back(std::move(shape));
    }
    for (const ArtImage& image : recipe.images_)
        if (image.shapes.empty()) throw ArtError(path + ": image \"" + image.name + "\" has no shape");
    return recipe;
}

}  // namespace artgen
