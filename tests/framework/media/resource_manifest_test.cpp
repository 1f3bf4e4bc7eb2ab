/*
 * Checks how ResourceManager turns XML resource manifests into image, sound and font records, and
 * how the value parsers beneath it read single attributes. The fixture tests write a small
 * manifest into a temporary folder, pass its path to ReadManifestFile, and then look up the
 * records by id or compare the recorded error text. Defaults set by SetDefaults and the first
 * error both live in the manager, so tests that read two manifests with one manager depend on the
 * order of the reads. The tests at the end call the parsers directly, without a manager or a file.
 */
#include "framework/media/ResourceManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/base/StringUtils.h"
#include "framework/display/ImageHost.h"
#include "framework/media/ManifestValues.h"
#include "tests/framework/media/media_test_util.h"
#include "tests/support/temp_folder.h"

namespace {

using Lumo::ResourceManager;
using ImageRes = ResourceManager::ImageRes;
using SoundRes = ResourceManager::SoundRes;
using FontRes = ResourceManager::FontRes;

// Only answers whether the display runs the 3-D renderer.
class DisplayModeHost : public media_test::QuietImageHost {
public:
    explicit DisplayModeHost(bool accelerated) : accelerated_(accelerated) {}
    bool Is3DAccelerated() const override { return accelerated_; }

private:
    bool accelerated_;
};

// GoogleTest builds a new fixture object for each test, so every test works in its own temp_
// folder and its manifests cannot meet those of another test.
class ManifestTest : public testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) { return temp_.write(name, text); }

    // Gives null both for an id that is not in the map and for an entry of another record type.
    // The pointer still belongs to the map's smart pointer, so it must not be used after the
    // manager is gone.
    template <typename T>
    static const T* Find(const ResourceManager::ResMap& map, const std::string& id) {
        auto it = map.find(id);
        return it == map.end() ? nullptr : dynamic_cast<const T*>(it->second.get());
    }
    const ImageRes* Image(const ResourceManager& m, const std::string& id) { return Find<ImageRes>(m.GetImageMap(), id); }
    const SoundRes* Sound(const ResourceManager& m, const std::string& id) { return Find<SoundRes>(m.GetSoundMap(), id); }
    const FontRes* Font(const ResourceManager& m, const std::string& id) { return Find<FontRes>(m.GetFontMap(), id); }

    // Flattens a group to "kind:id" strings, so one comparison covers kind, id and order; an image
    // with the id button becomes "0:button". An unknown group gives an empty list, just as a group
    // without entries would.
    std::vector<std::string> GroupIds(const ResourceManager& manager, const std::string& group) {
        std::vector<std::string> ids;
        if (const ResourceManager::ResList* list = manager.GetGroupEntries(group))
            for (const ResourceManager::BaseRes* res : *list) ids.push_back(std::to_string(res->kind) + ":" + res->id);
        return ids;
    }

    test_support::TempFolder temp_;
};

