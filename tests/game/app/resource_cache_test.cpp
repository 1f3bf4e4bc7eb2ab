// The game's picture and font cache: the localised file first, failures not kept, groups
// released, one picture however many threads ask at once, the cached data documents, and the
// cache in use.
#include "game/base/resource_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/exception.h"
#include "framework/display/Image.h"
#include "framework/media/ImageFont.h"
#include "tandry/base/startup_settings.h"
#include "tandry/skin/skin.h"
#include "tandry/xml/xml_node.h"
#include "tests/game/app/game_app_test_support.h"

namespace {

using tovek::harvora::ResourceManager;

class ResourceCacheTest : public game_app_test::GameAppFixture {
protected:
    // The language is set before the application starts, since the tests count on "en" as the
    // localised folder.
    void SetUp() override {
        GameAppFixture::SetUp();
        tovek::tandry::set_language("en");
        cache_ = &start_app().resource_cache();
    }
    // The application owns the cache, so the borrowed pointer is cleared first; the language goes
    // back before the base fixture takes down its own part. Resetting app_ a second time does
    // nothing when a test has already ended the application.
    void TearDown() override {
        cache_ = nullptr;
        app_.reset();
        tovek::tandry::set_language("");
        GameAppFixture::TearDown();
    }
    // Reads one pixel, enough for the one-coloured pictures used here. No picture gives 0, which
    // can't be mistaken for a test colour, as those have FF in the top byte.
    std::uint32_t colour_of(const std::shared_ptr<Lumo::Image>& image) {
        return image ? static_cast<std::uint32_t>(image->GetPixel(0, 0).ToInt()) : 0u;
    }

    ResourceManager* cache_ = nullptr;
};

TEST_F(ResourceCacheTest, TheLocalisedPictureComesFirstThenThePlainOne) {
    game_.write_png("data/en/images/flag.png", game_app_test::solid(2, 2, 0xFF112233u));
    game_.write_png("data/images/flag.png", game_app_test::solid(2, 2, 0xFF445566u));
    game_.write_png("data/images/plain.png", game_app_test::solid(2, 2, 0xFF778899u));

    // Asked for without an extension or a language: "data/images/flag" finds
    // data/en/images/flag.png with 0xFF112233 before the plain file's 0xFF445566.
    EXPECT_EQ(colour_of(cache_->get_image("shop", "data/images/flag")), 0xFF112233u);
    EXPECT_EQ(colour_of(cache_->get_image("shop", "data/images/plain")), 0xFF778899u);
    EXPECT_EQ(cache_->get_image("shop", "data/images/flag"), cache_->get_image("shop", "data/images/flag")) << "cached";
    EXPECT_EQ(cache_->group_size("shop"), 2u);
    EXPECT_EQ(cache_->get_image("shop", ""), nullptr);
}

TEST_F(ResourceCacheTest, AMissingPictureIsNotKeptAndIsLookedForAgain) {
    // The failed request returns null and leaves the group at 0, so the file written afterwards is
    // found by the same cache with no release in between.
    EXPECT_EQ(cache_->get_image("shop", "data/images/later"), nullptr);
    EXPECT_EQ(cache_->group_size("shop"), 0u);
    game_.write_png("data/images/later.png", game_app_test::solid(2, 2, 0xFF010203u));
    EXPECT_EQ(colour_of(cache_->get_image("shop", "data/images/later")), 0xFF010203u);
}

TEST_F(ResourceCacheTest, AReleasedGroupLoadsAnewAndOtherGroupsStay) {
    const auto first = cache_->get_image("cursor", "data/cursors/pour");
    const auto other = cache_->get_image("shop", "data/cursors/pour");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, other) << "each group holds its own";
    // Release gives up the cache's share alone. The variable first still owns its picture, which
    // also gives the comparison with again its meaning: two living pictures can't have the same
    // address.
    cache_->release_group("cursor");
    EXPECT_EQ(cache_->group_size("cursor"), 0u);
    EXPECT_EQ(cache_->group_size("shop"), 1u);
    const auto again = cache_->get_image("cursor", "data/cursors/pour");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
    EXPECT_EQ(colour_of(first), colour_of(again)) << "the released picture lives on with its user";
    cache_->clear();
    EXPECT_EQ(cache_->group_size("shop"), 0u);
}

