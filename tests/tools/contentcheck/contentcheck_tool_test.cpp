// The content checker over a tiny game folder the test packs itself: good as made, and with
// one edit per case, each found with its file, line and id.
#include <gtest/gtest.h>

#include <zlib.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "framework/media/ImageLib.h"
#include "framework/media/PakWriter.h"
#include "tandry/a3d/a3d_file.h"
#include "tandry/skin/animation_data.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tools/contentcheck/findings.h"
#include "tools/a3dgen/scene_source.h"
#include "tools/contentcheck/game_folder_check.h"
#include "tools/modgen/module_writer.h"
#include "tools/psigen/particle_fields.h"
#include "tools/sfxgen/song_score.h"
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
// The length is given because the picture's bytes include zeros, at which a plain conversion from
// a C string would stop. One is taken off for the zero that ends the literal. Many pictures of the
// pack are these same bytes, which is why so many expected sizes below are 1 x 1.
const std::string kPicture(kPng, sizeof kPng - 1);

// Four bytes, highest first, the order that PNG chunks and the AU header use: 1025 becomes 0, 0,
// 4, 1. The casts keep the low 8 bits of a shifted value, and the braced list makes a string of
// exactly four characters, zeros included.
std::string Be32(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8), static_cast<char>(value)};
}

// A grey PNG, black, of the bit depth and interlacing given (one row unless told otherwise).
std::string GreyPng(std::uint32_t width, int bitDepth, bool interlaced, std::uint32_t height = 1) {
    // A PNG chunk is the length of the data alone, the type, the data, and a CRC taken over type
    // and data together. The empty IEND is thus 12 bytes long, and the 13 bytes of header data
    // make a chunk of 25, the number StripedPng counts on.
    auto chunk = [](const std::string& type, const std::string& data) {
        const std::string body = type + data;
        return Be32(static_cast<std::uint32_t>(data.size())) + body +
               Be32(static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    };
    // A row starts with its filter byte, 0 for none, and then holds width x depth / 8 bytes: 2 for
    // one pixel of 16 bits, 1025 for the picture that is too wide. The division drops a remainder,
    // so a depth below 8 would need a width that fills whole bytes.
    std::string rows;
    for (std::uint32_t y = 0; y < height; ++y)
        rows += std::string(1, '\0') + std::string(width * static_cast<std::uint32_t>(bitDepth) / 8, '\0');
    // compressBound gives the largest size the packed rows can take, so the buffer has room.
    // compress then writes the true size back, and the string is cut to it; left uncut, the chunk
    // would carry zeros behind the stream.
    std::string packed(compressBound(static_cast<uLong>(rows.size())), '\0');
    uLongf packedSize = static_cast<uLongf>(packed.size());
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()));
    packed.resize(packedSize);
    // After width and height come the bit depth, colour type 0 (grey), compression 0, filter
    // method 0, and 1 for interlaced or 0. The rows are laid out without regard to interlacing.
    // That fits the 1 x 1 picture which the interlaced case asks for: its single pixel falls in
    // the first pass, with the same bytes.
    const std::string header = Be32(width) + Be32(height) + std::string{static_cast<char>(bitDepth), 0, 0, 0, static_cast<char>(interlaced)};
    return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}

// A grey PNG of the width with one row per value given, each row of that grey.
std::string StripedPng(std::uint32_t width, const std::vector<std::uint8_t>& greys) {
    // A black picture of the right size lends its header and its end, and the data chunk between
    // them is replaced by one made here. Width, height and depth are therefore written in one
    // place, and the number of greys given becomes the height.
    std::string png = GreyPng(width, 8, false, static_cast<std::uint32_t>(greys.size()));
    std::string rows;
    // The filter byte 0 leads again, then the row's grey for the whole width. For the board of the
    // contrast test that is 10 bytes of 0 in the first row and 10 bytes of 255 in the nineteen
    // after it.
    for (std::uint8_t grey : greys) rows += std::string(1, '\0') + std::string(width, static_cast<char>(grey));
    std::string packed(compressBound(static_cast<uLong>(rows.size())), '\0');
    uLongf packedSize = static_cast<uLongf>(packed.size());
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()));
    packed.resize(packedSize);
    // The CRC covers the type and the data, so it has to be taken anew for the new rows. The old
    // chunk's CRC would not match, and a decoder that checks it would refuse the picture.
    const std::string body = "IDAT" + packed;
    const std::string idat = Be32(static_cast<std::uint32_t>(packed.size())) + body +
                             Be32(static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    // The header's chunk is 8 + 25 bytes in; the grey picture's own data chunk follows it.
    const std::size_t data = 8 + 25;
    // The chunk's type is found and 4 bytes are taken off, because the length field stands before
    // the type and belongs to the end that is kept.
    const std::size_t dataEnd = png.find("IEND") - 4;
    return png.substr(0, data) + idat + png.substr(dataEnd);
}

// A RIFF WAVE of two silent samples, its "fmt " before its "data" or after it.
std::string Wave(int bits = 16, int channels = 1, bool formatFirst = true) {
    // The parameters give the variants the cases need: 8 bits or two channels, which the game
    // reads, 24 bits, which it refuses, and a data chunk ahead of the format. The data is four
    // zero bytes whatever the format, which makes two samples at the default of 16-bit mono.
    const testaudio::Chunk format{"fmt ", testaudio::Fmt(channels, 22050, bits)};
    const testaudio::Chunk data{"data", std::string(4, '\0')};
    // The last flag turns the order of the chunks and nothing else. With the data first, the
    // finding says that the game plays the file as 16-bit mono at 22050 Hz. The case passes two
    // channels, so what the file declares and what would be played really differ.
    return testaudio::Riff(formatFirst ? std::vector{format, data} : std::vector{data, format});
}

// A Sun AU sound of four samples in the encoding given.
std::string Au(std::uint32_t encoding) { return ".snd" + Be32(24) + Be32(4) + Be32(encoding) + Be32(8000) + Be32(1) + std::string(4, '\x80'); }

// A JPEG of the size, through the framework's writer.
std::string Jpeg(const test_support::TempFolder& temp, int width, int height) {
    // Opaque mid-grey in every pixel. The picture goes through a file because the writer takes a
    // path, and the bytes are read back from it. The file's name is fixed, so callers pass a
    // scratch folder of their own; in the folder under test, made.jpg would lie among the pack's
    // files.
    const std::vector<std::uint32_t> bits(static_cast<std::size_t>(width * height), 0xFF808080u);
    EXPECT_TRUE(Lumo::WriteJpegImage(temp.file("made.jpg"), width, height, bits.data(), 85));
    return temp.read("made.jpg");
}

// A module of one short pattern, made with the module writer of the content build.
std::string Module() {
    // Loudness matters here as well as form: the songs of the play list are compared with each
    // other, and this one plays at about -20.5 dB. A change of gain, length or notes can push it
    // more than 2.0 dB away from the tone of OggStream, and then the good folder no longer passes.
    const std::string score = "song bpm=125 speed=3 rows=4\nsample beep wave=square length=0.1 gain=0.5\n"
                              "pattern a 1 beep C4 . E4 ^\norder a\n";
    return harvora::tools::ModuleFile("tune.mod.song", harvora::tools::ParseScore("tune.mod.song", score), "tune");
}

// A second of a tone as an Ogg Vorbis stream (made once: the encoder is a program of its own),
// about as loud as the module above (-20 dB RMS).
const std::string& OggStream() {
    // The local static is filled on the first call and kept for the whole run. That pays because a
    // Pack asks for the stream whenever one is built, and the test of the faults builds two for a
    // case. The amplitude of 4400 is what sets the loudness near the module's.
    static const std::string stream = testaudio::MakeOgg(1, 22050, testaudio::Sine(22050, 440, 22050, 4400));
    return stream;
}

// The same tone 11 dB louder.
const std::string& LoudOggStream() {
    // 16000 against 4400 is a factor of 3.64, and 20 x log10(3.64) is 11.2 dB, the gap that the
    // case "song_louder_than_the_rest" expects in its finding.
    static const std::string stream = testaudio::MakeOgg(1, 22050, testaudio::Sine(22050, 440, 22050, 16000));
    return stream;
}

// A particle settings file of sound values, with one line of its source replaced.
std::string ParticleSettings(const std::string& from = "", const std::string& to = "") {
    // The source text has one key to a line, and the content build's own code turns it into the
    // game's binary file. With these values, emission 30 among them, the checker accepts the
    // result. The cases damage the finished file instead: one cuts it to 127 of its 128 bytes,
    // another changes a byte in it.
    std::string source =
        "blend = normal\nemission = 30\nlifetime = 0.25\nlife_min = 0.4\nlife_max = 0.6\ndirection = -1.57\n"
        "spread = 0.8\nrelative = 0\nspeed_min = 50\nspeed_max = 80\ngravity_min = 400\ngravity_max = 400\n"
        "radial_min = 0\nradial_max = 0\ntangential_min = 0\ntangential_max = 0\nsize_start = 1\nsize_end = 0.7\n"
        "size_variation = 0\nspin_start = 0\nspin_end = 0\nspin_variation = 0\ncolor_start = 0.3 0.6 0.8 1\n"
        "color_end = 0.7 0.9 1 0\ncolor_variation = 0\nalpha_variation = 0\n";
    // An empty "from" leaves the source as it is. Otherwise the text has to occur in it, because
    // find would give npos and replace would throw std::out_of_range. The first occurrence is the
    // one replaced.
    if (!from.empty()) source.replace(source.find(from), from.size(), to);
    return harvora::tools::ParticleFileFromSource("spark.psi.txt", source);
}

// A frame table of one frame with that rectangle in a frame box of 1 x 1, through the game's
// own writer.
std::string FrameTable(const test_support::TempFolder& temp, int right, int bottom) {
    // The frame's rectangle runs from 0,0 to the corner given, while the frame box stays 1 x 1.
    // With 1,1 the frame fits the 1 x 1 atlas picture; with 2,1 it reaches one pixel past the
    // right edge, which is the fault of the case "frame_outside". The table is saved to a file and
    // read back, since the writer takes a path.
    tovek::tandry::AnimationOptimizedData table;
    tovek::tandry::AnimationFrame frame;
    frame.source = tovek::math::Rect2(tovek::math::Point2I(0, 0), tovek::math::Dimensions2I(right, bottom));
    table.add_frame(frame);
    table.set_frame_size(tovek::math::Dimensions2I(1, 1));
    EXPECT_TRUE(table.save(temp.file("made_anim.dat")));
    return temp.read("made_anim.dat");
}

// A mesh animation of one quad showing the texture beside it, made as the content build makes
// one.
std::string MeshAnimation(const test_support::TempFolder& temp) {
    // The quad names dot.png without a folder, and the checker looks for it beside the scene, as
    // data/a3d/dot, so the pack holds a second dot.png there. The scene is parsed in memory by the
    // build's parser and saved by the library. One case cuts the saved bytes to 60 to damage them,
    // another removes the texture.
    const auto animation =
        harvora::tools::ParseScene("scene.a3d.txt", "node back box=0,0,800,600 depth=0 texture=dot.png\n");
    tovek::tandry::a3d::save_a3d_animation(*animation, temp.file("scene.a3d"));
    return temp.read("scene.a3d");
}