// Entries without an id take one from their path: the folder and the extension fall away, so
// images/button.png becomes button. The system font has neither and keeps its whole path, marker
// included, as its id.
TEST_F(ManifestTest, EveryKindWithItsDefaults) {
    const std::string file = Write("res.xml",
                                   "<?xml version=\"1.0\"?>\n"
                                   "<ResourceManifest>\n"
                                   "  <!-- the menu -->\n"
                                   "  <Resources id=\"menu\">\n"
                                   "    <Image path=\"images/button.png\"/>\n"
                                   "    <Sound path=\"sounds/click.ogg\"></Sound>\n"
                                   "    <Font path=\"fonts/main.txt\"/>\n"
                                   "    <Font path=\"!sys:Arial\" size=\"12\"/>\n"
                                   "  </Resources>\n"
                                   "</ResourceManifest>\n");
    // No image host is passed: reading a manifest only declares resources here, so the test needs
    // no display.
    ResourceManager manager(nullptr);
    ASSERT_TRUE(manager.ReadManifestFile(file)) << manager.GetLastErrorText();
    EXPECT_FALSE(manager.HasError());

    const ImageRes* image = Image(manager, "button");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->kind, ResourceManager::kImageRes);
    EXPECT_EQ(image->group, "menu");
    EXPECT_EQ(image->path, "images/button.png");
    EXPECT_FALSE(image->programMade);
    // These two start out true, unlike the flags below, because their attributes (noalpha and
    // nopal) switch something off.
    EXPECT_TRUE(image->autoFindAlpha);
    EXPECT_TRUE(image->palettize);
    EXPECT_FALSE(image->useA4R4G4B4 || image->useA8R8G8B8 || image->wantSurface || image->discardBits ||
                 image->minimizeSubdivisions);
    EXPECT_EQ(image->rows, 1);
    EXPECT_EQ(image->cols, 1);
    EXPECT_EQ(image->alphaColor, 0x00FFFFFFu);
    EXPECT_EQ(image->animInfo.animType, Lumo::AnimInfo::kNone);
    EXPECT_EQ(image->alphaImagePath, "");
    EXPECT_EQ(image->variant, "");
    // The map holds the attributes as written in the tag. The id derived from the path is not
    // added, so path is the single entry.
    EXPECT_EQ(image->attributes.size(), 1u);

    const SoundRes* sound = Sound(manager, "click");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->kind, ResourceManager::kSoundRes);
    EXPECT_EQ(sound->soundId, -1);
    // The default lies outside the useful range so that a missing volume can be told from an
    // explicit volume of 0, which SoundAndFontAttributes reads as 0.0.
    EXPECT_EQ(sound->volume, -1.0);
    EXPECT_EQ(sound->pan, 0);

    const FontRes* imageFont = Font(manager, "main");
    ASSERT_NE(imageFont, nullptr);
    EXPECT_FALSE(imageFont->systemFont);
    EXPECT_EQ(imageFont->path, "fonts/main.txt");
    // Still null after a successful read, since the manifest only describes the font and does not
    // create it.
    EXPECT_EQ(imageFont->font, nullptr);

    const FontRes* systemFont = Font(manager, "!sys:Arial");
    ASSERT_NE(systemFont, nullptr);
    EXPECT_TRUE(systemFont->systemFont);
    // The marker !sys: is cut from the path but stays in the id, which is why the lookup above
    // uses the full text.
    EXPECT_EQ(systemFont->path, "Arial");
    EXPECT_EQ(systemFont->pointSize, 12);
    EXPECT_FALSE(systemFont->bold || systemFont->italic || systemFont->underline);

    // A group lists its entries in the order of the manifest, with all kinds mixed in one list;
    // the number in front is the kind (0 image, 1 sound, 2 font).
    EXPECT_EQ(GroupIds(manager, "menu"),
              (std::vector<std::string>{"0:button", "1:click", "2:main", "2:!sys:Arial"}));
}

