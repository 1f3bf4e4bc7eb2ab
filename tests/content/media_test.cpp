// The media of the shipped content as the game meets it, in a copy of the built game folder
// with the in-house application started headless: the menu play list plays its module, then
// its Ogg stream; the options screen's test sound plays as a sound and loads as a song; the
// eight loudest sounds played at once stay off full scale; the two mesh animations and the five particle emitters draw their golden frames; and every
// picture format of the pack (PNG, JPEG with its alpha companion, GIF, TGA, JPEG 2000 files and
// codestreams, atlas links) loads through the loader its game path uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/AppMediaServices.h"
#include "framework/media/ImageLib.h"
#include "framework/media/MusicInterface.h"
#include "framework/media/SoundManager.h"
#include "platform/audio_mixer.h"
#include "platform/audio_output.h"
#include "platform/files.h"
#include "platform/video.h"
#include "tandry/a3d/a3d_file.h"
#include "tandry/a3d/animation.h"
#include "tandry/a3d/mesh_animation_player.h"
#include "tandry/a3d/texture_cache.h"
#include "tandry/audio/music_player.h"
#include "tandry/audio/song_functions.h"
#include "tandry/base/writable_copy.h"
#include "tandry/particles/particles.h"
#include "tandry/particles/particles_random.h"
#include "tandry/skin/skin.h"
#include "foundation/path.h"
#include "game/base/resource_cache.h"
#include "tests/support/picture_files.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tests/content/shipped_game.h"
#include "tests/tandry/support/app_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace tovek::tandry;

using content_test::FileBytes;

// The largest sample of the captured audio since the last take.
int CapturedPeak() {
    int peak = 0;
    for (const std::int16_t sample : platform::headless::take_captured_audio()) peak = std::max(peak, std::abs(int{sample}));
    return peak;
}

// The Debian packages the textures and sprites are made with; the golden frames are compared
// only with the versions they were made with.
const char* const kFramePackages[] = {"librsvg2-bin", "libpng16-16"};

std::string InstalledPackageVersion(const std::string& package, const test_support::TempFolder& temp) {
    const std::string out = temp.file("package-version.txt");
    const std::string command = "dpkg-query -W -f='${Version}' " + package + " > '" + out + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return "";
    return FileBytes(out);
}

displaytest::Picture PictureOf(Lumo::MemoryImage& frame) {
    displaytest::Picture picture;
    picture.width = frame.GetWidth();
    picture.height = frame.GetHeight();
    picture.argb.assign(frame.GetBits(), frame.GetBits() + picture.width * picture.height);
    return picture;
}

// An opaque frame of the screen's size in one colour.
void Clear(Lumo::MemoryImage& frame, std::uint32_t colour) {
    const std::vector<std::uint32_t> pixels(800 * 600, colour);
    frame.SetBits(pixels.data(), 800, 600);
}

class media : public content_test::ShippedGame {
protected:
    media() : ShippedGame("content-media") {}
    void SetUp() override {
        ShippedGame::SetUp();
        platform::headless::set_audio_device_available(true);
        Lumo::SetAppMedia(&media_);
        app_ = std::make_unique<tandry_test::ScreensApp>();
        StartApp(media_, *app_, "HarvoraMediaTest");
        a3d::install_mesh_animation_player();
    }
    void TearDown() override {
        a3d::uninstall_mesh_animation_player();
        release_skin();
        release_common_skin();
        app_.reset();
        Lumo::SetAppMedia(nullptr);
        ShippedGame::TearDown();
    }