// The language's property file: a button style and a cursor's hot spot.
const char kLanguageProperties[] =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\r\n<root>\r\n  <button>\r\n    <normal\r\n"
    "      sound_path=\"data/sounds/buttons/b_%state%\"\r\n    />\r\n  </button>\r\n  <cursors>\r\n    <normal\r\n"
    "      offset=\"-4; -2\"\r\n    />\r\n  </cursors>\r\n"
    // The farm of location_1: a plant, its bouquet, a wave of snails, a ridge, a hint.
    "  <vegetations>\r\n    <romashka price_buy=\"10\" upgrade=\"-1\">\r\n"
    "      <products available_products=\"1\">\r\n        <product_1 product=\"p_romashka_1\"/>\r\n"
    "      </products>\r\n    </romashka>\r\n  </vegetations>\r\n"
    "  <bugs>\r\n    <snail speed=\"25\" reincorn=\"\">\r\n      <anims>\r\n"
    "        <move play_time=\"0.6\"/>\r\n        <stand play_time=\"0.8\"/>\r\n        <eat play_time=\"0.8\"/>\r\n"
    "        <hit play_time=\"0.3\" loop=\"false\"/>\r\n      </anims>\r\n    </snail>\r\n  </bugs>\r\n"
    "  <locations>\r\n    <location_1>\r\n"
    "      <bouquet_set bouquet_count=\"1\">\r\n"
    "        <bouquet.00001 bouquet=\"p_romashka_1; p_romashka_1; p_romashka_1\"/>\r\n      </bouquet_set>\r\n"
    "      <bug_arriver waves_count=\"1\">\r\n        <arrive_positions pos_1=\"780; 330\" pos_2=\"420; 585\"/>\r\n"
    "        <waves>\r\n          <wave.00001 key=\"\" groups_count=\"1\">\r\n"
    "            <group.00001 bugs=\"snail\"/>\r\n          </wave.00001>\r\n        </waves>\r\n      </bug_arriver>\r\n"
    "      <zeda>\r\n        <ridges>\r\n          <at_start ridges_count=\"1\">\r\n"
    "            <ridge_1 position=\"200; 200\" dimensions=\"80; 50\"/>\r\n          </at_start>\r\n        </ridges>\r\n"
    "      </zeda>\r\n    </location_1>\r\n  </locations>\r\n"
    "  <tutorial>\r\n    <bug baloon_pos=\"0; 0\" unfade_img_path=\"data/images/dot\" unfade_img_pos=\"0; 0\"/>\r\n  </tutorial>\r\n"
    // The global map: four towns in a row and their farms below, all 1 x 1, and the town
    // balloon's look.
    "  <global_map>\r\n"
    "    <town_1 position=\"10; 10\" dimensions=\"1; 1\" normal_image=\"spot\" active_image=\"\" selected_image=\"\" disabled_image=\"spot\"/>\r\n"
    "    <town_2 position=\"20; 10\" dimensions=\"1; 1\" normal_image=\"spot\" active_image=\"\" selected_image=\"\" disabled_image=\"spot\"/>\r\n"
    "    <town_3 position=\"30; 10\" dimensions=\"1; 1\" normal_image=\"spot\" active_image=\"\" selected_image=\"\" disabled_image=\"spot\"/>\r\n"
    "    <town_4 position=\"40; 10\" dimensions=\"1; 1\" normal_image=\"spot\" active_image=\"\" selected_image=\"\" disabled_image=\"spot\"/>\r\n"
    "    <zeda_1 position=\"10; 20\" dimensions=\"1; 1\" normal_image=\"\" active_image=\"\" selected_image=\"\" disabled_image=\"spot\"/>\r\n"
    "    <zeda_2 position=\"20; 20\" dimensions=\"1; 1\" normal_image=\"\" active_image=\"\" selected_image=\"\" disabled_image=\"spot\"/>\r\n"
    "    <zeda_3 position=\"30; 20\" dimensions=\"1; 1\" normal_image=\"\" active_image=\"\" selected_image=\"\" disabled_image=\"spot\"/>\r\n"
    "    <zeda_4 position=\"40; 20\" dimensions=\"1; 1\" normal_image=\"\" active_image=\"\" selected_image=\"\" disabled_image=\"spot\"/>\r\n"
    "    <show_town_tt font=\"data/fonts/sans.txt\" color=\"0; 0; 0; 255\"/>\r\n"
    "  </global_map>\r\n"
    // The level-up panel of the one skill, every place and picture 1 x 1.
    "  <level_up>\r\n"
    "    <girl position=\"0; 0\" image=\"data/game/level_up/spot\"/>\r\n"
    "    <helper position=\"0; 0\" image=\"data/game/level_up/spot\"/>\r\n"
    "    <description position=\"0; 0\" dimensions=\"1; 1\" font=\"root/font/default\"/>\r\n"
    "    <icons>\r\n      <trade position=\"0; 0\"/>\r\n    </icons>\r\n"
    "    <progresses>\r\n      <trade position=\"0; 0\" dimensions=\"1; 1\">\r\n"
    "        <progress position=\"0; 0\"/>\r\n      </trade>\r\n    </progresses>\r\n"
    "  </level_up>\r\n"
    // The farm's notice of a special skill gained, on its 1 x 1 paper.
    "  <game_screen>\r\n    <special_skill_up position=\"0; 0\" font=\"root/font/default\">\r\n"
    "      <text position=\"0; 0\" dimensions=\"1; 1\"/>\r\n"
    "      <progress position=\"0; 0\" progress_pos=\"0; 0\">\r\n"
    "        <new_product_specific progress_color=\"1; 1; 1; 255\"/>\r\n"
    "        <attack_specific progress_color=\"1; 1; 1; 255\"/>\r\n"
    "      </progress>\r\n    </special_skill_up>\r\n  </game_screen>\r\n"
    // The heart rows over a hit bug, named by their pictures' paths: a picture file, and a
    // piece of an atlas through its link.
    "  <progresses>\r\n    <attack_bug image=\"data/images/dot\"/>\r\n    <attack_bug_strong image=\"data/images/part\"/>\r\n"
    "  </progresses>\r\n</root>\r\n";
// The common manager's file: the item catalogue and its product.
const char kCommonProperties[] =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\r\n<root>\r\n  <vegetations vegetations=\"romashka\"/>\r\n"
    "  <products>\r\n    <p_romashka_1 price=\"4\"/>\r\n  </products>\r\n</root>\r\n";
// The farm's documents: items, skills and the location.
const char kItems[] =
    "<weapons>\n  <simple_sword attack=\"1.0\" cursor=\"normal\" price=\"0\"/>\n</weapons>\n"
    "<items>\n  <ridges>\n    <location_1 price=\"60\"/>\n  </ridges>\n</items>\n";
const char kSkills[] =
    "<character>\n  <skills>\n    <trade>\n      <l1>\n        <buy_goods k=\"0.05\"/>\n      </l1>\n    </trade>\n  </skills>\n"
    "  <skill_limits buy_goods=\"0.3\" new_product_specific=\"0.3\" attack_specific=\"0.5\"/>\n"
    "  <events>\n    <gather_product>\n      <s1 value=\"5\">\n        <a k=\"0.05\"/>\n      </s1>\n    </gather_product>\n"
    "  </events>\n</character>\n<exp_levels>\n  <l1 l=\"20\"/>\n</exp_levels>\n";
const char kLocation[] =
    "<zeda time=\"60\">\n  <obstacle position=\"0 0\" dimensions=\"100 100\" image=\"rock\"/>\n"
    "  <water_storage>\n    <l object=\"b\" position=\"0 0\" progress_height=\"1\" capacity=\"5\" price=\"0\"/>\n  </water_storage>\n"
    "  <product_storage>\n    <l object=\"x\" position=\"0 0\" progress_height=\"1\" capacity=\"5\" price=\"0\"/>\n  </product_storage>\n"
    "  <buy_vegetation_set vegetations=\"romashka\"/>\n  <shop>\n    <buy items=\"ridges\"/>\n  </shop>\n</zeda>\n";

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
    "    <Image id=\"root/obstacles/rock\" path=\"images/logo\"/>\n"
    "    <Image id=\"root/vegetations/romashka\" path=\"images/logo\"/>\n"
    "    <Image id=\"root/products/p_romashka_1\" path=\"images/logo\"/>\n"
    "    <Image id=\"root/water_storage/b/barrel\" path=\"images/logo\"/>\n"
    "    <Image id=\"root/water_storage/b/water\" path=\"images/logo\"/>\n"
    "    <Image id=\"root/water_storage/b/mask\" path=\"images/logo\"/>\n"
    "    <Image id=\"root/product_storage/x/storage\" path=\"images/logo\"/>\n"
    "    <Image id=\"root/product_storage/x/content\" path=\"images/logo\"/>\n"
    "    <Image id=\"root/product_storage/x/mask\" path=\"images/logo\"/>\n"
    // A picture button's four looks.
    "    <Image id=\"root/pic/normal\" path=\"images/logo\"/>\n"
    "    <Image id=\"root/pic/active\" path=\"images/logo\"/>\n"
    "    <Image id=\"root/pic/downed\" path=\"images/logo\"/>\n"
    "    <Image id=\"root/pic/disabled\" path=\"images/logo\"/>\n"
    "  </Resources>\n"
    "</ResourceManifest>\n";
// The group's defaults are joined to the entry: root/credits and /flag give the id
// root/credits/flag, and data/images and flag.png give the path data/images/flag.png. The pack
// holds the picture under data/en/images, so this entry is found by the language form of its path.
// The group is not loaded by the time Common is read, which the case "loaded_later" uses.
const char kLanguageManifest[] =
    "<ResourceManifest>\n  <Resources id=\"credits\">\n    <SetDefaults path=\"data/images\" idprefix=\"root/credits\"/>\n"
    "    <Image id=\"/flag\" path=\"flag.png\"/>\n  </Resources>\n</ResourceManifest>\n";

// A town's quest document of one quest "q" whose sub-quest "a" (a dialogue of the steps, a
// phrase when none are given) runs the actions; more sub-quests after it.
std::string Chain(const std::string& actions, const std::string& more = {}, const std::string& steps = "<phrase/>") {
    // The names tie in with the texts of en.xml, which has headers and phrases for the quest q and
    // its sub-quests a and b, so the cases add no texts of their own. Sub-quest a is open from the
    // start through enabled_sub_quests; one passed in "more" waits for an action of a to open it.
    // The arguments go in as they are and must be well-formed XML.
    return "<quests>\n  <q enabled_sub_quests=\"a\">\n    <sub_quests>\n      <a holder=\"h\">\n        <dialog>" + steps +
           "</dialog>\n        <actions>" + actions + "</actions>\n      </a>\n      " + more +
           "\n    </sub_quests>\n  </q>\n</quests>\n";
}