// Uses one image with nearly every attribute, then smaller ones for the animation variants. The
// mixed case of Loop and NONE also shows that animation names are matched without regard to case.
TEST_F(ManifestTest, EveryImageAttribute) {
    const std::string file = Write(
        "res.xml",
        "<ResourceManifest><Resources id=\"g\">"
        "<SetDefaults path=\"art\\\"/>"
        "<Image id=\"full\" path=\"sheet.png\" nopal=\"0\" a4r4g4b4=\"\" ddsurface=\"\" nobits=\"\" a8r8g8b8=\"\""
        " minsubdivide=\"\" noalpha=\"\" alphaimage=\"sheet_a.png\" alphacolor=\"0xFF8000\" variant=\"red\""
        " alphagrid=\"grid.png\" rows=\"2\" cols=\"5\" anim=\"Loop\" framedelay=\"3\" begindelay=\"7\""
        " perframedelay=\"10,,30\" extra=\"kept\"/>"
        "<Image id=\"pingpong\" path=\"p.png\" cols=\"4\" anim=\"pingpong\" framedelay=\"2\" enddelay=\"9\"/>"
        "<Image id=\"mapped\" path=\"m.png\" rows=\"3\" anim=\"once\" framemap=\"2,1,0,1\"/>"
        "<Image id=\"still\" path=\"s.png\" framedelay=\"8\" perframedelay=\"1,2\" alphacolor=\"zz\"/>"
        "<Image id=\"none\" path=\"n.png\" anim=\"NONE\" framedelay=\"8\"/>"
        "</Resources></ResourceManifest>");
    ResourceManager manager(nullptr);
    ASSERT_TRUE(manager.ReadManifestFile(file)) << manager.GetLastErrorText();

    const ImageRes* full = Image(manager, "full");
    ASSERT_NE(full, nullptr);
    // The default path is written with a trailing backslash in the manifest and comes out as a
    // forward slash. It is put before the alpha image and alpha grid paths as well.
    EXPECT_EQ(full->path, "art/sheet.png");
    EXPECT_FALSE(full->palettize) << "a flag counts by its presence alone";
    EXPECT_TRUE(full->useA4R4G4B4 && full->wantSurface && full->discardBits && full->useA8R8G8B8 &&
                full->minimizeSubdivisions);
    EXPECT_FALSE(full->autoFindAlpha);
    EXPECT_EQ(full->alphaImagePath, "art/sheet_a.png");
    EXPECT_EQ(full->alphaGridPath, "art/grid.png");
    EXPECT_EQ(full->alphaColor, 0xFF8000u);
    EXPECT_EQ(full->variant, "red");
    EXPECT_EQ(full->rows, 2);
    EXPECT_EQ(full->cols, 5);
    EXPECT_EQ(full->animInfo.animType, Lumo::AnimInfo::kLoop);
    EXPECT_EQ(full->animInfo.frameDelay, 3);
    // Without a frame map a looping animation runs along one row, so the count is the 5 columns
    // and not 2 times 5 cels.
    EXPECT_EQ(full->animInfo.celCount, 5);
    // The list 10,,30 is read as 10, 0, 30. The begin delay 7 replaces the first entry, the 0
    // falls back to the frame delay 3, and the two cels the list does not reach also get 3.
    EXPECT_EQ(full->animInfo.perFrameDelay, (std::vector<std::int32_t>{7, 3, 30, 3, 3}));
    // The sum of the delays above: 7 + 3 + 30 + 3 + 3 = 46.
    EXPECT_EQ(full->animInfo.totalTime, 46);
    // An attribute the reader does not know is no error; it stays available in the map, whose keys
    // and values are wide strings.
    EXPECT_EQ(full->attributes.at(L"extra"), L"kept");
    EXPECT_EQ(full->attributes.size(), 20u);

    const ImageRes* pingpong = Image(manager, "pingpong");
    ASSERT_NE(pingpong, nullptr);
    // Four columns run forward through 0 to 3 and back through 2 and 1. Neither end is repeated,
    // so the loop does not show cel 0 or cel 3 twice in a row; that makes 2 * 4 - 2 = 6 steps.
    EXPECT_EQ(pingpong->animInfo.frameMap, (std::vector<std::int32_t>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(pingpong->animInfo.celCount, 6);
    EXPECT_EQ(pingpong->animInfo.perFrameDelay, (std::vector<std::int32_t>{2, 2, 2, 2, 2, 9}));
    // Five steps of 2 plus the end delay of 9, which replaces the delay of the last step, give 19.
    EXPECT_EQ(pingpong->animInfo.totalTime, 19);

    const ImageRes* mapped = Image(manager, "mapped");
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped->animInfo.animType, Lumo::AnimInfo::kOnce);
    EXPECT_EQ(mapped->animInfo.frameMap, (std::vector<std::int32_t>{2, 1, 0, 1}));
    // The length of the frame map decides the count here, not the 3 rows. With no framedelay each
    // step lasts the default 1, hence the total of 4 below.
    EXPECT_EQ(mapped->animInfo.celCount, 4);
    EXPECT_EQ(mapped->animInfo.totalTime, 4);

    // One image has no anim attribute and the other names NONE; both must end up the same.
    for (const char* id : {"still", "none"}) {
        const ImageRes* still = Image(manager, id);
        ASSERT_NE(still, nullptr) << id;
        EXPECT_EQ(still->animInfo.animType, Lumo::AnimInfo::kNone) << id;
        EXPECT_EQ(still->animInfo.frameDelay, 1) << id << ": animation details are ignored without an animation";
        EXPECT_TRUE(still->animInfo.perFrameDelay.empty()) << id;
    }
    EXPECT_EQ(Image(manager, "still")->alphaColor, 0x00FFFFFFu) << "a value that is no number keeps the default";
}

// The attribute nobits3d counts only on an accelerated display, nobits2d only on one that is not,
// and plain nobits in both modes.
TEST_F(ManifestTest, DiscardingBitsFollowsTheDisplayMode) {
    const std::string file = Write("res.xml",
                                   "<ResourceManifest><Resources id=\"g\">"
                                   "<Image id=\"d3\" path=\"a.png\" nobits3d=\"\"/>"
                                   "<Image id=\"d2\" path=\"b.png\" nobits2d=\"\"/>"
                                   "<Image id=\"all\" path=\"c.png\" nobits=\"\"/>"
                                   "</Resources></ResourceManifest>");
    struct Case {
        bool accelerated;
        bool d3, d2;
    } cases[] = {{true, true, false}, {false, false, true}};
    for (const Case& c : cases) {
        // Declared before the manager that receives its address, so it is destroyed after it.
        DisplayModeHost host(c.accelerated);
        ResourceManager manager(&host);
        ASSERT_TRUE(manager.ReadManifestFile(file));
        EXPECT_EQ(Image(manager, "d3")->discardBits, c.d3);
        EXPECT_EQ(Image(manager, "d2")->discardBits, c.d2);
        EXPECT_TRUE(Image(manager, "all")->discardBits);
    }
    // A manager without a host behaves as if the display were not accelerated: nobits2d takes
    // effect and nobits3d does not.
    ResourceManager withoutDisplay(nullptr);
    ASSERT_TRUE(withoutDisplay.ReadManifestFile(file));
    EXPECT_FALSE(Image(withoutDisplay, "d3")->discardBits);
    EXPECT_TRUE(Image(withoutDisplay, "d2")->discardBits);
}

// SetDefaults works from its place onward and is not undone at the end of a group or of a
// manifest. The path set in group a therefore still applies in group b and in the second file,
// while the id prefix applies until it is set to empty just before the font.
TEST_F(ManifestTest, DefaultsCarryAcrossGroupsAndManifests) {
    const std::string first = Write("first.xml",
                                    "<ResourceManifest>"
                                    "<Resources id=\"a\"><SetDefaults path=\"images\\\" idprefix=\"IMG_/\"/>"
                                    "<Image path=\"button.png\"/><Image id=\"ok\" path=\"ok.png\"/></Resources>"
                                    "<Resources id=\"b\"><Sound path=\"snd.wav\"/>"
                                    "<Image path=\"!program\"/><Image path=\"!other\" id=\"other\"/>"
                                    "<SetDefaults idprefix=\"\"/><Font path=\"f.txt\" image=\"strip.png\" tags=\"a, b\"/>"
                                    "</Resources></ResourceManifest>");
    const std::string second = Write("second.xml",
                                     "<ResourceManifest><Resources id=\"a\"><Image path=\"later.png\"/></Resources>"
                                     "</ResourceManifest>");
    ResourceManager manager(nullptr);
    ASSERT_TRUE(manager.ReadManifestFile(first)) << manager.GetLastErrorText();
    // Has to follow the first read, because it relies on the default path and the cleared prefix
    // which that read leaves in the manager.
    ASSERT_TRUE(manager.ReadManifestFile(second)) << manager.GetLastErrorText();

    // The prefix is written as IMG_/ and loses its trailing slash. It is put before ids taken from
    // the path and, as IMG_ok shows, before explicit ids too.
    ASSERT_NE(Image(manager, "IMG_button"), nullptr);
    EXPECT_EQ(Image(manager, "IMG_button")->path, "images/button.png");
    ASSERT_NE(Image(manager, "IMG_ok"), nullptr);
    ASSERT_NE(Sound(manager, "IMG_snd"), nullptr);
    EXPECT_EQ(Sound(manager, "IMG_snd")->path, "images/snd.wav");

    // A path starting with an exclamation mark gets no default folder. Only !program marks the
    // image as made by the program; !other below keeps its text as the path but leaves the flag
    // off.
    const ImageRes* program = Image(manager, "IMG_!program");
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->programMade);
    EXPECT_EQ(program->path, "!program");
    const ImageRes* other = Image(manager, "IMG_other");
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->programMade);
    EXPECT_EQ(other->path, "!other");

    const FontRes* font = Font(manager, "f");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->path, "images/f.txt");
    EXPECT_EQ(font->imagePath, "strip.png") << "the glyph strip takes no default path";
    // The tags are stored as the raw attribute text; SplitFontTags, tested further down, is what
    // cuts such a text into single tags.
    EXPECT_EQ(font->tags, "a, b");

    ASSERT_NE(Image(manager, "later"), nullptr);
    EXPECT_EQ(Image(manager, "later")->path, "images/later.png");
    // Naming group a again in the second manifest extends the existing group, so the later image
    // follows the two from the first file.
    EXPECT_EQ(GroupIds(manager, "a"), (std::vector<std::string>{"0:IMG_button", "0:IMG_ok", "0:later"}));
    EXPECT_EQ(GroupIds(manager, "b"),
              (std::vector<std::string>{"1:IMG_snd", "0:IMG_!program", "0:IMG_other", "2:f"}));
}

