// The commands of font descriptors: their effects, their errors, and good entries before a
// bad one taking effect; the font data's loaders and error boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_test_support.h"
#include "framework/media/FontData.h"
#include "tests/support/temp_folder.h"

namespace {

using Lumo::FontData;
using Lumo::FontLayer;

// Each test gets a fresh FontData, host and folder. The host is installed by app_'s constructor,
// which runs before the FontData is made because app_ is declared ahead of data_. The destructor
// body releases the FontData while app_ and temp_ still exist, so keep the members in this order.
class FontCommands : public ::testing::Test {
protected:
    FontCommands() : data_(new FontData) { data_->AddRef(); }
    // Gives back the one reference taken in the constructor; the font data is held by count, so
    // the fixture does not delete it.
    ~FontCommands() override { data_->Release(); }

    // Runs the descriptor text from a file; true when the font data loaded.
    bool Load(const std::string& text, const std::string& name = "fonts/test.txt")
    {
        // The path is kept because tests rebuild the error header from it and load the same file a
        // second time.
        file_ = temp_.write(name, text);
        // The return value is expected to be true even when a statement fails; only the loaded
        // flag tells a failed descriptor from a good one, which is why Load returns that flag.
        EXPECT_TRUE(data_->ReadDescriptorFile(&app_, file_));
        return data_->loaded;
    }

    // The error texts of the boxes shown, without the file header, line and statement.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> texts;
        for (const std::string& box : app_.errors) {
            std::string text = box.substr(data_->errorHeader.size());
            texts.push_back(text.substr(0, text.find(" on Line ")));
        }
        return texts;
    }

    // Layers are keyed by their upper-case names, so a layer created as Main is asked for as MAIN.
    // An unknown name makes at() throw, which fails the test.
    FontLayer& Layer(const std::wstring& name) { return *data_->layerMap.at(name); }

    font_test::FontTestApp app_;
    test_support::TempFolder temp_;
    FontData* data_;
    std::string file_;
};

TEST_F(FontCommands, NewFontDataDefaults)
{
    // Without a SetCharMap each of the 256 codes maps to itself.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(data_->charMap[static_cast<std::size_t>(i)], i);
    EXPECT_TRUE(data_->layers.empty());
    EXPECT_EQ(data_->defaultPointSize, 0);
    EXPECT_FALSE(data_->loaded);
}

TEST_F(FontCommands, CommandWordsIgnoreCase)
{
    EXPECT_TRUE(Load("CreateLayer A; createlayer b; CREATELAYER c"));
    EXPECT_EQ(data_->layers.size(), 3u);
    // The layer was created as b, so finding it under B shows that layer names are upper-cased as
    // well as command words ignored for case.
    EXPECT_EQ(data_->layerMap.count(L"B"), 1u);
}

TEST_F(FontCommands, ErrorBoxNamesFileLineAndStatement)
{
    EXPECT_FALSE(Load("CreateLayer A;\n\nFoo", "fonts/a.txt"));
    ASSERT_EQ(app_.errors.size(), 1u);
    EXPECT_EQ(app_.errors[0], "Font Descriptor Error in " + file_ + "\r\nUnknown Command on Line 3:\r\n\r\nFoo");
}

// A character above U+00FF shows as '?' in the box's statement and in an image's name; the
// rest of the text stays.
TEST_F(FontCommands, CharactersAboveFFBecomeQuestionMarks)
{
    EXPECT_FALSE(Load(font_test::Utf16(L"CreateLayer A;\n\nFoo\u0416x", true), "fonts/wide.txt"));
    ASSERT_EQ(app_.errors.size(), 1u);
    EXPECT_EQ(app_.errors[0], "Font Descriptor Error in " + file_ + "\r\nUnknown Command on Line 3:\r\n\r\nFoo?x");
}

TEST_F(FontCommands, ImageNamesWithCharactersAboveFFKeepTheirOtherCharacters)
{
    EXPECT_FALSE(Load(font_test::Utf16(L"CreateLayer A; LayerSetImage A 'gl\u0416phs.png'", true), "fonts/wide.txt"));
    EXPECT_EQ(Errors(), std::vector<std::string>{"Failed to Load Image"});
    ASSERT_EQ(app_.requested.size(), 1u);
    // The image is not registered, so the load fails, but the request is still recorded. Its path
    // shows the name joined to the descriptor's own folder, with one '?' in place of the wide
    // character.
    EXPECT_EQ(app_.requested[0], temp_.file("fonts/gl?phs.png")) << "not the folder itself";
}