// The sources of a small good game folder: stage trees and loose files, by path.
struct Pack {
    std::vector<std::pair<std::string, std::string>> files{
        {"stage-main/data/fonts/sans.txt",
         "CreateLayer Main;\nLayerSetCharWidths Main (' ' '.' 'C' 'a' 'c' 'e' 'h' 'i' 'k' 'l' 'n' 's' 't')\n"
         "  (3 3 7 6 6 6 6 3 6 3 6 5 4);\nLayerSetKerningPairs Main ('Cl') (-1);\n"},
        {"stage-main/data/sounds/click.wav", Wave()},
        {"stage-main/data/sounds/tick.au", Au(2)},
        {"stage-main/data/sounds/buttons/b_activated.wav", Wave()},
        {"stage-main/data/sounds/buttons/b_deactivated.wav", Wave(8)},
        {"stage-main/data/sounds/buttons/b_selected.wav", Wave(16, 2)},
        {"stage-main/data/sounds/buttons/b_deselected.au", Au(1)},
        {"stage-main/data/images/dot.png", kPicture},
        {"stage-main/data/images/atlas.png", kPicture},
        {"stage-main/data/images/part.ilnk", "texture=atlas.png\r\nrect=0,0,1,1\r\n"},
        {"stage-main/data/en/images/flag.png", kPicture},
        {"stage-main/data/images/logo.png", kPicture},
        {"stage-main/data/cursors/normal.png", kPicture},
        {"stage-main/data/music/list.txt", "data/music/tune.mod\ndata/music/song.ogg\n"},
        {"stage-main/data/music/tune.mod", Module()},
        {"stage-main/data/music/song.ogg", OggStream()},
        {"stage-main/data/particles/spark.psi", ParticleSettings()},
        {"stage-main/data/images/atlas_anim.dat", FrameTable(test_support::TempFolder(), 1, 1)},
        {"stage-main/data/a3d/scene.a3d", MeshAnimation(test_support::TempFolder())},
        {"stage-main/data/a3d/dot.png", kPicture},
        {"stage-xml/xml/common_skin.xml",
         "<root>\n  <particles>\n    <spark path=\"images/atlas.png\" psi=\"particles/spark.psi\"/>\n  </particles>\n"
         "  <menu>\n    <backgroundA3D-image path=\"a3d/scene.a3d\"/>\n  </menu>\n</root>\n"},
        {"stage-xml/xml/properties_en.xml", kLanguageProperties},
        {"images.tsv", "# output\tsource\twidth\theight\tsteps\ndata/images/dot.png\tsvg/dot.svg\t1\t1\tpng\n"
                       "data/cursors/normal.png\tsvg/normal.svg\t1\t1\tpng\n"},
        {"stage-xml/xml/resource.xml", kManifest},
        {"stage-xml/xml/resource_en.xml", kLanguageManifest},
        {"stage-xml/xml/language_id.xml", "<language lang=\"en\"/>"},
        {"stage-xml/xml/groups.xml", "<!-- the groups -->\n<resources>\n  <group id=\"Common\"/>\n</resources>\n"},
        {"stage-xml/xml/properties.xml", kCommonProperties},
        {"stage-xml/xml/locations/items.xml", kItems},
        {"stage-xml/xml/locations/skills.xml", kSkills},
        {"stage-xml/xml/locations/location_1.xml", kLocation},
        {"stage-xml/xml/en/skin_en.xml",
         "<root>\n  <menu>\n    <play position=\"10; 20\" dimensions=\"100, 30\"/>\n  </menu>\n"
         "  <logo path=\"data/images/logo.png\"/>\n  <bar play_time=\"1.0\"/>\n  <sounds>\n    <slider path=\"sounds/tick\"/>\n"
         "  </sounds>\n  <tune path=\"music/song\"/>\n"
         "  <level_up>\n    <level_up_button position=\"0; 0\" dimensions=\"1; 1\"/>\n"
         "    <ok position=\"0; 0\" dimensions=\"1; 1\"/>\n  </level_up>\n</root>\n"},
        {"required.txt",
         "# what the screens read\nimage DOT Common\nfont root/font/default Common\nsound SOUND_CLICK root/menu\n"
         "text root/app/@title root/menu\nbox root/menu/play root/menu\nfile root/logo root/logo\nanim root/bar Loading\n"
         "sound_file root/sounds/slider root/options\nbutton_sounds root/button/normal Common\n"
         "song_file root/tune root/options\nplaylist data/music/list.txt program\nemitter root/particles/spark Common\n"
         "background root/menu/backgroundA3D-image root/menu\nhint bug zeda_location_1\nplayed data/sounds/buttons/b_activated root/menu\n"
         "picture root/progresses/attack_bug/@image zeda_location_1\npicture root/progresses/attack_bug_strong/@image zeda_location_1\n"
         "drawn root/tutorial/* FONT_SANS\ndrawn root/score/@points FONT_DIGITS\nlooks root/pic Common\n"
         "label root/button/play root/menu\n"},
        {"contrast.txt", "# no text of the pack is checked for its contrast but by the cases that list one\n"},
        {"stage-xml/xml/en/en.xml", "\xEF\xBB\xBF<root>\n<app title=\"Caf\xC3\xA9\"/>\n<tutorial bug=\"Click the snail.\"/>\n<score points=\"11\"/><button><play label=\"Play\"/></button>\n"
                                    "<quests><location_1><quests><q header=\"Q\"><sub_quests><a header=\"A\"><dialog><phrase_1 text=\"P\"/>"
                                    "<question text=\"?\"><answer_1 text=\"!\"/></question></dialog></a><b header=\"B\"><dialog>"
                                    "<phrase_1 text=\"P\"/></dialog></b></sub_quests></q></quests></location_1>"
                                    "<location_2><quests><q2 header=\"Q2\"/></quests></location_2></quests>\n</root>\n"},
        {"game/play.url", "[InternetShortcut]\r\nURL=\r\n"},
        {"game/website.url", "[InternetShortcut]\r\nURL=https://harvora.example.org/\r\n"},
        {"game/config/config.cfg.xml", kConfig},
        {"game/config/config_user.cfg.xml", kUserConfig},
        {"game/licenses/fonts-dejavu.txt", "fonts"},
        {"game/licenses/content.txt", "content"},
        {"game/data/fonts/digits_widths.txt", "6 14\n1 10\n"},
    };
    // The snail's sheets: each animation in each direction.
    Pack() {
        // Four animations in five directions make 20 sheets, named after the snail's anims in the
        // property file. A sheet is the 1 x 1 picture and so holds a single frame. Asking for two
        // columns, as the case "sheet_grid" does, makes the five directions of that animation
        // fail, and the findings come in the order written here.
        for (const char* animation : {"move", "stand", "eat", "hit"})
            for (const char* direction : {"up", "right_up", "right", "right_down", "down"})
                files.emplace_back(std::string("stage-main/data/bugs/snail/") + animation + "/" + direction + ".png", kPicture);
        // The farm's picture lies at its plain path, while the town's lies under data/en and is
        // found as the language form of data/game/towns/location_1. The good pack thus goes
        // through both ways of finding a picture.
        files.emplace_back("stage-main/data/game/farms/location_1.png", kPicture);
        files.emplace_back("stage-main/data/en/game/towns/location_1.png", kPicture);
        // The background must have the window's size, 800 x 600, so it is a picture made for the
        // purpose and not the 1 x 1 one. The map's buttons are 1 x 1 in the property file and
        // share the picture "spot", whose size has to agree with theirs.
        files.emplace_back("stage-main/data/game/global_map/global_map_back.png", GreyPng(800, 8, false, 600));
        files.emplace_back("stage-main/data/game/global_map/spot.png", kPicture);
        // Pictures of the level-up panel and of the skill notice, each 1 x 1. The panel is thus 1
        // x 1 as well, which is why a button or a row moved by a single pixel leaves it in the
        // cases. "trade" is the icon of the one skill in the skills file.
        for (const char* picture : {"level_up_back", "selected", "overed", "girl_highlight", "helper_highlight", "progress",
                                    "glass", "trade", "spot", "special_skills/paper_sheet", "special_skills/progress_back"})
            files.emplace_back(std::string("stage-main/data/game/level_up/") + picture + ".png", kPicture);
    }
    // Stage files that the provenance list leaves out (as if no step made them any more), and
    // the licence its lines name.
    std::set<std::string> unmade;
    // This name goes into the licence column of the stage files' rows. A case that sets another
    // one changes those rows at once, yet expects a single finding, at the first row that names
    // it.
    std::string licence = "licenses/content.txt";
    // The text "$images" in these rows stands for the path of the picture list, which is not known
    // yet when a case edits the pack. A row has to end in its own line feed. The rows come last in
    // the list, so a case can name its row by "$last".
    std::string provenanceRows;  // more lines of the list
    // The sources the licences beside the program are copied from (under "sources/").
    std::vector<std::pair<std::string, std::string>> licenceSources{{"licenses/fonts-dejavu.txt", "fonts"},
                                                                    {"licenses/content.txt", "content"}};

    // A known path gets new bytes in its old place, and a new path goes to the end. The places of
    // the other files, and with them the line numbers of the provenance list, stay as they were,
    // and no path is listed twice.
    void Set(const std::string& path, const std::string& bytes) {
        for (auto& [name, content] : files)
            if (name == path) {
                content = bytes;
                return;
            }
        files.emplace_back(path, bytes);
    }
    // A path that is not there gives an empty string, the same as an empty file. Provenance relies
    // on this to leave out the row of a licence that a case has removed from beside the program.
    std::string Get(const std::string& path) const {
        for (const auto& [name, content] : files)
            if (name == path) return content;
        return {};
    }
    // Files behind the removed one move up, and their rows in the provenance list with them. A
    // path that is not there is no error and changes nothing.
    void Remove(const std::string& path) {
        std::erase_if(files, [&](const auto& file) { return file.first == path; });
    }
    // Changes the first occurrence in the file. The text must occur, since replace throws
    // std::out_of_range for npos; a path that the pack lacks changes nothing and gives no sign of
    // it. To rename a pair of tags, a case makes the same call twice: the first call turns the
    // opening "product_storage>", and the second then finds the closing one.
    void Replace(const std::string& path, const std::string& from, const std::string& to) {
        for (auto& [name, content] : files)
            if (name == path) content.replace(content.find(from), from.size(), to);
    }
};

// One stage tree of the pack as an archive, made with the framework's writer as harvora_pak
// makes it (in this process: a tool run per case would cost more than the check itself).
std::string Archive(const test_support::TempFolder& temp, const std::string& tree) {
    // What lies on disk under the stage folder is packed, not the pack's own list, so the files
    // have to be written before this is called. Names in the archive are relative to that folder,
    // which is why the findings give data\images\dot.png without the stage's name.
    Lumo::PakWriter writer;
    EXPECT_TRUE(writer.AddFolder(temp.file("stage-" + tree))) << writer.ErrorText();
    const std::vector<std::uint8_t> bytes = writer.Build();
    // The bytes become a string because the temp folder's files are written from strings. The copy
    // goes by range, so zeros inside the archive are kept.
    return std::string(bytes.begin(), bytes.end());
}

// The provenance list of the pack: every stage file and the loose width file, made from the
// picture list (a file that exists), in the order of the pack.
std::string Provenance(const test_support::TempFolder& temp, const Pack& pack) {
    std::string list = "# output\tsource\tlicence\n";
    for (const auto& [path, bytes] : pack.files) {
        // A file left out here is still packed, so the checker meets an archive entry that no row
        // of the list accounts for. The case "stray_in_stage" is built on that.
        if (pack.unmade.count(path)) continue;
        // Where the file lies in its stage tree, or loose in the game folder.
        std::string output;
        // The first part of a stage path is cut: stage-main/data/images/dot.png is listed as
        // data/images/dot.png. Of the loose files, those under game/data are listed, with "game/"
        // cut. Shortcuts, configurations, licences and the lists themselves get no row in this
        // loop.
        if (path.rfind("stage-main/", 0) == 0 || path.rfind("stage-xml/", 0) == 0)
            output = path.substr(path.find('/') + 1);
        else if (path.rfind("game/data/", 0) == 0)
            output = path.substr(std::strlen("game/"));
        else
            continue;
        list += output + "\t" + temp.file("images.tsv") + "\t" + pack.licence + "\n";
    }
    // A row with "$images.gone" becomes the list's path with ".gone" behind it, a source that does
    // not exist. The search begins anew after a replacement, and it ends because the path put in
    // holds no "$images" itself.
    std::string more = pack.provenanceRows;
    for (std::size_t at = more.find("$images"); at != std::string::npos; at = more.find("$images"))
        more.replace(at, std::strlen("$images"), temp.file("images.tsv"));
    // The licences, each its own licence as the build lists them, before the case's rows.
    for (const auto& [name, bytes] : pack.licenceSources)
        if (!pack.Get("game/" + name).empty()) list += name + "\t" + temp.file("sources/" + name) + "\t" + name + "\n";
    // The order of the parts fixes what "$last" means in a case: the case's own row when it adds
    // one, otherwise the row of the last licence that lies beside the program, which is
    // content.txt in the good pack.
    return list + more;
}

// The provenance list and the archives come last, since the archives are packed from the stage
// folders on disk. Files are written here but none deleted: a second pack needs a temp folder of
// its own, or files removed from it would still be there from the first. The folders are made up
// front, so a stage tree exists even when a pack has no file for it.
void Make(const test_support::TempFolder& temp, const Pack& pack) {
    temp.make_folder("stage-main/data");
    temp.make_folder("stage-xml/xml");
    temp.make_folder("game");
    // The paths are used as they are, lists included, so required.txt, images.tsv and contrast.txt
    // land at the root of the temp folder, where FindingsOf and Check look for them.
    for (const auto& [path, bytes] : pack.files) temp.write(path, bytes);
    // The originals of the licences lie outside the game folder, to be compared with the copies in
    // game/licenses. Both have the same bytes in the good pack; the case "licence_edited" changes
    // the copy alone.
    for (const auto& [name, bytes] : pack.licenceSources) temp.write("sources/" + name, bytes);
    temp.write("provenance.tsv", Provenance(temp, pack));
    // stage-main becomes main.pak and stage-xml becomes xml.pak. The stage folders stay beside the
    // game folder, and the checker is pointed at the game folder, so it meets their files through
    // the archives.
    for (const char* tree : {"main", "xml"}) temp.write(std::string("game/") + tree + ".pak", Archive(temp, tree));
}

// What the checks find in the pack's game folder, a message a line as the tool prints them.
// The cases run the checks in this process: a tool start per case would cost more than the
// checks themselves (the tests above and below run the tool).
std::string FindingsOf(const test_support::TempFolder& temp) {
    // The lists go in by place: required ids, pictures, provenance. No contrast list and no budget
    // are given here; those two checks have tests of their own further down. The messages keep the
    // order in which the checker returns them, and that order is part of what the cases compare.
    harvora::tools::Findings findings;
    harvora::tools::CheckGameFolder(temp.file("game"), false,
                                    {temp.file("required.txt"), temp.file("images.tsv"), temp.file("provenance.tsv")}, findings);
    std::string messages;
    for (const harvora::tools::Finding& finding : findings.All()) messages += finding.Message() + "\n";
    return messages;
}

// The caller's options come first, then the four lists, and the game folder last. The vector is
// taken by value, so appending to it leaves the caller's list alone. Unlike FindingsOf, this hands
// over the contrast list too; the pack's own holds a comment and no entry, so it adds no finding.
tool_test::ToolRun Check(const test_support::TempFolder& temp, std::vector<std::string> options = {}) {
    options.push_back("--required");
    options.push_back(temp.file("required.txt"));
    options.push_back("--images");
    options.push_back(temp.file("images.tsv"));
    options.push_back("--provenance");
    options.push_back(temp.file("provenance.tsv"));
    options.push_back("--contrast");
    options.push_back(temp.file("contrast.txt"));
    options.push_back(temp.file("game"));
    return tool_test::RunTool(HARVORA_CONTENTCHECK_TOOL, temp, options);
}

