// The content checker over a tiny game folder the test packs itself: good as made, and with
// one edit per case, each found with its file, line and id.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/tools/tool_run.h"

namespace {

const char kConfig[] =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root>\r\n  <app\r\n    dt=\"0.01\"\r\n"
    "    mouse_hover_time=\"-1\"\r\n    use_visual_property_holders=\"false\"/>\r\n  <debug\r\n"
    "    cheats_enabled=\"false\"\r\n    debug_quests=\"false\"\r\n    product_placement=\"false\"\r\n"
    "    show_load_progress=\"true\"/>\r\n</root>\r\n";
const char kUserConfig[] =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root>\r\n  <options\r\n    acceleration=\"false\"\r\n"
    "    custom_cursor=\"true\"\r\n    full_screen=\"false\"\r\n    game_warnings=\"true\"\r\n    music_volume=\"50\"\r\n"
    "    show_capacity=\"1\"\r\n    sound_volume=\"80\"/>\r\n</root>\r\n";

// A 1 x 1 picture.
const char kPng[] = "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1F\x15\xC4\x89\x00\x00\x00\x0D\x49\x44\x41\x54\x78\x9C\x63\xF8\xCF\xC0\xF0\x1F\x00\x05\x00\x01\xFF\x89\x99\x3D\x1D\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82";

// The resource lists: a font, its copy, a picture and a sound, each group with its defaults.
const char kManifest[] =
    "<ResourceManifest>\n"
    "  <Resources id=\"Loading\">\n"
    "    <SetDefaults path=\"data\" idprefix=\"\"/>\n"
    "    <Font id=\"FONT_SANS\" path=\"fonts/sans.txt\"/>\n"
    "  </Resources>\n"
    "  <Resources id=\"Common\">\n"
    "    <SetDefaults path=\"data\" idprefix=\"\"/>\n"
    "    <Font id=\"root/font/default\" path=\"!ref:FONT_SANS\"/>\n"
    "    <Font id=\"FONT_DIGITS\" path=\"fonts/digits_widths.txt\" image=\"data/images/dot.png\"/>\n"
    "    <Image id=\"DOT\" path=\"images/dot\"/>\n"
    "    <Sound id=\"SOUND_CLICK\" path=\"sounds/click\"/>\n"
    "  </Resources>\n"
    "</ResourceManifest>\n";
const char kLanguageManifest[] =
    "<ResourceManifest>\n  <Resources id=\"credits\">\n    <SetDefaults path=\"data/images\" idprefix=\"root/credits\"/>\n"
    "    <Image id=\"/flag\" path=\"flag.png\"/>\n  </Resources>\n</ResourceManifest>\n";

// The sources of a small good game folder: stage trees and loose files, by path.
struct Pack {
    std::vector<std::pair<std::string, std::string>> files{
        {"stage-main/data/fonts/sans.txt", "CreateLayer Main;\n"},
        {"stage-main/data/sounds/click.wav", "RIFF"},
        {"stage-main/data/images/dot.png", std::string(kPng, sizeof kPng - 1)},
        {"stage-main/data/en/images/flag.png", std::string(kPng, sizeof kPng - 1)},
        {"stage-main/data/images/logo.png", std::string(kPng, sizeof kPng - 1)},
        {"stage-xml/xml/resource.xml", kManifest},
        {"stage-xml/xml/resource_en.xml", kLanguageManifest},
        {"stage-xml/xml/language_id.xml", "<language lang=\"en\"/>"},
        {"stage-xml/xml/groups.xml", "<!-- the groups -->\n<resources>\n  <group id=\"Common\"/>\n</resources>\n"},
        {"stage-xml/xml/properties.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\r\n"},
        {"stage-xml/xml/locations/items.xml", "<weapons/>\n<items/>\n"},
        {"stage-xml/xml/en/skin_en.xml",
         "<root>\n  <menu>\n    <play position=\"10; 20\" dimensions=\"100, 30\"/>\n  </menu>\n"
         "  <logo path=\"data/images/logo.png\"/>\n  <bar play_time=\"1.0\"/>\n</root>\n"},
        {"required.txt",
         "# what the screens read\nimage DOT Common\nfont root/font/default Common\nsound SOUND_CLICK root/menu\n"
         "text root/app/@title root/menu\nbox root/menu/play root/menu\nfile root/logo root/logo\nanim root/bar Loading\n"},
        {"stage-xml/xml/en/en.xml", "\xEF\xBB\xBF<root>\n<app title=\"Caf\xC3\xA9\"/>\n</root>\n"},
        {"game/play.url", "[InternetShortcut]\r\nURL=\r\n"},
        {"game/website.url", "[InternetShortcut]\r\nURL=https://harvora.example.org/\r\n"},
        {"game/config/config.cfg.xml", kConfig},
        {"game/config/config_user.cfg.xml", kUserConfig},
        {"game/licenses/fonts-dejavu.txt", "fonts"},
        {"game/licenses/content.txt", "content"},
        {"game/data/fonts/digits_widths.txt", "6 14\n1 10\n"},
    };

