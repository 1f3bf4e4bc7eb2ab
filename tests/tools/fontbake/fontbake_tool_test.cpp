// Runs the font baker as the build does and loads what it wrote with the game's font readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/MemoryImage.h"
#include "framework/media/FontData.h"
#include "framework/media/ImageFont.h"
#include "framework/media/ImageLib.h"
#include "platform/font_raster.h"
#include "tests/framework/media/font_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/tool_run.h"
#include "tools/fontbake/bake.h"

namespace {

// The tests need the DejaVu faces installed here. The baker and the expected values read the same
// files, so the comparisons hold for whichever release of the fonts is present.
const char kFaces[] = "/usr/share/fonts/truetype/dejavu";

// Writes the job file and bakes the one job called name. The last two arguments are the folder for
// the sheets and descriptors and the one for the strips' width files; neither is made beforehand,
// which lets a test check that a refused job leaves no out folder.
tool_test::ToolRun Bake(const test_support::TempFolder& temp, const std::string& jobs, const std::string& name) {
    temp.write("fonts.txt", jobs);
    return tool_test::RunTool(HARVORA_FONTBAKE_TOOL, temp,
                              {temp.file("fonts.txt"), name, kFaces, temp.file("out/data/fonts"), temp.file("out/loose")});
}

// Layer images come from the PNG files themselves.
class PngApp : public font_test::FontTestApp {
public:
    // Decodes the file anew on each call and keeps no cache by path, so an image handed out is
    // always a new one and created is set to true. When the file cannot be loaded the reference
    // stays empty and created is left untouched.
    Lumo::SharedImageRef AcquireSharedImage(const std::string& path, const std::string&, bool* created) override
    {
        Lumo::SharedImageRef ref;
        if (Lumo::MemoryImage* image = Load(path)) {
            ref = image;
            if (created != nullptr)
                *created = true;
        }
        return ref;
    }
    // Gives null when the PNG cannot be decoded. Otherwise the image belongs to this object, and
    // the returned pointer must not be deleted or used after it is gone.
    Lumo::MemoryImage* Load(const std::string& path)
    {
        Lumo::ImagePtr decoded = Lumo::LoadPngImage(path);
        if (!decoded)
            return nullptr;
        auto image = std::make_unique<Lumo::MemoryImage>();
        image->SetBits(decoded->GetBits(), decoded->GetWidth(), decoded->GetHeight());
        images.push_back(std::move(image));
        return images.back().get();
    }

