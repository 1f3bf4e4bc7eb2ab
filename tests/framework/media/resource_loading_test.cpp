// ResourceManager loading: groups whole and entry by entry (also from a second thread while
// sounds play), counts, unloading, every entry form, lookups and the texts of throwing ones.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "framework/display/DDImage.h"
#include "framework/media/DSoundInstance.h"
#include "framework/display/Font.h"
#include "framework/media/DSoundManager.h"
#include "framework/media/ImageLib.h"
#include "framework/media/MediaHost.h"
#include "framework/media/PakInterface.h"
#include "framework/media/ResourceManager.h"
#include "tests/framework/media/font_test_support.h"
#include "tests/framework/media/media_test_util.h"
#include "tests/framework/media/sound_test_support.h"

namespace {

using Lumo::ResourceManager;
using Lumo::ResourceManagerException;

// Loads shared images from files into plain DDImages, one per (path, variant).
class FileImageHost : public media_test::QuietImageHost {
public:
    // The map owns the SharedImage records, but their pictures were made with new and are deleted
    // here by hand. The references handed out hold plain pointers to the records, so whatever
    // holds one has to go before the host.
    ~FileImageHost() override
    {
        for (auto& [key, entry] : entries_) delete entry->image;
    }
    Lumo::SharedImageRef AcquireSharedImage(const std::string& path, const std::string& variant, bool* created) override
    {
        // Looking up an unknown key inserts a null pointer, which is how a first request is told
        // from a repeated one. The key for img/tiles.png without a variant is "img/tiles.png|".
        auto& entry = entries_[path + "|" + variant];
        const bool fresh = entry == nullptr;
        if (fresh) {
            entry = std::make_unique<Lumo::SharedImage>();
            // When the file cannot be loaded the record stays in the map with no picture set, and
            // the caller gets a reference to it. A later request for the same key does not try the
            // file again.
            if (Lumo::ImagePtr loaded = Lumo::LoadImageByName(path, true)) {
                auto* image = new Lumo::DDImage();
                image->CreateEmpty(loaded->GetWidth(), loaded->GetHeight());
                std::copy(loaded->GetBits(), loaded->GetBits() + loaded->GetWidth() * loaded->GetHeight(), image->GetBits());
                entry->image = image;
            }
        }
        if (created != nullptr) *created = fresh;
        return Lumo::SharedImageRef(entry.get());
    }

private:
    std::map<std::string, std::unique_ptr<Lumo::SharedImage>> entries_;
};

// Stands in for a real font and remembers how it was made. Clone extends the name but leaves the
// tags behind, so a test can see whether a copied font got tags of its own.
class TestFont : public Lumo::Font {
public:
    explicit TestFont(std::string name) : name(std::move(name)) {}
    Font* Clone() override { return new TestFont(name + "+clone"); }
    std::string name;
    std::vector<std::string> tags;
};

// Writes the arguments of each request into the name of the font it returns, so that a test can
// read back what the manager asked for: Arial at size 12 in bold becomes "sys:Arial:12:bold".
class TestFontFactory : public Lumo::ResourceFontFactory {
public:
    Lumo::Font* CreateSysFont(const std::string& face, int size, bool bold, bool, bool) override
    {
        return new TestFont("sys:" + face + ":" + std::to_string(size) + (bold ? ":bold" : ""));
    }
    Lumo::Font* CreateImageFontWithImage(Lumo::DDImage*, const std::string& widths) override
    {
        return new TestFont("strip:" + widths);
    }
    Lumo::Font* CreateImageFont(const std::string& path) override
    {
        // A path with "broken" in it plays the descriptor that fails to load, which the manager
        // reports as "Failed to load font".
        return path.find("broken") != std::string::npos ? nullptr : new TestFont("image:" + path);
    }
    void ApplyTags(Lumo::Font* font, const std::vector<std::string>& tags) override
    {
        // The cast holds because the fonts in use while this factory is set come from its own
        // methods or from TestFont::Clone.
        static_cast<TestFont*>(font)->tags = tags;
    }
};

// The media host while it lives. Its glyph strips are counted while they live, and each load
// waits (up to a second) for a second one, so that two loading threads meet inside the load.
class MeetingStripHost : public media_test::QuietImageHostOf<Lumo::MediaHost> {
public:
    // The host registers itself for its whole lifetime, so a test only has to declare one before
    // it starts loading.
    MeetingStripHost() { Lumo::SetMediaHost(this); }
    ~MeetingStripHost() override { Lumo::SetMediaHost(nullptr); }