    // The golden frame's difference, or empty; "" too when the packages differ from those the
    // golden frames were made with (said on the output).
    std::string GoldenDifference(const std::string& name, Lumo::MemoryImage& frame) {
        const std::string folder = std::string(HARVORA_TEST_FIXTURES) + "/content/media/";
        const std::string versions_file = folder + "versions.txt";
        std::string versions;
        for (const char* package : kFramePackages) versions += std::string(package) + " " + InstalledPackageVersion(package, temp_) + "\n";
        const char* update = std::getenv("HARVORA_UPDATE_GOLDEN");
        if (update != nullptr && std::string(update) == "1") {
            if (FileBytes(versions_file) == versions) return displaytest::golden_difference(folder + name + ".png", PictureOf(frame));
            tovek::create_file_directories(versions_file);
            if (!platform::write_file_atomic(versions_file, versions)) return "cannot write " + versions_file;
        } else if (FileBytes(versions_file) != versions) {
            std::cout << "The golden frame " << name << " is not compared: other package versions than in " << versions_file
                      << std::endl;
            return "";
        }
        return displaytest::golden_difference(folder + name + ".png", PictureOf(frame));
    }

    Lumo::MediaServices media_;
    // Made once the media services are set: the application takes them when it is made.
    std::unique_ptr<tandry_test::ScreensApp> app_;
};

TEST_F(media, TheMenuListPlaysItsModuleThenItsOggStream) {
    // At full volume, whether or not the headless window counts as active (an inactive
    // application mutes its music).
    app_->musicInterface->SetVolume(1.0);
    MusicPlayer player;
    ASSERT_TRUE(player.load_playlist("data/music/menu_list.txt"));
    EXPECT_EQ(player.songs(), (std::vector<std::string>{"data/music/meadow_theme.mod", "data/music/evening_waltz.ogg"}));
    player.set_fade_in_speed(1.0);
    player.set_fade_out_speed(1.0);
    player.play();
    CapturedPeak();  // what came before
    for (const int index : {0, 1}) {
        SCOPED_TRACE(player.songs()[static_cast<std::size_t>(index)]);
        EXPECT_EQ(player.current_index(), index);
        EXPECT_TRUE(is_song_playing(player.current_song()));
        // Two seconds of play, a tenth at a time, as the program's updates mix them.
        for (int tenth = 0; tenth < 20; ++tenth) {
            app_->musicInterface->Update();
            player.update();
            platform::headless::mix_audio(4410);
        }
        EXPECT_GT(CapturedPeak(), 1000) << "silent";
        player.play_next();
    }
    EXPECT_EQ(player.current_index(), 0) << "round to the top";
    player.stop();
}

TEST_F(media, TheTestSoundPlaysAsASoundAndLoadsAsASong) {
    const std::string path = skin()->get_path("root/sounds/slider");
    EXPECT_EQ(path, "data/sounds/slider");
    const int sound = app_->GetSoundManager()->LoadSoundByName(path);
    ASSERT_GE(sound, 0);
    const int song = load_song(path + ".ogg");
    EXPECT_NE(song, invalid_song_handle());
    unload_song(song);
}

// The names of the sample's sounds, in the order of their recipes (content/audio/sfx.txt).
std::vector<std::string> SampleSoundNames() {
    std::ifstream in(std::string(HARVORA_SOURCE_ROOT) + "/content/audio/sfx.txt");
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        const std::string name = line.substr(0, line.find_first_of(" \t"));
        if (name.empty() || name[0] == '#') continue;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

TEST_F(media, TheLoudestSoundsAtOnceStayOffFullScale) {
    Lumo::SoundManager& sounds = *app_->GetSoundManager();
    sounds.SetVolume(1.0);
    sounds.SetMasterVolume(1.0);
    const std::vector<std::string> names = SampleSoundNames();
    ASSERT_GE(names.size(), 20u);
    const auto play = [&](int id) {
        Lumo::SoundInstance* instance = sounds.CreateSoundInstance(id);
        ASSERT_NE(instance, nullptr);
        ASSERT_TRUE(instance->Play(false, true));
    };
    // Each sound alone, for its peak: a single sound plays as it was made.
    struct Loudness {
        int id;
        int peak;
        std::string name;
    };
    std::vector<Loudness> loudness;
    CapturedPeak();
    for (const std::string& name : names) {
        const int id = sounds.LoadSoundByName("data/sounds/" + name);
        ASSERT_GE(id, 0) << name;
        play(id);
        platform::headless::mix_audio(44100 * 2);
        const int peak = CapturedPeak();
        EXPECT_GT(peak, 1000) << name << " is silent";
        EXPECT_LT(peak, platform::Mixer::kLimiterCeiling) << name << " alone is turned down";
        loudness.push_back({id, peak, name});
    }
    // The eight loudest at once, as a busy farm day starts them: not one sample at full scale,
    // and the mix still loud.
    std::sort(loudness.begin(), loudness.end(), [](const Loudness& a, const Loudness& b) { return a.peak > b.peak; });
    int sum_of_peaks = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        play(loudness[i].id);
        sum_of_peaks += loudness[i].peak;
    }
    ASSERT_GT(sum_of_peaks, 32767) << "the sounds do not reach full scale together";
    const std::vector<std::int16_t> mixed = [] {
        platform::headless::mix_audio(44100 * 2);
        return platform::headless::take_captured_audio();
    }();
    const auto at_full_scale =
        std::count_if(mixed.begin(), mixed.end(), [](std::int16_t s) { return s == 32767 || s == -32768; });
    EXPECT_EQ(at_full_scale, 0) << "samples at full scale with " << loudness[0].name << ", " << loudness[1].name
                                << " and six more at once";
    int peak = 0;
    for (const std::int16_t sample : mixed) peak = std::max(peak, std::abs(int{sample}));
    EXPECT_GT(peak, loudness[0].peak) << "the mix is no louder than its loudest sound";
}