// The default is changed before each entry to show its forms: a folder without a slash gets one,
// an empty text removes the default, and a lone slash also counts as empty, so d.wav stays as it
// is and does not become /d.wav.
TEST_F(ManifestTest, EmptyDefaultPathClearsTheDefault) {
    const std::string file = Write("res.xml",
                                   "<ResourceManifest><Resources id=\"g\">"
                                   "<SetDefaults path=\"images\"/><Image path=\"a.png\"/>"
                                   "<SetDefaults path=\"\"/><Image path=\"b.png\" alphaimage=\"b_a.png\"/>"
                                   "<SetDefaults path=\"sub\\\"/><Image path=\"c.png\"/>"
                                   "<SetDefaults path=\"/\"/><Sound path=\"d.wav\"/>"
                                   "</Resources></ResourceManifest>");
    ResourceManager manager(nullptr);
    ASSERT_TRUE(manager.ReadManifestFile(file)) << manager.GetLastErrorText();
    EXPECT_EQ(Image(manager, "a")->path, "images/a.png");
    EXPECT_EQ(Image(manager, "b")->path, "b.png");
    EXPECT_EQ(Image(manager, "b")->alphaImagePath, "b_a.png");
    EXPECT_EQ(Image(manager, "c")->path, "sub/c.png");
    EXPECT_EQ(Sound(manager, "d")->path, "d.wav");
}