// The good pack is the ground for the other tests: a finding on it would turn up in their outputs
// as well. When this test fails together with many others, it is the one to look at first.
TEST(ContentcheckTest, AGoodGameFolderPassesAndIsStamped) {
    test_support::TempFolder temp;
    Make(temp, Pack{});
    const tool_test::ToolRun run = Check(temp, {"--stamp", temp.file("checked.stamp")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(temp.exists("checked.stamp"));

    // Loose copies beside the archives pass only when asked for and equal to their entry.
    temp.write("game/xml/language_id.xml", "<language lang=\"en\"/>");
    // The same folder is checked twice, with the option and without it. The loose copy equals its
    // entry, so with --loose it passes, while without the option its mere presence is a finding.
    EXPECT_EQ(Check(temp, {"--loose"}).exitCode, 0);
    EXPECT_EQ(Check(temp).err, "xml/language_id.xml: V1 xml/language_id.xml: lies loose beside its entry in xml.pak\n");
    // The new text has the same length as the entry, with "de" in place of "en", so a comparison
    // of sizes alone would not tell the two apart.
    temp.write("game/xml/language_id.xml", "<language lang=\"de\"/>");
    // The passing run above left its stamp. It is removed so that the last check can tell whether
    // the failing run wrote one.
    std::filesystem::remove(temp.file("checked.stamp"));
    const tool_test::ToolRun bad = Check(temp, {"--loose", "--stamp", temp.file("checked.stamp")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "xml/language_id.xml: V1 xml/language_id.xml: differs from its entry in xml.pak\n");
    EXPECT_FALSE(temp.exists("checked.stamp")) << "a folder with a finding is not stamped";
}

TEST(ContentcheckTest, AManifestPictureMayBeAPieceOfAnAtlas) {
    // The game asks for a link file before the picture files, so a resource whose path names
    // "<name>.ilnk" (and no picture) loads, as does a picture a property names by it (the heart
    // row's); with its rectangle outside the texture neither does.
    test_support::TempFolder temp;
    Pack pack;
    // Two things now go through the link: the resource DOT and the picture of the strong heart
    // row, which already names data/images/part in the property file. The picture dot.png itself
    // stays in the pack, since other entries still name it.
    pack.Replace("stage-xml/xml/resource.xml", "<Image id=\"DOT\" path=\"images/dot\"/>", "<Image id=\"DOT\" path=\"images/part\"/>");
    Make(temp, pack);
    const tool_test::ToolRun run = Check(temp);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");

    pack.Replace("stage-main/data/images/part.ilnk", "rect=0,0,1,1", "rect=0,0,2,1");
    // The changed pack goes to a fresh folder, so nothing that the first run checked remains in
    // it.
    test_support::TempFolder again;
    Make(again, pack);
    EXPECT_EQ(Check(again).err,
              "xml\\resource.xml:10: V3 DOT: no image decodes at \"data/images/part\"\n"
              "xml\\properties_en.xml:91: V7 root/progresses/attack_bug_strong/@image: \"data/images/part\" does not decode as "
              "the game loads a picture by its name (nor in its language form) (read by zeda_location_1)\n"
              "main.pak: V14 data\\images\\part.ilnk: the rectangle 0,0,2,1 leaves its 1 x 1 texture\n");
}

TEST(ContentcheckTest, AHintMovedToItsThingMovesItsCutOutAlike) {
    // The balloon points 5; 5 from the thing, the cut-out's corner lies 0; 0 from the balloon's
    // point: it holds the point. Read as a hint at a fixed place, the cut-out lies at the
    // window's corner, away from the balloon's point.
    Pack pack;
    // The cut-out's own position stays 0; 0 and its picture is 1 x 1. Counted from the window's
    // corner it covers that corner and misses 5; 5, while counted from the balloon's point it
    // covers the point.
    pack.Replace("stage-xml/xml/properties_en.xml", "<bug baloon_pos=\"0; 0\"", "<bug baloon_pos=\"5; 5\"");
    test_support::TempFolder fixed;
    Make(fixed, pack);
    const tool_test::ToolRun refused = Check(fixed);
    EXPECT_EQ(refused.exitCode, 1);
    // The expected text is searched for in the output rather than compared with the whole of it,
    // so this half does not settle whether there are other findings. The second half does, since
    // it expects an empty output.
    EXPECT_NE(refused.err.find("V11 root/tutorial/bug/@unfade_img_pos: the cut-out at 0; 0 (1 x 1) leaves out the balloon's point, 5; 5"),
              std::string::npos)
        << refused.err;

    // Just the kind of the entry changes, from hint to hint_at. With it the list says that the
    // game moves the balloon to a thing, and the same property file then passes.
    pack.Replace("required.txt", "hint bug", "hint_at bug");
    test_support::TempFolder moved;
    Make(moved, pack);
    const tool_test::ToolRun run = Check(moved);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

TEST(ContentcheckTest, EachFaultIsFoundWithFileLineAndId) {
    struct Case {
        const char* name;
        // The edit gets a pack made new for the case, so the edits do not add up. It runs before
        // anything is written to disk and may change files, lists and the provenance fields alike.
        std::function<void(Pack&)> edit;
        // Written without the last line feed. What depends on the run or on the layout stands as a
        // placeholder: $images, $required, $provenance and $sources for paths, $last for the last
        // line of the provenance list, $hint and $map with a number for lines of the property
        // file. The loop below fills them in.
        std::string message;  // the whole output
    } cases[] = {
        {"url_at_exit", [](Pack& p) { p.Set("game/play.url", "[InternetShortcut]\r\nURL=https://x.org/\r\n"); },
         "play.url:2: V1 play.url: names a URL (nothing may open at exit)"},
        {"plain_http", [](Pack& p) { p.Set("game/website.url", "[InternetShortcut]\r\nURL=http://x.org/\r\n"); },
         "website.url:2: V1 website.url: \"http://x.org/\" is not an https URL"},
        {"lf_shortcut", [](Pack& p) { p.Set("game/play.url", "[InternetShortcut]\nURL=\n"); },
         "play.url:1: V1 play.url: is not the two CR LF lines \"[InternetShortcut]\" and \"URL=...\""},
        {"no_licence", [](Pack& p) { p.Remove("game/licenses/content.txt"); },
         "licenses/content.txt: V1 licenses/content.txt: missing beside the program\n"
         "$provenance:2: V19 data/fonts/sans.txt: its licence licenses/content.txt is missing beside the program"},
        {"upper_case", [](Pack& p) { p.Set("stage-main/data/Sounds2/a.wav", "x"); },
         "main.pak: V1 data\\Sounds2\\a.wav: the name is not lower case"},
        {"in_both", [](Pack& p) { p.Set("stage-xml/data/sounds/click.wav", Wave()); },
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
         "xml\\en\\en.xml: V6 root/app/@title: the text is missing (read by root/menu)\n"
         "xml\\en\\en.xml: V11 bug: the hint's text root/tutorial/@bug is missing (read by zeda_location_1)\n"
         "xml\\en\\en.xml: V6 root/button/play/@label: the label is missing from the language's texts: the button would "
         "show this path (read by root/menu)"},
        {"beyond_latin1", [](Pack& p) { p.Replace("stage-xml/xml/en/en.xml", "Caf\xC3\xA9", "\xC4\x80"); },
         "xml\\en\\en.xml:2: V2 en.xml: character U+0100 is outside U+0020 to U+00FF"},
        {"euro", [](Pack& p) { p.Replace("stage-xml/xml/en/en.xml", "Caf\xC3\xA9", "\xE2\x82\xAC"); },
         "xml\\en\\en.xml:2: V2 en.xml: byte 0xE2 is not UTF-8 of U+0080 to U+00FF"},
        {"no_defaults", [](Pack& p) { p.Replace("stage-xml/xml/resource.xml", "    <SetDefaults path=\"data\" idprefix=\"\"/>\n    <Font id=\"root", "    <Font id=\"root"); },
         "xml\\resource.xml:7: V3 Common: the group does not begin with its own SetDefaults (the defaults of the group before it would apply)"},
        {"empty_loading", [](Pack& p) { p.Replace("stage-xml/xml/resource.xml", "    <Font id=\"FONT_SANS\" path=\"fonts/sans.txt\"/>\n", "");
                                          // The default font refers to the font just taken out, so
                                          // it is pointed at the descriptor itself; otherwise the
                                          // dangling reference would be a fault besides the empty
                                          // group. The second finding remains because required.txt
                                          // has the tutorial's texts drawn in FONT_SANS.
                                          p.Replace("stage-xml/xml/resource.xml", "!ref:FONT_SANS", "fonts/sans.txt"); },
         "xml\\resource.xml: V3 Loading: the group is missing or empty (its loading shows 0 of 0)\n"
         "$required:19: V18 FONT_SANS: no resource list declares this font"},
        {"twice", [](Pack& p) { p.Replace("stage-xml/xml/resource.xml", "id=\"DOT\"", "id=\"FONT_DIGITS\" image=\"x\""); p.Replace("stage-xml/xml/resource.xml", "<Image id=\"FONT_DIGITS\"", "<Font id=\"FONT_DIGITS\""); },
         "xml\\resource.xml:10: V3 resource list: Resource already defined."},
        {"no_picture", [](Pack& p) { p.Remove("stage-main/data/images/dot.png"); },
         "xml\\resource.xml:9: V3 FONT_DIGITS: no strip image decodes at \"data/images/dot.png\"\n"
         "xml\\resource.xml:10: V3 DOT: no image decodes at \"data/images/dot\"\n"
         "xml\\properties_en.xml:$hint: V11 root/tutorial/bug/@unfade_img_path: \"data/images/dot\" does not decode as the game "
         "loads a picture by its name (nor in its language form) (read by zeda_location_1)\n"
         "xml\\properties_en.xml:$map34: V7 root/progresses/attack_bug/@image: \"data/images/dot\" does not decode as the game "
         "loads a picture by its name (nor in its language form) (read by zeda_location_1)\n"
         "$images:2: V14 data/images/dot.png: no picture of main.pak decodes here with the game's loader"},
        {"no_language_form", [](Pack& p) { p.Remove("stage-main/data/en/images/flag.png"); },
         "xml\\resource_en.xml:4: V3 root/credits/flag: no image decodes at \"data/images/flag.png\""},
        {"no_sound", [](Pack& p) { p.Remove("stage-main/data/sounds/click.wav"); },
         "xml\\resource.xml:11: V3 SOUND_CLICK: no sound loads at \"data/sounds/click\" as the game loads it"},
        {"no_descriptor", [](Pack& p) { p.Remove("stage-main/data/fonts/sans.txt"); },
         "xml\\resource.xml:4: V3 FONT_SANS: no font descriptor at \"data/fonts/sans.txt\"\n"
         "xml\\properties_en.xml:$map9: V7 root/global_map/show_town_tt/@font: \"data/fonts/sans.txt\" is not a font descriptor of the game"},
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
        // A picture button without one of its looks; a button's label missing from the texts,
        // and one written into the skin, where no button reads it.
        {"look_missing", [](Pack& p) { p.Replace("stage-xml/xml/resource.xml", "    <Image id=\"root/pic/downed\" path=\"images/logo\"/>\n", ""); },
         "xml\\resource.xml: V4 root/pic/downed: no image of this id is declared (a picture button that misses one of its four "
         "looks draws none of them) (read by Common)"},
        {"label_missing", [](Pack& p) { p.Replace("stage-xml/xml/en/en.xml", "<button><play label=\"Play\"/></button>", ""); },
         "xml\\en\\en.xml: V6 root/button/play/@label: the label is missing from the language's texts: the button would "
         "show this path (read by root/menu)"},
        {"label_written", [](Pack& p) { p.Replace("stage-xml/xml/en/skin_en.xml", "dimensions=\"100, 30\"/>", "dimensions=\"100, 30\" label=\"Play\"/>"); },
         "xml\\en\\skin_en.xml:3: V6 root/menu/play/@label: a label written here is shown by no button: a button's label is "
         "the text root/menu/play/@label of xml/en/en.xml"},
        {"cursor_outside", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "-4; -2", "4; -2"); },
         "xml\\properties_en.xml:12: V7 root/cursors/normal/@offset: \"4; -2\" does not put the hot spot inside the 32 x 32 picture (two whole numbers, each from -31 to 0)"},
        {"cursor_far", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "-4; -2", "-4; -32"); },
         "xml\\properties_en.xml:12: V7 root/cursors/normal/@offset: \"-4; -32\" does not put the hot spot inside the 32 x 32 picture (two whole numbers, each from -31 to 0)"},
        {"cursor_unset", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "      offset=\"-4; -2\"\r\n", ""); },
         "xml\\properties_en.xml: V7 root/cursors/normal/@offset: missing: the hot spot of data/cursors/normal would be its top left corner"},
        {"wave_data_first", [](Pack& p) { p.Set("stage-main/data/sounds/click.wav", Wave(16, 2, false)); },
         "main.pak: V12 data\\sounds\\click.wav: its \"data\" chunk comes before its \"fmt \" chunk (the game plays it as 16-bit mono 22050 Hz)"},
        {"wave_24_bits", [](Pack& p) { p.Set("stage-main/data/sounds/click.wav", Wave(24)); },
         "xml\\resource.xml:11: V3 SOUND_CLICK: no sound loads at \"data/sounds/click\" as the game loads it\n"
         "main.pak: V12 data\\sounds\\click.wav: the game's reader refuses it (a RIFF WAVE of PCM, 8 or 16 bits, 1 or 2 channels)"},
        {"two_formats", [](Pack& p) { p.Set("stage-main/data/sounds/click.au", Au(2)); },
         "main.pak: V12 data\\sounds\\click.au: the same sound as data\\sounds\\click.wav, which the game loads first: this one never plays"},
        {"bad_ogg", [](Pack& p) { p.Set("stage-main/data/sounds/moo.ogg", "OggS"); },
         "main.pak: V12 data\\sounds\\moo.ogg: does not decode as Ogg Vorbis with the game's reader"},
        {"au_encoding", [](Pack& p) { p.Set("stage-main/data/sounds/tick.au", Au(3)); },
         "xml\\en\\skin_en.xml:8: V12 root/sounds/slider/@path: \"data/sounds/tick\" does not load as the game loads a sound (read by root/options)\n"
         "main.pak: V12 data\\sounds\\tick.au: the game's reader refuses it (an AU sound of encoding 1, mu-law, or 2, 8-bit linear; 1 or 2 channels)"},
        {"not_played", [](Pack& p) { p.Set("stage-main/data/sounds/moo.mp3", "ID3"); },
         "main.pak: V12 data\\sounds\\moo.mp3: is not a sound the game plays from an archive (.wav, .ogg, .au)"},
        {"button_sound", [](Pack& p) { p.Remove("stage-main/data/sounds/buttons/b_selected.wav"); },
         "xml\\properties_en.xml:7: V12 root/button/normal/@sound_path: \"data/sounds/buttons/b_selected\" does not load as the game loads a sound (read by Common)"},
        {"required_line", [](Pack& p) { p.Replace("required.txt", "image DOT Common", "image DOT"); },
         "$required:2: V4 required ids: 2 fields where 3 belong"},
        {"picture_row", [](Pack& p) { p.Replace("images.tsv", "dot.svg\t1\t1", "dot.svg\t1"); },
         "$images:2: V14 picture list: 4 fields where 5 belong"},
        {"row_size", [](Pack& p) { p.Replace("images.tsv", "dot.svg\t1\t1", "dot.svg\t2\t1"); },
         "$images:2: V14 data/images/dot.png: decodes at 1 x 1, the list gives 2 x 1"},
        {"row_missing", [](Pack& p) { p.Remove("stage-main/data/cursors/normal.png"); },
         "xml\\locations\\items.xml:2: V10 weapons/simple_sword: its field cursor \"normal\" has no picture under data/cursors\n"
         "$images:3: V14 data/cursors/normal.png: no picture of main.pak decodes here with the game's loader"},
        {"alpha_size", [](Pack& p) { test_support::TempFolder made; p.Set("stage-main/data/images/mayor.jpg", Jpeg(made, 2, 2));
                                     // An alpha companion has the picture's name with an
                                     // underscore before it. Here it is the 1 x 1 picture beside a
                                     // JPEG of 2 x 2, and the two sizes have to agree for the game
                                     // to use the alpha.
                                     p.Set("stage-main/data/images/_mayor.png", kPicture); },
         "main.pak: V14 data\\images\\_mayor.png: the alpha of data\\images\\mayor.jpg is 1 x 1, the picture 2 x 2 (the game drops it)"},
        {"alpha_missing", [](Pack& p) { test_support::TempFolder made; p.Set("stage-main/data/images/mayor.jpg", Jpeg(made, 2, 2));
                                        p.Set("images.tsv", p.Get("images.tsv") + "data/images/mayor.jpg\tsvg/mayor.svg\t2\t2\tjpeg-alpha\n"); },
         "$images:4: V14 data/images/mayor.jpg: its alpha companion data/images/_mayor.png does not decode"},
        {"two_extensions", [](Pack& p) { p.Set("stage-main/data/images/dot.tga", std::string("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x20\x08", 18) + "\xFF\xFF\xFF\xFF"); },
         "main.pak: V14 data\\images\\dot.tga: shares its name with data\\images\\dot.png (a name without extension loads only one of them)"},
        {"undecodable", [](Pack& p) { p.Set("stage-main/data/images/scores.jp2", "\0\0\0\x0CjP  "); },
         "main.pak: V14 data\\images\\scores.jp2: does not decode with the game's .jp2 reader"},
        {"too_large", [](Pack& p) { p.Set("stage-main/data/images/wide.png", GreyPng(1025, 8, false)); },
         "main.pak: V14 data\\images\\wide.png: 1025 x 1 is larger than 1024 x 1024"},
        {"deep_png", [](Pack& p) { p.Set("stage-main/data/images/deep.png", GreyPng(1, 16, false)); },
         "main.pak: V14 data\\images\\deep.png: a PNG of 8 bits, not interlaced: 16 bits a channel, not 8"},
        {"interlaced_png", [](Pack& p) { p.Set("stage-main/data/images/laced.png", GreyPng(1, 8, true)); },
         "main.pak: V14 data\\images\\laced.png: a PNG of 8 bits, not interlaced: interlaced"},
        {"link_outside", [](Pack& p) { p.Replace("stage-main/data/images/part.ilnk", "rect=0,0,1,1", "rect=0,0,2,1"); },
         "main.pak: V14 data\\images\\part.ilnk: the rectangle 0,0,2,1 leaves its 1 x 1 texture"},
        {"link_row_size", [](Pack& p) { p.Set("images.tsv", p.Get("images.tsv") + "data/images/part.ilnk\tsvg/part.svg\t2\t1\tatlas=atlas.png\n"); },
         "$images:4: V14 data/images/part.ilnk: decodes at 1 x 1, the list gives 2 x 1"},
        {"link_texture", [](Pack& p) { p.Replace("stage-main/data/images/part.ilnk", "atlas.png", "atlas2.png"); },
         "main.pak: V14 data\\images\\part.ilnk: its texture \"atlas2.png\" does not decode"},
        {"cr_in_list", [](Pack& p) { p.Replace("stage-main/data/music/list.txt", "tune.mod\n", "tune.mod\r\n"); },
         "data\\music\\list.txt:1: V13 data\\music\\list.txt: a carriage return in the line: play lists end their lines with "
         "LF only (the player takes the CR for part of the song's name, and the music stops there)"},
        {"empty_line", [](Pack& p) { p.Replace("stage-main/data/music/list.txt", "tune.mod\n", "tune.mod\n\n"); },
         "data\\music\\list.txt:2: V13 data\\music\\list.txt: an empty line: the player takes it for a song that never loads, "
         "and the music stops there"},
        {"missing_song", [](Pack& p) { p.Replace("stage-main/data/music/list.txt", "song.ogg", "gone.ogg"); },
         "data\\music\\list.txt:2: V13 data/music/gone.ogg: is not a file of the game"},
        {"song_without_extension", [](Pack& p) { p.Replace("stage-main/data/music/list.txt", "tune.mod", "tune"); },
         "data\\music\\list.txt:1: V13 data/music/tune: names a song without its extension (the player tells a stream from a "
         "module by it)"},
        {"not_a_module", [](Pack& p) { p.Set("stage-main/data/music/tune.mod", std::string(64, 'x')); },
         "data\\music\\list.txt:1: V13 data/music/tune.mod: does not open as a module with the music player (a file that is not "
         ".wav, .ogg or .mp3 is one)"},
        {"not_a_stream", [](Pack& p) { p.Set("stage-main/data/music/song.ogg", "OggS"); },
         "xml\\en\\skin_en.xml:10: V13 root/tune/@path: \"data/music/song.ogg\" does not open as a stream (ogg) with the music "
         "player (read by root/options)\n"
         "data\\music\\list.txt:2: V13 data/music/song.ogg: does not open as a stream (ogg) with the music player"},
        {"song_twice", [](Pack& p) { p.Set("stage-main/data/music/tune.ogg", OggStream()); },
         "main.pak: V13 data\\music\\tune.ogg: the same song as data\\music\\tune.mod: one format a song"},
        {"no_list", [](Pack& p) { p.Remove("stage-main/data/music/list.txt"); },
         "data\\music\\list.txt: V13 data/music/list.txt: the play list is missing (read by program)"},
        {"short_psi", [](Pack& p) { p.Set("stage-main/data/particles/spark.psi", ParticleSettings().substr(0, 127)); },
         "xml\\common_skin.xml:3: V15 root/particles/spark/@psi: \"data/particles/spark.psi\" 127 bytes where a settings file has "
         "128 (read by Common)\n"
         "main.pak: V15 data\\particles\\spark.psi: 127 bytes where a settings file has 128"},
        {"psi_out_of_range", [](Pack& p) { std::string bytes = ParticleSettings(); bytes[4] = 0;
                                           // The change is made in the finished file: clearing
                                           // this byte turns the emission of 30 into 0, below the
                                           // lowest value allowed, 1. The length stays 128 bytes,
                                           // so the range check speaks and not the length check.
                                           // It does so twice, for the skin entry that names the
                                           // file and for the file in the archive.
                                           p.Set("stage-main/data/particles/spark.psi", bytes); },
         "xml\\common_skin.xml:3: V15 root/particles/spark/@psi: \"data/particles/spark.psi\" emission 0 is outside 1 to 1000 "
         "(read by Common)\n"
         "main.pak: V15 data\\particles\\spark.psi: emission 0 is outside 1 to 1000"},
        {"no_sprite", [](Pack& p) { p.Replace("stage-xml/xml/common_skin.xml", "images/atlas.png", "images/none.png"); },
         "xml\\common_skin.xml:3: V15 root/particles/spark/@path: \"data/images/none.png\" does not decode as the emitter's "
         "sprite (read by Common)"},
        {"frame_outside", [](Pack& p) { p.Set("stage-main/data/images/atlas_anim.dat", FrameTable(test_support::TempFolder(), 2, 1)); },
         "main.pak: V15 data\\images\\atlas_anim.dat: frame 0 (0,0 to 2,1) leaves the 1 x 1 picture"},
        {"frames_without_picture", [](Pack& p) { p.Set("stage-main/data/images/gone_anim.dat", FrameTable(test_support::TempFolder(), 1, 1)); },
         "main.pak: V15 data\\images\\gone_anim.dat: no picture data\\images\\gone.* lies beside it (the skin reads the table "
         "of a picture by its name)"},
        {"stray_in_stage", [](Pack& p) { p.Set("stage-main/data/images/old.png", kPicture); p.unmade.insert("stage-main/data/images/old.png"); },
         "main.pak: V19 data\\images\\old.png: no step of the content build makes it: a stray file left in the stage tree"},
        {"missing_licence", [](Pack& p) { p.licence = "licenses/samples.txt"; },
         "$provenance:2: V19 data/fonts/sans.txt: its licence licenses/samples.txt is missing beside the program"},
        {"missing_source", [](Pack& p) { p.provenanceRows = "data/images/dot.png\t$images.gone\tlicenses/content.txt\n"; },
         "$provenance:$last: V19 data/images/dot.png: its source $images.gone does not exist"},
        // A licence ships as its maker wrote it, and where it comes from is listed.
        {"licence_edited", [](Pack& p) { p.Set("game/licenses/content.txt", "content, shortened"); },
         "$provenance:$last: V19 licenses/content.txt: the licence differs from its source $sources/licenses/content.txt: it ships "
         "unchanged"},
        {"licence_of_unknown_source",
         [](Pack& p) {
             p.licence = "licenses/other.txt";
             p.Set("game/licenses/other.txt", "other");
         },
         "$provenance:2: V19 licenses/other.txt: the licence has no line of its own: its source is not known"},
        {"made_but_not_shipped", [](Pack& p) { p.provenanceRows = "data/images/lost.png\t$images\tlicenses/content.txt\n"; },
         "$provenance:$last: V19 data/images/lost.png: is in neither archive nor beside the program, though the build makes it"},
        {"a3d_damaged", [](Pack& p) { p.Set("stage-main/data/a3d/scene.a3d", MeshAnimation(test_support::TempFolder()).substr(0, 60)); },
         "xml\\common_skin.xml:6: V15 root/menu/backgroundA3D-image/@path: \"data/a3d/scene.a3d\" does not load with the game's "
         "mesh-animation loader (damaged, or data it refuses to draw) (read by root/menu)\n"
         "main.pak: V15 data\\a3d\\scene.a3d: does not load with the game's mesh-animation loader (damaged, or data it refuses "
         "to draw)"},
        {"a3d_texture", [](Pack& p) { p.Remove("stage-main/data/a3d/dot.png"); },
         "xml\\common_skin.xml:6: V15 root/menu/backgroundA3D-image/@path: \"data/a3d/scene.a3d\" node 0: its texture \"dot.png\" "
         "does not load as data/a3d/dot (nor in its language form) (read by root/menu)\n"
         "main.pak: V15 data\\a3d\\scene.a3d: node 0: its texture \"dot.png\" does not load as data\\a3d/dot (nor in its "
         "language form)"},
        {"a3d_missing", [](Pack& p) { p.Replace("stage-xml/xml/common_skin.xml", "a3d/scene.a3d", "a3d/gone.a3d"); },
         "xml\\common_skin.xml:6: V15 root/menu/backgroundA3D-image/@path: \"data/a3d/gone.a3d\" is not a file of the game (read "
         "by root/menu)"},
        {"bouquet_not_tutorial", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "p_romashka_1; p_romashka_1; p_romashka_1", "p_romashka_1; p_romashka_1"); },
         "xml\\properties_en.xml:34: V7 root/locations/location_1/bouquet_set/bouquet.00001/@bouquet: \"p_romashka_1; p_romashka_1\" is not three products (a bouquet has three places)\n"
         "xml\\properties_en.xml:34: V7 root/locations/location_1/bouquet_set/bouquet.00001/@bouquet: \"p_romashka_1; p_romashka_1\" is not the bouquet tutorial's order (three p_romashka_1)"},
        {"hit_loops", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "loop=\"false\"", "loop=\"true\""); },
         "xml\\properties_en.xml:27: V7 root/bugs/snail/anims/hit/@loop: \"hit\" plays once: a looping one never ends (loop=\"false\")"},
        {"reincorn_outside_wave", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "reincorn=\"\"", "reincorn=\"moth\""); },
         "xml\\properties_en.xml:40: V7 root/locations/location_1/bug_arriver/waves/wave.00001/group.00001/@bugs: the animation root/bugs/snail/anims/reincorn has no play_time\n"
         "xml\\properties_en.xml:39: V7 root/locations/location_1/bug_arriver/waves/wave.00001/@groups_count: holds \"snail\", which turns into \"moth\", but not \"moth\": its pictures would load on the main thread in the middle of the day"},
        {"sheet_missing", [](Pack& p) { p.Remove("stage-main/data/bugs/snail/eat/right.png"); },
         "xml\\properties_en.xml:26: V7 root/bugs/snail/anims/eat/@play_time: the picture data/bugs/snail/eat/right does not decode"},
        {"sheet_grid", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "<move play_time=\"0.6\"/>", "<move play_time=\"0.6\" anim_cols=\"2\"/>"); },
         "xml\\properties_en.xml:24: V7 root/bugs/snail/anims/move/@anim_cols: the picture data/bugs/snail/move/up (1 x 1) does not split into 1 rows of 2 frames\n"
         "xml\\properties_en.xml:24: V7 root/bugs/snail/anims/move/@anim_cols: the picture data/bugs/snail/move/right_up (1 x 1) does not split into 1 rows of 2 frames\n"
         "xml\\properties_en.xml:24: V7 root/bugs/snail/anims/move/@anim_cols: the picture data/bugs/snail/move/right (1 x 1) does not split into 1 rows of 2 frames\n"
         "xml\\properties_en.xml:24: V7 root/bugs/snail/anims/move/@anim_cols: the picture data/bugs/snail/move/right_down (1 x 1) does not split into 1 rows of 2 frames\n"
         "xml\\properties_en.xml:24: V7 root/bugs/snail/anims/move/@anim_cols: the picture data/bugs/snail/move/down (1 x 1) does not split into 1 rows of 2 frames"},
        {"arrive_on_obstacle", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "780; 330", "50; 50"); },
         "xml\\properties_en.xml:37: V7 root/locations/location_1/bug_arriver/arrive_positions/@pos_1: lies on obstacle 1 of xml/locations/location_1.xml: bugs would arrive inside it"},
        {"arrive_off_field", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "420; 585", "420; 600"); },
         "xml\\properties_en.xml:37: V7 root/locations/location_1/bug_arriver/arrive_positions/@pos_2: lies outside the 800 x 600 field"},
        {"ridge_on_obstacle", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "200; 200", "50; 50"); },
         "xml\\properties_en.xml:47: V7 root/locations/location_1/zeda/ridges/at_start/ridge_1/@position: the ridge overlaps obstacle 1 of xml/locations/location_1.xml"},
        {"ridge_off_field", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "200; 200", "750; 200"); },
         "xml\\properties_en.xml:47: V7 root/locations/location_1/zeda/ridges/at_start/ridge_1/@position: the ridge leaves the 800 x 600 field"},
        {"wave_gap", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "waves_count=\"1\"", "waves_count=\"2\""); },
         "xml\\properties_en.xml:36: V7 root/locations/location_1/bug_arriver/@waves_count: counts 2 waves, but root/locations/location_1/bug_arriver/waves/wave.00002 is missing"},
        {"unknown_product", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "product=\"p_romashka_1\"", "product=\"p_daisy\""); },
         "xml\\properties_en.xml:17: V7 root/vegetations/romashka/products/product_1/@product: \"p_daisy\" is not a product with its data (root/products/p_daisy)"},
        {"kind_without_data", [](Pack& p) { p.Replace("stage-xml/xml/properties.xml", "vegetations=\"romashka\"", "vegetations=\"romashka; daisy\""); },
         "xml\\properties.xml:4: V7 root/vegetations/@vegetations: the kind \"daisy\" has no data (root/vegetations/daisy)"},
        {"no_town_picture", [](Pack& p) { p.Remove("stage-main/data/en/game/towns/location_1.png"); },
         "xml\\locations\\location_1.xml: V8 location_1: the picture data/game/towns/location_1 does not decode (nor in its language form)"},
        {"no_farm_picture", [](Pack& p) { p.Remove("stage-main/data/game/farms/location_1.png"); },
         "xml\\locations\\location_1.xml: V8 location_1: the picture data/game/farms/location_1 does not decode (nor in its language form)"},
        {"obstacle_picture", [](Pack& p) { p.Replace("stage-xml/xml/locations/location_1.xml", "image=\"rock\"", "image=\"gone\""); },
         "xml\\locations\\location_1.xml:2: V8 location_1/gone: the obstacle's picture \"root/obstacles/gone\" is not an image of \"Common\""},
        {"no_box_level", [](Pack& p) { p.Replace("stage-xml/xml/locations/location_1.xml", "product_storage>", "boxes>"); p.Replace("stage-xml/xml/locations/location_1.xml", "product_storage>", "boxes>"); },
         "xml\\locations\\location_1.xml: V8 location_1: no \"zeda/product_storage\" node: the farm has no box level."},
        {"storage_picture", [](Pack& p) { p.Replace("stage-xml/xml/locations/location_1.xml", "object=\"b\"", "object=\"c\""); },
         "xml\\locations\\location_1.xml:4: V8 location_1/c: the storage level's picture \"root/water_storage/c/barrel\" is not an image of \"Common\"\n"
         "xml\\locations\\location_1.xml:4: V8 location_1/c: the storage level's picture \"root/water_storage/c/water\" is not an image of \"Common\"\n"
         "xml\\locations\\location_1.xml:4: V8 location_1/c: the storage level's picture \"root/water_storage/c/mask\" is not an image of \"Common\""},
        // What the farm takes as (0, 0) or places nothing for is still a fault of the content.
        {"level_position", [](Pack& p) { p.Replace("stage-xml/xml/locations/location_1.xml", "object=\"b\" position=\"0 0\"", "object=\"b\" position=\"0\""); },
         "xml\\locations\\location_1.xml: V8 location_1: zeda/water_storage level 1: \"position\" is not two integers (\"0\"); the barrel stands at (0, 0)."},
        {"well_object_unknown", [](Pack& p) { p.Replace("stage-xml/xml/locations/location_1.xml", "  <shop>", "  <well_object well=\"w\" pail=\"p\"/>\n  <shop>"); },
         "xml\\locations\\location_1.xml: V8 location_1: zeda/well_object: \"well\" names the unknown dynamic obstacle \"w\"; nothing is placed on the field for it.\n"
         "xml\\locations\\location_1.xml: V8 location_1: zeda/well_object: \"pail\" names the unknown dynamic obstacle \"p\"; nothing is placed on the field for it."},
        {"unknown_buyable", [](Pack& p) { p.Replace("stage-xml/xml/locations/location_1.xml", "vegetations=\"romashka\"", "vegetations=\"daisy\""); },
         "xml\\locations\\location_1.xml:9: V8 location_1/daisy: buyable vegetation \"daisy\" is not a kind of the catalogue (root/vegetations/@vegetations)"},
        {"well_not_an_item", [](Pack& p) { p.Replace("stage-xml/xml/locations/location_1.xml", "items=\"ridges\"", "items=\"ridges; well\""); },
         "xml\\locations\\location_1.xml: V8 location_1/well: the shop sells a well, but \"\" is not a well of xml/locations/items.xml (items/wells)"},
        {"no_sword", [](Pack& p) { p.Replace("stage-xml/xml/locations/items.xml", "simple_sword", "golden_hoe"); },
         "xml\\locations\\items.xml: V10 items: node 'weapons': has no \"simple_sword\", which a new game needs"},
        {"weapon_cursor", [](Pack& p) { p.Replace("stage-xml/xml/locations/items.xml", "cursor=\"normal\"", "cursor=\"hoe\""); },
         "xml\\locations\\items.xml:2: V10 weapons/simple_sword: its field cursor \"hoe\" has no picture under data/cursors"},
        {"pail_without_pictures", [](Pack& p) { p.Replace("stage-xml/xml/locations/items.xml", "<ridges>", "<wells>\n    <well pail=\"pail\"/>\n  </wells>\n  <ridges>"); },
         "xml\\locations\\items.xml:6: V10 items/wells/well: the pail's picture \"root/pail/pail\" is not an image of \"Common\"\n"
         "xml\\locations\\items.xml:6: V10 items/wells/well: the pail's picture \"root/pail/water\" is not an image of \"Common\"\n"
         "xml\\locations\\items.xml:6: V10 items/wells/well: the pail's picture \"root/pail/mask\" is not an image of \"Common\"\n"
         "xml\\locations\\items.xml:6: V10 items/wells/well: the well control's \"position\" is missing at root/game_screen/well_ctrl/pail of xml\\en\\skin_en.xml\n"
         "xml\\locations\\items.xml:6: V10 items/wells/well: the well control's \"dimensions\" is missing at root/game_screen/well_ctrl/pail of xml\\en\\skin_en.xml\n"
         "xml\\locations\\items.xml:6: V10 items/wells/well: the well control's \"position\" is missing at root/game_screen/well_ctrl/well of xml\\en\\skin_en.xml\n"
         "xml\\locations\\items.xml:6: V10 items/wells/well: the well control's \"dimensions\" is missing at root/game_screen/well_ctrl/well of xml\\en\\skin_en.xml"},
        {"no_ridge_price", [](Pack& p) { p.Replace("stage-xml/xml/locations/items.xml", "location_1 price", "location_2 price"); },
         "xml\\locations\\items.xml: V10 items/ridges/location_1: missing: the location's ridges have no price"},
        {"zero_step", [](Pack& p) { p.Replace("stage-xml/xml/locations/skills.xml", "l=\"20\"", "l=\"0\""); },
         "xml\\locations\\skills.xml: V10 skills: node 'exp_levels/l1': \"l\" is below 1"},
        {"no_family_limit", [](Pack& p) { p.Replace("stage-xml/xml/locations/skills.xml", " attack_specific=\"0.5\"", ""); },
         "xml\\locations\\skills.xml: V10 character/skill_limits/@attack_specific: the family has no limit: its skills would never leave 1.0"},
        {"unlimited_characteristic", [](Pack& p) { p.Replace("stage-xml/xml/locations/skills.xml", "<buy_goods k", "<sell_goods k"); },
         "xml\\locations\\skills.xml:5: V10 character/skills/trade: \"sell_goods\" has no limit in character/skill_limits: a level of it changes nothing"},
        {"event_key", [](Pack& p) { p.Replace("stage-xml/xml/locations/skills.xml", "<gather_product>", "<gather>"); p.Replace("stage-xml/xml/locations/skills.xml", "</gather_product>", "</gather>"); },
         "xml\\locations\\skills.xml: V10 character/events/gather: the event key is neither a family (new_product_specific_<kind>, attack_specific_<bug>) nor a fallback (gather_product, kill_bugs_specific): no event counts it"},
        {"map_picture", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "<town_2 position=\"20; 10\" dimensions=\"1; 1\" normal_image=\"spot\"", "<town_2 position=\"20; 10\" dimensions=\"1; 1\" normal_image=\"gone\""); },
         "xml\\properties_en.xml:$map2: V7 root/global_map/town_2/@normal_image: the picture data/game/global_map/gone does not decode (nor in its language form)"},
        {"map_town_invisible", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "selected_image=\"\" disabled_image=\"spot\"/>\r\n    <town_2", "selected_image=\"\" disabled_image=\"\"/>\r\n    <town_2"); },
         "xml\\properties_en.xml:$map1: V7 root/global_map/town_1/@disabled_image: empty: the town would be invisible while it is open or locked"},
        {"map_look_missing", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "<zeda_3 position=\"30; 20\" dimensions=\"1; 1\" normal_image=\"\" ", "<zeda_3 position=\"30; 20\" dimensions=\"1; 1\" "); },
         "xml\\properties_en.xml: V7 root/global_map/zeda_3/@normal_image: missing: the map reads every look of its buttons"},
        {"map_size", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "<town_3 position=\"30; 10\" dimensions=\"1; 1\"", "<town_3 position=\"30; 10\" dimensions=\"2; 2\""); },
         "xml\\properties_en.xml:$map3: V7 root/global_map/town_3/@normal_image: the picture data/game/global_map/spot is 1 x 1, not the button's 2 x 2\n"
         "xml\\properties_en.xml:$map3: V7 root/global_map/town_3/@disabled_image: the picture data/game/global_map/spot is 1 x 1, not the button's 2 x 2"},
        {"map_no_position", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "<zeda_4 position=\"40; 20\"", "<zeda_4 place=\"40; 20\""); },
         "xml\\properties_en.xml: V7 root/global_map/zeda_4/@position: missing, or not two whole numbers: the button would stand at the map's top left corner"},
        {"map_off_window", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "<town_4 position=\"40; 10\"", "<town_4 position=\"800; 10\""); },
         "xml\\properties_en.xml:$map4: V7 root/global_map/town_4/@position: the button leaves the 800 x 600 map"},
        {"map_overlap", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "<zeda_1 position=\"10; 20\"", "<zeda_1 position=\"10; 10\""); },
         "xml\\properties_en.xml:$map5: V7 root/global_map/zeda_1/@position: the button overlaps root/global_map/town_1"},
        {"map_background", [](Pack& p) { p.Set("stage-main/data/game/global_map/global_map_back.png", GreyPng(800, 8, false, 500)); },
         "main.pak: V7 data/game/global_map/global_map_back: the map's background is 800 x 500, not the window's 800 x 600"},
        {"map_no_background", [](Pack& p) { p.Remove("stage-main/data/game/global_map/global_map_back.png"); },
         "main.pak: V7 data/game/global_map/global_map_back: the map's background does not decode (nor in its language form)"},
        {"map_balloon_font", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "font=\"data/fonts/sans.txt\"", "font=\"data/fonts/gone.txt\""); },
         "xml\\properties_en.xml:$map9: V7 root/global_map/show_town_tt/@font: \"data/fonts/gone.txt\" is not a font descriptor of the game"},
        {"level_up_icon", [](Pack& p) { p.Remove("stage-main/data/game/level_up/trade.png"); },
         "main.pak: V10 data/game/level_up/trade: the level-up panel's picture does not decode (nor in its language form)"},
        {"level_up_row", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "<trade position=\"0; 0\" dimensions", "<trade position=\"1; 0\" dimensions"); },
         "xml\\properties_en.xml:$map19: V10 root/level_up/progresses/trade/@position: at 1; 0 with 1 x 1 it leaves the panel of 1 x 1"},
        {"level_up_girl", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "<girl position=\"0; 0\" image=\"data/game/level_up/spot", "<girl position=\"0; 0\" image=\"data/game/level_up/gone"); },
         "xml\\properties_en.xml:$map12: V10 root/level_up/girl/@image: the picture data/game/level_up/gone does not decode (nor in its language form)"},
        {"level_up_font", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "font=\"root/font/default\"", "font=\"FONT_GONE\""); },
         "xml\\properties_en.xml:$map14: V10 root/level_up/description/@font: \"FONT_GONE\" is not a font of \"Common\": the description would show no text"},
        {"level_up_button", [](Pack& p) { p.Replace("stage-xml/xml/en/skin_en.xml", "<ok position=\"0; 0\"", "<ok position=\"0; 1\""); },
         "xml\\en\\skin_en.xml:13: V10 root/level_up/ok/@position: the button leaves the panel of 1 x 1: it takes no click outside it"},
        {"skill_up_bar", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "progress_pos=\"0; 0\"", "progress_pos=\"1; 0\""); },
         "xml\\properties_en.xml:$map27: V10 root/game_screen/special_skill_up/progress/@progress_pos: the bar of 1 x 1 leaves its frame of 1 x 1"},
        {"skill_up_font", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "<special_skill_up position=\"0; 0\" font=\"root/font/default", "<special_skill_up position=\"0; 0\" font=\"FONT_GONE"); },
         "xml\\properties_en.xml:$map25: V10 root/game_screen/special_skill_up/@font: \"FONT_GONE\" is not a font of \"Common\": the farm screen stops at the first notice"},
        {"mark_never_set", [](Pack& p) { p.Set("stage-xml/xml/locations/location_1_quests.xml", "<quests>\n  <q>\n    <enable_condition>\n      <have_mark mark=\"market_day\"/>\n    </enable_condition>\n  </q>\n</quests>\n"); },
         "xml\\locations\\location_1_quests.xml:4: V11 market_day: a quest tests the mark, but nothing sets it (no set_mark, no day in root/set_mark_by_day/set)\n"
         "xml\\locations\\location_1_quests.xml: V9 location_1: the new game offers no dialogue in the town location_1\n"
         "xml\\locations\\location_1_quests.xml: V9 win: no walk from the new game sets the mark \"win\": the game cannot be won\n"
         "xml\\locations\\location_1_quests.xml: V9 location_1: the farm is never enabled on the walk from the new game (enable_zeda)"},
        {"win_unreachable", [](Pack& p) { p.Set("stage-xml/xml/locations/location_1_quests.xml", Chain("<enable_zeda name=\"location_1\"/>")); },
         "xml\\locations\\location_1_quests.xml: V9 win: no walk from the new game sets the mark \"win\": the game cannot be won"},
        {"farm_not_first", [](Pack& p) { p.Set("stage-xml/xml/locations/location_1_quests.xml", Chain("<set_mark mark=\"win\"/>")); },
         "xml\\locations\\location_1_quests.xml: V9 location_1: the first dialogue of the new game does not enable the farm location_1 (enable_zeda)\n"
         "xml\\locations\\location_1_quests.xml: V9 location_1: the farm is never enabled on the walk from the new game (enable_zeda)"},
        {"town_never_enabled", [](Pack& p) { p.Set("stage-xml/xml/locations/location_1_quests.xml", Chain("<enable_zeda name=\"location_1; location_2\"/><set_mark mark=\"win\"/>"));
                                             // The walk enables the farm of location_2, but no
                                             // action enables its town. The empty document brings
                                             // the town in without quests that could be at fault
                                             // themselves. The win mark is set and the first farm
                                             // enabled, so the two other checks of the walk stay
                                             // silent.
                                             p.Set("stage-xml/xml/locations/location_2_quests.xml", "<quests/>\n"); },
         "xml\\locations\\location_2_quests.xml: V9 location_2: the town is never enabled on the walk from the new game (enable_town)"},
        {"second_store", [](Pack& p) { p.Set("stage-xml/xml/locations/location_1_quests.xml", Chain("<enable_zeda name=\"location_1\"/><store_state/><store_state/><restore_state/><set_mark mark=\"win\"/>")); },
         "xml\\locations\\location_1_quests.xml: V9 q/a/store_state: stores the game's state while a stored state waits for its restore_state: the first would be lost"},
        {"farm_item_elsewhere", [](Pack& p) { p.Set("stage-xml/xml/locations/location_1_quests.xml", Chain("<enable_zeda name=\"location_1; location_2\"/><enable_town name=\"location_2\"/><set_mark mark=\"win\"/>"));
                                              p.Set("stage-xml/xml/locations/location_2_quests.xml", "<quests>\n  <q2>\n    <enable_condition>\n      <have_items name=\"p_romashka_1\" count=\"3\"/>\n    </enable_condition>\n  </q2>\n</quests>\n"); },
         "xml\\locations\\location_2_quests.xml:4: V9 q2/p_romashka_1: tests the farm item 'p_romashka_1', which the farm of location_2 never holds (farm inventories are per location: test it in its own location's town)"},
        {"opened_stays_open", [](Pack& p) { p.Set("stage-xml/xml/locations/location_1_quests.xml", Chain("<enable_zeda name=\"location_1\"/><set_mark mark=\"win\"/><open_next_sub_quest name=\"b\"/>", "<b holder=\"h\"><dialog><phrase/></dialog></b>")); },
         "xml\\locations\\location_1_quests.xml: V9 q/a/open_next_sub_quest: Quest document 'xml/locations/location_1_quests.xml', quest 'q', sub-quest 'a', command 'open_next_sub_quest': opens the sub-quest 'b', which never disables itself"},
        {"two_questions", [](Pack& p) { p.Set("stage-xml/xml/locations/location_1_quests.xml", Chain("<enable_zeda name=\"location_1\"/><set_mark mark=\"win\"/>", "", "<question><answer/></question><question><answer/></question>")); },
         "xml\\locations\\location_1_quests.xml: V9 q/a: Quest document 'xml/locations/location_1_quests.xml', quest 'q', sub-quest 'a': the dialogue 'dialog' has 2 questions; they share one text node"},
        {"hint_without_place", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "<bug baloon_pos", "<bug baloon_base"); },
         "xml\\properties_en.xml: V11 bug: the hint's balloon has no place: root/tutorial/bug/@baloon_pos is missing (read by zeda_location_1)"},
        // A hint's cut-out: none, a picture that is not there, one that leaves out the balloon's point.
        {"hint_without_cut_out", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", " unfade_img_path=\"data/images/dot\"", ""); },
         "xml\\properties_en.xml: V11 root/tutorial/bug/@unfade_img_path: missing or empty: the whole window darkens, nothing is "
         "left clear where the balloon points (read by zeda_location_1)"},
        {"hint_cut_out_missing", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "unfade_img_path=\"data/images/dot\"", "unfade_img_path=\"data/images/gone\""); },
         "xml\\properties_en.xml:$hint: V11 root/tutorial/bug/@unfade_img_path: \"data/images/gone\" does not decode as the game "
         "loads a picture by its name (nor in its language form) (read by zeda_location_1)"},
        {"hint_cut_out_unplaced", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", " unfade_img_pos=\"0; 0\"", ""); },
         "xml\\properties_en.xml: V11 root/tutorial/bug/@unfade_img_pos: missing, or not two whole numbers: the cut-out would lie "
         "at the window's top left corner (read by zeda_location_1)"},
        {"hint_cut_out_beside", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "unfade_img_pos=\"0; 0\"", "unfade_img_pos=\"1; 0\""); },
         "xml\\properties_en.xml:$hint: V11 root/tutorial/bug/@unfade_img_pos: the cut-out at 1; 0 (1 x 1) leaves out the "
         "balloon's point, 0; 0 (read by zeda_location_1)"},
        {"hint_at_cut_out_beside", [](Pack& p) { p.Replace("required.txt", "hint bug", "hint_at bug");
                                                 // With hint_at, places count from the thing the game
                                                 // points at. The balloon's point is 5; 5 from it,
                                                 // and the cut-out lies 0; -1 from that point, so at
                                                 // 5; 4. The cut-out is one pixel high, covers row 4
                                                 // and misses the point in row 5.
                                                 p.Replace("stage-xml/xml/properties_en.xml", "<bug baloon_pos=\"0; 0\"", "<bug baloon_pos=\"5; 5\"");
                                                 p.Replace("stage-xml/xml/properties_en.xml", "unfade_img_pos=\"0; 0\"", "unfade_img_pos=\"0; -1\""); },
         "xml\\properties_en.xml:$hint: V11 root/tutorial/bug/@unfade_img_pos: the cut-out at 5; 4 from the thing the game points "
         "it at (1 x 1) leaves out the balloon's point, 5; 5 from the thing the game points it at (read by zeda_location_1)"},
        // A picture named by a property: one that is not there, and none at all.
        {"picture_missing", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "image=\"data/images/dot\"", "image=\"data/images/gone\""); },
         "xml\\properties_en.xml:$map34: V7 root/progresses/attack_bug/@image: \"data/images/gone\" does not decode as the game "
         "loads a picture by its name (nor in its language form) (read by zeda_location_1)"},
        {"picture_empty", [](Pack& p) { p.Replace("stage-xml/xml/properties_en.xml", "image=\"data/images/dot\"", "image=\"\""); },
         "xml\\properties_en.xml:$map34: V7 root/progresses/attack_bug/@image: missing or empty: the game would draw no picture "
         "there (read by zeda_location_1)"},
        {"played_missing", [](Pack& p) { p.Replace("required.txt", "buttons/b_activated", "buttons/b_gone"); },
         "data\\sounds\\buttons\\b_gone: V12 data/sounds/buttons/b_gone: does not load as the game loads a sound (read by root/menu)"},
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
        // The fonts of the texts: a character the font lacks, a letter in a text of the digit
        // strip, a kerning value the reader would wrap.
        {"glyph_missing", [](Pack& p) { p.Replace("stage-xml/xml/en/en.xml", "snail.", "snail.\xC2\x85"); },
         "xml\\en\\en.xml:3: V2 en.xml: character 0x85 is outside U+0020 to U+00FF\n"
         "xml\\en\\en.xml:3: V18 root/tutorial/@bug: has U+0085, which the font FONT_SANS lacks"},
        {"letter_in_digits", [](Pack& p) { p.Replace("stage-xml/xml/en/en.xml", "points=\"11\"", "points=\"1a\""); },
         "xml\\en\\en.xml:4: V18 root/score/@points: has 'a', which the font FONT_DIGITS lacks"},
        {"font_named_by_a_property", [](Pack& p) { p.Replace("required.txt", "@points FONT_DIGITS", "@points root/global_map/show_town_tt/@font"); },
         "xml\\en\\en.xml:4: V18 root/score/@points: has '1', which the font data/fonts/sans.txt (named by "
         "root/global_map/show_town_tt/@font) lacks"},
        {"font_entry_names_nothing", [](Pack& p) { p.Replace("required.txt", "@points FONT_DIGITS", "@points root/global_map/show_town_tt/@color"); },
         "xml\\properties_en.xml:$map9: V18 root/global_map/show_town_tt/@color: \"0; 0; 0; 255\" is neither a font id nor a "
         "font descriptor of the game"},
        {"font_declared_nowhere", [](Pack& p) { p.Replace("required.txt", "@points FONT_DIGITS", "@points FONT_DIGITS,root/score/font"); },
         "$required:20: V18 root/score/font: no resource list declares this font"},
        {"song_louder_than_the_rest", [](Pack& p) { p.Set("stage-main/data/music/song.ogg", LoudOggStream()); },
         "data\\music\\list.txt:2: V13 data/music/song.ogg: plays at -9.2 dB RMS, 11.2 dB louder than data/music/tune.mod "
         "(-20.5 dB): the songs play within 2.0 dB of each other"},
        {"kerning_beyond_a_byte", [](Pack& p) { p.Replace("stage-main/data/fonts/sans.txt", "(-1)", "(200)"); },
         "data\\fonts\\sans.txt:4: V18 FONT_SANS: the kerning of \"Cl\" is 200, outside -128..127 (the font would take it as -56)"},
    };
    // The edit is made before Make runs, so the provenance list and the archives are built from
    // the changed pack, and the fault lies inside the archive as it would after a real build.
    // Folder and pack are new each time round.
    for (const Case& c : cases) {
        test_support::TempFolder temp;
        Pack pack;
        c.edit(pack);
        Make(temp, pack);
        // FindingsOf ends a message with a line feed, so the expected text gets its last one here.
        std::string expected = c.message + "\n";
        // The last line of the provenance list: its lines are counted from the pack.
        const std::string provenance = temp.read("provenance.tsv");
        // The rows end in a line feed, so the number of line feeds is the number of the last line.
        // It is counted in the list written for this case, since an edit that adds or removes
        // stage files changes it.
        const std::string lastLine = std::to_string(std::count(provenance.begin(), provenance.end(), '\n'));
        for (std::size_t at = expected.find("$last"); at != std::string::npos; at = expected.find("$last"))
            expected.replace(at, std::strlen("$last"), lastLine);
        // The global map's lines: $map1 to $map4 its towns, $map5 to $map8 its farms, $map9 the
        // balloon; the level-up panel's follow ($map12 the girl, $map19 the skill's row), then
        // the skill notice's ($map25 its group, $map27 its bar) and the heart row ($map34).
        const std::string properties = Pack{}.Get("stage-xml/xml/properties_en.xml");
        // The numbers are taken from a fresh good pack, not from the edited one. That holds as
        // long as an edit keeps the line breaks above the line it names. The case that drops the
        // cursor's offset removes a whole line, but its message quotes no number.
        const auto mapAt = properties.begin() + static_cast<std::ptrdiff_t>(properties.find("  <global_map>"));
        const long mapLine = std::count(properties.begin(), mapAt, '\n') + 1;
        // From the highest number down, because a short name is the start of a longer one: going
        // up, "$map1" would be found inside "$map12" and leave a stray 2 behind the line number.
        // The limit of 40 lies above the 34 in use; a case that needs a line further down has to
        // raise it.
        for (int n = 40; n >= 1; --n) {
            const std::string name = "$map" + std::to_string(n);
            for (std::size_t at = expected.find(name); at != std::string::npos; at = expected.find(name))
                expected.replace(at, name.size(), std::to_string(mapLine + n));
        }
        // The tutorial hint's line.
        const auto hintAt = properties.begin() + static_cast<std::ptrdiff_t>(properties.find("    <bug "));
        const std::string hintLine = std::to_string(std::count(properties.begin(), hintAt, '\n') + 1);
        for (std::size_t at = expected.find("$hint"); at != std::string::npos; at = expected.find("$hint"))
            expected.replace(at, std::strlen("$hint"), hintLine);
        // These files are reported by the path handed to the checker, and that path changes with
        // the temp folder. What follows a name stays in place, so $sources/licenses/content.txt
        // and $images.gone become full paths with their endings.
        for (const auto& [name, file] : {std::pair{"$images", "images.tsv"}, std::pair{"$required", "required.txt"},
                                         std::pair{"$provenance", "provenance.tsv"}, std::pair{"$sources", "sources"}})
            for (std::size_t at = expected.find(name); at != std::string::npos; at = expected.find(name))
                expected.replace(at, std::strlen(name), temp.file(file));
        // The whole text is compared: a finding too many, one too few or another order fails the
        // case, and the case's name is printed with the difference.
        EXPECT_EQ(FindingsOf(temp), expected) << c.name;
    }
}