TEST_F(media, TheMeshAnimationsDrawTheirGoldenFrames) {
    const struct {
        const char* file;
        float times[3];
        const char* name;
    } scenes[] = {{"data/a3d/menu/menu_back.a3d", {0.0f, 1.5f, 7.25f}, "menu_back"},
                  {"data/a3d/night/night.a3d", {0.0f, 1.5f, 3.25f}, "night"}};
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene.file);
        const std::shared_ptr<a3d::Animation> animation = a3d::load_a3d_animation(scene.file, a3d::report_nothing);
        ASSERT_NE(animation, nullptr);
        for (const a3d::AnimationNode& node : animation->nodes()) {
            const a3d::Material& material = node.material;
            if (material.frame_names().empty())
                EXPECT_NE(material.texture(), nullptr) << material.texture_name();
            else
                for (const auto& texture : material.frame_textures()) EXPECT_NE(texture, nullptr);
        }
        for (const float time : scene.times) {
            Lumo::MemoryImage frame;
            Clear(frame, 0xFF000000u);
            Lumo::Graphics graphics(&frame);
            animation->render(graphics, tovek::math::Matrix4F::make_identity(), time, 255, 255, 255, 255, -1, -1);
            const std::string name = std::string(scene.name) + "_" + std::to_string(static_cast<int>(time * 100));
            EXPECT_EQ(GoldenDifference(name, frame), "") << name;
        }
    }
    a3d::a3d_texture_cache().clear();
}

TEST_F(media, TheFiveEmittersDrawTheirGoldenFrame) {
    particle_random_seed(20261213);
    ParticleEmitterGroup group(0.0f);
    const char* const emitters[] = {"root/particles/level-available", "root/particles/level-available-quests",
                                    "root/particles/money-changes", "root/particles/products-changes",
                                    "root/particles/water-changes"};
    float x = 100;
    for (const char* emitter : emitters) {
        EXPECT_NE(group.spawn_from_skin(emitter, x, 400.0f), nullptr) << emitter;
        x += 150;
    }
    // Half a second of steps: the bursts are still in the air, the endless ones streaming.
    for (int step = 0; step < 50; ++step) group.update(0.01f);
    EXPECT_EQ(group.emitter_count(), 5);
    Lumo::MemoryImage frame;
    Clear(frame, 0xFF203040u);
    Lumo::Graphics graphics(&frame);
    group.draw(graphics);
    int drawn = 0;
    for (int i = 0; i < 800 * 600; ++i) drawn += frame.GetBits()[i] != 0xFF203040u;
    EXPECT_GT(drawn, 500) << "the particles draw nothing";
    EXPECT_EQ(GoldenDifference("emitters", frame), "");
}