// Numbers may have leading blanks and trailing text: 12abc is read as 12 and 14pt as 14. A volume
// without any number in it keeps its default of -1.
TEST_F(ManifestTest, SoundAndFontAttributes) {
    const std::string file = Write("res.xml",
                                   "<ResourceManifest><Resources id=\"g\">"
                                   "<Sound id=\"quiet\" path=\"a.wav\" volume=\"0\" pan=\"-300\"/>"
                                   "<Sound id=\"loud\" path=\"b.wav\" volume=\" 2.5e-1\"/>"
                                   "<Sound id=\"odd\" path=\"c.wav\" volume=\"x\" pan=\"12abc\"/>"
                                   "<Font id=\"sys\" path=\"!sys:Deja Vu\" size=\" 14pt\" bold=\"no\" italic=\"\""
                                   " underline=\"0\"/>"
                                   "<Font id=\"ref\" path=\"!ref:sys\"/>"
                                   "</Resources></ResourceManifest>");
    ResourceManager manager(nullptr);
    ASSERT_TRUE(manager.ReadManifestFile(file)) << manager.GetLastErrorText();
    EXPECT_EQ(Sound(manager, "quiet")->volume, 0.0);
    EXPECT_EQ(Sound(manager, "quiet")->pan, -300);
    EXPECT_EQ(Sound(manager, "loud")->volume, 0.25);
    EXPECT_EQ(Sound(manager, "loud")->pan, 0);
    EXPECT_EQ(Sound(manager, "odd")->volume, -1.0);
    EXPECT_EQ(Sound(manager, "odd")->pan, 12);
    const FontRes* sys = Font(manager, "sys");
    EXPECT_TRUE(sys->systemFont);
    EXPECT_EQ(sys->path, "Deja Vu");
    EXPECT_EQ(sys->pointSize, 14);
    // The style flags count by being present, so even the values no, empty and 0 switch them on.
    EXPECT_TRUE(sys->bold && sys->italic && sys->underline);
    // A !ref: path is kept whole, is not treated as a system font, and therefore needs no size.
    const FontRes* ref = Font(manager, "ref");
    EXPECT_FALSE(ref->systemFont);
    EXPECT_EQ(ref->path, "!ref:sys");
}

struct ErrorCase {
    // Becomes the last part of the test's name through the lambda at the end of the instantiation,
    // so it must be unique and use only letters, digits and underscores.
    const char* name;
    std::string document;   // empty name: the manifest file is missing
    std::string error;      // without the " in File '...'" part, which the test adds
    bool fileSuffix;
    // Ids expected in the image map after the failed read; they show how far the reader got before
    // or despite the error.
    std::vector<std::string> declaredImages;
};

// A case prints as its name, not byte by byte (its padding and its strings' unused bytes
// are never set).
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Takes Write and the temporary folder from ManifestTest, while the parameter interface adds
// GetParam.
class ManifestErrorTest : public ManifestTest, public testing::WithParamInterface<ErrorCase> {};

