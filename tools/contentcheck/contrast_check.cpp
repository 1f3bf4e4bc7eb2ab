/*
 * Measures how well texts stand out from what is drawn behind them, one line of the list at a
 * time. The first field of a line gives the text's colours, the second its box and the third the
 * backdrop, a flat colour or a picture. ContrastLine resolves the three through the main skin and
 * the language's properties, brings the backdrop to two colours per pixel, and judges each text
 * colour against all of them. Whatever cannot be resolved becomes a finding at the line of the
 * list, and the next line is still checked.
 */
#include "tools/contentcheck/contrast_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "framework/display/Color.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/skin/skin.h"
#include "tools/contentcheck/farm_data.h"
#include "tools/table_reader/table_reader.h"

namespace harvora::tools {

namespace {

constexpr double kTextRatio = 4.5;
constexpr double kDisabledRatio = 3.0;
// The share of the box's pixels that may fall short: a thin line crossing it.
constexpr double kShareAllowedShort = 0.05;

// Undoes the sRGB curve, because luminance is a weighted sum of linear light and not of stored
// channel values; 0 gives 0 and 255 gives 1.
double Linear(unsigned channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1.
double Luminance(unsigned rgb) {
    return 0.2126 * Linear((rgb >> 16) & 0xFF) + 0.7152 * Linear((rgb >> 8) & 0xFF) + 0.0722 * Linear(rgb & 0xFF);
}

// The same 0xRRGGBB layout that HexColor returns, so colours from both sources can be compared.
unsigned Packed(const Lumo::Color& color) {
    return (static_cast<unsigned>(color.red) << 16) | (static_cast<unsigned>(color.green) << 8) | static_cast<unsigned>(color.blue);
}

std::string ColorText(unsigned rgb) {
    char text[32];
    std::snprintf(text, sizeof text, "%u; %u; %u", (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return text;
}

// "rgb:rrggbb" (a '#' would start a comment line of the list).
std::optional<unsigned> HexColor(const std::string& text) {
    // Ten characters are "rgb:" and six digits, so short forms and trailing characters are
    // refused.
    if (text.size() != 10 || text.rfind("rgb:", 0) != 0) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = 4; i < text.size(); ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        // Each digit moves the earlier ones up by four bits: "rgb:ff8000" goes through 15, 255 and
        // 4088 to 0xFF8000.
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

// Gives nothing both for a missing text and for one that does not read as a colour; the callers
// report the two alike.
std::optional<unsigned> ColorValue(const std::optional<std::string>& text) {
    Lumo::Color color;
    if (!text || !tovek::properties::SetterText<Lumo::Color>::read(*text, color)) return std::nullopt;
    return Packed(color);
}

// One colour a text is drawn in, and the ratio it needs.
struct TextColor {
    // Becomes the id of the finding, so it says where the colour is set.
    std::string name;
    unsigned rgb = 0;
    double needed = kTextRatio;
};

struct Box {
    long x = 0, y = 0, w = 0, h = 0;
    long cornerX = 0, cornerY = 0;  // before the box was shrunk: where "<picture>@box" puts the picture
};

// Checks one line of the list. It keeps references to the line, the skin and the findings, so it
// must not outlive them.
class ContrastLine {
public:
    ContrastLine(const TableLine& line, tovek::tandry::Skin& skin, Findings& findings)
        : line_(line), skin_(skin), findings_(findings) {}

    // Each step reports its own fault and returns nothing, so this only has to stop. The box comes
    // before the backdrop because it sets how many pixels the backdrop has.
    void Check() {
        const std::optional<Box> box = ReadBox(line_.fields[1]);
        if (!box) return;
        const std::vector<TextColor> colors = Colors(line_.fields[0]);
        if (colors.empty()) return;
        const std::string& behind = line_.fields[2];
        std::vector<std::int64_t> backdrop;  // per pixel of the box: 0xRRGGBB over black, over white; -1 off the picture
        if (const std::optional<unsigned> flat = FlatColor(behind)) {
            // A flat colour fills both places of each pixel, so Judge needs no case of its own for
            // it: a box of 100 x 20 gets 4000 values.
            backdrop.assign(static_cast<std::size_t>(box->w * box->h * 2), *flat);
        } else if (behind.find("/@") != std::string::npos || !Picture(behind, *box, backdrop)) {
            // A backdrop with "/@" names a property, and FlatColor has already reported that it
            // gives no colour; trying it as a picture would report it again.
            return;
        }
        for (const TextColor& color : colors) Judge(color, *box, backdrop);
    }

private:
    void Fault(const std::string& id, const std::string& text) { findings_.Add(line_.file, line_.number, "V21", id, text); }

    std::vector<TextColor> Colors(const std::string& source) {
        if (const std::optional<unsigned> rgb = HexColor(source)) return {{source, *rgb}};
        std::vector<TextColor> colors;
        if (source.rfind("style:", 0) == 0 || source.rfind("button:", 0) == 0) {
            const std::string entry = source.substr(source.find(':') + 1);
            // A style is named directly, while a button is looked up in the skin for its style. A
            // button without one uses its own name as the style.
            std::string style = source[0] == 's' ? entry : skin_.raw_value(entry, "button_style");
            if (style.empty()) style = entry;
            // Each of the three colours is looked up and reported by itself, so one that is
            // missing does not keep the others from being judged.
            for (const char* key : {"normal_color", "active_color", "disabled_color"}) Property(style, key, colors);
            return colors;
        }
        const std::size_t at = source.find("/@");
        if (at == std::string::npos) {
            Fault(source, "is neither a style, a button, a property, a skin colour nor a colour rgb:rrggbb");
            return {};
        }
        if (source.rfind("skin:", 0) == 0) {
            // For "skin:menu/@text_color" the "/@" is at 9, so four characters from 5 give "menu"
            // and the rest from 11 gives "text_color".
            const std::string entry = source.substr(5, at - 5);
            const std::string key = source.substr(at + 2);
            const std::optional<unsigned> rgb = ColorValue(skin_.raw_value(entry, key));
            if (!rgb) {
                Fault(source, "the main skin gives no colour here");
                return {};
            }
            colors.push_back({source.substr(5), *rgb, key == "disabled_color" ? kDisabledRatio : kTextRatio});
            return colors;
        }
        // Without a prefix, what stands before "/@" is a group of the language's property file.
        Property(source.substr(0, at), source.substr(at + 2), colors);
        return colors;
    }

    // A colour behind the whole box: "rgb:rrggbb", or a colour property that fills it (a list's
    // background); nothing (and a finding for a property without one) otherwise.
    std::optional<unsigned> FlatColor(const std::string& behind) {
        if (const std::optional<unsigned> rgb = HexColor(behind)) return rgb;
        const std::size_t at = behind.find("/@");
        // Not a fault here: a text without "/@" is left for Picture to read.
        if (at == std::string::npos) return std::nullopt;
        const std::optional<unsigned> rgb =
            ColorValue(PropertyValue(tovek::tandry::lang_property_manager(), behind.substr(0, at), behind.substr(at + 2)));
        if (!rgb) Fault(behind, "the language's property file gives no colour here");
        return rgb;
    }

    void Property(const std::string& group, const std::string& key, std::vector<TextColor>& colors) {
        const std::optional<unsigned> rgb = ColorValue(PropertyValue(tovek::tandry::lang_property_manager(), group, key));
        if (!rgb) {
            Fault(group + "/@" + key, "the language's property file gives no colour here");
            return;
        }
        colors.push_back({group + "/@" + key, *rgb, key == "disabled_color" ? kDisabledRatio : kTextRatio});
    }

    // A box, shrunk by "~dx,dy" at its end on each side (the face of a board inside its frame).
    std::optional<Box> ReadBox(const std::string& field) {
        const std::size_t tilde = field.find('~');
        const std::string source = field.substr(0, tilde);
        long insetX = 0, insetY = 0;
        char end = 0;
        // The extra %c catches anything after the second number: "~8,6" reads two values and
        // passes, "~8,6x" reads three and "~8" only one, and both are refused.
        if (tilde != std::string::npos &&
            (std::sscanf(field.c_str() + tilde + 1, "%ld,%ld%c", &insetX, &insetY, &end) != 2 || insetX < 0 || insetY < 0)) {
            Fault(field, "shrinks its box by no two numbers (\"~dx,dy\")");
            return std::nullopt;
        }
        // Kept apart because the skin or the property file may give one without the other; both
        // are needed for a box.
        std::optional<std::pair<long, long>> position;
        std::optional<std::pair<long, long>> size;
        if (source.rfind("skin:", 0) == 0) {
            const std::string entry = source.substr(5);
            position = NumberPair(skin_.raw_value(entry, "position"));
            size = NumberPair(skin_.raw_value(entry, "dimensions"));
        } else if (source.rfind("prop:", 0) == 0) {
            const std::string group = source.substr(5);
            position = NumberPair(PropertyValue(tovek::tandry::lang_property_manager(), group, "position"));
            size = NumberPair(PropertyValue(tovek::tandry::lang_property_manager(), group, "dimensions"));
        } else {
            long x = 0, y = 0, w = 0, h = 0;
            char end = 0;
            // Exactly four values again, so a fifth number or any other ending leaves both empty
            // and leads to the fault below.
            if (std::sscanf(source.c_str(), "%ld,%ld,%ld,%ld%c", &x, &y, &w, &h, &end) == 4) {
                position = std::pair{x, y};
                size = std::pair{w, h};
            }
        }
        // Taken before the box shrinks, since a picture placed by "@box" starts at the corner of
        // the whole board and not at that of its inner face.
        const std::pair<long, long> corner = position.value_or(std::pair<long, long>{0, 0});
        if (position && size) {
            position->first += insetX;
            position->second += insetY;
            // The inset is taken off both sides: 100,50,200,80 with "~10,5" becomes 110,55,180,70,
            // and the corner stays 100,50.
            size->first -= 2 * insetX;
            size->second -= 2 * insetY;
        }
        // Tested after shrinking, so an inset that uses up the box is refused. The upper limit of
        // 4096 on each side also bounds the memory for the backdrop.
        if (!position || !size || size->first <= 0 || size->second <= 0 || size->first > 4096 || size->second > 4096) {
            Fault(field, "gives no box of the text (a position and a size of at least 1 x 1)");
            return std::nullopt;
        }
        return Box{position->first, position->second, size->first, size->second, corner.first, corner.second};
    }

    // The picture's pixels under the box, each over black and over white (-1 where the box
    // leaves the picture); false when the picture does not load.
    bool Picture(const std::string& behind, const Box& box, std::vector<std::int64_t>& backdrop) {
        // The last '@' parts the place from the path, so an earlier one stays in the picture's
        // name.
        const std::size_t at = behind.rfind('@');
        const std::string path = behind.substr(0, at);
        // These already hold the place for "@box"; a place given as "x,y" overwrites them.
        long left = box.cornerX, top = box.cornerY;
        char end = 0;
        if (at == std::string::npos ||
            (behind.substr(at + 1) != "box" && std::sscanf(behind.c_str() + at + 1, "%ld,%ld%c", &left, &top, &end) != 2)) {
            Fault(behind, "names no place of the picture (\"<picture>@x,y\" or \"<picture>@box\")");
            return false;
        }
        const Lumo::ImagePtr picture = GamePicture(path);
        if (!picture || !picture->GetBits()) {
            Fault(path, "does not decode as the game loads a picture by its name");
            return false;
        }
        const int width = picture->GetWidth();
        const int height = picture->GetHeight();
        const std::uint32_t* bits = picture->GetBits();
        backdrop.clear();
        for (long y = box.y; y < box.y + box.h; ++y)
            for (long x = box.x; x < box.x + box.w; ++x) {
                // From screen to picture coordinates: with the picture's left edge at 100, the
                // box's column 110 is the picture's column 10.
                const long px = x - left;
                const long py = y - top;
                if (px < 0 || py < 0 || px >= width || py >= height) {
                    // Both values are pushed even here, because Judge steps through the backdrop
                    // in pairs.
                    backdrop.push_back(-1);
                    backdrop.push_back(-1);
                    continue;
                }
                const std::uint32_t argb = bits[py * width + px];
                const unsigned alpha = argb >> 24;
                unsigned overBlack = 0;
                unsigned overWhite = 0;
                // Blends blue, green and red in turn, and the 127 rounds to the nearest whole
                // value. A channel of 200 at alpha 128 gives 100 over black and 227 over white; at
                // alpha 255 both give 200.
                for (int shift = 0; shift <= 16; shift += 8) {
                    const unsigned c = (argb >> shift) & 0xFF;
                    overBlack |= ((c * alpha + 127) / 255) << shift;
                    overWhite |= ((c * alpha + 255 * (255 - alpha) + 127) / 255) << shift;
                }
                backdrop.push_back(overBlack);
                backdrop.push_back(overWhite);
            }
        return true;
    }

    void Judge(const TextColor& color, const Box& box, const std::vector<std::int64_t>& backdrop) {
        std::vector<double> ratios;
        ratios.reserve(backdrop.size() / 2);
        for (std::size_t i = 0; i + 1 < backdrop.size(); i += 2) {
            if (backdrop[i] < 0) {
                // The lowest ratio there is, so a pixel of the box off the picture always counts
                // as falling short.
                ratios.push_back(1.0);
                continue;
            }
            // What shows through a translucent pixel is not known here, so the worse of its two
            // blends counts.
            ratios.push_back(std::min(ContrastRatio(color.rgb, static_cast<unsigned>(backdrop[i])),
                                      ContrastRatio(color.rgb, static_cast<unsigned>(backdrop[i + 1]))));
        }
        const std::size_t shortOnes =
            static_cast<std::size_t>(std::count_if(ratios.begin(), ratios.end(), [&](double r) { return r < color.needed; }));
        // The share is rounded down: of 2000 pixels 100 may fall short and the 101st makes a
        // finding, while a box of fewer than 20 pixels may have none.
        if (shortOnes <= static_cast<std::size_t>(kShareAllowedShort * static_cast<double>(ratios.size()))) return;
        const std::size_t cut = static_cast<std::size_t>(kShareAllowedShort * static_cast<double>(ratios.size()));
        // Puts at this index the lowest ratio left once the allowed share of the worst is set
        // aside. More pixels than that fall short, so the ratio in the message is itself below the
        // one needed. The count is taken before, as this reorders the ratios.
        std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(cut), ratios.end());
        char text[256];
        std::snprintf(text, sizeof text, "%s on %s: %.1f:1 behind %d %% of the box %ld,%ld,%ld,%ld (at least %.1f:1)",
                      ColorText(color.rgb).c_str(), line_.fields[2].c_str(), ratios[cut],
                      static_cast<int>(std::lround(100.0 * static_cast<double>(shortOnes) / static_cast<double>(ratios.size()))),
                      box.x, box.y, box.w, box.h, color.needed);
        Fault(color.name, text);
    }

    const TableLine& line_;
    tovek::tandry::Skin& skin_;
    Findings& findings_;
};

}  // namespace

// The order of the two colours does not matter. Equal colours give 1, and black with white gives
// 1.05 / 0.05 = 21.
double ContrastRatio(unsigned rgb1, unsigned rgb2) {
    const double a = Luminance(rgb1);
    const double b = Luminance(rgb2);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

void CheckContrast(const std::string& contrastList, const GameFiles& game, Findings& findings) {
    // Without a list there is nothing to check, and that is no finding.
    if (contrastList.empty()) return;
    std::vector<TableLine> lines;
    try {
        // Asks for three fields in a line, since Check reads three without counting them.
        lines = ReadTable(contrastList, TableFormat{TableFormat::Split::Blanks, 3, 3});
    } catch (const TableError& error) {
        findings.Add(error.file(), error.line(), "V21", contrastList, error.text());
        return;
    }
    // One skin serves all the lines, and it must outlive each ContrastLine, which only refers to
    // it.
    tovek::tandry::Skin skin(nullptr, game.SkinFile(), game.Language(), game.TextFile(), false);
    for (const TableLine& line : lines) ContrastLine(line, skin, findings).Check();
}

}  // namespace harvora::tools
