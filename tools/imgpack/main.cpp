// imgpack: turns rendered pictures into the files the game loads.
//
//     imgpack png        <picture> <out.png>   8-bit RGBA PNG, not interlaced
//     imgpack jpeg       <picture> <out.jpg>   baseline JPEG, quality 85 (opaque pictures)
//     imgpack jpeg-alpha <picture> <out.jpg>   the same, and its alpha as "_<name>.png" beside it
//     imgpack tga        <picture> <out.tga>   32-bit TGA, bottom row first
//     imgpack jp2        <picture> <out.jp2>   lossless JPEG 2000 file (opaque pictures)
//     imgpack j2k        <picture> <out.j2k>   lossless JPEG 2000 code stream (opaque pictures)
//     imgpack gif        <picture> <out.gif>   GIF with a transparent colour where the picture
//                                              is transparent (GifWriter.h)
//     imgpack gif-interlaced <picture> <out.gif>  the same, its rows stored interlaced
//     imgpack frames     <picture> <frames> <crop> <out_anim.dat>
//                        the frame table of a picture holding its frames in one column
//                        (FrameTable.h: crop full, grow=<pixels> or trim), named after the
//                        picture, written with the game's own writer
//     imgpack atlas      <out.png> <picture>...
//                        one texture holding every picture, and beside it "<name>.ilnk" for
//                        each, linking the picture's own name to its rectangle
//
// Pictures are read with the game's own loaders; PNG and JPEG files are written with its own
// writers, JPEG 2000 files with the platform's lossless encoder; GIF files and frame tables are
// read back with the game's readers before the run ends. A picture a format would
// change (transparency in a JPEG or a JPEG 2000 file), an output name the game's loader
// would not try, or a picture the loaders refuse stops the run with a message before
// anything is written.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/media/ImageLib.h"
#include "platform/jpeg2000.h"
#include "tools/imgpack/AtlasLayout.h"
#include "tools/imgpack/FrameTable.h"
#include "tools/imgpack/GifWriter.h"
#include "tools/imgpack/TgaWriter.h"
#include "tools/table_reader/table_reader.h"
#include "tools/tool_output/OutputFile.h"

namespace {

using Lumo::ImageLib::Image;

constexpr int kJpegQuality = 85;

struct Failure {
    std::string message;
};

std::string Extension(const std::string& path) { return std::filesystem::path(path).extension().string(); }

Lumo::ImagePtr Load(const std::string& path) {
    Lumo::ImagePtr image = Lumo::LoadImageByName(path, false);
    if (!image) throw Failure{path + ": not a picture the game's loaders read"};
    return image;
}

bool IsOpaque(const Image& image) {
    const std::uint32_t* bits = image.GetBits();
    const std::size_t count = static_cast<std::size_t>(image.GetWidth()) * image.GetHeight();
    for (std::size_t i = 0; i < count; ++i)
        if ((bits[i] >> 24) != 0xFF) return false;
    return true;
}

void RequireOpaque(const Image& image, const std::string& input, const std::string& format) {
    if (!IsOpaque(image)) throw Failure{input + ": has transparent pixels, which a " + format + " file loses"};
}

void RequireExtension(const std::string& output, const std::string& extension) {
    if (Extension(output) != extension) throw Failure{output + ": the file name must end in \"" + extension + "\""};
}

void Write(const std::string& path, const std::function<bool(const std::string&)>& writer) {
    if (!tool_output::WriteOutputWith(path, writer)) throw Failure{path + ": cannot be written"};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    if (!tool_output::WriteOutput(path, bytes)) throw Failure{path + ": cannot be written"};
}

// The picture's alpha as an opaque grey picture: the game's loader takes an alpha file's
// blue channel as the alpha of the picture of the same name.
Image AlphaPicture(const Image& image) {
    Image alpha(image.GetWidth(), image.GetHeight());
    const std::uint32_t* in = image.GetBits();
    std::uint32_t* out = alpha.GetBits();
    const std::size_t count = static_cast<std::size_t>(image.GetWidth()) * image.GetHeight();
    for (std::size_t i = 0; i < count; ++i) out[i] = 0xFF000000u | (in[i] >> 24) * 0x010101u;
    return alpha;
}

// Red, green and blue planes: the game's reader makes every JPEG 2000 picture opaque.
platform::jpeg2000::Planes ColourPlanes(const Image& image) {
    platform::jpeg2000::Planes planes;
    planes.width = image.GetWidth();
    planes.height = image.GetHeight();
    const std::size_t count = static_cast<std::size_t>(planes.width) * planes.height;
    planes.components.assign(3, std::vector<std::int32_t>(count));
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t c = 0; c < 3; ++c)
            planes.components[c][i] = static_cast<std::int32_t>((image.GetBits()[i] >> (16 - 8 * c)) & 0xFF);
    return planes;
}

std::string AlphaCompanionPath(const std::string& output) {
    const std::filesystem::path path(output);
    std::string name(1, '_');
    name += path.stem().string();
    name += ".png";
    return (path.parent_path() / name).string();
}

