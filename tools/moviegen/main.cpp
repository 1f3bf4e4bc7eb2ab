// moviegen: makes the logo movie of the content, an Ogg Theora file, from a picture.
//
//     moviegen <picture> <out.ogv>
//
// The movie is 800 x 600 pixels, the game's window, 12 frames a second, 48 frames
// (LogoFrames.h): a movie widget of the window's size shows it pixel for pixel, so the picture
// keeps its pixels and its place. The picture is read with the game's own loaders; a larger one is shrunk to fit the
// frame. The encoder runs on one thread with a fixed stream number and no time in its headers,
// so the same picture gives the same bytes on every build.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/media/ImageLib.h"
#include "tools/moviegen/LogoFrames.h"
#include "tools/moviegen/TheoraWriter.h"
#include "tools/tool_output/OutputFile.h"

namespace {

constexpr int kWidth = 800;  // the picture; the writer pads the frame to a multiple of 16
constexpr int kHeight = 600;
constexpr int kRate = 12;
constexpr int kFrames = 48;
constexpr int kQuality = 48;  // of 63

struct Failure {
    std::string message;
};

void MakeMovie(const std::string& input, const std::string& output)
{
    const Lumo::ImagePtr image = Lumo::LoadImageByName(input, false);
    if (!image)
        throw Failure{input + ": not a picture the game's loaders read"};
    moviegen::Picture picture;
    picture.width = image->GetWidth();
    picture.height = image->GetHeight();
    const std::uint32_t* bits = image->GetBits();
    picture.argb.assign(bits, bits + static_cast<std::size_t>(picture.width) * picture.height);
    picture = moviegen::FitPicture(picture, kWidth, kHeight);

    moviegen::TheoraWriter writer({.width = kWidth, .height = kHeight, .rateNumerator = kRate, .quality = kQuality});
    for (int index = 0; index < kFrames; ++index)
        writer.Add(moviegen::LogoFrame(picture, index, kFrames, kWidth, kHeight), index == kFrames - 1);
    if (!tool_output::WriteOutput(output, writer.Bytes()))
        throw Failure{output + ": cannot be written"};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: moviegen <picture> <out.ogv>\n");
        return 2;
    }
    try {
        MakeMovie(argv[1], argv[2]);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "moviegen: %s\n", failure.message.c_str());
        return 1;
    } catch (const std::runtime_error& failure) {
        std::fprintf(stderr, "moviegen: %s\n", failure.what());
        return 1;
    }
    return 0;
}