// Runs once for each ErrorCase. It checks the whole message including its place, and then which
// images were filed all the same.
TEST_P(ManifestErrorTest, RecordsTheFirstErrorWithItsPlace) {
    const ErrorCase& c = GetParam();
    const std::string file = c.document.empty() ? temp_.file("missing.xml") : Write("res.xml", c.document);
    ResourceManager manager(nullptr);
    EXPECT_FALSE(manager.ReadManifestFile(file));
    EXPECT_TRUE(manager.HasError());
    // The message for a missing file ends with the path itself and has no line, whereas the others
    // name the line and then the file in quotes.
    const std::string expected =
        c.document.empty() ? c.error + file : c.error + (c.fileSuffix ? " in File '" + file + "'" : "");
    EXPECT_EQ(manager.GetLastErrorText(), expected);
    std::vector<std::string> images;
    // The map holds more than the case's own error would suggest at times, so the ids are compared
    // as a full list; no case expects more than one, which keeps the map's order out of the
    // result.
    for (const auto& [id, res] : manager.GetImageMap()) images.push_back(id);
    EXPECT_EQ(images, c.declaredImages);
}

const std::string kHead = "<ResourceManifest>\n<Resources id=\"g\">\n";
const std::string kTail = "</Resources>\n</ResourceManifest>\n";