TEST_F(FontCommands, LoadersRefuseASecondLoad)
{
    EXPECT_TRUE(Load("CreateLayer A"));
    // The same file would create layer A again if it ran. The count staying at one shows that the
    // refusal comes before any statement.
    EXPECT_FALSE(data_->ReadDescriptorFile(&app_, file_));
    EXPECT_EQ(data_->layers.size(), 1u);
}

TEST_F(FontCommands, MissingDescriptorLeavesDataUnloadedWithoutBox)
{
    // A missing file still returns true and shows no box, so callers have to look at loaded to
    // learn that nothing was read.
    EXPECT_TRUE(data_->ReadDescriptorFile(&app_, temp_.file("none.txt")));
    EXPECT_FALSE(data_->loaded);
    EXPECT_TRUE(app_.errors.empty());
}

// One row of the error table. The errors must match the boxes in number and order, and loads is
// kept apart from them because a box does not always stop the load.
struct CommandErrorCase {
    const char* name;
    // One or more statements without the last semicolon, which the test adds. Layer Main already
    // exists when they run.
    std::string text;
    std::vector<std::string> errors;
    bool loads;
};

// A case prints as its name, not byte by byte (its padding and its strings' unused bytes
// are never set).
void PrintTo(const CommandErrorCase& c, std::ostream* os) { *os << c.name; }

// Deriving from the fixture gives each row its own FontData and host, so boxes and layers of one
// row cannot reach the next.
class FontCommandErrors : public FontCommands, public ::testing::WithParamInterface<CommandErrorCase> {};

TEST_P(FontCommandErrors, ReportsTheTextAndStopsTheLoad)
{
    const CommandErrorCase& c = GetParam();
    // The size of 20 by 10 is what the rectangle rows are measured against: 15 + 6 = 21 passes the
    // right edge and 5 + 6 = 11 passes the bottom.
    auto strip = font_test::MakeImage(20, 10);
    app_.AddImage("glyphs.png", strip.get());
    // The row's text runs between two CreateLayer statements. The first gives it a layer to work
    // on, the second is a marker that exists only if the load got past the text.
    EXPECT_EQ(Load("CreateLayer Main;\n" + c.text + ";\nCreateLayer After"), c.loads);
    EXPECT_EQ(Errors(), c.errors);
    // Nothing after a failing statement runs.
    EXPECT_EQ(data_->layerMap.count(L"AFTER"), c.loads ? 1u : 0u);
}