    std::unique_ptr<Lumo::DDImage> CreateImageFromFile(const std::string&, bool) override
    {
        // The first caller sleeps with the mutex released, which lets the second one in to raise
        // the count and wake it. The predicate looks at the count, so a spurious wakeup does not
        // end the wait early. After a second the wait gives up, so a manager that lets only one
        // thread decode would not hang the test.
        std::unique_lock lock(mutex_);
        ++arrived_;
        met_.notify_all();
        met_.wait_for(lock, std::chrono::seconds(1), [this] { return arrived_ >= 2; });
        return std::make_unique<CountedStrip>(liveStrips);
    }
    void ShowErrorBox(const std::string&) override {}
    Lumo::SoundManager* GetSoundManager() override { return nullptr; }

    // Atomic, because strips are made and dropped on both loading threads while the mutex guards
    // only the arrivals.
    std::atomic<int> liveStrips{0};

private:
    // Refers to the host's counter, so a strip must be gone before the host is.
    class CountedStrip : public Lumo::DDImage {
    public:
        explicit CountedStrip(std::atomic<int>& live) : live_(live) { ++live_; }
        ~CountedStrip() override { --live_; }

    private:
        std::atomic<int>& live_;
    };

    std::mutex mutex_;
    std::condition_variable met_;
    // Guarded by mutex_ and not lowered again: from the second load on nobody waits.
    int arrived_ = 0;
};

// Fonts on a strip, counted while they live.
class CountedStripFonts : public TestFontFactory {
public:
    // Like the strips, these fonts write to a counter in the object that made them and must not
    // outlive it.
    class CountedFont : public TestFont {
    public:
        explicit CountedFont(std::atomic<int>& live) : TestFont("strip"), live_(live) { ++live_; }
        ~CountedFont() override { --live_; }

    private:
        std::atomic<int>& live_;
    };
    Lumo::Font* CreateImageFontWithImage(Lumo::DDImage*, const std::string&) override { return new CountedFont(live); }
    std::atomic<int> live{0};
};

// Gives each test a folder with two sounds and four pictures, a sound manager and a font factory
// that makes TestFont objects. A test passes its manifest to Read and works with the manager that
// comes back.
class ResourceLoadingTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // The clips hold 2000 and 4000 samples of 16 bits in one channel, so 4000 and 8000 bytes
        // decoded; the budget test counts on these sizes.
        Write("snd/click.wav", testaudio::Wav16(1, 22050, testaudio::Constant(2000, 8000)));
        Write("snd/boom.wav", testaudio::Wav16(1, 22050, testaudio::Constant(4000, 8000)));
        // The sizes fit together: tiles.png cut into 5 columns and 2 rows gives cels of 20 by 20,
        // the size of grid.png, while big.png has the size of the whole tiles.png. odd.png is one
        // column wider than its five cels need.
        WriteImage("img/tiles.png", 100, 40, 0xFF102030);
        WriteImage("img/grid.png", 20, 20, 0xFF000080);
        WriteImage("img/big.png", 100, 40, 0xFF000080);
        WriteImage("img/odd.png", 101, 40, 0x7F102030);
        sounds_ = MakeManager();
        Lumo::SetResourceFontFactory(&fonts_);
    }

    void TearDown() override
    {
        // The order matters: the manager holds references to records in the host, so it goes
        // first. The factory is a member of this fixture and is unset before the fixture dies,
        // since the library keeps only the pointer.
        manager_.reset();
        host_.reset();
        Lumo::SetResourceFontFactory(nullptr);
        SoundTest::TearDown();
    }

    // Makes a picture of one colour, with alpha in the top byte and blue in the lowest.
    // ASSERT_TRUE needs a void function and leaves only this helper, so the calling SetUp goes on
    // after a failure.
    void WriteImage(const std::string& relative, int width, int height, std::uint32_t pixel)
    {
        std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height, pixel);
        temp_.write(relative, "");
        ASSERT_TRUE(Lumo::WritePngImage(temp_.file(relative), width, height, bits.data()));
    }

    // Starts over with a new manager and host for the given groups, while sounds_ and the files
    // stay. The returned reference is good until the next Read or TearDown. A manifest that cannot
    // be read is recorded as a failure, but the test runs on.
    ResourceManager& Read(const std::string& groups)
    {
        Write("manifest.xml", "<ResourceManifest>" + groups + "</ResourceManifest>");
        // Drops the old manager before the next line destroys the host its images refer to.
        manager_.reset();
        host_ = std::make_unique<FileImageHost>();  // no image shared with an earlier case
        manager_ = std::make_unique<ResourceManager>(host_.get());
        manager_->SetSoundManager(sounds_.get());
        EXPECT_TRUE(manager_->ReadManifestFile("manifest.xml")) << manager_->GetLastErrorText();
        return *manager_;
    }

    // Declared ahead of manager_, as are the other things the manager uses, so that by member
    // order too the manager is destroyed first.
    std::unique_ptr<FileImageHost> host_;
    TestFontFactory fonts_;
    std::unique_ptr<Lumo::DSoundManager> sounds_;
    std::unique_ptr<ResourceManager> manager_;
};

