// Images of the application: files loaded into surface images (links first), shared images
// loaded once per upper-cased path and variant, even when two threads ask at once, their
// counts kept right from many threads, copies of images, and the media library's own loading
// of a real picture file.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "framework/display/DDImage.h"
#include "framework/display/Graphics.h"
#include "framework/display/ImageLimits.h"
#include "framework/media/AppMediaServices.h"
#include "framework/media/ImageLib.h"
#include "startup_test_support.h"

namespace apptest {
namespace {

FakeMedia::Picture Checkerboard(int width, int height)
{
    FakeMedia::Picture picture;
    picture.width = width;
    picture.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>((x * 37 + y * 11) & 0xFF) << 8 |
                                     static_cast<std::uint32_t>(y));
    }
    return picture;
}

std::vector<std::uint32_t> PixelsOf(Lumo::MemoryImage* image)
{
    const std::uint32_t* bits = image->GetBits();
    return std::vector<std::uint32_t>(bits, bits + static_cast<std::size_t>(image->GetWidth()) * image->GetHeight());
}

class AppImagesTest : public StartupFixture {
protected:
    FakeMedia media_;
    ScopedMedia scopedMedia_{&media_};
};

TEST_F(AppImagesTest, FilesBecomeSurfaceImagesAndLinksComeFirst)
{
    TestApp& app = MakeApp(false);
    media_.pictures["images/tree.png"] = Checkerboard(5, 3);
    media_.pictures["images/linked.png"] = Checkerboard(2, 2);
    media_.links["images/linked.png"] = FakeMedia::Picture{7, 9, {}};

    std::unique_ptr<Lumo::DDImage> tree(app.CreateImageFromFile("images/tree.png", false));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetFilePath(), "images/tree.png");
    EXPECT_EQ(tree->GetWidth(), 5);
    EXPECT_EQ(tree->GetHeight(), 3);
    EXPECT_EQ(PixelsOf(tree.get()), media_.pictures["images/tree.png"].pixels);
    EXPECT_EQ(app.memoryImages.count(tree.get()), 1u);

    // A link file decides before the file itself is read.
    std::unique_ptr<Lumo::DDImage> linked(app.CreateImageFromFile("images/linked.png", false));
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->GetWidth(), 7);
    EXPECT_EQ(media_.loadRequests, std::vector<std::string>{"images/tree.png"});
    EXPECT_EQ(media_.linkRequests, (std::vector<std::string>{"images/tree.png", "images/linked.png"}));

    EXPECT_EQ(app.CreateImageFromFile("images/missing.png", false), nullptr);
    // Pixels too many for any image give no image, and the one begun for them is gone again.
    media_.pictures["images/huge.png"] = FakeMedia::Picture{Lumo::kMaxImageSide + 1, 1, {}};
    const std::size_t registered = app.memoryImages.size();
    EXPECT_EQ(app.CreateImageFromFile("images/huge.png", false), nullptr);
    EXPECT_EQ(app.memoryImages.size(), registered);

    Lumo::MemoryImage* atlas = tree.get();
    app.ReleaseImageLink(atlas);
    EXPECT_EQ(media_.releasedTextures, std::vector<Lumo::MemoryImage*>{atlas});
}

// Images made while an application lived may be destroyed after it (a static font of a
// benchmark, say): they forget the application as it goes, and their end touches nothing of it.
TEST_F(AppImagesTest, ImagesOutliveTheirApplication)
{
    TestApp& app = MakeApp(false);
    media_.pictures["images/tree.png"] = Checkerboard(5, 3);
    auto plain = std::make_unique<Lumo::MemoryImage>();
    ASSERT_TRUE(plain->CreateEmpty(4, 4));
    std::unique_ptr<Lumo::DDImage> loaded(app.CreateImageFromFile("images/tree.png", false));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(plain->GetHost(), &app);
    EXPECT_EQ(app.memoryImages.size(), 2u);

    app_.reset();
    EXPECT_EQ(plain->GetHost(), nullptr);
    EXPECT_EQ(loaded->GetHost(), nullptr);
    // Still whole images: they draw and are read as before.
    Lumo::Graphics(plain.get()).DrawImage(loaded.get(), 0, 0);
    EXPECT_EQ(PixelsOf(plain.get())[0], media_.pictures["images/tree.png"].pixels[0]);
    plain.reset();
    loaded.reset();
}