// Texts are compared whole, spelling included. One statement can show two boxes, as an undefined
// layer does, and a repeated layer name shows a box yet loads. In HugeWidthDoesNotWrap, 1 +
// 2147483647 does not fit a 32-bit int, so a bounds check adding the two that way could miss it.
// The last row expects neither box nor failure, although Main has no character data when its pairs
// are set.
const CommandErrorCase kCommandErrors[] = {
    {"UnknownCommand", "Foo 1", {"Unknown Command"}, false},
    {"TooFewParameters", "LayerSetAscent Main", {"Invalid Number of Parameters"}, false},
    {"TooManyParameters", "SetDefaultPointSize 1 2", {"Invalid Number of Parameters"}, false},
    {"RawIntegerIsNotLookedUp", "Define Gap 3; SetDefaultPointSize Gap", {"Invalid Paramater Type"}, false},
    {"PlusSignIsNoInteger", "SetDefaultPointSize +12", {"Invalid Paramater Type"}, false},
    {"ListForASingleValue", "LayerSetAscent Main (1)", {"Invalid Paramater Type"}, false},
    {"UndefinedLayer", "LayerSetAscent Other 1", {"Undefined Layer", "Invalid Paramater Type"}, false},
    {"DefineALiteral", "Define 'a' 1", {"Invalid Paramater Type"}, false},
    {"DefineUndefinedName", "Define L (X 1)", {"Unable to Dereference \"X\""}, false},
    {"DrawModeTwo", "LayerSetDrawMode Main 2", {"Invalid Paramater Type"}, false},
    {"ColourOfThreeValues", "LayerSetColorMult Main (1 1 1)", {"Invalid Paramater Type"}, false},
    {"OffsetOfThreeValues", "LayerSetOffset Main (1 2 3)", {"Invalid Paramater Type"}, false},
    {"ListSizeMismatch", "LayerSetCharWidths Main ('a' 'b') (1)", {"List Size Mismatch"}, false},
    {"TypeBeforeListSize", "LayerSetCharWidths Main ('a' 'b') (1 x)", {"Unable to Dereference \"x\"",
                                                                        "Invalid Paramater Type"}, false},
    {"CharacterOfTwoLetters", "LayerSetCharWidths Main ('ab') (1)", {"Invalid Paramater Type"}, false},
    {"ImageMapWithoutImage", "LayerSetImageMap Main ('a') ((0 0 1 1))", {"Layer image not set"}, false},
    {"ImageThatCannotLoad", "LayerSetImage Main 'missing.png'", {"Failed to Load Image"}, false},
    {"RectanglePastTheRightEdge", "LayerSetImage Main glyphs.png; LayerSetImageMap Main ('a') ((15 0 6 1))",
     {"Image rectangle out of bounds"}, false},
    {"RectanglePastTheBottom", "LayerSetImage Main glyphs.png; LayerSetImageMap Main ('a') ((0 5 1 6))",
     {"Image rectangle out of bounds"}, false},
    {"NegativeLeft", "LayerSetImage Main glyphs.png; LayerSetImageMap Main ('a') ((-1 0 1 1))",
     {"Image rectangle out of bounds"}, false},
    {"NegativeWidth", "LayerSetImage Main glyphs.png; LayerSetImageMap Main ('a') ((5 0 -3 1))",
     {"Image rectangle out of bounds"}, false},
    {"HugeWidthDoesNotWrap", "LayerSetImage Main glyphs.png; LayerSetImageMap Main ('a') ((1 0 2147483647 1))",
     {"Image rectangle out of bounds"}, false},
    {"LayerAlreadyExistsGoesOn", "CreateLayer main", {"Layer Already Exists"}, true},
    {"KerningFromACharacterWithoutPage", "LayerSetKerningPairs Main ('AV' 'x') (1 2)", {}, true},
};

// The row's name becomes the end of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, FontCommandErrors, ::testing::ValuesIn(kCommandErrors),
                         [](const ::testing::TestParamInfo<CommandErrorCase>& info) { return info.param.name; });

TEST_F(FontCommands, PointSizesAndCharacterMap)
{
    // 0x10 is read as hexadecimal 16. The two lists are matched by position, so a goes to A and b
    // to B, while the unlisted c keeps its own code.
    EXPECT_TRUE(Load("SetDefaultPointSize 0x10; SetCharMap ('a' 'b') ('A' 'B')"));
    EXPECT_EQ(data_->defaultPointSize, 16);
    EXPECT_EQ(data_->charMap['a'], 'A');
    EXPECT_EQ(data_->charMap['b'], 'B');
    EXPECT_EQ(data_->charMap['c'], 'c');
    FontData other;
    // ReadDescriptorText is not handed an application as ReadDescriptorFile is, so the test sets
    // it first.
    other.app = &app_;
    EXPECT_TRUE(other.ReadDescriptorText(L"SetDefaultPointSize -12"));
    // A minus sign is accepted in a raw integer, whereas the error table has the plus sign
    // refused.
    EXPECT_EQ(other.defaultPointSize, -12);
}