INSTANTIATE_TEST_SUITE_P(
    Manifests, ManifestErrorTest,
    testing::Values(
        ErrorCase{"missing_file", "", "Resource file not found: ", false, {}},
        ErrorCase{"empty_document", " \n", "Expecting ResourceManifest tag on Line 2", true, {}},
        ErrorCase{"wrong_root", "<?xml version=\"1.0\"?>\n<Manifest>\n<Resources id=\"g\"><Image path=\"a.png\"/>"
                                "</Resources></Manifest>",
                  "Expecting ResourceManifest tag on Line 2", true, {"a"}},
        ErrorCase{"malformed", "<ResourceManifest>\n<Resources id=\"g\">\n<Image path=\"a.png\"",
                  "Unexpected End of File on Line 3", true, {}},
        ErrorCase{"invalid_section_at_root", "<ResourceManifest>\n\n<Sprite/>", "Invalid Section 'Sprite' on Line 3",
                  true, {}},
        ErrorCase{"invalid_section_in_group", kHead + "<Image path=\"a.png\"/>\n<Sprite path=\"b\"/>\n" + kTail,
                  "Invalid Section 'Sprite' on Line 4", true, {"a"}},
        ErrorCase{"text_at_root", "<ResourceManifest>\nloose words\n</ResourceManifest>",
                  "Element Not Expected 'loose words' on Line 3", true, {}},
        ErrorCase{"text_in_group", kHead + "stray\n" + kTail, "Element Not Expected 'stray' on Line 4", true, {}},
        ErrorCase{"group_without_id", "<ResourceManifest>\n<Resources>\n" + kTail, "No id specified. on Line 2",
                  true, {}},
        ErrorCase{"group_with_empty_id", "<ResourceManifest>\n<Resources id=\"\">\n" + kTail,
                  "No id specified. on Line 2", true, {}},
        ErrorCase{"content_in_entry", kHead + "<Image path=\"a.png\">text</Image>\n" + kTail,
                  "Unexpected element found. on Line 3", true, {"a"}},
        ErrorCase{"child_in_entry", kHead + "<Image path=\"a.png\"><Image path=\"b.png\"/></Image>\n" + kTail,
                  "Unexpected element found. on Line 3", true, {"a"}},
        ErrorCase{"no_path", kHead + "<Image id=\"x\"/>\n" + kTail, "No path specified. on Line 3", true, {}},
        ErrorCase{"empty_path", kHead + "<Image path=\"\"/>\n" + kTail, "No path specified. on Line 3", true, {}},
        ErrorCase{"duplicate_id", kHead + "<Image path=\"a.png\"/>\n<Sound path=\"a.wav\"/>\n</Resources>\n"
                                          "<Resources id=\"h\">\n<Image id=\"a\" path=\"other.png\"/>\n" + kTail,
                  "Resource already defined. on Line 7", true, {"a"}},
        ErrorCase{"invalid_anim", kHead + "<Image path=\"a.png\" anim=\"bounce\"/>\n" + kTail,
                  "Invalid animation type. on Line 3", true, {"a"}},
        ErrorCase{"zero_rows", kHead + "<Image path=\"a.png\" rows=\"0\" alphagrid=\"g.png\"/>\n" + kTail,
                  "Invalid rows or cols. on Line 3", true, {"a"}},
        ErrorCase{"negative_cols", kHead + "<Image path=\"a.png\" cols=\"-2\"/>\n" + kTail,
                  "Invalid rows or cols. on Line 3", true, {"a"}},
        // More cels than the largest picture has pixels on a side would only make empty cels;
        // counts like these must not reach the animation tables.
        ErrorCase{"huge_rows", kHead + "<Image path=\"a.png\" rows=\"2000000000\" anim=\"pingpong\"/>\n" + kTail,
                  "Invalid rows or cols. on Line 3", true, {"a"}},
        ErrorCase{"huge_cols", kHead + "<Image path=\"a.png\" cols=\"99999999999\" anim=\"loop\" enddelay=\"5\"/>\n" + kTail,
                  "Invalid rows or cols. on Line 3", true, {"a"}},
        ErrorCase{"font_without_size", kHead + "<Font path=\"!sys:Arial\"/>\n" + kTail,
                  "SysFont needs point size on Line 3", true, {}},
        ErrorCase{"font_size_zero", kHead + "<Font path=\"!sys:Arial\" size=\"0\"/>\n" + kTail,
                  "SysFont needs point size on Line 3", true, {}}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// A refused count leaves the already filed record with one cel each way.
TEST_F(ManifestTest, RefusedRowsOrColsLeaveTheFiledRecordWithOneCel) {
    // The last pair has a valid cols of 4, yet cols must also stay 1: rows and cols are accepted
    // or refused together.
    for (const char* attributes : {"rows=\"0\"", "cols=\"-3\"", "rows=\"2000000000\" cols=\"4\""}) {
        SCOPED_TRACE(attributes);
        const std::string path =
            Write("m.xml", kHead + "<Image path=\"a.png\" " + attributes + "/>\n" + kTail);
        ResourceManager manager(nullptr);
        EXPECT_FALSE(manager.ReadManifestFile(path));
        const ImageRes* image = Image(manager, "a");
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->rows, 1);
        EXPECT_EQ(image->cols, 1);
    }
}

// The first error is kept for the life of the manager and later ones do not replace it.
// ReadManifestFile reports whether any error is recorded, not whether this one file was good.
TEST_F(ManifestTest, FirstErrorStaysAcrossManifests) {
    const std::string bad = Write("bad.xml", kHead + "<Image path=\"a.png\" anim=\"bounce\"/>\n" + kTail);
    const std::string good = Write("good.xml", kHead + "<Image path=\"b.png\"/>\n" + kTail);
    ResourceManager manager(nullptr);
    EXPECT_FALSE(manager.ReadManifestFile(bad));
    EXPECT_FALSE(manager.ReadManifestFile(good)) << "an earlier error is still recorded";
    EXPECT_EQ(manager.GetLastErrorText(), "Invalid animation type. on Line 3 in File '" + bad + "'");
    EXPECT_NE(Image(manager, "b"), nullptr) << "the later manifest is still read";
    // Outside a reading an error carries no place.
    ResourceManager fresh(nullptr);
    // RecordError returns false even for the first error; the second call shows that its text is
    // dropped.
    EXPECT_FALSE(fresh.RecordError("plain"));
    EXPECT_FALSE(fresh.RecordError("second"));
    EXPECT_EQ(fresh.GetLastErrorText(), "plain");
}

// Ending between two elements is accepted even though the group and the root are still open. The
// malformed case above differs in that its text stops inside a tag, which is an error.
TEST_F(ManifestTest, ManifestEndingInsideAGroupReadsWithoutError) {
    const std::string file = Write("res.xml", "<ResourceManifest><Resources id=\"g\"><Image path=\"a.png\"/>");
    ResourceManager manager(nullptr);
    EXPECT_TRUE(manager.ReadManifestFile(file)) << manager.GetLastErrorText();
    EXPECT_NE(Image(manager, "a"), nullptr);
}

// The limit of 16384 is inclusive and applies to each direction by itself, so both may reach it
// together. The counts in huge_rows and huge_cols lie above it.
TEST_F(ManifestTest, CelCountsUpToTheLargestPictureSideAreAccepted) {
    const std::string file = Write("res.xml", "<ResourceManifest><Resources id=\"g\">"
                                              "<Image path=\"strip.png\" rows=\"16384\" cols=\"16384\"/>"
                                              "</Resources></ResourceManifest>");
    ResourceManager manager(nullptr);
    ASSERT_TRUE(manager.ReadManifestFile(file)) << manager.GetLastErrorText();
    EXPECT_EQ(Image(manager, "strip")->rows, 16384);
    EXPECT_EQ(Image(manager, "strip")->cols, 16384);
}

// Reading skips leading blanks, takes a sign directly followed by decimal digits, and stops at the
// first other character. So "- 3" gives 0 because of the gap, and 0x10 gives 0 because it stops at
// the x. Values out of range are held at the nearest 32-bit limit; the lowest one is written as a
// subtraction because 2147483648 does not fit an int literal.
TEST(ManifestValuesTest, Integers) {
    struct Case {
        const wchar_t* text;
        std::int32_t value;
    } cases[] = {{L"12", 12},        {L"  -7x", -7},        {L"+5", 5},   {L"", 0},
                 {L"abc", 0},        {L"- 3", 0},           {L"0x10", 0}, {L"99999999999", 2147483647},
                 {L"-99999999999", -2147483647 - 1}};
    for (const Case& c : cases) EXPECT_EQ(Lumo::ParseManifestInt(c.text), c.value) << Lumo::NarrowString(c.text);
}

// Both parsers tell success by their return value and leave the output alone on failure. The start
// values 7 and 9.0 are there to show that, since a parser that wrote 0 would be noticed.
TEST(ManifestValuesTest, HexAndDouble) {
    struct HexCase {
        const wchar_t* text;
        bool parsed;
        std::uint32_t value;
    } hexCases[] = {{L"FF8000", true, 0xFF8000}, {L"0xff", true, 0xFF},     {L" 1a", true, 0x1A},
                    {L"0x", true, 0},            {L"zz", false, 7},        {L"", false, 7},
                    {L"123456789", true, 0xFFFFFFFF}};
    for (const HexCase& c : hexCases) {
        std::uint32_t value = 7;
        EXPECT_EQ(Lumo::ParseManifestHex(c.text, value), c.parsed) << Lumo::NarrowString(c.text);
        EXPECT_EQ(value, c.value) << Lumo::NarrowString(c.text);
    }
    struct DoubleCase {
        const wchar_t* text;
        bool parsed;
        double value;
    } doubleCases[] = {{L"0.5", true, 0.5}, {L" -2", true, -2.0}, {L"+1.5e2x", true, 150.0},
                       {L".25", true, 0.25}, {L"x1", false, 9.0}, {L"", false, 9.0},
                       // Only decimal numbers: words the C library would also take are no numbers.
                       {L"nan", false, 9.0}, {L"-NaN", false, 9.0}, {L"inf", false, 9.0},
                       {L"+infinity", false, 9.0}, {L"-.5", true, -0.5}, {L".", false, 9.0}};
    for (const DoubleCase& c : doubleCases) {
        double value = 9.0;
        EXPECT_EQ(Lumo::ParseManifestDouble(c.text, value), c.parsed) << Lumo::NarrowString(c.text);
        // Exact comparison works because the expected numbers, such as 0.25 and 150, have an exact
        // binary form.
        EXPECT_EQ(value, c.value) << Lumo::NarrowString(c.text);
    }
}

// Each comma separates two entries and an empty entry reads as 0, so "5," gives two numbers and an
// empty text still gives one.
TEST(ManifestValuesTest, IntegerLists) {
    struct Case {
        const wchar_t* text;
        std::vector<std::int32_t> list;
    } cases[] = {{L"10,20,30", {10, 20, 30}}, {L"1,,2", {1, 0, 2}}, {L"", {0}}, {L"5,", {5, 0}}, {L" 4, -1", {4, -1}}};
    for (const Case& c : cases) {
        // Starts with a stray entry to prove that ParseIntList replaces the old content instead of
        // adding to it.
        std::vector<std::int32_t> list = {99};
        Lumo::ParseIntList(c.text, list);
        EXPECT_EQ(list, c.list) << Lumo::NarrowString(c.text);
    }
}

TEST(ManifestValuesTest, FontTags) {
    using Tags = std::vector<std::string>;
    // Commas, blanks, tabs and line breaks all separate tags, and empty pieces are dropped, unlike
    // in integer lists. The parentheses around Tags keep the macro from splitting its arguments at
    // the commas within the braces.
    EXPECT_EQ(Lumo::SplitFontTags("bold, outline"), (Tags{"bold", "outline"}));
    EXPECT_EQ(Lumo::SplitFontTags(",,a\r\n\tb  c,"), (Tags{"a", "b", "c"}));
    EXPECT_EQ(Lumo::SplitFontTags(""), Tags{});
    // No length limit: a tag list far longer than 1023 characters keeps every tag.
    std::string many;
    // Builds 3090 characters in all. The separator after the last tag must not add an empty one,
    // so the count stays at 400.
    for (int i = 0; i < 400; ++i) many += "tag" + std::to_string(i) + ", ";
    const Tags split = Lumo::SplitFontTags(many);
    ASSERT_EQ(split.size(), 400u);
    EXPECT_EQ(split.back(), "tag399");
}

}  // namespace