// SetDefaults puts its path and idprefix before those of the entries after it, so "click" is read
// from snd/click.wav and becomes SND_click; an id given outright gets the prefix as well, as
// FONT_SYS shows. The game group sets both defaults to empty, so its path and id count as written.
// The menu has seven entries, one of them without a file, and the game group one.
const char* kMenu =
    "<Resources id=\"menu\">"
    "<SetDefaults path=\"snd\" idprefix=\"SND_\"/>"
    "<Sound path=\"click\" volume=\"0\"/>"
    "<Sound path=\"boom\" pan=\"300\"/>"
    "<SetDefaults path=\"img\" idprefix=\"IMG_\"/>"
    "<Image path=\"tiles.png\" rows=\"2\" cols=\"5\"/>"
    "<Image path=\"!program\" id=\"MADE\"/>"
    "<SetDefaults path=\"\" idprefix=\"FONT_\"/>"
    "<Font path=\"!sys:Arial\" id=\"SYS\" size=\"12\" bold=\"1\"/>"
    "<Font path=\"fonts/main.txt\" id=\"MAIN\" tags=\"bold, outline\"/>"
    "<Font path=\"!ref:FONT_MAIN\" id=\"COPY\" tags=\"shadow\"/>"
    "</Resources>"
    "<Resources id=\"game\"><SetDefaults path=\"\" idprefix=\"\"/><Sound path=\"snd/boom\" id=\"GAME_BOOM\"/></Resources>";

TEST_F(ResourceLoadingTest, GroupCountsAndEntryByEntryLoading)
{
    ResourceManager& rm = Read(kMenu);
    EXPECT_EQ(rm.CountGroupResources("menu"), 6);  // the program-made image is not counted
    EXPECT_EQ(rm.CountGroupSounds("menu"), 2);
    EXPECT_EQ(rm.CountGroupImages("menu"), 1);
    EXPECT_EQ(rm.CountGroupFonts("menu"), 3);
    EXPECT_EQ(rm.CountGroupResources(""), 8);  // every record of every kind, program-made too
    rm.BeginGroupLoad("menu");
    // Each true return stands for one entry loaded, so the tally must match the group count, which
    // leaves out the program-made image.
    int done = 0;
    while (rm.LoadNextEntry()) ++done;
    EXPECT_FALSE(rm.HasError()) << rm.GetLastErrorText();
    EXPECT_EQ(done, 6);
    rm.MarkGroupLoaded("menu");
    EXPECT_TRUE(rm.IsGroupLoaded("menu"));
    // Sound ids are slots in the sound manager, handed out from 0 in manifest order.
    EXPECT_EQ(rm.GetSoundOrThrow("SND_click"), 0);
    EXPECT_EQ(rm.GetSoundOrThrow("SND_boom"), 1);
    EXPECT_TRUE(sounds_->HasBuffer(0));
    Lumo::MemoryImage* tiles = rm.GetImageOrThrow("IMG_tiles").GetImage();
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->GetRows(), 2);
    EXPECT_EQ(tiles->GetCols(), 5);
    EXPECT_EQ(static_cast<TestFont*>(rm.GetFontOrThrow("FONT_SYS"))->name, "sys:Arial:12:bold");
    auto* main = static_cast<TestFont*>(rm.GetFontOrThrow("FONT_MAIN"));
    EXPECT_EQ(main->tags, (std::vector<std::string>{"bold", "outline"}));
    auto* copy = static_cast<TestFont*>(rm.GetFontOrThrow("FONT_COPY"));
    // The "!ref:" entry names the full id, prefix included, and clones the font that FONT_MAIN
    // loaded just before it.
    EXPECT_EQ(copy->name, "image:fonts/main.txt+clone");
    EXPECT_EQ(copy->tags, (std::vector<std::string>{"shadow"}));  // a copy takes its own tags
    // Loaded already: a second walk loads nothing.
    rm.BeginGroupLoad("menu");
    EXPECT_FALSE(rm.LoadNextEntry());
    // Beginning the group counts, not the loading: two calls of BeginGroupLoad give 2, although
    // the second walk found nothing to do.
    EXPECT_EQ(rm.GetGroupLoadCount("menu"), 2);
}