TEST_F(FontCommands, LayerFields)
{
    EXPECT_TRUE(Load("CreateLayer Main;\n"
                     "LayerSetColorMult Main (1 0.5 0 1); LayerSetColorAdd Main (0.2 0 0 0);\n"
                     "LayerSetDrawMode Main 1; LayerSetOffset Main (3 -4); LayerSetSpacing Main 2;\n"
                     "LayerPointRange Main 8 -1; LayerSetPointSize Main 10; LayerSetAscent Main 12;\n"
                     "LayerSetAscentPadding Main 1; LayerSetLineSpacingOffset Main -2; LayerSetBaseOrder Main 5;\n"
                     "LayerRequireTags Main ('bold' 'Shadow'); LayerExcludeTags Main ('italic')"));
    const FontLayer& layer = Layer(L"MAIN");
    // Colour parts from 0 to 1 are scaled by 255 and cut down, not rounded: 0.5 gives 127.5 and is
    // stored as 127. In the added colour below, 0.2 gives 51.
    EXPECT_EQ(layer.colorMult, Lumo::Color(255, 127, 0, 255));
    EXPECT_EQ(layer.colorAdd, Lumo::Color(51, 0, 0, 0));
    EXPECT_EQ(layer.drawMode, 1);
    EXPECT_EQ(layer.offset.x, 3);
    EXPECT_EQ(layer.offset.y, -4);
    EXPECT_EQ(layer.spacing, 2);
    EXPECT_EQ(layer.minPointSize, 8);
    // The upper end of the point range is stored as given, even when it is negative and below the
    // lower end.
    EXPECT_EQ(layer.maxPointSize, -1);
    EXPECT_EQ(layer.pointSize, 10);
    EXPECT_EQ(layer.ascent, 12);
    EXPECT_EQ(layer.ascentPadding, 1);
    EXPECT_EQ(layer.lineSpacingOffset, -2);
    EXPECT_EQ(layer.baseOrder, 5);
    // Tags are stored in upper case whatever their case in the descriptor, and in the order of the
    // list.
    EXPECT_EQ(layer.requiredTags, (std::vector<std::wstring>{L"BOLD", L"SHADOW"}));
    EXPECT_EQ(layer.excludedTags, (std::vector<std::wstring>{L"ITALIC"}));
}

TEST_F(FontCommands, GoodEntriesBeforeABadOneTakeEffect)
{
    EXPECT_FALSE(Load("CreateLayer Main; LayerSetCharWidths Main ('a' 'bc' 'd') (1 2 3)"));
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Invalid Paramater Type"}));
    EXPECT_EQ(Layer(L"MAIN").FindChar(L'a')->width, 1);
    // The two letters of 'bc' are the bad entry, yet d after it still gets its width. This command
    // goes through the whole list and fails at the end, with a single box.
    EXPECT_EQ(Layer(L"MAIN").FindChar(L'd')->width, 3);
}

TEST_F(FontCommands, ImageMapBoundsAndLayerHeight)
{
    auto strip = font_test::MakeImage(20, 30);
    app_.AddImage("glyphs.png", strip.get());
    EXPECT_TRUE(Load("CreateLayer Main; LayerSetImage Main glyphs.png;\n"
                     "LayerSetCharOffsets Main ('a') ((0 3));\n"
                     "LayerSetImageMap Main ('a' 'b') ((0 0 5 20) (5 0 15 10));\n"
                     "CreateLayer Late; LayerSetImage Late 'glyphs.png';\n"
                     "LayerSetImageMap Late ('a') ((0 0 5 20)); LayerSetCharOffsets Late ('a') ((0 3))"));
    EXPECT_EQ(Layer(L"MAIN").FindChar(L'b')->imageRect, Lumo::Rect(5, 0, 15, 10)) << "ends at the right edge";
    // The height comes from a's offset plus its rectangle: 3 + 20 = 23, more than the 10 of b.
    EXPECT_EQ(Layer(L"MAIN").height, 23);
    // Here the offset is set after the image map and the height stays 20, so the order of the two
    // commands matters.
    EXPECT_EQ(Layer(L"LATE").height, 20);
    // Each image is asked of the application once per font data.
    EXPECT_EQ(app_.requested.size(), 1u);
    // Three things meet in this path: a bare and a quoted name give the same image, the name is
    // joined to the descriptor's folder, and the second layer reuses the first request.
    EXPECT_EQ(app_.requested[0], temp_.file("fonts/glyphs.png"));
}

TEST_F(FontCommands, RectanglesBeforeAnOutOfBoundsOneStay)
{
    auto strip = font_test::MakeImage(10, 10);
    app_.AddImage("glyphs.png", strip.get());
    // The strip is 10 wide and b would end at 9 + 2 = 11. The rectangle of c ends at 4 and would
    // fit by itself.
    EXPECT_FALSE(Load("CreateLayer Main; LayerSetImage Main glyphs.png;\n"
                      "LayerSetImageMap Main ('a' 'b' 'c') ((0 0 2 2) (9 0 2 2) (2 0 2 2))"));
    EXPECT_EQ(Layer(L"MAIN").FindChar(L'a')->imageRect, Lumo::Rect(0, 0, 2, 2));
    // Unlike a bad character in a width list, a rectangle out of bounds ends the command at once,
    // so c keeps its empty rectangle.
    EXPECT_EQ(Layer(L"MAIN").FindChar(L'c')->imageRect, Lumo::Rect());
}