    void Set(const std::string& path, const std::string& bytes) {
        for (auto& [name, content] : files)
            if (name == path) {
                content = bytes;
                return;
            }
        files.emplace_back(path, bytes);
    }
    void Remove(const std::string& path) {
        std::erase_if(files, [&](const auto& file) { return file.first == path; });
    }
    void Replace(const std::string& path, const std::string& from, const std::string& to) {
        for (auto& [name, content] : files)
            if (name == path) content.replace(content.find(from), from.size(), to);
    }
};

// Packs one stage tree of the pack, or takes the archive an earlier case made of the same
// files (most cases change one tree only, and every run of the tool costs a process).
std::string Archive(const test_support::TempFolder& temp, const Pack& pack, const std::string& tree) {
    static std::map<std::string, std::string> made;  // the tree's files, serialised -> archive
    std::string key;
    for (const auto& [path, bytes] : pack.files)
        if (path.rfind("stage-" + tree + "/", 0) == 0) key += path + '\0' + bytes + '\0';
    if (const auto found = made.find(key); found != made.end()) return found->second;
    const tool_test::ToolRun run = tool_test::RunTool(
        HARVORA_PAK_TOOL, temp, {"--quiet", temp.file("stage-" + tree), temp.file("game/" + tree + ".pak")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return made[key] = temp.read("game/" + tree + ".pak");
}

void Make(const test_support::TempFolder& temp, const Pack& pack) {
    temp.make_folder("stage-main/data");
    temp.make_folder("stage-xml/xml");
    temp.make_folder("game");
    for (const auto& [path, bytes] : pack.files) temp.write(path, bytes);
    for (const char* tree : {"main", "xml"}) temp.write(std::string("game/") + tree + ".pak", Archive(temp, pack, tree));
}

tool_test::ToolRun Check(const test_support::TempFolder& temp, std::vector<std::string> options = {}) {
    options.push_back("--required");
    options.push_back(temp.file("required.txt"));
    options.push_back(temp.file("game"));
    return tool_test::RunTool(HARVORA_CONTENTCHECK_TOOL, temp, options);
}

TEST(ContentcheckTest, AGoodGameFolderPassesAndIsStamped) {
    test_support::TempFolder temp;
    Make(temp, Pack{});
    const tool_test::ToolRun run = Check(temp, {"--stamp", temp.file("checked.stamp")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(temp.exists("checked.stamp"));

    // Loose copies beside the archives pass only when asked for and equal to their entry.
    temp.write("game/xml/language_id.xml", "<language lang=\"en\"/>");
    EXPECT_EQ(Check(temp, {"--loose"}).exitCode, 0);
    EXPECT_EQ(Check(temp).err, "xml/language_id.xml: V1 xml/language_id.xml: lies loose beside its entry in xml.pak\n");
    temp.write("game/xml/language_id.xml", "<language lang=\"de\"/>");
    EXPECT_EQ(Check(temp, {"--loose"}).err, "xml/language_id.xml: V1 xml/language_id.xml: differs from its entry in xml.pak\n");
}

TEST(ContentcheckTest, EachFaultIsFoundWithFileLineAndId) {
    struct Case {
        const char* name;
        std::function<void(Pack&)> edit;
        std::string message;  // the whole output
    } cases[] = {
        {"url_at_exit", [](Pack& p) { p.Set("game/play.url", "[InternetShortcut]\r\nURL=https://x.org/\r\n"); },
         "play.url:2: V1 play.url: names a URL (nothing may open at exit)"},
        {"plain_http", [](Pack& p) { p.Set("game/website.url", "[InternetShortcut]\r\nURL=http://x.org/\r\n"); },
         "website.url:2: V1 website.url: \"http://x.org/\" is not an https URL"},
        {"lf_shortcut", [](Pack& p) { p.Set("game/play.url", "[InternetShortcut]\nURL=\n"); },
         "play.url:1: V1 play.url: is not the two CR LF lines \"[InternetShortcut]\" and \"URL=...\""},
        {"no_licence", [](Pack& p) { p.Remove("game/licenses/content.txt"); },
         "licenses/content.txt: V1 licenses/content.txt: missing beside the program"},
        {"upper_case", [](Pack& p) { p.Set("stage-main/data/Sounds2/a.wav", "x"); },
         "main.pak: V1 data\\Sounds2\\a.wav: the name is not lower case"},
        {"in_both", [](Pack& p) { p.Set("stage-xml/data/sounds/click.wav", "x"); },
         "xml.pak: V1 data\\sounds\\click.wav: lies outside xml\\ of its archive\n"
         "xml.pak: V1 data\\sounds\\click.wav: is also in main.pak"},
        {"stray_loose", [](Pack& p) { p.Set("game/data/images/a.png", "x"); },
         "data/images/a.png: V1 data/images/a.png: lies loose beside the archives"},
        {"packed_width_file", [](Pack& p) { p.Set("stage-main/data/fonts/digits_widths.txt", "6 14\n"); },
         "data/fonts/digits_widths.txt: V1 data/fonts/digits_widths.txt: a width file is read from disk: not in main.pak"},
        {"entity", [](Pack& p) { p.Replace("stage-xml/xml/groups.xml", "\"Common\"", "\"A &amp; B\""); },
         "xml\\groups.xml:3: V2 groups.xml: '&': no entities in content"},
        {"not_ascii", [](Pack& p) { p.Replace("stage-xml/xml/groups.xml", "Common", "Comm\xE9n"); },
         "xml\\groups.xml:3: V2 groups.xml: byte 0xE9 is not ASCII"},
        {"tight_comment", [](Pack& p) { p.Replace("stage-xml/xml/groups.xml", "<!-- the", "<!--the"); },
         "xml\\groups.xml:1: V2 groups.xml: a comment opens without a blank after \"<!--\"\n"
         "xml\\groups.xml: V2 groups.xml: the node layer does not read it"},
        {"slash_value", [](Pack& p) { p.Replace("stage-xml/xml/groups.xml", "id=\"Common\"/>", "id=\"Common/\">"); },
         "xml\\groups.xml:3: V2 groups.xml: a value ends in '/' right before '>'"},
        {"mismatch", [](Pack& p) { p.Replace("stage-xml/xml/groups.xml", "</resources>", "</resource>"); },
         "xml\\groups.xml:4: V2 groups.xml: End 'resource' Doesn't Match Start 'resources'"},
        {"two_tops", [](Pack& p) { p.Set("stage-xml/xml/publisher.xml", "<path folder=\"sample\"/>\n<path/>\n"); },
         "xml\\publisher.xml: V2 publisher.xml: 2 top-level elements (one, but in items, skills and property files)"},
        {"no_bom", [](Pack& p) { p.Set("stage-xml/xml/en/en.xml", "<root/>\n"); },
         "xml\\en\\en.xml:1: V2 en.xml: no UTF-8 byte-order mark\n"
         "xml\\en\\en.xml: V6 root/app/@title: the text is missing (read by root/menu)"},
        {"beyond_latin1", [](Pack& p) { p.Replace("stage-xml/xml/en/en.xml", "Caf\xC3\xA9", "\xC4\x80"); },
         "xml\\en\\en.xml:2: V2 en.xml: character U+0100 is outside U+0020 to U+00FF"},
        {"euro", [](Pack& p) { p.Replace("stage-xml/xml/en/en.xml", "Caf\xC3\xA9", "\xE2\x82\xAC"); },
         "xml\\en\\en.xml:2: V2 en.xml: byte 0xE2 is not UTF-8 of U+0080 to U+00FF"},
        {"no_defaults", [](Pack& p) { p.Replace("stage-xml/xml/resource.xml", "    <SetDefaults path=\"data\" idprefix=\"\"/>\n    <Font id=\"root", "    <Font id=\"root"); },
         "xml\\resource.xml:7: V3 Common: the group does not begin with its own SetDefaults (the defaults of the group before it would apply)"},
        {"empty_loading", [](Pack& p) { p.Replace("stage-xml/xml/resource.xml", "    <Font id=\"FONT_SANS\" path=\"fonts/sans.txt\"/>\n", "");
                                          p.Replace("stage-xml/xml/resource.xml", "!ref:FONT_SANS", "fonts/sans.txt"); },
         "xml\\resource.xml: V3 Loading: the group is missing or empty (its loading shows 0 of 0)"},
        {"twice", [](Pack& p) { p.Replace("stage-xml/xml/resource.xml", "id=\"DOT\"", "id=\"FONT_DIGITS\" image=\"x\""); p.Replace("stage-xml/xml/resource.xml", "<Image id=\"FONT_DIGITS\"", "<Font id=\"FONT_DIGITS\""); },
         "xml\\resource.xml:10: V3 resource list: Resource already defined."},
        {"no_picture", [](Pack& p) { p.Remove("stage-main/data/images/dot.png"); },
         "xml\\resource.xml:9: V3 FONT_DIGITS: no strip image decodes at \"data/images/dot.png\"\n"
         "xml\\resource.xml:10: V3 DOT: no image decodes at \"data/images/dot\""},
        {"no_language_form", [](Pack& p) { p.Remove("stage-main/data/en/images/flag.png"); },
         "xml\\resource_en.xml:4: V3 root/credits/flag: no image decodes at \"data/images/flag.png\""},
        {"no_sound", [](Pack& p) { p.Remove("stage-main/data/sounds/click.wav"); },
         "xml\\resource.xml:11: V3 SOUND_CLICK: no sound file at \"data/sounds/click\""},
        {"no_descriptor", [](Pack& p) { p.Remove("stage-main/data/fonts/sans.txt"); },
         "xml\\resource.xml:4: V3 FONT_SANS: no font descriptor at \"data/fonts/sans.txt\""},
        {"ref_too_early", [](Pack& p) { p.Replace("stage-xml/xml/resource.xml", "!ref:FONT_SANS", "!ref:FONT_DIGITS"); },
         "xml\\resource.xml:8: V3 root/font/default: \"FONT_DIGITS\" is not a font declared before it or in a group loaded before"},
        {"packed_widths", [](Pack& p) { p.Remove("game/data/fonts/digits_widths.txt"); p.Set("stage-main/data/fonts/digits_widths.txt", "6 14\n"); },
         "xml\\resource.xml:9: V3 FONT_DIGITS: the width file \"data/fonts/digits_widths.txt\" is not loose beside the program (width files are read from disk)"},
        {"undeclared", [](Pack& p) { p.Replace("stage-xml/xml/resource.xml", "id=\"DOT\"", "id=\"DOTS\""); },
         "xml\\resource.xml: V4 DOT: no image of this id is declared (read by Common)"},
        {"loaded_later", [](Pack& p) { p.Replace("required.txt", "image DOT", "image root/credits/flag"); },
         "xml\\resource.xml: V4 root/credits/flag: declared in \"credits\", which is not loaded by then (read by Common)"},
        {"pair_with_blank", [](Pack& p) { p.Replace("stage-xml/xml/en/skin_en.xml", "10; 20", "10 20"); },
         "xml\\en\\skin_en.xml:3: V5 root/menu/play/@position: \"10 20\" is not two whole numbers split by ';' or ',' (read by root/menu)"},
        {"logo_path", [](Pack& p) { p.Replace("stage-xml/xml/en/skin_en.xml", "\"data/images/logo.png", "\"images/logo.png"); },
         "xml\\en\\skin_en.xml:5: V5 root/logo/@path: \"images/logo.png\" is not a file of the game (the path is opened as written) (read by root/logo)"},
        {"no_play_time", [](Pack& p) { p.Replace("stage-xml/xml/en/skin_en.xml", "play_time", "speed"); },
         "xml\\en\\skin_en.xml: V5 root/bar/@play_time: missing (read by Loading)"},
        {"no_text", [](Pack& p) { p.Replace("stage-xml/xml/en/en.xml", "<app title", "<app name"); },
         "xml\\en\\en.xml: V6 root/app/@title: the text is missing (read by root/menu)"},
        {"dt", [](Pack& p) { p.Replace("game/config/config.cfg.xml", "0.01", "0.02"); },
         "config/config.cfg.xml:4: V16 app/@dt: the step is not 0.01 s"},
        {"cheats", [](Pack& p) { p.Replace("game/config/config.cfg.xml", "cheats_enabled=\"false\"", "cheats_enabled=\"true\""); },
         "config/config.cfg.xml:8: V16 debug/@cheats_enabled: cheats are on in the shipped configuration"},
        {"acceleration", [](Pack& p) { p.Replace("game/config/config_user.cfg.xml", "acceleration=\"false\"", "acceleration=\"true\""); },
         "config/config_user.cfg.xml:4: V16 options/@acceleration: the acceleration option is on in the shipped defaults"},
        {"missing_key", [](Pack& p) { p.Replace("game/config/config_user.cfg.xml", "    full_screen=\"false\"\r\n", ""); },
         "config/config_user.cfg.xml: V16 options/@full_screen: missing (every key the program reads is shipped)"},
        {"not_a_number", [](Pack& p) { p.Replace("game/config/config_user.cfg.xml", "\"50\"", "\"loud\""); },
         "config/config_user.cfg.xml:8: V16 options/@music_volume: \"loud\" does not convert to a whole number"},
    };
    for (const Case& c : cases) {
        test_support::TempFolder temp;
        Pack pack;
        c.edit(pack);
        Make(temp, pack);
        const tool_test::ToolRun run = Check(temp, {"--stamp", temp.file("checked.stamp")});
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_EQ(run.err, c.message + "\n") << c.name;
        EXPECT_FALSE(temp.exists("checked.stamp")) << c.name;
    }
}

TEST(ContentcheckTest, XmlSourcesAreCheckedWhereTheyAreWritten) {
    test_support::TempFolder temp;
    temp.write("content/xml/good.xml", "<language lang=\"en\"/>\n");
    temp.write("content/xml/bad.xml", "<a>\n<b k=\"1\">\n</a>\n");
    EXPECT_EQ(tool_test::RunTool(HARVORA_CONTENTCHECK_TOOL, temp, {"--xml-only", temp.file("content/xml/good.xml")}).exitCode, 0);
    const tool_test::ToolRun run = tool_test::RunTool(HARVORA_CONTENTCHECK_TOOL, temp,
                                                      {"--xml-only", temp.file("content/xml/good.xml"), temp.file("content/xml/bad.xml")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, temp.file("content/xml/bad.xml") + ":3: V2 bad.xml: End 'a' Doesn't Match Start 'b'\n");
}

}  // namespace