TEST_F(AppImagesTest, WithoutTheMediaLibraryNoFileIsLoaded)
{
    Lumo::SetAppMedia(nullptr);
    TestApp& app = MakeApp(false);
    EXPECT_EQ(app.resourceManager, nullptr);
    EXPECT_EQ(app.CreateImageFromFile("images/tree.png", false), nullptr);
    bool created = false;
    Lumo::SharedImageRef ref = app.AcquireSharedImage("images/tree.png", "", &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(ref.GetImage(), nullptr);
    app.ReleaseImageLink(nullptr);
}

TEST_F(AppImagesTest, ASharedImageIsLoadedOncePerPathAndVariant)
{
    TestApp& app = MakeApp(false);
    media_.pictures["Images/Tree.png"] = Checkerboard(4, 4);
    const struct {
        const char* path;
        const char* variant;
        bool created;
        int loads;  // loads so far
    } steps[] = {
        {"Images/Tree.png", "", true, 1},
        {"IMAGES/TREE.PNG", "", false, 1},
        {"images/tree.png", "", false, 1},
        {"Images/Tree.png", "small", true, 2},
        {"Images/Tree.png", "SMALL", false, 2},
        {"images/missing.png", "", true, 3},
        {"images/MISSING.png", "", false, 3},  // a failed load is not tried again
        {"!slot", "", true, 3},                // a slot the program fills: no file at all
        {"!SLOT", "", false, 3},
    };
    std::vector<Lumo::SharedImageRef> refs;
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.path) + " " + step.variant);
        bool created = !step.created;
        refs.push_back(app.AcquireSharedImage(step.path, step.variant, &created));
        EXPECT_EQ(created, step.created);
        EXPECT_EQ(media_.loads, step.loads);
    }
    EXPECT_EQ(app.sharedImages.size(), 4u);
    EXPECT_EQ(refs[0].GetEntry(), refs[2].GetEntry());
    EXPECT_EQ(refs[0].GetEntry()->refCount, 3);
    ASSERT_NE(refs[0].GetImage(), nullptr);
    EXPECT_EQ(refs[0].GetImage()->GetWidth(), 4);
    // The first request's spelling was loaded.
    EXPECT_EQ(media_.loadRequests.front(), "Images/Tree.png");
    EXPECT_EQ(refs[5].GetImage(), nullptr);
    ASSERT_NE(refs[7].GetImage(), nullptr);
    EXPECT_EQ(refs[7].GetImage()->GetWidth(), 0);
    EXPECT_EQ(app.sharedImages.count({"IMAGES/TREE.PNG", "SMALL"}), 1u);

    // Released entries go at the next update, the others stay.
    refs[3].Release();
    refs[4].Release();
    EXPECT_EQ(app.sharedImages.size(), 4u);
    app.UpdateOnce();
    EXPECT_EQ(app.sharedImages.size(), 3u);
    EXPECT_EQ(app.sharedImages.count({"IMAGES/TREE.PNG", "SMALL"}), 0u);
}

TEST_F(AppImagesTest, TwoThreadsAskingForOneNewImageBothGetItWhole)
{
    TestApp& app = MakeApp(false);
    media_.pictures["images/slow.png"] = Checkerboard(16, 16);
    std::atomic<bool> loadingStarted{false};
    media_.onLoad = [&](const std::string&) {
        loadingStarted = true;
        // The load ends only once the second request waits for it.
        while (app.SharedImageWaiters() == 0)
            std::this_thread::yield();
    };

    Lumo::SharedImageRef first;
    bool firstCreated = false;
    std::thread loader([&] { first = app.AcquireSharedImage("images/slow.png", "", &firstCreated); });
    while (!loadingStarted)
        std::this_thread::yield();
    bool secondCreated = true;
    Lumo::SharedImageRef second = app.AcquireSharedImage("IMAGES/SLOW.PNG", "", &secondCreated);
    // The second request returned only once the image was in place.
    ASSERT_NE(second.GetImage(), nullptr);
    EXPECT_EQ(second.GetImage()->GetWidth(), 16);
    loader.join();
    EXPECT_TRUE(firstCreated);
    EXPECT_FALSE(secondCreated);
    EXPECT_EQ(first.GetEntry(), second.GetEntry());
    EXPECT_EQ(media_.loads, 1);
    EXPECT_EQ(first.GetEntry()->refCount, 2);
    EXPECT_EQ(app.SharedImageWaiters(), 0);
}