TEST_F(FontCommands, KerningPairs)
{
    // The widths are set first so that A and T have character data to hold their pairs.
    EXPECT_TRUE(Load("CreateLayer Main; LayerSetCharWidths Main ('A' 'T') (5 5);\n"
                     "LayerSetKerningPairs Main ('AV' 'To' 'AW') (-2 -1 200)"));
    const FontLayer& layer = Layer(L"MAIN");
    // The first letter of a pair owns the entry and the second is its key; A therefore holds both
    // V and W.
    EXPECT_EQ(layer.FindChar(L'A')->kerningOffsets.at(L'V'), -2);
    EXPECT_EQ(layer.FindChar(L'T')->kerningOffsets.at(L'o'), -1);
    // An offset is kept in a signed byte, so 200 is stored as 200 - 256 = -56.
    EXPECT_EQ(layer.FindChar(L'A')->kerningOffsets.at(L'W'), -56);
}

TEST_F(FontCommands, DuplicateLayerNameKeepsBothLayers)
{
    EXPECT_TRUE(Load("CreateLayer Main; LayerSetAscent Main 1; CreateLayer MAIN; LayerSetAscent main 2"));
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Layer Already Exists"}));
    ASSERT_EQ(data_->layers.size(), 2u);
    // The name still leads to the first layer, so the second LayerSetAscent changes its ascent
    // from 1 to 2. The new layer is added to the list but keeps the default ascent.
    EXPECT_EQ(data_->layers.front().ascent, 2);
    EXPECT_EQ(data_->layers.back().ascent, 0);
}

TEST_F(FontCommands, DefinitionsFeedCommands)
{
    // W is defined before Widths exists, so it takes the bare word and not the later list. Chars
    // and Widths are both defined when the width command looks them up.
    EXPECT_TRUE(Load("CreateLayer Main; Define Chars ('a' 'b'); Define W Widths; Define Widths (5 6);\n"
                     "LayerSetCharWidths Main Chars Widths;\n"
                     "CreateHorzSpanRectList Rects (0 10 0 16) (5 6 7)"));
    EXPECT_EQ(Layer(L"MAIN").FindChar(L'b')->width, 6);
    std::wstring text;
    ASSERT_NE(data_->FindDefinition(L"rects"), nullptr);
    // Each rectangle starts where the one before ended: 0, then 0 + 5 = 5, then 5 + 6 = 11. The
    // top of 10 and height of 16 come from the first list, and its width of 0 is replaced by each
    // entry.
    EXPECT_EQ(Lumo::DescParserW::ElementToText(data_->FindDefinition(L"rects")),
              L"((0, 10, 5, 16), (5, 10, 6, 16), (11, 10, 7, 16))");
    // A name without a definition is stored as its own text.
    EXPECT_EQ(Lumo::DescParserW::ElementToText(data_->FindDefinition(L"w")), L"Widths");
}

TEST_F(FontCommands, FailedDefineLeavesTheNameUndefined)
{
    EXPECT_FALSE(Load("Define L (1); Define L (X)"));
    // The first Define had succeeded, but the failed second one does not bring its value back.
    EXPECT_EQ(data_->FindDefinition(L"L"), nullptr);
}

TEST_F(FontCommands, LayerCopiesAreDeep)
{
    auto strip = font_test::MakeImage(40, 10);
    app_.AddImage("glyphs.png", strip.get());
    // Character 4 goes into the descriptor as a raw byte. The quote right after the escape
    // matters: a hex digit there would be read as part of it.
    EXPECT_TRUE(Load("CreateLayer Main; LayerSetImage Main glyphs.png; LayerSetCharWidths Main ('a' '\x04' ) (3 4);\n"
                     "LayerRequireTags Main ('x'); CreateLayerFrom Copy Main; LayerSetCharWidths Copy ('a') (9)"));
    const FontLayer& main = Layer(L"MAIN");
    const FontLayer& copy = Layer(L"COPY");
    EXPECT_EQ(main.FindChar(L'a')->width, 3);
    // The width set on Copy must not show in Main, which keeps 3.
    EXPECT_EQ(copy.FindChar(L'a')->width, 9);
    EXPECT_EQ(copy.FindChar(4)->width, 4);
    // The image is the exception to the deep copy: both layers point to the same strip.
    EXPECT_EQ(copy.image.GetImage(), strip.get());
    EXPECT_EQ(copy.requiredTags, main.requiredTags);
    // Equal widths alone would not show a shared page, so the page pointers are compared too.
    EXPECT_NE(main.charPages[0].get(), copy.charPages[0].get());
    FontLayer paged(data_);
    // Pages hold 256 characters each, so 0x0405 lies in page 4 and q in page 0. Writing through
    // CharAt creates the page, and copying must not create the unused ones between.
    paged.CharAt(0x0400 + 5).width = 7;
    paged.CharAt(L'q').order = 2;
    const FontLayer pagedCopy(paged);
    EXPECT_TRUE(pagedCopy.HasPage(0));
    EXPECT_TRUE(pagedCopy.HasPage(4));
    EXPECT_FALSE(pagedCopy.HasPage(1));
    EXPECT_EQ(pagedCopy.FindChar(0x0405)->width, 7);
    EXPECT_EQ(pagedCopy.FindChar(L'q')->order, 2);
}