TEST_F(ResourceCacheTest, ThreadsAskingForOnePictureGetOne) {
    // A race may not show in one try, so five rounds run, each on a cleared cache that must load
    // the picture anew.
    for (int round = 0; round < 5; ++round) {
        cache_->clear();
        // Sized before the threads start: each thread writes to its own element, and nothing moves
        // the vector's storage meanwhile.
        std::vector<std::shared_ptr<Lumo::Image>> got(6);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < got.size(); ++i)
            threads.emplace_back([&, i] { got[i] = cache_->get_image("bugs", "data/cursors/attack"); });
        for (std::thread& thread : threads) thread.join();
        // Without this check six null pointers would pass as equal.
        ASSERT_NE(got[0], nullptr);
        for (const auto& image : got) EXPECT_EQ(image, got[0]);
        EXPECT_EQ(cache_->group_size("bugs"), 1u);
    }
}

TEST_F(ResourceCacheTest, FontsComeFromTheLocalisedDescriptorThenThePlainOne) {
    const std::string glyphs = "glyphs.png";
    // Both descriptors name glyphs.png without a folder, so the picture is put beside each of
    // them.
    for (const char* folder : {"data/fonts/", "data/en/fonts/"})
        game_.write_png(std::string(folder) + glyphs, game_app_test::solid(12, 4, 0xFFFFFFFFu));
    // Left open inside the list of widths: the files close it with 4, 6 or 5, and the width of A
    // then tells which descriptor was read.
    const std::string font = "CreateLayer Main; LayerSetImage Main glyphs.png; LayerSetImageMap Main ('A') ((0 0 3 4));"
                             "LayerSetAscent Main 4; LayerSetCharWidths Main ('A') (";
    game_.write("data/fonts/both.txt", font + "4);");
    game_.write("data/en/fonts/both.txt", font + "6);");
    game_.write("data/fonts/plain.txt", font + "5);");
    platform::forget_resolved_paths();

    const auto both = cache_->get_font("hud", "data/fonts/both.txt");
    const auto plain = cache_->get_font("hud", "data/fonts/plain.txt");
    ASSERT_NE(both, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(both->MeasureChar(L'A'), 6) << "the localised descriptor";
    EXPECT_EQ(plain->MeasureChar(L'A'), 5);
    EXPECT_EQ(cache_->get_font("hud", "data/fonts/both.txt"), both);
    EXPECT_EQ(cache_->get_font("hud", "data/fonts/none.txt"), nullptr);
    EXPECT_EQ(cache_->get_font("hud", ""), nullptr);
    // The missing font and the request without a name left nothing behind, so just both and plain
    // count.
    EXPECT_EQ(cache_->group_size("hud"), 2u);
}

TEST_F(ResourceCacheTest, DocumentsAreReadOnceAndAnUnreadableOneIsEmpty) {
    game_.write("xml/locations/items.xml", "<items><water price=\"3\"/></items>");
    game_.write("xml/locations/location_1.xml", "<zeda/>");
    platform::forget_resolved_paths();
    const auto items = cache_->items_document();
    ASSERT_TRUE(items->find_node("items/water"));
    EXPECT_EQ(cache_->items_document(), items);
    // Rewritten after the first read: the water node must still be found, as the cache goes on
    // giving out the document it has.
    game_.write("xml/locations/items.xml", "<items/>");
    EXPECT_TRUE(cache_->items_document()->find_node("items/water")) << "kept for the application";
    EXPECT_TRUE(cache_->location_document("location_1")->find_node("zeda"));
    // A missing file yields a document without nodes and not a null pointer, so callers can search
    // it directly.
    EXPECT_TRUE(cache_->skills_document()->nodes().empty()) << "no skills document: empty";
    EXPECT_EQ(tovek::harvora::items_document(), items) << "the application's cache, in use";
}

// The skins' text file for the length of a test (the started application has set one).
class TextFileSetting {
public:
    // The old setting is stored by the initialiser, before the body replaces it; the other order
    // would save the new value.
    explicit TextFileSetting(const std::string& file) : kept_(tovek::tandry::text_file()) {
        tovek::tandry::set_text_file(file);
    }
    ~TextFileSetting() { tovek::tandry::set_text_file(kept_); }
    TextFileSetting(const TextFileSetting&) = delete;
    TextFileSetting& operator=(const TextFileSetting&) = delete;

private:
    std::string kept_;
};

// The towns take their texts from it: without a text file set by the program's entry, the
// language choice and the document are read once for the process, however many towns are
// built or reloaded.
TEST_F(ResourceCacheTest, TheLanguageDocumentIsReadOnceWithTheLanguageChosenThen) {
    const TextFileSetting none("");
    game_.write("xml/language_id.xml", "<language lang=\"de\"/>");
    game_.write("xml/de/de.xml", "<root><quests><location_1 header=\"Hof\"/></quests></root>");
    platform::forget_resolved_paths();
    const auto texts = cache_->language_document();
    ASSERT_TRUE(texts->find_node("root/quests/location_1"));
    EXPECT_EQ(cache_->language_document(), texts);
    EXPECT_EQ(tovek::harvora::language_document(), texts) << "the application's cache, in use";
    // Both the choice and the German text change, and remembered paths are dropped, so the old
    // node can come from nothing but the cache's kept document.
    game_.write("xml/language_id.xml", "<language lang=\"en\"/>");
    game_.write("xml/de/de.xml", "<root/>");
    platform::forget_resolved_paths();
    EXPECT_TRUE(cache_->language_document()->find_node("root/quests/location_1")) << "kept for the application";
    // The German file is now an empty root, so root/app shows that the new cache followed the new
    // choice, "en".
    EXPECT_TRUE(ResourceManager().language_document()->find_node("root/app")) << "a new cache reads both anew";
}

// The program's entry fixes the skins' text file from the language choice at start-up: the
// towns' document is that one, and the choice is not read again.
TEST_F(ResourceCacheTest, TheLanguageDocumentIsTheTextFileTheEntrySet) {
    const TextFileSetting entry("xml/de/de.xml");
    game_.write("xml/de/de.xml", "<root><quests><location_2/></quests></root>");
    platform::forget_resolved_paths();
    EXPECT_TRUE(cache_->language_document()->find_node("root/quests/location_2"))
        << "not the language choice's xml/en/en.xml";
}

}  // namespace