    // Holding the images by unique_ptr keeps the pointers handed out valid when the vector grows.
    std::vector<std::unique_ptr<Lumo::MemoryImage>> images;
};

// The baked font is loaded with the game's reader and measured against the same face opened
// directly at 20 pixels, so no metric is written down as a fixed number.
TEST(FontbakeToolTest, ASmallJobHasTheFacesMetricsKerningAndTaggedShadow)
{
    test_support::TempFolder temp;
    // The first line must be skipped as a comment. The character set holds both quotes and a
    // backslash, which have a meaning in quoted text and must come through the job file and the
    // descriptor unharmed.
    const tool_test::ToolRun run =
        Bake(temp, "# a comment\nsmall DejaVuSans.ttf 20 chars=AVT'\"\\o shadow=1,2,0.5 shadow_tag=shadow\n", "small");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(temp.exists("out/data/fonts/small.png.bak"));
    EXPECT_FALSE(temp.exists("out/data/fonts/small.txt.bak"));

    // Declared before the font so that it is destroyed after it: the layer images belong to the
    // app.
    PngApp app;
    Lumo::ImageFont font(&app, temp.file("out/data/fonts/small.txt"));
    ASSERT_TRUE(app.errors.empty()) << app.errors[0];
    ASSERT_TRUE(font.GetFontData()->loaded);
    ASSERT_EQ(font.GetActiveLayers().size(), 1u) << "the shadow is drawn only for its tag";

    auto face = platform::RasterFont::open_file(std::string(kFaces) + "/DejaVuSans.ttf", 20);
    ASSERT_NE(face, nullptr);
    const Lumo::FontLayer& main = font.GetFontData()->layers.front();
    EXPECT_EQ(main.ascent, face->metrics().ascent);
    EXPECT_EQ(main.height, face->metrics().ascent + face->metrics().descent);
    int kerned = 0;
    // The trailing space is not in chars=, yet the font must have it with the face's advance.
    for (const char c : std::string("AVT'\"\\o ")) {
        const Lumo::CharData* data = main.FindChar(static_cast<unsigned char>(c));
        ASSERT_NE(data, nullptr) << c;
        EXPECT_EQ(data->width, face->advance(static_cast<unsigned char>(c))) << c;
        // A space has no ink, so the cell test is for the other characters.
        if (c != ' ') {
            EXPECT_GT(data->imageRect.width, data->width) << c << ": the glyph's cell with its margins";
        }
        for (const char next : std::string("AVT'\"\\o")) {
            // A pair the face does not kern may be missing from the map; that counts as 0, just as
            // an entry of 0 would.
            const int expected = face->kerning(static_cast<unsigned char>(c), static_cast<unsigned char>(next));
            const auto found = data->kerningOffsets.find(static_cast<unsigned char>(next));
            EXPECT_EQ(found == data->kerningOffsets.end() ? 0 : found->second, expected) << c << next;
            // Adds 1 for a pair with kerning. Without this count the loop would also pass for a
            // font with no kerning at all, since 0 would equal 0 throughout.
            kerned += expected != 0;
        }
    }
    EXPECT_GT(kerned, 0) << "the face kerns some of these pairs (A V, T o)";
    EXPECT_EQ(font.MeasureString(L"AV"),
              face->advance('A') + face->advance('V') + face->kerning('A', 'V'));

    EXPECT_TRUE(font.AddTag("shadow"));
    // The set of active layers went from one to two only after the tag was added and the font
    // prepared again, so the count is read after this call.
    font.Prepare();
    ASSERT_EQ(font.GetActiveLayers().size(), 2u);
    const Lumo::FontLayer& shadow = font.GetFontData()->layers.back();
    EXPECT_EQ(shadow.offset.x, 1);
    EXPECT_EQ(shadow.offset.y, 2);
    // An alpha of 0.5 gives 0.5 * 255 = 127.5, cut down to 127 and not rounded up to 128.
    EXPECT_EQ(shadow.colorMult.alpha, 127);
    EXPECT_EQ(shadow.colorMult.red, 0);
}

TEST(FontbakeToolTest, AStripHasAWidthFileTheGameReads)
{
    test_support::TempFolder temp;
    const tool_test::ToolRun run = Bake(temp, "digits DejaVuSans-Bold.ttf 18 strip=+-0123456789%x color=F6C945\n", "digits");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A strip has no descriptor beside its sheet; the widths go to the loose folder instead and
    // are read from there below.
    EXPECT_FALSE(temp.exists("out/data/fonts/digits.txt"));
    PngApp app;
    Lumo::MemoryImage* strip = app.Load(temp.file("out/data/fonts/digits.png"));
    ASSERT_NE(strip, nullptr);
    auto face = platform::RasterFont::open_file(std::string(kFaces) + "/DejaVuSans-Bold.ttf", 18);
    EXPECT_EQ(strip->GetHeight(), face->metrics().ascent + face->metrics().descent);
    auto font = Lumo::ImageFont::ImageFontWithImage(strip, temp.file("out/loose/digits_widths.txt"));
    ASSERT_TRUE(font->GetFontData()->loaded);
    EXPECT_EQ(font->GetAscent(), face->metrics().ascent);
    // The width is the plain sum of the four advances, with no kerning term, unlike the layered
    // font above.
    EXPECT_EQ(font->MeasureString(L"+12%"),
              face->advance('+') + face->advance('1') + face->advance('2') + face->advance('%'));
    // Gold glyphs: every pixel with coverage has the strip's colour.
    const std::uint32_t* bits = strip->GetBits();
    int inked = 0;
    for (int i = 0; i < strip->GetWidth() * strip->GetHeight(); ++i) {
        // The top byte is alpha. Pixels without coverage are skipped because their colour is never
        // seen.
        if ((bits[i] >> 24) == 0) continue;
        ++inked;
        // The colour must match exactly even on soft edges: coverage is held in alpha alone and is
        // not multiplied into red, green and blue.
        EXPECT_EQ(bits[i] & 0xFFFFFF, 0xF6C945u);
    }
    // Guards the loop above, which would pass on a wholly transparent sheet.
    EXPECT_GT(inked, 0);
}

TEST(FontbakeToolTest, BadJobsAreRefusedWithFileAndLine)
{
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"good DejaVuSans.ttf 4", ":2: pixel size \"4\" is not a whole number from 6 to 96"},
        {"good DejaVuSans.ttf 12", ":2: font good given twice (first on line 1)"},
        {"Bad DejaVuSans.ttf 12", ":2: font name \"Bad\" is not lower-case"},
        {"other DejaVuSans.ttf 12 size=3", ":2: unknown key \"size\""},
        {"other DejaVuSans.ttf 12 shadow=1,1", ":2: shadow \"1,1\" is not dx,dy,alpha"},
        {"other DejaVuSans.ttf 12 shadow=1,1,0.5", ":2: a shadow needs its shadow_tag="},
        {"other DejaVuSans.ttf 12 outline=1", ":2: an outline needs its outline_color="},
        {"other DejaVuSans.ttf 12 strip=12 shadow=1,1,1 shadow_tag=s", ":2: a strip has one layer"},
        {"other ../DejaVuSans.ttf 12", ":2: face \"../DejaVuSans.ttf\" is not a .ttf file name"},
    };
    for (const Case& c : cases) {
        test_support::TempFolder temp;
        const tool_test::ToolRun run = Bake(temp, std::string("good DejaVuSans.ttf 12\n") + c.line + "\n", "good");
        EXPECT_EQ(run.exitCode, 1) << c.line;
        // Searching backwards from position 0 makes this a test of the beginning: the error must
        // open with the job file's path and the message, and may go on after it.
        EXPECT_EQ(run.err.rfind(temp.file("fonts.txt") + c.message, 0), 0u) << c.line << ": " << run.err;
        EXPECT_FALSE(temp.exists("out/data/fonts/good.txt")) << c.line;
    }
    test_support::TempFolder temp;
    // No single line is at fault here, so the message carries the file name without a line number,
    // and it is compared whole.
    EXPECT_EQ(Bake(temp, "good DejaVuSans.ttf 12\n", "missing").err, temp.file("fonts.txt") + ": no font job named missing\n");
    // The job line is well formed, but the face is not in the folder, so the failure comes from
    // opening it.
    EXPECT_EQ(Bake(temp, "good DejaVuNone.ttf 12\n", "good").exitCode, 1);
    EXPECT_FALSE(temp.exists("out/data/fonts/good.txt"));
}