// --- Glyph strip with a width file ------------------------------------------------------------

TEST_F(FontCommands, WidthFileWithLetterFallback)
{
    auto strip = font_test::MakeImage(30, 40);
    // The first line gives the width of the space, 8, and the ascent, 12. Each later line gives a
    // character and its width.
    const std::string widths = temp_.write("Widths.TXT", "8 12\nA 10\nB 11\nc 4\n");
    // Found whatever the case of its name.
    EXPECT_TRUE(data_->ReadDescriptorWithImage(strip.get(), temp_.file("widths.txt")));
    EXPECT_TRUE(data_->loaded);
    const FontLayer& layer = data_->layers.front();
    EXPECT_EQ(layer.FindChar(L' ')->width, 8);
    EXPECT_EQ(layer.ascent, 12);
    EXPECT_EQ(layer.height, 40);
    EXPECT_EQ(layer.FindChar(L'A')->imageRect, Lumo::Rect(0, 0, 10, 40));
    EXPECT_EQ(layer.FindChar(L'B')->imageRect, Lumo::Rect(10, 0, 11, 40));
    // Glyphs lie side by side in file order, each as tall as the strip: A starts at 0, B at 10 and
    // c at 10 + 11 = 21.
    EXPECT_EQ(layer.FindChar(L'c')->imageRect, Lumo::Rect(21, 0, 4, 40));
    // A letter with no width of its own borrows its other case, in both directions: a uses A, and
    // C uses c. With neither case in the file, d stays mapped to itself.
    EXPECT_EQ(data_->charMap['a'], 'A');
    EXPECT_EQ(data_->charMap['b'], 'B');
    EXPECT_EQ(data_->charMap['C'], 'c');
    EXPECT_EQ(data_->charMap['d'], 'd');
}

TEST_F(FontCommands, WidthFileHighBytesNegativeWidthsAndStripEdge)
{
    auto strip = font_test::MakeImage(12, 5);
    // The byte E9 stands for the character of the same code, 0xE9.
    const std::string widths = temp_.write("w.txt", std::string("4 5\n\xE9 6\nx -3\ny 9\n"));
    EXPECT_TRUE(data_->ReadDescriptorWithImage(strip.get(), widths));
    const FontLayer& layer = data_->layers.front();
    EXPECT_EQ(layer.FindChar(0xE9)->imageRect, Lumo::Rect(0, 0, 6, 5));
    // A negative width becomes 0 and does not move the position back, so y starts at 6, right
    // after the first glyph.
    EXPECT_EQ(layer.FindChar(L'x')->width, 0);
    EXPECT_EQ(layer.FindChar(L'y')->width, 9);
    // From 6 a width of 9 would end at 15, past the strip's 12, so the rectangle is cut to 6. The
    // character's own width stays 9.
    EXPECT_EQ(layer.FindChar(L'y')->imageRect, Lumo::Rect(6, 0, 6, 5)) << "clipped to the strip";
}

TEST_F(FontCommands, MissingWidthFileLeavesTheLayerUnloaded)
{
    auto strip = font_test::MakeImage(12, 5);
    EXPECT_FALSE(data_->ReadDescriptorWithImage(strip.get(), temp_.file("none.txt")));
    EXPECT_FALSE(data_->loaded);
    // The layer is added before the width file is read, so it remains after the failure. Here the
    // loader does return false, unlike the one for a missing descriptor.
    EXPECT_EQ(data_->layers.size(), 1u);
}

}  // namespace