TEST(ContentcheckTest, TheArchivesStayWithinTheirBudget) {
    // The budget counts both archives together: their size passes, a byte less does not.
    test_support::TempFolder temp;
    Make(temp, Pack{});
    // Measured from the archives just made rather than written down, since the packed sizes change
    // whenever the content of the pack does.
    const std::uintmax_t size =
        std::filesystem::file_size(temp.file("game/main.pak")) + std::filesystem::file_size(temp.file("game/xml.pak"));
    // The same check as in FindingsOf, with two more places filled: the contrast list's, which is
    // left empty, and behind it the budget in bytes. The folder is not changed between the two
    // calls, so the budget is the one difference.
    auto findings = [&](std::uintmax_t budget) {
        harvora::tools::Findings found;
        harvora::tools::CheckGameFolder(
            temp.file("game"), false, {temp.file("required.txt"), temp.file("images.tsv"), temp.file("provenance.tsv"), "", budget},
            found);
        std::string messages;
        for (const harvora::tools::Finding& finding : found.All()) messages += finding.Message() + "\n";
        return messages;
    };
    // The limit is inclusive: a total equal to the budget passes.
    EXPECT_EQ(findings(size), "");
    // One finding names both archives and gives the sum of their sizes. The budget of one byte
    // less is the tightest one that must fail, so the two lines together pin the limit exactly.
    EXPECT_EQ(findings(size - 1), "main.pak: V20 main.pak, xml.pak: the archives take " + std::to_string(size) +
                                      " bytes together, over the budget of " + std::to_string(size - 1) + " bytes\n");
}