namespace {

// The application owns its cache and puts it in use for its life; what was in use before comes
// back when it goes, and with nothing in use the game's readers are told so.
TEST_F(ResourceCacheTest, TheApplicationsCacheIsInUseWhileTheApplicationLives) {
    EXPECT_EQ(&ResourceManager::instance(), cache_);
    // Cleared before the application goes, because the cache goes with it.
    cache_ = nullptr;
    app_.reset();
    EXPECT_THROW(ResourceManager::instance(), tovek::Exception);
    EXPECT_THROW(tovek::harvora::items_document(), tovek::Exception);
}

// Runs without the fixture, so no application has put a cache in use. Each guard puts back what
// was in use before it, so guards have to end in reverse order, which the nested scopes ensure.
TEST(ResourceCacheInUse, CachesPutInUseStepBackInTurn) {
    ResourceManager outer;
    ResourceManager inner;
    {
        const ResourceManager::InUse use_outer(outer);
        EXPECT_EQ(&ResourceManager::instance(), &outer);
        {
            const ResourceManager::InUse use_inner(inner);
            EXPECT_EQ(&ResourceManager::instance(), &inner);
        }
        EXPECT_EQ(&ResourceManager::instance(), &outer);
    }
    EXPECT_THROW(ResourceManager::instance(), tovek::Exception) << "none in use";
}

}  // namespace
