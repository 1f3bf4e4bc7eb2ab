#pragma once
// A recipe file: images built from a few flat shapes, one record a line.
//
//     image <name> <width> <height> [frames=<n>]
//     rect x=2 y=2 w=24 h=24 r=5 fill=cream stroke=ink
//     circle cx=14 cy=14 r=6 fill=sun
//     ellipse cx=14 cy=10 rx=8 ry=3 fill=petal opacity=0.5
//     line x1=4 y1=4 x2=20 y2=20 stroke=ink width=3
//     poly points=4,4,20,4,12,18 fill=rose stroke=ink
//     path d=M7,14L12,19L21,8 stroke=deep_green width=4
//     use image=<earlier image> dx=0 dy=0
//
// Fields are separated by blanks, so values hold none (SVG path data and point lists take
// commas). Colours are palette names; "a>b" as a fill is a vertical gradient from a (top) to b.
// Strokes are 2 pixels wide unless "width" says otherwise. An image with frames is a column
// of that many frames, each <width> x <height>; a number written "a~b" goes from a in the
// first frame to b in the last, one written "a^b" goes from a to b and back over the frames,
// reaching b halfway, so that frame n - 1 leads smoothly into frame 0 again (a walk cycle's
// step). "use" draws an earlier image's shapes (of the same frame), moved by dx, dy.
#include <map>
#include <string>
#include <vector>

#include "tools/artgen/Palette.h"

namespace artgen {

// A number, or a range over the frames of an image: from first to last, or, when it returns,
// from first to last halfway through the frames and back (frame n would be frame 0 again).
struct FrameNumber {
    double first = 0;
    double last = 0;
    bool returns = false;
    double At(int frame, int frames) const {
        if (frames <= 1) return first;
        if (!returns) return first + (last - first) * frame / (frames - 1);
        const double phase = static_cast<double>(frame) / frames;
        return first + (last - first) * (phase <= 0.5 ? 2 * phase : 2 - 2 * phase);
    }
};

enum class ShapeKind { Rect, Circle, Ellipse, Line, Poly, Path, Use };

struct Shape {
    ShapeKind kind = ShapeKind::Rect;
    int line = 0;
    std::map<std::string, FrameNumber> numbers;
    std::string fill;    // palette name, "top>bottom" gradient, or empty for none
    std::string stroke;  // palette name or empty for none
    std::string text;    // the points of a poly, the d of a path, the image a use draws
};

struct ArtImage {
    std::string name;
    int width = 0;
    int height = 0;
    int frames = 1;
    std::vector<Shape> shapes;
};

class Recipe {
public:
    // Reads and checks a recipe file against the palette; a fault throws a TableError with
    // file and line.
    static Recipe Read(const std::string& path, const Palette& palette);

    const std::vector<ArtImage>& Images() const { return images_; }
    const ArtImage* Find(const std::string& name) const;

private:
    std::vector<ArtImage> images_;
};

}  // namespace artgen