TEST(ContentcheckTest, EachTextStandsOutFromWhatIsDrawnBehindIt) {
    // A board 10 pixels wide: a black top row over nineteen white ones, and a style whose
    // disabled grey meets 3:1 on white but not 4.5:1.
    Pack pack;
    // Row 0 is black and rows 1 to 19 are white. A box that starts at row 1 therefore sees plain
    // white, and one that starts at row 0 has one black row in its height. The shares in the
    // expected messages come from this.
    std::vector<std::uint8_t> rows(20, 255);
    rows[0] = 0;
    pack.Set("stage-main/data/images/board.png", StripedPng(10, rows));
    // The pack's button style has no colours, so it gets three here. Two of them have four numbers
    // and the active one three, so a colour must be accepted with or without its alpha. The
    // disabled grey of 140 reaches 3.4:1 on white, which passes for a disabled text and is too
    // little for another one.
    pack.Replace("stage-xml/xml/properties_en.xml", "      sound_path=\"data/sounds/buttons/b_%state%\"\r\n",
                 "      sound_path=\"data/sounds/buttons/b_%state%\"\r\n      normal_color=\"0; 0; 0; 255\"\r\n"
                 "      active_color=\"74; 55; 40\"\r\n      disabled_color=\"140; 140; 140; 255\"\r\n");
    // The pack is made once for the whole table. The cases change nothing but the contrast list,
    // so the archives need not be built again.
    test_support::TempFolder temp;
    Make(temp, pack);
    struct Case {
        const char* name;
        // The fields are the text's colour, its box as x,y,width,height, and what lies behind: a
        // picture with the place of its corner, or a colour. Colours come as rgb:, as a property
        // or, for the text, as a style with its three colours; a box may also come from the skin.
        // "~dx,dy" shrinks the box on both sides: 4,4,6,6~1,1 is 5,5,4,4, and 0,0,6,6~3,1 has a
        // width of 6 - 2 x 3 = 0.
        std::string line;
        // The percentage is the part of the box where the contrast is too low. The board's black
        // row is 1 of 6 rows in a box 6 high, 17 %, and 1 of 4 in a box 4 high, 25 %, and both are
        // refused; 1 of 20, 5 %, passes as a thin line. In the box at x = 5 with width 10 the
        // right half lies past the board's edge and counts as failing, 50 %.
        std::string message;  // the whole output; empty: the line passes
    } cases[] = {
        {"dark_on_white", "rgb:000000 0,1,10,19 data/images/board@0,0", ""},
        {"the_board_corner_at_the_box", "rgb:000000 4,5,6,6 data/images/board@box",
         "$contrast:1: V21 rgb:000000: 0; 0; 0 on data/images/board@box: 1.0:1 behind 17 % of the box 4,5,6,6 (at least 4.5:1)"},
        {"the_face_inside_the_frame", "rgb:000000 4,4,6,6~1,1 data/images/board@box", ""},
        {"a_bad_inset", "rgb:000000 0,0,6,6~1 rgb:ffffff",
         "$contrast:1: V21 0,0,6,6~1: shrinks its box by no two numbers (\"~dx,dy\")"},
        {"shrunk_to_nothing", "rgb:000000 0,0,6,6~3,1 rgb:ffffff",
         "$contrast:1: V21 0,0,6,6~3,1: gives no box of the text (a position and a size of at least 1 x 1)"},
        {"a_thin_line_may_cross", "rgb:000000 0,0,10,20 data/images/board@0,0", ""},
        {"a_line_across_a_small_box", "rgb:000000 0,0,10,4 data/images/board@0,0",
         "$contrast:1: V21 rgb:000000: 0; 0; 0 on data/images/board@0,0: 1.0:1 behind 25 % of the box 0,0,10,4 (at least 4.5:1)"},
        {"light_on_white", "rgb:dddddd 0,1,10,19 data/images/board@0,0",
         "$contrast:1: V21 rgb:dddddd: 221; 221; 221 on data/images/board@0,0: 1.4:1 behind 100 % of the box 0,1,10,19 (at least 4.5:1)"},
        {"off_the_picture", "rgb:000000 5,1,10,19 data/images/board@0,0",
         "$contrast:1: V21 rgb:000000: 0; 0; 0 on data/images/board@0,0: 1.0:1 behind 50 % of the box 5,1,10,19 (at least 4.5:1)"},
        {"flat_colour", "rgb:ffffff 0,0,5,5 rgb:4a3728", ""},
        {"style_disabled_at_three", "style:root/button/normal 0,1,10,19 data/images/board@0,0", ""},
        {"style_against_dark", "style:root/button/normal 0,0,4,4 rgb:202020",
         "$contrast:1: V21 root/button/normal/@normal_color: 0; 0; 0 on rgb:202020: 1.3:1 behind 100 % of the box 0,0,4,4 (at least 4.5:1)\n"
         "$contrast:1: V21 root/button/normal/@active_color: 74; 55; 40 on rgb:202020: 1.4:1 behind 100 % of the box 0,0,4,4 (at least 4.5:1)"},
        {"property_colour", "root/button/normal/@disabled_color 0,1,10,19 rgb:ffffff", ""},
        {"a_property_colour_behind", "rgb:000000 0,0,2,2 root/button/normal/@disabled_color", ""},
        {"light_on_a_property_colour", "rgb:ffffff 0,0,2,2 root/button/normal/@disabled_color",
         "$contrast:1: V21 rgb:ffffff: 255; 255; 255 on root/button/normal/@disabled_color: 3.4:1 behind 100 % of the box 0,0,2,2 "
         "(at least 4.5:1)"},
        {"skin_box", "rgb:000000 skin:root/menu/play rgb:ffffff", ""},
        {"no_colour", "root/button/normal/@hover_color 0,0,1,1 rgb:ffffff",
         "$contrast:1: V21 root/button/normal/@hover_color: the language's property file gives no colour here"},
        {"no_box", "rgb:000000 skin:root/menu/gone rgb:ffffff",
         "$contrast:1: V21 skin:root/menu/gone: gives no box of the text (a position and a size of at least 1 x 1)"},
        {"no_picture", "rgb:000000 0,0,1,1 data/images/gone@0,0",
         "$contrast:1: V21 data/images/gone: does not decode as the game loads a picture by its name"},
    };
    for (const Case& c : cases) {
        temp.write("contrast.txt", c.line + "\n");
        harvora::tools::Findings found;
        // The contrast list takes the fourth place, behind the three lists that FindingsOf passes.
        // These three are still checked, so a passing line also shows that the board and the new
        // colours bring no other finding.
        harvora::tools::CheckGameFolder(temp.file("game"), false,
                                        {temp.file("required.txt"), temp.file("images.tsv"), temp.file("provenance.tsv"),
                                         temp.file("contrast.txt")},
                                        found);
        std::string messages;
        for (const harvora::tools::Finding& finding : found.All()) messages += finding.Message() + "\n";
        // A passing line expects no output at all, so the line feed is added just where there is a
        // message.
        std::string expected = c.message.empty() ? "" : c.message + "\n";
        for (std::size_t at = expected.find("$contrast"); at != std::string::npos; at = expected.find("$contrast"))
            expected.replace(at, std::strlen("$contrast"), temp.file("contrast.txt"));
        EXPECT_EQ(messages, expected) << c.name;
    }
}

