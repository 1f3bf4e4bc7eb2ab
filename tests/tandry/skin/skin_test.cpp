/*
 * Checks how a skin turns an XML parameter file and an XML text file into typed values. The
 * fixture writes both files to a temporary folder, registers two property managers and builds a
 * Skin over them. Tests read through that skin, then look straight into the language manager to
 * see what the read stored. Typed reads copy the XML value into a property and a later read takes
 * the property, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/math_types.h"
#include "framework/media/ResourceManager.h"
#include "foundation/property.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/skin/skin.h"
#include "tandry/skin/skin_values.h"
#include "tests/tandry/support/tandry_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace tovek::tandry;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;
using tovek::math::Vector2I;

const char* parameter_xml = R"(<root top="1">
  <menu>
    <play position="10; 20" dimensions="80,30" offset="-3;4" color="255; 0; 0" multi="TRUE"
          speed="3.9" negative="-3.9" word="abc" path="sounds/btn_%state%.ogg"/>
    <bad position="5" dimensions="1; 2; 3" offset="7,8" color="1; 2"/>
    <blue color="0; 0; 255; 128; 9" position="10 20"/>
    <twice x="1"/>
    <twice x="2"/>
    <caption>Hello</caption>
  </menu>
</root>)";

const char* text_xml = "<root><app title=\"Harvora\"/><menu><play>Play</play></menu></root>";

class SkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        parameters_ = temp_.write("skin_en.xml", parameter_xml);
        texts_ = temp_.write("en.xml", text_xml);
        root_ = std::make_unique<tandry_test::ScopedWritableRoot>(temp_.file("user"));
        registry_.add(common_property_manager_id, temp_.file("common_properties.xml"));
        registry_.add(lang_property_manager_id, temp_.file("lang_properties.xml"));
        set_property_manager_registry(&registry_);
        // The final false ties this skin to the language manager, which property() inspects; true
        // would choose the common one.
        skin_ = std::make_unique<Skin>(nullptr, parameters_, "en", texts_, false);
    }
    void TearDown() override {
        skin_.reset();
        registry_.suppress_saving();
    }
    // Looks in the manager directly, because a read through the skin could create the very
    // property being checked. A missing group and a missing key give the same marker, distinct
    // from a stored empty value.
    std::string property(const std::string& group, const std::string& key) {
        auto* found = lang_property_manager()->find_properties(group);
        auto* item = found ? found->find_property(key) : nullptr;
        return item ? item->value() : "<none>";
    }

    // Members are destroyed in reverse order: the skin goes before the registry it reads through,
    // and the registry before the temporary folder that holds its files.
    tandry_test::FreshLibraryState fresh_state_;
    test_support::TempFolder temp_{"harvora-skin"};
    std::string parameters_, texts_;
    std::unique_ptr<tandry_test::ScopedWritableRoot> root_;
    PropertyManagerRegistry registry_;
    std::unique_ptr<Skin> skin_;
};

TEST(SkinValues, ParseSkinInts) {
    struct Case {
        const char* text;
        int count;
        int expected_read;
        std::int32_t first, second;
    };
    // The result is how many numbers were written, at most count: 1;2;3;4 with a count of 2 gives
    // 2. Text 5 leaves the second slot at -1, while 10 20 without a separator reports two and
    // writes 0 there.
    const Case cases[] = {
        {"10;20", 3, 2, 10, 20},  {"10; 20", 3, 2, 10, 20}, {"10, 20", 3, 2, 10, 20}, {"10 20", 3, 2, 10, 0},
        {"5", 3, 1, 5, -1},       {"", 3, 0, -1, -1},       {"abc", 3, 0, -1, -1},    {"1;2;3;4", 2, 2, 1, 2},
        {"  -7 ;8", 3, 2, -7, 8},
    };
    for (const Case& c : cases) {
        std::int32_t values[5] = {-1, -1, -1, -1, -1};
        EXPECT_EQ(parse_skin_ints(c.text, values, c.count), c.expected_read) << c.text;
        EXPECT_EQ(values[0], c.first) << c.text;
        EXPECT_EQ(values[1], c.second) << c.text;
    }
}

// Keys are applied one after another in map order, so ab becomes bb through the first key and cc
// through the second. Within one key the scan resumes behind the inserted text; a value that
// contains its own key, such as x%a%, would otherwise be replaced without end.
TEST(SkinValues, SubstituteKeysScansOnAfterEachReplacement) {
    struct Case {
        std::string text;
        std::map<std::string, std::string> map;
        std::string expected;
    };
    const Case cases[] = {
        {"btn_%state%.ogg", {{"%state%", "over"}}, "btn_over.ogg"},
        {"%a%%a%", {{"%a%", "x%a%"}}, "x%a%x%a%"},
        {"ab", {{"a", "b"}, {"b", "c"}}, "cc"},
        {"none", {}, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(substitute_keys(c.text, c.map), c.expected) << c.text;
}

TEST_F(SkinTest, PositionReadFromXmlBecomesAProperty) {
    EXPECT_EQ(skin_->position("root/menu/play"), Point2I(10, 20));
    EXPECT_EQ(property("root/menu/play", "position"), "10; 20");
    EXPECT_EQ(skin_->dimensions("root/menu/play"), Dimensions2I(80, 30));
    EXPECT_EQ(skin_->offset("root/menu/play"), Vector2I(-3, 4));
    // The property holds the parsed pair written out again, not the source text: -3;4 in the XML
    // is stored as -3; 4 with a space.
    EXPECT_EQ(property("root/menu/play", "offset"), "-3; 4");
}

TEST_F(SkinTest, MalformedPairsAndColours) {
    // A pair needs exactly two numbers: 5 has one and 1; 2; 3 has three, so both reads give zeros.
    // A comma separates as well as a semicolon, hence 7 and 8 for the offset.
    EXPECT_EQ(skin_->position("root/menu/bad"), Point2I(0, 0));
    EXPECT_EQ(skin_->dimensions("root/menu/bad"), Dimensions2I(0, 0));
    EXPECT_EQ(skin_->offset("root/menu/bad"), Vector2I(7, 8));
    EXPECT_EQ(skin_->raw_position("root/menu/blue"), Point2I(10, 0));
    EXPECT_EQ(skin_->position("root/menu/missing"), Point2I(0, 0));
    // Reading an absent element still stores the default, so the group and key exist from then on.
    EXPECT_EQ(property("root/menu/missing", "position"), "0; 0");

    const Lumo::Color red = skin_->color("root/menu/play");
    EXPECT_EQ(red.ToInt(), Lumo::Color(255, 0, 0, 255).ToInt());
    EXPECT_EQ(property("root/menu/play", "color"), "255; 0; 0; 255");
    // Extra numbers do not spoil a colour as they do a pair: the 9 in fifth place is dropped. Two
    // numbers are too few and give opaque black.
    EXPECT_EQ(skin_->color("root/menu/blue").ToInt(), Lumo::Color(0, 0, 255, 128).ToInt());
    EXPECT_EQ(skin_->color("root/menu/bad").ToInt(), Lumo::Color(0, 0, 0, 255).ToInt());
}

TEST_F(SkinTest, ChangedPropertyWinsOverTheXml) {
    // This first read creates the property; without it the pointer chain below would have nothing
    // to find.
    skin_->position("root/menu/play");
    lang_property_manager()->find_properties("root/menu/play")->find_property("position")->set_value("1; 2");
    EXPECT_EQ(skin_->position("root/menu/play"), Point2I(1, 2));
    EXPECT_EQ(skin_->raw_position("root/menu/play"), Point2I(10, 20));
}

TEST_F(SkinTest, NumbersAndTheirCastErrors) {
    // Fractions are cut towards zero, so 3.9 gives 3 and -3.9 gives -3 instead of -4.
    EXPECT_EQ(skin_->get_int("root/menu/play", "speed"), 3);
    EXPECT_EQ(skin_->get_int("root/menu/play", "negative"), -3);
    EXPECT_FLOAT_EQ(skin_->get_float("root/menu/play", "speed"), 3.9f);
    EXPECT_THROW(skin_->get_int("root/menu/play", "word"), std::exception);
    EXPECT_THROW(skin_->get_float("root/menu/play", "absent"), std::exception);
    // A default covers unreadable XML text as well as a missing key. For the missing key the
    // default is also stored, so count becomes a property holding 4.
    EXPECT_EQ(skin_->get_float_or("root/menu/play", "word", 2.5f), 2.5f);
    EXPECT_EQ(skin_->get_int_or("root/menu/play", "count", 4), 4);
    EXPECT_EQ(property("root/menu/play", "count"), "4");
    // A stored property that is no number fails even with a default.
    lang_property_manager()->find_properties("root/menu/play")->find_property("count")->set_value("x");
    EXPECT_THROW(skin_->get_int_or("root/menu/play", "count", 4), std::exception);
}

TEST_F(SkinTest, BooleansStringsAndPaths) {
    EXPECT_TRUE(skin_->get_bool("root/menu/play", "multi"));
    EXPECT_FALSE(skin_->get_bool("root/menu/play", "absent"));
    EXPECT_EQ(property("root/menu/play", "absent"), "false");
    EXPECT_EQ(skin_->string_value("root/menu/play", "word"), "abc");
    // Both twice elements map to one path, and the later one replaces the value of the earlier.
    EXPECT_EQ(skin_->raw_value("root/menu/twice", "x"), "2");
    EXPECT_EQ(skin_->raw_value("root/menu/twice", "y"), "");
    // The replacement applies to the returned path alone. The property keeps the %state% pattern,
    // so the next read can fill in another state.
    EXPECT_EQ(skin_->get_path_substituted("root/menu/play", {{"%state%", "over"}}), "data/sounds/btn_over.ogg");
    EXPECT_EQ(property("root/menu/play", "path"), "sounds/btn_%state%.ogg");
    EXPECT_EQ(skin_->get_path("root/menu/nothing"), "data/");
}

TEST_F(SkinTest, ValueExistMakesXmlKeysIntoProperties) {
    EXPECT_THROW(skin_->value_exist("root/menu/play"), std::exception);
    EXPECT_EQ(property("root/menu/play", "word"), "<none>");
    // An existence check has a side effect: when the key is in the XML, its value is copied into
    // the manager.
    EXPECT_TRUE(skin_->value_exist("root/menu/play/@word"));
    EXPECT_EQ(property("root/menu/play", "word"), "abc");
    EXPECT_FALSE(skin_->key_exist("root/menu/play", "absent"));
    std::string out = "kept";
    EXPECT_FALSE(skin_->try_string_value("root/menu/play", "absent", out));
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(skin_->try_string_value("root/menu/play", "word", out));
    EXPECT_EQ(out, "abc");
}

// Notes, for every property a manager gains, whether the skin was copying its XML then.
class CopyWitness : public tovek::properties::PropertyManagerEvents {
public:
    explicit CopyWitness(const Skin& skin) : skin_(skin) {}
    void property_added(tovek::properties::Property& property) override {
        // The flag is sampled inside the callback because it is up during the copy and down again
        // once the read returns.
        seen.push_back(property.key() + (skin_.copying_value() ? " copied" : " other"));
    }
    std::vector<std::string> seen;

private:
    const Skin& skin_;
};

TEST_F(SkinTest, TheSkinsOwnCopiesAreMarkedAndNothingElse) {
    CopyWitness witness(*skin_);
    lang_property_manager()->add_listener(&witness);
    // The rows depend on their order: the first copies word, which is why the later second read
    // adds nothing. The last row goes through a holder, not the skin, and so must show up as
    // other.
    const struct {
        const char* read;
        std::function<void()> run;
        const char* seen;  // empty: nothing is added
    } cases[] = {
        {"string_value", [&] { skin_->string_value("root/menu/play", "word"); }, "word copied"},
        {"get_bool", [&] { skin_->get_bool("root/menu/play", "multi"); }, "multi copied"},
        {"value_exist", [&] { skin_->value_exist("root/menu/play/@path"); }, "path copied"},
        {"position", [&] { skin_->position("root/menu/play"); }, "position copied"},
        {"color", [&] { skin_->color("root/menu/blue"); }, "color copied"},
        {"get_float_or", [&] { skin_->get_float_or("root/menu/play", "speed", 1.0f); }, "speed copied"},
        {"a second read finds the copy", [&] { skin_->string_value("root/menu/play", "word"); }, ""},
        {"a holder's default", [&] { TandryPropertyHolder("root/menu/play", false).get_string("font", "F"); }, "font other"},
    };
    for (const auto& c : cases) {
        witness.seen.clear();
        c.run();
        EXPECT_EQ(witness.seen, std::string(c.seen).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.seen})
            << c.read;
        EXPECT_FALSE(skin_->copying_value()) << c.read << ": the mark ends with the read";
    }
    // The manager outlives this local witness, so it must be unregistered before the test ends.
    lang_property_manager()->remove_listener(&witness);
}

TEST_F(SkinTest, TextsAndTheirPaths) {
    EXPECT_EQ(skin_->text("root/app/@title"), L"Harvora");
    EXPECT_EQ(skin_->text("root/menu/play"), L"Play");
    EXPECT_EQ(skin_->text("root/app/@missing"), L"root/app/@missing");
    EXPECT_TRUE(skin_->text_exist("root/app/@title"));
    EXPECT_TRUE(skin_->text_key_exist("root/app", "title"));
    EXPECT_FALSE(skin_->text_exist("root/nothing"));
    EXPECT_TRUE(skin_->path_exist("root/menu"));
    EXPECT_FALSE(skin_->path_exist("root/menu/@x"));
    EXPECT_EQ(Skin::path_element("root/a/@b"), "root/a");
    EXPECT_EQ(Skin::path_attribute("root/a/@b"), "b");
    EXPECT_EQ(Skin::path_attribute("root/a"), "");
}

TEST_F(SkinTest, SetTextKeepsWideTextsAndSavesOnlyTheWritableCopy) {
    // An empty attribute text reads back as the attribute's name, b, whereas an absent one gives
    // the whole path.
    skin_->set_text("root/menu/@b", L"");
    EXPECT_EQ(skin_->text("root/menu/@b"), L"b");
    skin_->set_text("root/app/@title", L"\u0141\u00f3d\u017a");
    EXPECT_EQ(skin_->text("root/app/@title"), L"\u0141\u00f3d\u017a");
    skin_->set_text("root/new/line", L"Fresh");
    EXPECT_EQ(skin_->text("root/new/line"), L"Fresh");
    skin_->remove_attribute("root/menu", "b");
    EXPECT_FALSE(skin_->text_exist("root/menu/@b"));

    ASSERT_TRUE(skin_->save_texts());
    EXPECT_EQ(temp_.read("en.xml"), text_xml);
    Skin reread(nullptr, parameters_, "en", texts_, false);  // reads the copy first
    EXPECT_EQ(reread.text("root/app/@title"), L"\u0141\u00f3d\u017a");
    EXPECT_EQ(reread.text("root/new/line"), L"Fresh");
}

TEST_F(SkinTest, TextsThatFailedToLoadAreNotSaved) {
    // A writable copy is read ahead of the source, so saving after a failed load would hide the
    // good texts behind a partial copy. An empty file name and XML cut off inside the closing tag
    // must both refuse.
    Skin without_texts(nullptr, parameters_, "en", "", false);
    EXPECT_FALSE(without_texts.save_texts());
    const std::string broken = temp_.write("broken.xml", "<root><app title=\"x\"></root");
    Skin damaged(nullptr, parameters_, "en", broken, false);
    EXPECT_FALSE(damaged.save_texts());
    const std::string user = temp_.file("user");
    EXPECT_TRUE(!std::filesystem::exists(user) || std::filesystem::is_empty(user));
}

TEST_F(SkinTest, CommonSkinReadsTheCommonManager) {
    Skin common(nullptr, parameters_, "en", "", true);
    EXPECT_EQ(common.position("root/menu/play"), Point2I(10, 20));
    EXPECT_NE(common_property_manager()->find_properties("root/menu/play"), nullptr);
}

TEST_F(SkinTest, MainSkinReadsBothManifests) {
    temp_.write("properties/resources.xml", "<ResourceManifest><Resources id=\"Common\"/></ResourceManifest>");
    set_resource_list(temp_.file("properties/resources.xml"));
    Lumo::ResourceManager resources(nullptr);
    Skin main(&resources, parameters_, "en", texts_);
    EXPECT_EQ(main.text("root/app/@title"), L"Harvora");
}

class SkinSettings : public tandry_test::FreshStateTest {};

TEST_F(SkinSettings, DataFolderAndGlobals) {
    set_data_folder("assets");
    EXPECT_EQ(data_folder(), "assets/");
    set_data_folder("assets\\");
    EXPECT_EQ(data_folder(), "assets\\");
    set_data_folder("");
    EXPECT_EQ(data_folder(), "");
    EXPECT_EQ(skin(), nullptr);
    set_language("en");
    set_skin_file("");
    create_skin(nullptr);
    ASSERT_NE(skin(), nullptr);
    EXPECT_EQ(skin()->language(), "en");
    release_skin();
    EXPECT_EQ(skin(), nullptr);
}

}  // namespace

namespace {

TEST_F(SkinTest, ParameterKeysFollowTheElementPathAsRead) {
    // The root element's own attributes are keyed below an empty first part.
    const std::pair<std::string, std::string> cases[] = {
        {"/root", "1"}, {"root", ""}, {"root/menu/play", "abc"}, {"root/menu", ""}, {"root/menu/none", ""},
    };
    for (const auto& [path, value] : cases) {
        EXPECT_EQ(skin_->raw_value(path, path == "/root" || path == "root" ? "top" : "word"), value) << path;
    }
}

TEST_F(SkinTest, AParameterFileNestedTooDeepKeepsWhatCameBeforeAndNamesItsFileAndLine) {
    std::string deep = "<root><menu><play word=\"kept\"/></menu>\n";
    // The elements are left open, and each carries its index as its value, so a value tells its
    // depth: root is level 1 and index i sits at level i + 2.
    for (int i = 0; i < 300; ++i) deep += "<d word=\"" + std::to_string(i) + "\">";
    const std::string file = temp_.write("skin_deep.xml", deep);
    tandry_test::LogCapture log;
    Skin skin(nullptr, file, "en", "", false);
    EXPECT_NE(log.text().find("skin_deep.xml' line 2: Elements Nested Deeper Than 256"), std::string::npos) << log.text();
    EXPECT_EQ(skin.raw_value("root/menu/play", "word"), "kept");
    std::string path = "root/d";
    // One d plus 254 more makes 255 below root, which is level 256 and index 254. Index 255, one
    // level further, was cut off.
    for (int i = 1; i < 255; ++i) path += "/d";
    EXPECT_EQ(skin.raw_value(path, "word"), "254") << "the deepest level the limit lets through";
    EXPECT_EQ(skin.raw_value(path + "/d", "word"), "");
}

}  // namespace