TEST_F(ResourceLoadingTest, LoadAndUnloadCount)
{
    ResourceManager& rm = Read(kMenu);
    EXPECT_TRUE(rm.LoadGroup("game"));
    EXPECT_TRUE(rm.LoadGroup("game"));
    EXPECT_EQ(rm.GetGroupLoadCount("game"), 2);
    // Takes the count from 2 to 1. The sound is freed only by the unload that brings it to 0.
    rm.UnloadGroup("game");
    EXPECT_EQ(rm.GetSoundOrThrow("GAME_BOOM"), 0);  // still loaded
    rm.UnloadGroup("game");
    EXPECT_FALSE(rm.IsGroupLoaded("game"));
    EXPECT_THROW(rm.GetSoundOrThrow("GAME_BOOM"), ResourceManagerException);
    EXPECT_FALSE(sounds_->HasBuffer(0));  // the sound was freed
    rm.UnloadGroup("game");  // below 0: releases nothing
    EXPECT_EQ(rm.GetGroupLoadCount("game"), -1);
    // A group never begun but loaded on demand is released by one unload.
    EXPECT_TRUE(rm.LoadImage("IMG_tiles").GetImage() != nullptr);
    rm.UnloadGroup("menu");
    // GetImage only looks up and gives null for a released picture, while LoadImage on the next
    // line loads it again.
    EXPECT_EQ(rm.GetImage("IMG_tiles").GetImage(), nullptr);
    EXPECT_NE(rm.LoadImage("IMG_tiles").GetImage(), nullptr);  // the id stays declared
    // A group loaded on demand entry by entry has nothing left to load.
    rm.BeginGroupLoad("game");
    // The group's only sound is loaded by this one call, so the walk begun next ends at once.
    EXPECT_TRUE(rm.LoadNextEntry());
    rm.BeginGroupLoad("game");
    EXPECT_FALSE(rm.LoadNextEntry());
    // The empty name releases every record once its own count reaches 0.
    rm.UnloadGroup("");
    EXPECT_EQ(rm.GetImage("IMG_tiles").GetImage(), nullptr);
    EXPECT_THROW(rm.GetSoundOrThrow("GAME_BOOM"), ResourceManagerException);
}

TEST_F(ResourceLoadingTest, SoundVolumeAndPanFromTheManifest)
{
    ResourceManager& rm = Read(kMenu);
    ASSERT_TRUE(rm.LoadGroup("menu")) << rm.GetLastErrorText();
    ASSERT_TRUE(rm.LoadGroup("game")) << rm.GetLastErrorText();
    // Makes a new instance on each call, so the voice shows the volume and pan that loading set on
    // the sound itself and not what an earlier instance left.
    auto voiceOf = [&](const char* id) {
        auto* instance = static_cast<Lumo::DSoundInstance*>(sounds_->CreateSoundInstance(rm.GetSoundOrThrow(id)));
        return instance->GetVoice();
    };
    EXPECT_EQ(voiceOf("SND_click")->volume(), -10000);  // "volume" 0 is a factor of 0
    EXPECT_EQ(voiceOf("SND_boom")->volume(), 0);        // no "volume": no call
    EXPECT_EQ(voiceOf("SND_boom")->pan(), 300);
    // Both booms come from the same file, yet the pan of 300 stays with SND_boom: every entry has
    // a sound of its own.
    EXPECT_EQ(voiceOf("GAME_BOOM")->pan(), 0);
}