void PackOne(const std::string& mode, const std::string& input, const std::string& output) {
    if (mode == "png") {
        RequireExtension(output, ".png");
        const Lumo::ImagePtr image = Load(input);
        Write(output, [&](const std::string& path) { return Lumo::WritePngImage(path, *image); });
    } else if (mode == "jpeg" || mode == "jpeg-alpha") {
        RequireExtension(output, ".jpg");
        const Lumo::ImagePtr image = Load(input);
        if (mode == "jpeg") RequireOpaque(*image, input, "JPEG");
        Write(output, [&](const std::string& path) { return Lumo::WriteJpegImage(path, *image, kJpegQuality); });
        if (mode == "jpeg-alpha") {
            const Image alpha = AlphaPicture(*image);
            Write(AlphaCompanionPath(output), [&](const std::string& path) { return Lumo::WritePngImage(path, alpha); });
        }
    } else if (mode == "tga") {
        RequireExtension(output, ".tga");
        WriteBytes(output, imgpack::EncodeTga(*Load(input)));
    } else if (mode == "jp2" || mode == "j2k") {
        RequireExtension(output, "." + mode);
        const Lumo::ImagePtr image = Load(input);
        RequireOpaque(*image, input, "JPEG 2000");
        std::string error;
        const auto encoded = platform::jpeg2000::encode_lossless(
            ColourPlanes(*image),
            mode == "jp2" ? platform::jpeg2000::Container::Jp2 : platform::jpeg2000::Container::CodeStream, error);
        if (!encoded) throw Failure{output + ": " + error};
        WriteBytes(output, std::string(encoded->begin(), encoded->end()));
    } else if (mode == "gif" || mode == "gif-interlaced") {
        RequireExtension(output, ".gif");
        const Lumo::ImagePtr image = Load(input);
        WriteBytes(output, imgpack::EncodeGif(*image, mode == "gif-interlaced"));
        const Lumo::ImagePtr back = Lumo::LoadGifImage(output);
        if (!back || back->GetWidth() != image->GetWidth() || back->GetHeight() != image->GetHeight())
            throw Failure{output + ": the game's GIF reader does not read it back at its size"};
    } else {
        throw Failure{"unknown format \"" + mode + "\""};
    }
}

void PackFrames(const std::string& input, const std::string& count, const std::string& crop, const std::string& output) {
    const std::filesystem::path picture(input);
    if (std::filesystem::path(output).filename().string() != picture.stem().string() + "_anim.dat")
        throw Failure{output + ": the frame table of " + picture.filename().string() + " is named " + picture.stem().string() +
                      "_anim.dat, beside it"};
    long frames = 0;
    if (!harvora::tools::ParseInteger(count, 1, 1024, frames)) throw Failure{"frames \"" + count + "\" is not a whole number from 1 to 1024"};
    const Lumo::ImagePtr image = Load(input);
    std::string error;
    const auto table = imgpack::CutFrames(*image, static_cast<int>(frames), crop, error);
    if (!table) throw Failure{input + ": " + error};
    Write(output, [&](const std::string& path) { return table->save(path); });
    tovek::tandry::AnimationOptimizedData back;
    if (!back.load(output) || back.frame_count() != table->frame_count())
        throw Failure{output + ": the game's reader does not read the table back"};
}

void PackAtlas(const std::string& output, const std::vector<std::string>& inputs) {
    RequireExtension(output, ".png");
    const std::filesystem::path atlasPath(output);
    std::vector<Lumo::ImagePtr> pictures;
    std::vector<imgpack::AtlasPiece> pieces;
    std::map<std::string, std::string> names;
    for (const std::string& input : inputs) {
        const std::string name = std::filesystem::path(input).stem().string();
        if (name == atlasPath.stem().string()) throw Failure{input + ": has the name of the atlas itself"};
        if (!names.emplace(name, input).second) throw Failure{input + ": the name \"" + name + "\" is taken by " + names[name]};
        pictures.push_back(Load(input));
        pieces.push_back({name, pictures.back()->GetWidth(), pictures.back()->GetHeight()});
    }
    const auto layout = imgpack::LayOutAtlas(pieces);
    if (!layout) throw Failure{output + ": the pictures do not fit on a 1024 x 1024 texture"};

    Image atlas(layout->width, layout->height);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const imgpack::AtlasPiece& piece = layout->pieces[i];
        for (int y = 0; y < piece.height; ++y) {
            const std::uint32_t* from = pictures[i]->GetBits() + static_cast<std::size_t>(y) * piece.width;
            std::uint32_t* to = atlas.GetBits() + static_cast<std::size_t>(piece.y + y) * layout->width + piece.x;
            std::copy(from, from + piece.width, to);
        }
    }
    Write(output, [&](const std::string& path) { return Lumo::WritePngImage(path, atlas); });
    const std::string textureName = atlasPath.filename().string();
    for (const imgpack::AtlasPiece& piece : layout->pieces)
        WriteBytes((atlasPath.parent_path() / (piece.name + ".ilnk")).string(), imgpack::LinkFileText(textureName, piece));
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool atlas = !args.empty() && args[0] == "atlas";
    const bool frames = !args.empty() && args[0] == "frames";
    if ((atlas && args.size() < 3) || (frames && args.size() != 5) || (!atlas && !frames && args.size() != 3)) {
        std::fprintf(stderr,
                     "usage: imgpack png|jpeg|jpeg-alpha|tga|jp2|j2k|gif|gif-interlaced <picture> <output>\n"
                     "       imgpack atlas <output.png> <picture>...\n"
                     "       imgpack frames <picture> <frames> <crop> <output_anim.dat>\n");
        return 2;
    }
    try {
        if (atlas)
            PackAtlas(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
        else if (frames)
            PackFrames(args[1], args[2], args[3], args[4]);
        else
            PackOne(args[0], args[1], args[2]);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "imgpack: %s\n", failure.message.c_str());
        return 1;
    }
    return 0;
}