TEST_F(media, EveryPictureFormatLoadsThroughItsGamePath) {
    const struct {
        const char* path;  // as the game asks for it
        bool alpha;        // looked for with an alpha companion
        int width;
        int height;
    } pictures[] = {
        {"data/images/app_icon", false, 64, 64},                               // PNG
        {"data/particles/star.gif", false, 16, 16},                            // GIF, transparent colour
        {"data/particles/petal.gif", false, 12, 12},                           // GIF, interlaced
        {"data/cursors/talk", false, 32, 32},                                  // TGA
        {"data/highscores/highscores_background", false, 800, 600},            // .jp2
        {"data/images/comics/page_1", false, 800, 600},                        // JPEG
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.path);
        const Lumo::ImagePtr image = Lumo::LoadImageByName(p.path, p.alpha);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), p.width);
        EXPECT_EQ(image->GetHeight(), p.height);
    }
}

// How many pixels of the decoded picture are not opaque.
int SeeThroughPixels(const Lumo::ImageLib::Image& image) {
    const std::uint32_t* bits = image.GetBits();
    const int count = image.GetWidth() * image.GetHeight();
    return static_cast<int>(std::count_if(bits, bits + count, [](std::uint32_t pixel) { return (pixel >> 24) != 0xFF; }));
}

TEST_F(media, TheJpegTalkerTakesItsAlphaCompanion) {
    // A JPEG is opaque: only the companion "_mayor.png" makes the space around the mayor clear.
    const Lumo::ImagePtr mayor = Lumo::LoadImageByName("data/game/towns/quests/talkers/mayor", true);
    ASSERT_NE(mayor, nullptr);
    EXPECT_EQ(mayor->GetWidth(), 200);
    EXPECT_EQ(mayor->GetHeight(), 320);
    EXPECT_GT(SeeThroughPixels(*mayor), 1000);
    const Lumo::ImagePtr plain = Lumo::LoadImageByName("data/game/towns/quests/talkers/mayor.jpg", false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(SeeThroughPixels(*plain), 0);
}

TEST_F(media, TheGameCachePicturesLoadFromJpeg2000AndAtlasLinks) {
    // The game menu's background (a JPEG 2000 codestream) and the hint layer's heart and drop
    // (pieces of the HUD atlas): the game's picture cache loads them by name.
    const struct {
        const char* name;
        int width;
        int height;
    } pictures[] = {{"data/game/game_menu", 320, 232}, {"data/images/hud/heart", 16, 16}, {"data/images/hud/drop", 12, 16}};
    tovek::harvora::ResourceManager cache;
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        const std::shared_ptr<Lumo::Image> image = cache.get_image("common", p.name);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), p.width);
        EXPECT_EQ(image->GetHeight(), p.height);
    }
}

TEST_F(media, TheHudAtlasPiecesDrawFromTheirTexture) {
    // The day clock's weather pictures and the water pot are resources of "Common", each a
    // link into data/images/hud/atlas.png: drawn, a piece shows its own part of the texture.
    skin()->load_resources("Common");
    const Lumo::ImagePtr atlas = Lumo::LoadImageByName("data/images/hud/atlas.png", false);
    ASSERT_NE(atlas, nullptr);
    for (const char* id : {"root/whether_time_ctrl/normal", "root/whether_time_ctrl/sun", "root/whether_time_ctrl/rain",
                           "root/waterpot"}) {
        SCOPED_TRACE(id);
        Lumo::Image* piece = skin()->find_image(id);
        ASSERT_NE(piece, nullptr);
        Lumo::MemoryImage frame;
        Clear(frame, 0x00000000u);
        Lumo::Graphics graphics(&frame);
        graphics.DrawImage(piece, 0, 0);
        int drawn = 0;
        for (int y = 0; y < piece->GetHeight(); ++y)
            for (int x = 0; x < piece->GetWidth(); ++x) drawn += (frame.GetBits()[y * 800 + x] >> 24) != 0;
        EXPECT_GT(drawn, piece->GetWidth() * piece->GetHeight() / 4) << "the piece draws little of itself";
        EXPECT_LT(piece->GetWidth(), atlas->GetWidth());
    }
    skin()->unload_resources("Common");
}

}  // namespace