TEST_F(ResourceLoadingTest, DecodedPicturesAndSoundsKeepWithinTheBudget)
{
    ResourceManager& rm = Read(kMenu);
    EXPECT_EQ(rm.GetDecodedBudget(), ResourceManager::kDefaultDecodedBudget);
    ASSERT_TRUE(rm.LoadGroup("menu")) << rm.GetLastErrorText();
    // A sound counts two bytes for each sample and a picture four for each pixel: 4000 + 8000 +
    // 16000 = 28000. The menu's three fonts are loaded as well and add nothing.
    const std::uint64_t click = 2000 * 2, boom = 4000 * 2, tiles = 100 * 40 * 4;
    EXPECT_EQ(rm.GetDecodedBytes(), click + boom + tiles);
    rm.UnloadGroup("menu");
    EXPECT_EQ(rm.GetDecodedBytes(), 0u) << "unloading gives the bytes back";

    // One byte short, at 27999. The two sounds come first and take 12000, so the picture is the
    // entry that would reach 28000 and is refused.
    rm.SetDecodedBudget(click + boom + tiles - 1);
    EXPECT_FALSE(rm.LoadGroup("menu"));
    EXPECT_EQ(rm.GetLastErrorText(),
              "Failed to load image: img/tiles.png (its 16000 bytes would take the decoded pictures and sounds past "
              "their budget of 27999 bytes)");
    EXPECT_EQ(rm.GetImage("IMG_tiles").GetImage(), nullptr) << "the refused picture is not kept";
    // A failed group keeps what it had loaded before the failure.
    EXPECT_EQ(rm.GetDecodedBytes(), click + boom);
    // Releases those two sounds; without this their 12000 bytes would still count against the
    // next, smaller budget.
    rm.UnloadGroup("menu");

    rm.SetDecodedBudget(boom - 1);
    EXPECT_FALSE(rm.LoadGroup("game"));
    // rfind with position 0 can match only at the start, which makes this a test for the prefix
    // and leaves the rest of the text open.
    EXPECT_EQ(rm.GetLastErrorText().rfind("Failed to load sound: snd/boom (its 8000 bytes", 0), 0u) << rm.GetLastErrorText();
    EXPECT_FALSE(sounds_->HasBuffer(0)) << "the refused sound is freed";
    EXPECT_EQ(rm.GetDecodedBytes(), 0u);
    // The limit is inclusive: 8000 bytes fit a budget of 8000 after being refused at 7999.
    rm.SetDecodedBudget(boom);
    EXPECT_TRUE(rm.LoadGroup("game")) << rm.GetLastErrorText();
}

TEST_F(ResourceLoadingTest, WithoutSoundSoundEntriesLoadSilently)
{
    ResourceManager& rm = Read(kMenu);
    rm.SetSoundManager(nullptr);  // and no application: the program has no sound
    ASSERT_TRUE(rm.LoadGroup("game")) << rm.GetLastErrorText();
    // The entry still gets a valid id, so code that looks up its sounds runs unchanged.
    // GetSoundManager returns an object that is not ready instead of null, and the real manager of
    // the fixture is left untouched.
    EXPECT_EQ(rm.GetSoundOrThrow("GAME_BOOM"), 0);
    EXPECT_FALSE(rm.GetSoundManager()->IsReady());
    EXPECT_FALSE(sounds_->HasBuffer(0));
}