TEST_F(AppImagesTest, CountsFromManyThreadsStayExact)
{
    TestApp& app = MakeApp(false);
    constexpr int kThreads = 6;
    constexpr int kRounds = 200;
    std::vector<Lumo::SharedImageRef> kept(4);
    for (int i = 0; i < 4; ++i)
        kept[static_cast<std::size_t>(i)] = app.AcquireSharedImage("!shared" + std::to_string(i), "", nullptr);

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&app, t] {
            for (int round = 0; round < kRounds; ++round) {
                Lumo::SharedImageRef a = app.AcquireSharedImage("!shared" + std::to_string(round % 4), "", nullptr);
                Lumo::SharedImageRef b = a;  // copies count too
                Lumo::SharedImageRef c;
                c = b;
                if ((round + t) % 3 == 0)
                    b.Release();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const Lumo::SharedImageRef& ref : kept)
        EXPECT_EQ(ref.GetEntry()->refCount, 1);
    for (Lumo::SharedImageRef& ref : kept)
        ref.Release();
    app.CleanSharedImages();
    EXPECT_TRUE(app.sharedImages.empty());
}

TEST_F(AppImagesTest, DuplicatesCopyARectangleAndTheCelGrid)
{
    TestApp& app = MakeApp(false);
    Lumo::MemoryImage source;
    const FakeMedia::Picture picture = Checkerboard(6, 5);
    source.SetBits(picture.pixels.data(), 6, 5, true);
    source.SetRows(2);
    source.SetCols(3);

    std::unique_ptr<Lumo::DDImage> part(app.DuplicateImageRect(&source, Lumo::Rect(2, 1, 3, 2)));
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->GetWidth(), 3);
    ASSERT_EQ(part->GetHeight(), 2);
    EXPECT_EQ(part->GetRows(), 2);
    EXPECT_EQ(part->GetCols(), 3);
    // The copy is the source drawn into it: exactly what a draw at (-2, -1) makes, and each
    // pixel is its source pixel (the draw's rounding may lower a channel by one).
    Lumo::MemoryImage reference;
    reference.CreateEmpty(3, 2);
    {
        Lumo::Graphics graphics(&reference);
        graphics.DrawImage(&source, -2, -1);
    }
    const std::vector<std::uint32_t> copied = PixelsOf(part.get());
    EXPECT_EQ(copied, PixelsOf(&reference));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const std::uint32_t got = copied[static_cast<std::size_t>(y * 3 + x)];
            const std::uint32_t want = picture.pixels[static_cast<std::size_t>((y + 1) * 6 + x + 2)];
            for (int shift = 0; shift < 32; shift += 8) {
                const int a = static_cast<int>((got >> shift) & 0xFF);
                const int b = static_cast<int>((want >> shift) & 0xFF);
                EXPECT_LE(std::abs(a - b), 1) << x << "," << y << " channel " << shift / 8;
            }
        }
    }

    std::unique_ptr<Lumo::DDImage> whole(app.DuplicateImage(&source));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetWidth(), 6);
    EXPECT_EQ(whole->GetHeight(), 5);
    EXPECT_EQ(app.DuplicateImage(nullptr), nullptr);
}

// The media library's own side, with a real picture file.
class MediaServicesTest : public StartupFixture {
protected:
    Lumo::MediaServices media_;
    ScopedMedia scopedMedia_{&media_};
};

TEST_F(MediaServicesTest, APictureFileIsLoadedIntoASharedImage)
{
    const FakeMedia::Picture picture = Checkerboard(9, 7);
    const std::string file = folders_.temp.file("Tree.png");
    ASSERT_TRUE(Lumo::WritePngImage(file, picture.width, picture.height, picture.pixels.data()));

    TestApp& app = MakeApp(false);
    EXPECT_NE(app.resourceManager, nullptr);
    bool created = false;
    Lumo::SharedImageRef ref = app.AcquireSharedImage(file, "", &created);
    EXPECT_TRUE(created);
    ASSERT_NE(ref.GetImage(), nullptr);
    EXPECT_EQ(ref.GetImage()->GetWidth(), 9);
    EXPECT_EQ(PixelsOf(ref.GetImage()), picture.pixels);
    EXPECT_EQ(ref.GetImage()->GetFilePath(), file);

    EXPECT_EQ(app.CreateImageFromFile(folders_.temp.file("none.png"), false), nullptr);
    // No such archive: start-up goes on with the loose files.
    EXPECT_FALSE(media_.AddArchive(folders_.temp.file("main.pak")));
    media_.DeleteArchiveReader();
}

}  // namespace
}  // namespace apptest