// A face whose metrics are damaged (found by fuzzing the font rasteriser) once made a sheet of
// half a gigabyte and ended in "cannot write". It is refused by name before anything is made.
TEST(FontbakeToolTest, AFaceOfDamagedMetricsIsRefusedByNameAndNothingIsWritten)
{
    test_support::TempFolder temp;
    const std::string faces = temp.make_folder("faces");
    std::filesystem::copy_file(std::string(HARVORA_TEST_FIXTURES) + "/platform/glyph_of_huge_outline.ttf",
                               faces + "/Damaged.ttf");
    // One layered font and one strip, as both kinds must refuse the face.
    for (const char* job : {"sans12 Damaged.ttf 12\n", "digits Damaged.ttf 12 strip=0123456789\n"}) {
        SCOPED_TRACE(job);
        const std::string name = std::string(job).substr(0, std::string(job).find(' '));
        temp.write("fonts.txt", job);
        // Bake always passes the system's face folder, so the tool is run directly with the folder
        // that holds the damaged face.
        const tool_test::ToolRun run = tool_test::RunTool(
            HARVORA_FONTBAKE_TOOL, temp, {temp.file("fonts.txt"), name, faces, temp.file("out/data/fonts"), temp.file("out/loose")});
        EXPECT_EQ(run.exitCode, 1);
        // Only the beginning and the end of the message are fixed; the measured values between
        // them are left open. The limit follows from the job's size: 4 ems of 12 pixels are 48.
        const std::string expected = "fontbake: the face " + faces + "/Damaged.ttf has damaged metrics: a";
        EXPECT_EQ(run.err.rfind(expected, 0), 0u) << run.err;
        EXPECT_NE(run.err.find("(at most 48 pixels, 4 ems, is sane)\n"), std::string::npos) << run.err;
        EXPECT_FALSE(temp.exists("out")) << "nothing is written";
    }
}

// Values beyond the range stop at its ends and do not wrap. Cut to eight bits, 200 would turn into
// -56 and -300 into -44, moving glyphs the wrong way or by the wrong amount.
TEST(FontbakeToolTest, KerningIsClampedToASignedByte)
{
    EXPECT_EQ(harvora::tools::ClampKerning(-300), -128);
    EXPECT_EQ(harvora::tools::ClampKerning(-128), -128);
    EXPECT_EQ(harvora::tools::ClampKerning(-3), -3);
    EXPECT_EQ(harvora::tools::ClampKerning(127), 127);
    EXPECT_EQ(harvora::tools::ClampKerning(200), 127);
}

}  // namespace