// Each failure has its text.
TEST_F(ResourceLoadingTest, FailuresAndTheirTexts)
{
    // An alpha image must match the whole picture, so 20 by 20 fails against 100 by 40. An alpha
    // grid must match one cel, so big.png with 100 by 40 fails where 20 by 20 is wanted. LATER is
    // declared, but after the font that refers to it, and entries load in order.
    struct Case {
        const char* group;
        const char* text;
    } cases[] = {
        {"<Resources id=\"g\"><Sound path=\"snd/missing\" id=\"S\"/></Resources>", "Failed to load sound: snd/missing"},
        {"<Resources id=\"g\"><Image path=\"img/none.png\" id=\"I\"/></Resources>", "Failed to load image: img/none.png"},
        {"<Resources id=\"g\"><Image path=\"img/tiles.png\" id=\"I\" alphaimage=\"img/grid.png\"/></Resources>",
         "AlphaImage size mismatch between img/tiles.png and img/grid.png"},
        {"<Resources id=\"g\"><Image path=\"img/tiles.png\" id=\"I\" rows=\"2\" cols=\"5\" alphagrid=\"img/big.png\"/></Resources>",
         "GridAlphaImage size mismatch between img/tiles.png and img/big.png"},
        {"<Resources id=\"g\"><Font path=\"!ref:LATER\" id=\"F\"/><Font path=\"fonts/a.txt\" id=\"LATER\"/></Resources>",
         "Ref font not found: LATER"},
        {"<Resources id=\"g\"><Font path=\"fonts/broken.txt\" id=\"F\"/></Resources>", "Failed to load font: fonts/broken.txt"},
    };
    for (const auto& c : cases) {
        // A new manager for each case, so that no text from the case before can be taken for this
        // one's.
        ResourceManager& rm = Read(c.group);
        EXPECT_FALSE(rm.LoadGroup("g")) << c.text;
        EXPECT_EQ(rm.GetLastErrorText(), c.text);
        EXPECT_FALSE(rm.IsGroupLoaded("g"));
    }
    // Throwing lookups: their own text, or an earlier error's that is still pending.
    ResourceManager& rm = Read(kMenu);
    // These lookups do not load on demand: IMG_tiles is declared, but nothing has loaded it yet,
    // so it counts as not found.
    struct Lookup {
        std::function<void()> call;
        const char* text;
    } lookups[] = {
        {[&] { rm.GetImageOrThrow("IMG_tiles"); }, "Image resource not found: IMG_tiles"},
        {[&] { rm.GetImageOrThrow("MADE"); }, "Image resource not found: MADE"},
        {[&] { rm.GetSoundOrThrow("nothing"); }, "Sound resource not found: nothing"},
        {[&] { rm.GetFontOrThrow("nothing"); }, "Font resource not found: nothing"},
    };
    for (const auto& lookup : lookups) {
        // No group has this name. The call is made only for its side effect, since a pending error
        // would otherwise replace the text of the lookup under test.
        rm.BeginGroupLoad("none");  // clears the error
        try {
            lookup.call();
            ADD_FAILURE() << lookup.text;
        } catch (const ResourceManagerException& e) {
            EXPECT_EQ(e.message, lookup.text);
        }
    }
    // The error is left uncleared this time, so asking for "other" throws the text that the last
    // lookup of the loop recorded for "nothing".
    try {
        rm.GetFontOrThrow("other");
        ADD_FAILURE();
    } catch (const ResourceManagerException& e) {
        EXPECT_EQ(e.message, "Font resource not found: nothing");
    }
    // The Load calls answer with null where the OrThrow lookups throw.
    EXPECT_EQ(rm.LoadImage("MADE").GetImage(), nullptr);
    EXPECT_EQ(rm.LoadImage("undeclared").GetImage(), nullptr);
    EXPECT_EQ(rm.LoadFont("undeclared"), nullptr);
}

// A picture that cannot be read fails with the path its entry names, whether it lies in an
// archive or on disk, as an image, an alpha image or a font's glyph strip.
TEST_F(ResourceLoadingTest, APictureThatCannotBeReadFailsWithItsPath)
{
    // The first picture begins with a genuine PNG signature and is broken only after it, while the
    // second has no signature at all, so both recognising and decoding a picture can fail. Archive
    // names use backslashes, and the manifest below asks for them with slashes.
    Write("data.pak", media_test::BuiltArchive({{"img\\damaged.png", "\x89PNG\r\n\x1a\n not a picture"},
                                                {"img\\alpha.png", "not a picture either"}}));
    Write("img/loose.png", "not a picture");
    Lumo::PakInterface reader;
    ASSERT_TRUE(reader.AddArchive("data.pak"));
    // The text repeats the path as the entry wrote it, with no extension added where it had none.
    // For an alpha image or a glyph strip it names that picture, not the main image or the font.
    const struct {
        const char* group;
        const char* text;
    } cases[] = {
        {"<Resources id=\"g\"><Image path=\"img/damaged.png\" id=\"I\"/></Resources>",
         "Failed to load image: img/damaged.png"},
        {"<Resources id=\"g\"><Image path=\"img/damaged\" id=\"I\"/></Resources>", "Failed to load image: img/damaged"},
        {"<Resources id=\"g\"><Image path=\"img/tiles.png\" id=\"I\" alphaimage=\"img/alpha\"/></Resources>",
         "Failed to load image: img/alpha"},
        {"<Resources id=\"g\"><Image path=\"img/loose.png\" id=\"I\"/></Resources>", "Failed to load image: img/loose.png"},
        {"<Resources id=\"g\"><Font path=\"fonts/strip.txt\" id=\"F\" image=\"img/damaged\"/></Resources>",
         "Failed to load image: img/damaged"},
    };
    for (const auto& c : cases) {
        ResourceManager& rm = Read(c.group);
        EXPECT_FALSE(rm.LoadGroup("g")) << c.text;
        EXPECT_EQ(rm.GetLastErrorText(), c.text);
    }
}

