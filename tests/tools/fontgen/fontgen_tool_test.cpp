// Runs the bitmap-font tool as the build does and loads what it wrote as image fonts.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/MemoryImage.h"
#include "framework/media/FontData.h"
#include "framework/media/ImageFont.h"
#include "framework/media/ImageLib.h"
#include "tests/framework/media/font_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

// Only the successful run needs this font to exist; the missing-font case names a file of its own.
// RunTool starts the tool in a shell, and PngApp then feeds the written PNG files to ImageFont.
const char kFace[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Single quotes make the shell take the text literally, so "DejaVu Sans" stays one argument. The
// text itself must hold no single quote, which would end the quoting early.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

int RunTool(const test_support::TempFolder& temp, const std::vector<std::string>& arguments)
{
    // fontconfig's process-long caches are no leaks of the tool.
    std::string command =
        "LSAN_OPTIONS=suppressions=" + Quoted(std::string(HARVORA_SOURCE_ROOT) + "/tests/lsan.supp") + " " +
        Quoted(HARVORA_FONTGEN_TOOL);
    for (const std::string& argument : arguments)
        command += " " + Quoted(argument);
    // Error output goes to a file in the temporary folder, so a failed assertion can print it
    // through temp.read.
    command += " 2>" + Quoted(temp.file("tool.err"));
    const int status = std::system(command.c_str());
    // std::system gives a wait status, not an exit code. A failed start or an end by signal
    // becomes -1, which equals none of the codes the tests expect.
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Layer images come from the PNG files themselves.
class PngApp : public font_test::FontTestApp {
public:
    // Decodes the file anew on every call and sets created only on success; a failed load gives
    // back an empty reference.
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
    // The returned pointer is owned by images and stays valid only while the app lives.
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

    // Held by unique_ptr so that growth of the vector moves the pointers, not the images that
    // fonts already refer to.
    std::vector<std::unique_ptr<Lumo::MemoryImage>> images;
};

TEST(FontgenToolTest, WritesADescriptorAndAWidthFileThatLoad)
{
    test_support::TempFolder temp;
    ASSERT_EQ(RunTool(temp, {kFace, "DejaVu Sans", "16", temp.file("fonts"), "sans16"}), 0) << temp.read("tool.err");
    // Declared before the fonts so that it is destroyed after them, as they use its images.
    PngApp app;
    Lumo::ImageFont font(&app, temp.file("fonts/sans16.txt"));
    EXPECT_TRUE(app.errors.empty()) << (app.errors.empty() ? "" : app.errors[0]);
    ASSERT_TRUE(font.GetFontData()->loaded);
    EXPECT_EQ(font.GetPointSize(), 12);
    EXPECT_EQ(font.GetActiveLayers().size(), 1u);
    EXPECT_GE(font.GetHeight(), 16);
    EXPECT_GT(font.GetAscent(), font.GetHeight() / 2);

    Lumo::MemoryImage* strip = app.Load(temp.file("fonts/sans16.png"));
    ASSERT_NE(strip, nullptr);
    // The second way in: the bare strip with its width file, without the descriptor. Both must
    // measure text alike.
    auto plain = Lumo::ImageFont::ImageFontWithImage(strip, temp.file("fonts/sans16_widths.txt"));
    ASSERT_TRUE(plain->GetFontData()->loaded);
    for (const std::wstring text : {L"Hello, World!", L"\u00C9t\u00E9 \\ 'quoted' \"text\"", L"W"}) {
        EXPECT_GT(font.MeasureString(text), 0);
        EXPECT_EQ(font.MeasureString(text), plain->MeasureString(text));
    }
    EXPECT_EQ(font.GetAscent(), plain->GetAscent());
    EXPECT_GT(font.MeasureString(L"WWW"), font.MeasureString(L"iii"));

    EXPECT_TRUE(font.AddTag("shadow"));
    font.Prepare();
    EXPECT_EQ(font.GetActiveLayers().size(), 2u) << "the shadow layer";
    EXPECT_EQ(font.GetActiveLayers()[1]->baseLayer->baseOrder, -1);
}

TEST(FontgenToolTest, RefusesBadArguments)
{
    test_support::TempFolder temp;
    // Exit code 2 stands for a bad command line, here too few arguments or a size of 2; 1 stands
    // for a font file that is not there.
    EXPECT_EQ(RunTool(temp, {kFace}), 2);
    EXPECT_EQ(RunTool(temp, {kFace, "DejaVu Sans", "2", temp.file("fonts"), "x"}), 2);
    EXPECT_EQ(RunTool(temp, {temp.file("none.ttf"), "DejaVu Sans", "16", temp.file("fonts"), "x"}), 1);
    EXPECT_FALSE(temp.exists("fonts/x.txt"));
}

}  // namespace
