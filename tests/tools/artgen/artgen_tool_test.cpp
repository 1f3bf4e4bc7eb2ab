// Runs artgen on recipes of its own and on the shipped ones, and checks what it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tools/artgen/Recipe.h"
#include "tests/tools/tool_run.h"

namespace {

using test_support::TempFolder;
using tool_test::ToolRun;

// The ink stands here in small letters and comes out as #4A3728 in the SVG, so the palette's
// letter case is not kept.
const char kPalette[] = "# test colours\nink\t#4a3728\nsun\t#F6C945\nsky\t#9FD3F0\n";

// Arguments go by position: palette, recipe, output folder, then the names of images to make, if
// any.
ToolRun RunArtgen(const TempFolder& temp, const std::vector<std::string>& arguments) {
    return tool_test::RunTool(HARVORA_ARTGEN_TOOL, temp, arguments);
}

TEST(ArtgenToolTest, WritesTheShapesOfEachImageAsSvg) {
    TempFolder temp;
    temp.write("palette.txt", kPalette);
    temp.write("art.txt",
               "image dot 10 8\n"
               "circle cx=5 cy=4 r=3.25 fill=sun stroke=ink\n"
               "\n"
               "# the bar grows over three frames\n"
               "image bar 20 4 frames=3\n"
               "rect x=0 y=0 w=0~20 h=4 r=1 fill=sky>sun opacity=0.5\n"
               "use image=dot dx=-1 dy=0\n");
    const ToolRun run = RunArtgen(temp, {temp.file("palette.txt"), temp.file("art.txt"), temp.file("out")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The file is compared whole. The recipe gives the circle no stroke width, join or cap, so the
    // 2 and the two "round" values are the tool's defaults.
    EXPECT_EQ(temp.read("out/dot.svg"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"8\" viewBox=\"0 0 10 8\">\n"
              "  <circle cx=\"5\" cy=\"4\" r=\"3.25\" fill=\"#F6C945\" stroke=\"#4A3728\" stroke-width=\"2\" "
              "stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n"
              "</svg>\n");
    const std::string bar = temp.read("out/bar.svg");
    // Three frames of height 4 make a column 12 high, and the third frame is moved down by 2 x 4 =
    // 8. The width goes 0, 10, 20, and the fill sky>sun becomes a gradient that the rectangle
    // refers to by its id.
    EXPECT_NE(bar.find("width=\"20\" height=\"12\" viewBox=\"0 0 20 12\""), std::string::npos) << bar;
    // The frames stack downwards, each clipped to its cell, the width going from 0 to 20.
    for (const char* expected :
         {"<g transform=\"translate(0 8)\" clip-path=\"url(#f2)\">", "width=\"0\" height=\"4\"",
          "width=\"10\" height=\"4\"", "width=\"20\" height=\"4\"", "stop-color=\"#9FD3F0\"",
          "fill=\"url(#g3)\"", "opacity=\"0.5\"", "<g transform=\"translate(-1 0)\">"})
        EXPECT_NE(bar.find(expected), std::string::npos) << expected << "\n" << bar;
    EXPECT_FALSE(temp.exists("out/dot.svg.bak"));
}

// A returning number reaches its last value at half the frames and comes back: the expected values
// follow 2 x frame / frames, mirrored above 1. Three frames of 0^6 stand at 0, 2/3 and 4/3, the
// last mirrored to 2/3, which gives 0, 4, 4. A plain range divides by frames - 1 instead and ends
// on its last value. A single frame gives the first value.
TEST(ArtgenToolTest, AStepReturnsToItsStartOverTheColumn) {
    // The list of values needs as many entries as there are frames, because the loop indexes it by
    // frame number.
    struct Case {
        artgen::FrameNumber number;
        int frames;
        std::vector<double> values;
    } cases[] = {
        {{0, 8, true}, 4, {0, 4, 8, 4}},
        {{0, 8, true}, 2, {0, 8}},
        {{2, -4, true}, 6, {2, 0, -2, -4, -2, 0}},
        {{0, 6, true}, 3, {0, 4, 4}},
        {{5, 9, true}, 1, {5}},
        {{0, 9, false}, 4, {0, 3, 6, 9}},
    };
    for (const Case& c : cases) {
        for (int frame = 0; frame < c.frames; ++frame)
            EXPECT_NEAR(c.number.At(frame, c.frames), c.values[static_cast<std::size_t>(frame)], 1e-9)
                << c.number.first << (c.number.returns ? "^" : "~") << c.number.last << " frame " << frame << " of " << c.frames;
    }

    // Written a^b in a recipe: the feet of a walk, out and back in, frame by frame.
    TempFolder temp;
    temp.write("palette.txt", kPalette);
    temp.write("art.txt", "image walk 8 4 frames=4\nrect x=0 y=0 w=0^8 h=4 fill=sun\n");
    const ToolRun run = RunArtgen(temp, {temp.file("palette.txt"), temp.file("art.txt"), temp.file("out")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string walk = temp.read("out/walk.svg");
    std::size_t at = 0;
    for (const char* width : {"0", "4", "8", "4"}) {
        // The search starts one past the last match, so the widths must follow in this order and
        // the closing 4 has to be a second one after the 8.
        at = walk.find(std::string("width=\"") + width + "\" height=\"4\" fill=", at);
        ASSERT_NE(at, std::string::npos) << "frame of width " << width << "\n" << walk;
        ++at;
    }
}

// The shipped recipes run twice, into two folders, and the results are compared by file name. The
// recipes share both folders, so images of one name in two recipes would land on one file.
TEST(ArtgenToolTest, TheShippedRecipesGiveTheSameBytesEveryRun) {
    TempFolder temp;
    // Appended, not concatenated: GCC 12 at -O2 misreads string + "text" as a copy out of bounds.
    std::string art = HARVORA_SOURCE_ROOT;
    art += "/content/art";
    std::string procedural = art;
    procedural += "/procedural";
    std::vector<std::string> recipes;
    for (const auto& entry : std::filesystem::directory_iterator(procedural))
        if (entry.path().extension() == ".txt") recipes.push_back(entry.path().string());
    // Without a recipe the loops below would pass with nothing checked. The count at the end
    // guards the comparison in the same way.
    ASSERT_FALSE(recipes.empty());
    for (const std::string& recipe : recipes) {
        for (const char* out : {"first", "second"}) {
            const ToolRun run = RunArtgen(temp, {art + "/palette.txt", recipe, temp.file(out)});
            ASSERT_EQ(run.exitCode, 0) << recipe << ": " << run.err;
        }
    }
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp.file("first"))) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(temp.read("first/" + name), temp.read("second/" + name)) << name;
        ++compared;
    }
    EXPECT_GT(compared, 40);
}

// One faulty recipe and the text that must follow the tool's name and the recipe's path in the
// error output, line number included.
struct BadRecipe {
    const char* recipe;
    const char* message;  // after "artgen: <file>"
};

// The faulty lines come first in the file, so their line numbers count from 1 whatever is added
// behind them.
TEST(ArtgenToolTest, AFaultyRecipeNamesFileAndLineAndWritesNothing) {
    const BadRecipe cases[] = {
        {"rect x=0 y=0 w=1 h=1 fill=sun\n", ":1: a shape before the first \"image\" line"},
        {"image a 4 4\n\nrect x=0 y=0 w=1 h=1 fill=rose\n", ":3: \"fill\": no colour \"rose\" in the palette"},
        {"image a 4 4\nrect x=0 y=0 w=1 fill=sun\n", ":2: \"rect\" needs \"h\""},
        {"image a 4 4\nrect x=0 y=0 w=1 h=one fill=sun\n", ":2: \"h\" is not a number, a range a~b or a step a^b: \"one\""},
        {"image a 4 4 frames=2\nrect x=0 y=0 w=1^ h=1 fill=sun\n", ":2: \"w\" is not a number, a range a~b or a step a^b: \"1^\""},
        {"image a 4 4\nrect x=0 y=0 w=1^4 h=1 fill=sun\n", ":2: \"w\" changes over frames the image does not have"},
        {"image a 4 4\nstar x=0 fill=sun\n", ":2: unknown shape \"star\""},
        {"image a 4 4\ncircle cx=1 cy=1 r=1\n", ":2: \"circle\" has neither fill nor stroke"},
        {"image a 4 4\npath d=M0,0L4,4/><x stroke=ink\n", ":2: \"d\" holds the character '/'"},
        {"image a 4 4\nuse image=b\n", ":2: \"use\" names no earlier image \"b\""},
        {"image a 4 4\nuse image=a\n", ":2: image \"a\" uses itself"},
        {"image a 0 4\n", ":1: the size of \"a\" is not two whole numbers from 1 to 1024"},
        {"image a 4 400 frames=3\n", ":1: the frames of \"a\" are taller than 1024 together"},
        {"image a 4 4\nline x1=0 y1=0 x2=4 y2=4 stroke=ink\nimage a 4 4\n", ":3: image \"a\" is defined twice"},
        {"image a 4 4\nrect x=0 y=0 w=1 h=1 fill=sun opacity=2\n", ":2: \"opacity\" lies outside 0..1"},
        {"image a 4 4\nrect x=0 y=0 w=1~4 h=1 fill=sun\n", ":2: \"w\" changes over frames the image does not have"},
        {"image a 4 4\nrect x=0 x=1 y=0 w=1 h=1 fill=sun\n", ":2: key \"x\" given twice"},
        {"image a 4 4\ncircle cx=1 cy=1 r=1 w=3 fill=sun\n", ":2: unknown key \"w\""},
        {"image a 4 4\npoly points=0,0,4,4,\"4,0\" stroke=ink\n", ":2: \"points\" holds the character '\"'"},
    };
    for (const BadRecipe& bad : cases) {
        // A case has its own folder, so an output folder found at the end cannot come from the
        // case before.
        TempFolder temp;
        temp.write("palette.txt", kPalette);
        // A good image after the fault: nothing at all is written.
        const std::string recipe = temp.write("art.txt", std::string(bad.recipe) + "image ok 2 2\ncircle cx=1 cy=1 r=1 fill=sun\n");
        const ToolRun run = RunArtgen(temp, {temp.file("palette.txt"), recipe, temp.file("out")});
        EXPECT_EQ(run.exitCode, 1) << bad.recipe;
        EXPECT_NE(run.err.find("artgen: " + recipe + bad.message), std::string::npos)
            << bad.recipe << "\ngot: " << run.err;
        EXPECT_FALSE(temp.exists("out")) << bad.recipe;
    }
}

TEST(ArtgenToolTest, AFaultyPaletteOrUnknownImageIsRefused) {
    TempFolder temp;
    temp.write("art.txt", "image a 2 2\ncircle cx=1 cy=1 r=1 fill=sun\n");
    const std::string palette = temp.write("palette.txt", "sun\t#F6C945\nsky\t#9FD3F\n");
    ToolRun run = RunArtgen(temp, {palette, temp.file("art.txt"), temp.file("out")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(palette + ":2: colour \"#9FD3F\" is not #RRGGBB"), std::string::npos) << run.err;

    temp.write("palette.txt", kPalette);
    // The same path now holds a good palette and the recipe is good, but the last argument asks
    // for an image it does not define. The output folder must be missing after both runs.
    run = RunArtgen(temp, {palette, temp.file("art.txt"), temp.file("out"), "b"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("no image \"b\""), std::string::npos) << run.err;
    EXPECT_FALSE(temp.exists("out"));
}

}  // namespace