// A font whose descriptor reports an error (in an archive or on disk) shows that error in the
// application's error box, with the descriptor's file, line and statement, as the descriptor
// runs; the load then fails with the font's own short text, which names the descriptor only.
TEST_F(ResourceLoadingTest, AFontDescriptorsErrorIsShownInItsOwnBoxAndTheLoadFailsWithTheFontsText)
{
    Write("data.pak", media_test::BuiltArchive({{"fonts\\packed.txt", "CreateLayer Main; LayerSetImage Main none.png;"}}));
    Write("fonts/unknown.txt", "CreateLayer Main;\nFoo;\n");
    Lumo::PakInterface reader;
    ASSERT_TRUE(reader.AddArchive("data.pak"));
    const struct {
        const char* path;
        std::string box;
    } cases[] = {
        {"fonts/packed.txt",
         "Font Descriptor Error in fonts/packed.txt\r\nFailed to Load Image on Line 1:\r\n\r\nLayerSetImage Main none.png"},
        {"fonts/unknown.txt", "Font Descriptor Error in fonts/unknown.txt\r\nUnknown Command on Line 2:\r\n\r\nFoo"},
    };
    // The fixture's factory makes a TestFont from the path alone and reads no descriptor, so it
    // would report no error here.
    Lumo::SetResourceFontFactory(nullptr);  // the library's own fonts
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Made anew for each case, so its list starts empty and the comparison below also proves
        // that just one box was shown.
        font_test::FontTestApp app;  // records the error boxes
        ResourceManager& rm = Read(std::string("<Resources id=\"g\"><Font path=\"") + c.path + "\" id=\"F\"/></Resources>");
        EXPECT_FALSE(rm.LoadGroup("g"));
        EXPECT_EQ(rm.GetLastErrorText(), std::string("Failed to load font: ") + c.path);
        EXPECT_EQ(app.errors, std::vector<std::string>{c.box});
        EXPECT_EQ(rm.GetFont("F"), nullptr);
    }
}

TEST_F(ResourceLoadingTest, AlphaGridAndAlphaImage)
{
    ResourceManager& rm = Read(
        "<Resources id=\"g\">"
        "<Image path=\"img/tiles.png\" id=\"T\" rows=\"2\" cols=\"5\" alphagrid=\"img/grid.png\" nopal=\"1\"/>"
        "<Image path=\"img/odd.png\" id=\"O\" rows=\"2\" cols=\"5\" alphagrid=\"img/grid.png\" nopal=\"1\"/>"
        "<Image path=\"img/big.png\" id=\"B\" alphaimage=\"img/tiles.png\" nopal=\"1\"/>"
        "</Resources>");
    ASSERT_TRUE(rm.LoadGroup("g")) << rm.GetLastErrorText();
    Lumo::MemoryImage* tiles = rm.GetImage("T").GetImage();
    ASSERT_NE(tiles->GetBits(), nullptr);
    // The blue of grid.png, 0x80, becomes the alpha of every cel; the first pixel lies in the
    // first cel and pixel 99 of row 39 in the last.
    EXPECT_EQ(tiles->GetBits()[0] >> 24, 0x80u);
    EXPECT_EQ(tiles->GetBits()[99 + 39 * 100] >> 24, 0x80u);
    Lumo::MemoryImage* odd = rm.GetImage("O").GetImage();
    // A cel is 101 / 5 = 20 pixels wide, so five of them cover columns 0 to 99 and column 100 is
    // left over. The old alpha 0x7F is replaced by 0x80 and not multiplied with it.
    EXPECT_EQ(odd->GetBits()[99] >> 24, 0x80u);
    EXPECT_EQ(odd->GetBits()[100] >> 24, 0x7Fu);  // right of the cels: kept
    Lumo::MemoryImage* big = rm.GetImage("B").GetImage();
    EXPECT_EQ(big->GetBits()[0], 0x30000080u);  // alpha from the blue of the alpha image
}