TEST(ContentcheckTest, XmlSourcesAreCheckedWhereTheyAreWritten) {
    test_support::TempFolder temp;
    // Two loose source files, without archives, lists or a game folder around them: --xml-only is
    // given the files by name. The good one passes alone first, so the failure of the second run
    // can be put down to the other.
    temp.write("content/xml/good.xml", "<language lang=\"en\"/>\n");
    temp.write("content/xml/bad.xml", "<a>\n<b k=\"1\">\n</a>\n");
    EXPECT_EQ(tool_test::RunTool(HARVORA_CONTENTCHECK_TOOL, temp, {"--xml-only", temp.file("content/xml/good.xml")}).exitCode, 0);
    const tool_test::ToolRun run = tool_test::RunTool(HARVORA_CONTENTCHECK_TOOL, temp,
                                                      {"--xml-only", temp.file("content/xml/good.xml"), temp.file("content/xml/bad.xml")});
    EXPECT_EQ(run.exitCode, 1);
    // The file is named twice: by its path as given on the command line, so the source can be
    // opened from the message, and by its bare name behind the rule's number.
    EXPECT_EQ(run.err, temp.file("content/xml/bad.xml") + ":3: V2 bad.xml: End 'a' Doesn't Match Start 'b'\n");
}

}  // namespace