TEST_F(ResourceLoadingTest, ImageFontsOfTheLibrary)
{
    Lumo::SetResourceFontFactory(nullptr);  // the library's own fonts
    Write("fonts/strip_widths.txt", "");
    // In the second group neither the descriptor nor the picture exists, and the text names the
    // picture: the glyph strip is dealt with before the descriptor. It also shows that a new
    // LoadGroup drops the error of the one before.
    ResourceManager& rm = Read(
        "<Resources id=\"g\"><Font path=\"fonts/missing.txt\" id=\"F\"/></Resources>"
        "<Resources id=\"h\"><Font path=\"fonts/none.txt\" id=\"S\" image=\"img/none.png\"/></Resources>");
    EXPECT_FALSE(rm.LoadGroup("g"));
    EXPECT_EQ(rm.GetLastErrorText(), "Failed to load font: fonts/missing.txt");
    EXPECT_FALSE(rm.LoadGroup("h"));
    EXPECT_EQ(rm.GetLastErrorText(), "Failed to load image: img/none.png");
}

// Two threads asking for one image font at once get the same font; the record keeps one glyph
// strip and one font, and both go with the manager.
TEST_F(ResourceLoadingTest, TwoThreadsLoadingOneImageFontShareOneStripAndOneFont)
{
    // Glyph strips are asked of the registered media host and not of the image host that Read
    // creates, so this one has to be in place before the threads start.
    MeetingStripHost media;
    CountedStripFonts fonts;
    Lumo::SetResourceFontFactory(&fonts);
    ResourceManager& rm = Read("<Resources id=\"g\"><Font path=\"fonts/strip.txt\" id=\"STRIP\" image=\"img/strip.png\"/></Resources>");
    Lumo::Font* loaded[2] = {nullptr, nullptr};
    // Each thread writes its own element of loaded, and both are joined before the array is read,
    // so it needs no lock.
    std::thread first([&] { loaded[0] = rm.LoadFont("STRIP"); });
    std::thread second([&] { loaded[1] = rm.LoadFont("STRIP"); });
    first.join();
    second.join();
    ASSERT_NE(loaded[0], nullptr);
    EXPECT_EQ(loaded[1], loaded[0]);
    EXPECT_EQ(rm.GetFont("STRIP"), loaded[0]);
    EXPECT_EQ(media.liveStrips, 1) << "the strip decoded second is not kept";
    EXPECT_EQ(fonts.live, 1) << "the font made second is not kept";
    // Done here and not left to TearDown, because the counters sit in media and fonts, which are
    // gone by the time TearDown runs.
    manager_.reset();
    EXPECT_EQ(media.liveStrips, 0) << "the manager frees the strip it kept";
    EXPECT_EQ(fonts.live, 0);
}

TEST_F(ResourceLoadingTest, LoadingThreadWhileSoundsPlay)
{
    std::string groups = "<Resources id=\"many\">";
    for (int i = 0; i < 60; ++i) groups += "<Sound path=\"snd/click\" id=\"S" + std::to_string(i) + "\"/>";
    groups += "</Resources>";
    ResourceManager& rm = Read(kMenu + groups);
    // The sound to play is loaded and looked up before the thread starts, so the lookup that can
    // throw is over before there is a load to disturb.
    ASSERT_TRUE(rm.LoadGroup("game"));
    const int boom = rm.GetSoundOrThrow("GAME_BOOM");
    std::atomic<int> done{0};
    std::thread loader([&] {
        rm.BeginGroupLoad("many");
        while (rm.LoadNextEntry()) ++done;
    });
    // Also ends on an error; otherwise a failed load would leave done below 60 and the loop
    // running for good.
    while (done < 60 && !rm.HasError()) {
        // Instances are created and mixed on this thread while the loader adds sounds to the same
        // manager, which is the overlap under test.
        if (auto* instance = sounds_->CreateSoundInstance(boom)) instance->Play(false, true);
        platform::headless::mix_audio(64);
        // Lookups that record no error (a throwing one would stop the load by its error).
        rm.GetImage("IMG_tiles");
        rm.GetFont("FONT_SYS");
    }
    // The counter can reach 60 while the loader still makes its last, empty call, so the results
    // are checked only after the thread has ended.
    loader.join();
    EXPECT_EQ(done, 60);
    EXPECT_FALSE(rm.HasError());
    EXPECT_EQ(rm.CountGroupSounds("many"), 60);
    // Sixty entries name the same click file and each still takes its own slot; the boom of the
    // game group makes 61.
    EXPECT_EQ(sounds_->CountSounds(), 61);
}

}  // namespace
