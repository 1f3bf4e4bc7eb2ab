// ".a3d" files through the loader: folders, the texture cache and its counts, the report
// modes of missing textures, archives and disk, and damaged files, whose failures reach the caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/exception.h"
#include "foundation/object_stream.h"
#include "framework/media/PakInterface.h"
#include "tandry/a3d/a3d_file.h"
#include "tandry/a3d/animation.h"
#include "tandry/a3d/stream_names.h"
#include "tandry/a3d/texture_animation.h"
#include "tandry/a3d/texture_cache.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/tandry/a3d/a3d_builder.h"
#include "tests/tandry/a3d/a3d_test_support.h"

namespace {

using a3d_test::Bytes;
using a3d_test::Sandbox;
using tovek::math::Matrix4F;
using tovek::math::QuaternionF;
namespace a3d = tovek::tandry::a3d;
namespace g = tovek::g;

// The lines of the log text that come from the mesh animations.
std::vector<std::string> a3d_lines(const std::string& log) {
    // Splits the text at line ends and keeps the lines that contain "animationA3d", so that other
    // log output does not disturb the tests that count lines or expect none.
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.find("animationA3d") != std::string::npos) lines.push_back(line);
    }
    return lines;
}

// Every test starts and ends with an empty texture cache.
class A3dFiles : public ::testing::Test {
protected:
    // The cache is reached through a global function and outlives a test, so a use left by one
    // test would change the counts the next one expects.
    void SetUp() override { a3d::a3d_texture_cache().clear(); }
    void TearDown() override { a3d::a3d_texture_cache().clear(); }
};

TEST(A3dTextureFolders, AreTheFilesFolderWithASlash) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {{"data/a/b.a3d", "data/a/"}, {"b.a3d", ""}, {"data\\a\\b.a3d", "data\\a/"}, {"/b.a3d", ""}};
    // The part after the last separator is dropped and a slash is put in place of that separator,
    // whichever kind it was; earlier backslashes stay, so "data\a\b.a3d" gives "data\a/". A lone
    // leading slash gives the empty folder, the same as no separator at all.
    for (const auto& c : cases) EXPECT_EQ(a3d::a3d_texture_folder(c.path), c.folder) << c.path;
}

TEST_F(A3dFiles, TheTestSceneLoadsWithItsTexturesCountedInTheCache) {
    Sandbox sandbox;
    // The scene is written by its full path but loaded by a relative one: the sandbox has made its
    // temporary folder the working directory.
    ASSERT_TRUE(a3d_build::write_test_scene(sandbox.temp.file("data/a3d/test/scene.a3d")));
    const auto animation = a3d::load_a3d_animation("data/a3d/test/scene.a3d", a3d::report_nothing);
    ASSERT_TRUE(animation);
    ASSERT_EQ(animation->nodes().size(), 4u);
    const a3d::Material& turned = animation->nodes().front().material;
    ASSERT_NE(turned.texture(), nullptr);
    EXPECT_EQ(turned.texture()->GetWidth(), 32);
    EXPECT_EQ(turned.folder(), "data/a3d/test/");
    // The third node carries the frame sequence. The test depends on the order in which the scene
    // builder adds its nodes, as do the damaged-file cases below.
    const a3d::Material& framed = std::next(animation->nodes().begin(), 2)->material;
    ASSERT_EQ(framed.frame_textures().size(), 4u);
    EXPECT_EQ(framed.texture(), framed.frame_textures()[0].get()) << "frame 0 right after loading";
    // One entry for each picture of the scene: checker, stripes, scroll and the four frames, 3 + 4
    // = 7.
    EXPECT_EQ(a3d::a3d_texture_cache().size(), 7u);
    EXPECT_EQ(a3d::a3d_texture_cache().use_count("checker.png", "data/a3d/test/"), 1);
    // The host counts by the exact path it was asked for, so the key here has no extension; the
    // host itself then tries the image formats.
    EXPECT_EQ(sandbox.host.loads["data/a3d/test/checker"], 1) << "loaded without its extension";
}

TEST_F(A3dFiles, AMissingFileGivesNothingSilently) {
    Sandbox sandbox;
    const tandry_test::LogCapture log;
    // A file that is not there gives an empty pointer and no exception, even in a reporting mode.
    // A file that exists but is empty throws instead, as the last damaged-file case shows.
    EXPECT_FALSE(a3d::load_a3d_animation("data/none.a3d", a3d::report_in_box));
    EXPECT_TRUE(a3d_lines(log.text()).empty());
}

// The texture data/t/wood.png, one colour.
bool write_wood(Sandbox& sandbox) {
    // The result says whether the picture was written; callers assert it, because otherwise a
    // failed write would show up later as a puzzling missing texture.
    return a3d_build::write_picture(sandbox.temp.file("data/t/wood.png"), 4, 4, [](int, int) { return 0xFF806040u; });
}

// A file of one node per texture name, each a quad of its own.
void write_textured(const std::string& path, std::initializer_list<const char*> textures) {
    // Only the names go into the file, so a caller can name pictures that do not exist. The nodes
    // get a real mesh with indices, all at the origin, since these tests look at textures and
    // counts and not at places.
    a3d::Animation animation;
    for (const char* texture : textures) {
        a3d::AnimationNode& node = a3d_build::add_node(animation, tovek::math::Vector3F(0, 0, 0), texture);
        node.static_mesh.vertices = a3d_build::quad_vertices(4, 4);
        node.static_mesh.indices = a3d_build::quad_indices;
    }
    a3d::save_a3d_animation(animation, path);
}

TEST_F(A3dFiles, NamesDifferingOnlyInTheirExtensionShareOneTexture) {
    Sandbox sandbox;
    ASSERT_TRUE(write_wood(sandbox));
    // There is no wood.jpg on disk. The second node still gets a texture because the extension
    // plays no part in finding the cache entry.
    write_textured(sandbox.temp.file("data/t/two.a3d"), {"wood.png", "wood.jpg"});
    const auto animation = a3d::load_a3d_animation("data/t/two.a3d", a3d::report_in_box);
    ASSERT_TRUE(animation);
    EXPECT_EQ(a3d::a3d_texture_cache().size(), 1u);
    // Asked with a third extension, the cache answers for the same entry: one picture, two uses,
    // one for each node.
    EXPECT_EQ(a3d::a3d_texture_cache().use_count("wood.bmp", "data/t/"), 2);
    EXPECT_EQ(animation->nodes().front().material.texture(), animation->nodes().back().material.texture());
    EXPECT_EQ(sandbox.host.loads["data/t/wood"], 1);
    // The lookup returns the shared picture without adding a use, so nothing has to be given back
    // for it; the count on the next line is still 2.
    EXPECT_EQ(a3d::find_a3d_texture("wood", "data/t/").get(), animation->nodes().front().material.texture());
    EXPECT_EQ(a3d::a3d_texture_cache().use_count("wood", "data/t/"), 2) << "finding counts nothing";
}

TEST_F(A3dFiles, UsesAreCountedThroughLoadsCopiesAndDestruction) {
    Sandbox sandbox;
    ASSERT_TRUE(write_wood(sandbox));
    write_textured(sandbox.temp.file("data/t/one.a3d"), {"wood.png"});
    // The count is asked for afresh at every step, since it is the value that loading, copying and
    // destroying are expected to change.
    const auto count = [] { return a3d::a3d_texture_cache().use_count("wood", "data/t/"); };
    // Two loads of one file give two separate animations, each with a material of its own, so the
    // single cache entry has two uses.
    auto first = a3d::load_a3d_animation("data/t/one.a3d", a3d::report_in_box);
    auto second = a3d::load_a3d_animation("data/t/one.a3d", a3d::report_in_box);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(count(), 2);
    {
        // A copy holds a use of its own: it and its source each give theirs back.
        const a3d::Material copy(first->nodes().front().material);
        EXPECT_EQ(count(), 3);
        EXPECT_EQ(copy.texture(), first->nodes().front().material.texture());
    }
    EXPECT_EQ(count(), 2);
    // Destroying the animation destroys its material, which gives back its one use: 2 becomes 1
    // and the entry stays for the second animation.
    first.reset();
    EXPECT_EQ(count(), 1);
    EXPECT_NE(second->nodes().front().material.texture(), nullptr) << "still in use, still there";
    second.reset();
    // With the last use given back the entry itself goes, so the cache does not hold on to
    // pictures that no material uses.
    EXPECT_EQ(a3d::a3d_texture_cache().size(), 0u);
}

TEST_F(A3dFiles, AMaterialNeverLoadedGivesBackNothing) {
    Sandbox sandbox;
    ASSERT_TRUE(write_wood(sandbox));
    write_textured(sandbox.temp.file("data/t/one.a3d"), {"wood.png"});
    const auto loaded = a3d::load_a3d_animation("data/t/one.a3d", a3d::report_in_box);
    {
        // This material has a name but never took a use from the cache. If its destructor gave one
        // back merely because a name is set, the count of the loaded material could fall while
        // that material still needs the picture.
        a3d::Material unloaded;
        unloaded.set_texture_name("wood.png");
    }
    EXPECT_EQ(a3d::a3d_texture_cache().use_count("wood", "data/t/"), 1);
}

TEST_F(A3dFiles, MissingTexturesAreReportedByMode) {
    // The path in the message is the one looked up, folder and name without extension, so it reads
    // "gone" although the file names "gone.png".
    const std::string missing_line = "File :data/t/gone not found!";
    // The log and box modes report the miss and leave no use in the cache; the silent mode reports
    // nothing but records the miss as a counted entry.
    const struct {
        int mode;
        bool logged, boxed, cached;
    } cases[] = {
        {a3d::report_to_log, true, false, false},
        {a3d::report_in_box, false, true, false},
        {a3d::report_nothing, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        a3d::a3d_texture_cache().clear();
        Sandbox sandbox;
        write_textured(sandbox.temp.file("data/t/gone.a3d"), {"gone.png"});
        // The recorder and the log capture have to exist before the load, since that is when the
        // miss is reported.
        const test_support::RecordedMessageBoxes boxes;
        const tandry_test::LogCapture log;
        const auto animation = a3d::load_a3d_animation("data/t/gone.a3d", c.mode);
        ASSERT_TRUE(animation) << "a missing texture does not stop the animation";
        EXPECT_EQ(animation->nodes().front().material.texture(), nullptr);
        const std::vector<std::string> lines = a3d_lines(log.text());
        // The size is asserted and not just expected, because the lines below read the first
        // element and must not run on an empty list.
        ASSERT_EQ(lines.size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_NE(lines[0].find(missing_line), std::string::npos) << lines[0];
            EXPECT_EQ(lines[0].find("error"), std::string::npos) << "an information line";
            EXPECT_EQ(lines[0].find("warning"), std::string::npos);
        }
        const auto shown = platform::shown_message_boxes();
        ASSERT_EQ(shown.size(), c.boxed ? 1u : 0u);
        if (c.boxed) {
            EXPECT_EQ(shown[0].title, "Error");
            EXPECT_EQ(shown[0].text, missing_line);
            EXPECT_EQ(shown[0].buttons, platform::MessageBoxButtons::Ok);
        }
        EXPECT_EQ(a3d::a3d_texture_cache().use_count("gone.png", "data/t/"), c.cached ? 1 : 0);
    }
}

TEST_F(A3dFiles, ASilentMissStaysSilentForLaterLoadsThatWouldReport) {
    Sandbox sandbox;
    write_textured(sandbox.temp.file("data/t/gone.a3d"), {"gone.png"});
    const test_support::RecordedMessageBoxes boxes;
    const auto quiet = a3d::load_a3d_animation("data/t/gone.a3d", a3d::report_nothing);
    // The entry left by the silent load answers this one, so the host is not asked again and there
    // is no new miss to report. The load count of 1 below shows this.
    const auto loud = a3d::load_a3d_animation("data/t/gone.a3d", a3d::report_in_box);
    ASSERT_TRUE(quiet && loud);
    EXPECT_TRUE(platform::shown_message_boxes().empty());
    EXPECT_EQ(sandbox.host.loads["data/t/gone"], 1);
    // A remembered miss counts uses just as a picture does: one for the quiet animation and one
    // for the loud one.
    EXPECT_EQ(a3d::a3d_texture_cache().use_count("gone", "data/t/"), 2);
}

TEST_F(A3dFiles, FilesAndTexturesComeFromArchivesAsFromDisk) {
    Sandbox sandbox;
    ASSERT_TRUE(a3d_build::write_test_scene(sandbox.temp.file("build/scene.a3d")));
    Lumo::PakWriter writer;
    // The scene file and its seven pictures are packed under another folder than the one they were
    // written to. Texture names are looked up in the folder of the a3d file, so the pictures have
    // to move together with it.
    for (const char* name : {"scene.a3d", "checker.png", "stripes.png", "frame0.png", "frame1.png", "frame2.png",
                             "frame3.png", "scroll.png"}) {
        const std::string bytes = sandbox.temp.read("build/" + std::string(name));
        ASSERT_TRUE(writer.AddFile("data/packed/" + std::string(name), std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    }
    ASSERT_TRUE(writer.Write(sandbox.temp.file("main.pak")));
    Lumo::PakInterface archives;
    ASSERT_TRUE(archives.AddArchive(sandbox.temp.file("main.pak")));
    // Nothing lies on disk under the packed path, so a successful load below can only have come
    // from the archive.
    ASSERT_FALSE(sandbox.temp.exists("data/packed/scene.a3d"));
    const auto packed = a3d::load_a3d_animation("data/packed/scene.a3d", a3d::report_in_box);
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->nodes().size(), 4u);
    ASSERT_NE(packed->nodes().front().material.texture(), nullptr);
    EXPECT_EQ(packed->nodes().front().material.texture()->GetWidth(), 32);
    // With the archive still open, a file that is not packed in it is found on disk as before.
    const auto disk = a3d::load_a3d_animation("build/scene.a3d", a3d::report_in_box);
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->nodes().size(), 4u);
}

// --- damaged files ---

// The bytes of the test scene's file.
std::string scene_bytes(Sandbox& sandbox) {
    // Only the a3d file is written and none of its pictures, which is enough for tests of how the
    // record itself is read.
    a3d::Animation animation;
    a3d_build::build_test_scene(animation);
    a3d::save_a3d_animation(animation, sandbox.temp.file("scene_bytes.a3d"));
    return sandbox.temp.read("scene_bytes.a3d");
}

// The test scene with one thing broken, as the bytes of its file.
std::string damaged_scene(Sandbox& sandbox, const std::function<void(a3d::Animation&)>& damage) {
    a3d::Animation animation;
    a3d_build::build_test_scene(animation);
    // The damage is done in memory before saving, and saving does not object to it; the checks
    // under test belong to loading. Each call overwrites the same damaged.a3d, so the bytes are
    // returned as a string.
    damage(animation);
    a3d::save_a3d_animation(animation, sandbox.temp.file("damaged.a3d"));
    return sandbox.temp.read("damaged.a3d");
}

// Walks from the first node and does not check the index, which must be below the number of nodes:
// 0 to 3 for the test scene.
a3d::AnimationNode& node(a3d::Animation& animation, int index) { return *std::next(animation.nodes().begin(), index); }

// One node whose material's only controller, a fade to half alpha, names a texture sequence as
// its target.
std::string target_object_file() {
    // The record is built from the inside out. An object is written with the length of its body
    // before it, 16 bytes for this one, so every body must be complete before the record around it
    // is begun.
    const std::string sequence = Bytes().i32(0).f32(0.1f).f32(0).i32(3);
    const std::string fade = Bytes()
                                 .u16(0xFF02)
                                 .u8(1)
                                 .u8(0)
                                 .object(3, a3d::stream_names::texture_sequence, sequence)
                                 .i32(1)
                                 .f32s({0, 1, 0, 1})
                                 .u8(0)
                                 .null_ptr()
                                 .f32(0.5f);
    const std::string transformation = Bytes().u16(0xFF02).u8(1).u8(0).i32(0).i32(1).f32s({0, 1, 0, 1});
    // An animation of version 1 with one node of version 1. That is why a second transformation,
    // the has_offset byte and the count of named transformations follow; the older forms in
    // animation_test.cpp do without them.
    return Bytes()
        .header()
        .i32(1)
        .i32(1)
        .i32(1)
        .i32(0).i32(0).i32(0)  // static mesh
        .i32(0)                // morph version 0
        .i32(3).str("").f32(1).i32(0).i32(0)
        .i32(1).object(2, a3d::stream_names::alpha_controller, fade)
        .raw(transformation).i32(-254).null_ptr().null_ptr().null_ptr().f32s({0, 0, 0, 0, 0, 0, 1, 1, 1, 1}).identity()
        .raw(transformation).i32(0).null_ptr().null_ptr().null_ptr().f32s({0, 0, 0, 0, 0, 0, 1, 1, 1, 1}).identity()
        .u8(0)
        .i32(0);
}

// A controller's target is read as an object reference: the file loads, the controller keeps
// the object until the material it belongs to binds itself in its place and takes its value.
TEST_F(A3dFiles, AControllerThatNamesATargetObjectLoadsAndWorksOnItsMaterial) {
    Sandbox sandbox;
    sandbox.temp.write("data/target.a3d", target_object_file());
    const std::shared_ptr<a3d::Animation> animation = a3d::load_a3d_animation("data/target.a3d", a3d::report_in_box);
    ASSERT_TRUE(animation);
    a3d::Material& material = node(*animation, 0).material;
    ASSERT_EQ(material.controllers().size(), 1u);
    const g::Controller& fade = *material.controllers().front();
    EXPECT_NE(dynamic_cast<a3d::TextureSequence*>(fade.target()), nullptr) << "the object the file names";
    // Setting the time runs the controllers. Until then the target is still the object read from
    // the file; afterwards it is the material, whose alpha has the controller's value.
    animation->set_time(0.5f);
    EXPECT_EQ(fade.target(), &material);
    EXPECT_EQ(material.alpha(), 0.5f);
}

TEST_F(A3dFiles, DamagedFilesRaiseTheirFailureToTheCaller) {
    Sandbox sandbox;
    const float not_a_number = std::numeric_limits<float>::quiet_NaN();
    std::string unknown_class = scene_bytes(sandbox);
    const std::string known = "TextureSequence";
    const std::size_t at = unknown_class.find(known);
    // Replacing at a position that was not found would throw and hide the real cause, so the
    // search is checked first.
    ASSERT_NE(at, std::string::npos);
    // The new name has the same 15 letters as the old one, so the stored lengths still fit and the
    // unknown class is all that is wrong.
    unknown_class.replace(at, known.size(), "TextureSeqXence");
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;  // in the failure's text, after the file's name; null: the stream's own
    } cases[] = {
        {"a class without a factory", unknown_class, nullptr},
        {"a mesh index beyond the vertices",
         damaged_scene(sandbox, [](a3d::Animation& a) { node(a, 0).static_mesh.indices.push_back(4); }),
         "node 0: a mesh index lies outside its vertices"},
        {"a negative mesh index",
         damaged_scene(sandbox, [](a3d::Animation& a) { node(a, 3).static_mesh.indices[1] = -1; }),
         "node 3: a mesh index lies outside its vertices"},
        {"a morph index beyond a frame",
         damaged_scene(sandbox, [](a3d::Animation& a) { node(a, 1).morph.indices().push_back(9); }),
         "node 1: a morph index lies outside a frame"},
        {"a frame key beyond the frames",
         damaged_scene(sandbox, [](a3d::Animation& a) { node(a, 1).morph.frame_keys().insert({2, 3.0f}); }),
         "node 1: a frame key names a frame the morph does not have"},
        {"a morph with indices and no keys",
         damaged_scene(sandbox, [](a3d::Animation& a) { node(a, 1).morph.frame_keys().clear(); }),
         "node 1: a morph with indices has no frame keys"},
        {"a key time that is not a number",
         damaged_scene(sandbox,
                       [&](a3d::Animation& a) {
                           // Keys are inserted as value first, then time, so the second member is
                           // the one that is not a number.
                           tovek::Ptr<g::LinearRotationKeys> keys(new g::LinearRotationKeys);
                           keys->insert({QuaternionF(0, 0, 0, 1), not_a_number});
                           node(a, 0).transformation.set_rotation_keys(keys);
                       }),
         "node 0: a key time is not a finite number"},
        {"a texture key time that is infinite",
         damaged_scene(sandbox,
                       [](a3d::Animation& a) {
                           // The cast is unchecked: the first controller of node 3 must stay a
                           // texture transformation controller in the test scene. If the builder
                           // changes that, this is undefined behaviour and not a failed test.
                           auto& scroll = static_cast<a3d::TextureTransformationController&>(
                               *node(a, 3).material.controllers().front());
                           scroll.keys(a3d::TextureTransformationController::v_scale)
                               .insert({1.0f, std::numeric_limits<float>::infinity()});
                       }),
         "node 3: a key time is not a finite number"},
        {"a base matrix with a row of zeros",
         damaged_scene(sandbox,
                       [](a3d::Animation& a) {
                           Matrix4F flat = Matrix4F::make_identity();
                           // Row 2 of the identity has its only nonzero element on the diagonal,
                           // so clearing that one leaves a row of zeros.
                           flat.set_element(2, 2, 0.0f);
                           node(a, 2).transformation.set_base(flat);
                       }),
         "node 2: a base matrix has a row of zeros"},
        {"an offset base that is not finite",
         damaged_scene(sandbox,
                       [&](a3d::Animation& a) {
                           Matrix4F broken = Matrix4F::make_identity();
                           // Row 3 holds the translation. It still has its 1 at the end, so the
                           // row is not zero and the check for finite values is the one that must
                           // catch this.
                           broken.set_element(3, 0, not_a_number);
                           node(a, 1).offset_transformation.set_base(broken);
                       }),
         "node 1: a base matrix is not finite"},
        {"a named transformation with a zero row",
         damaged_scene(sandbox,
                       [](a3d::Animation& a) {
                           g::TransformationController hand;
                           hand.set_base(Matrix4F::make_identity());
                           Matrix4F flat = Matrix4F::make_identity();
                           flat.set_element(0, 0, 0.0f);
                           hand.set_base(flat);
                           a.named_transformations()["hand"] = hand;
                       }),
         "transformation \"hand\": a base matrix has a row of zeros"},
        {"an empty file", std::string(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox.temp.write("data/bad.a3d", c.bytes);
        try {
            a3d::load_a3d_animation("data/bad.a3d", a3d::report_in_box);
            // Reached when the load returns normally, which is the failure here. An exception of a
            // type unrelated to tovek::Exception passes the handler and fails the test as well.
            ADD_FAILURE() << "loaded";
        } catch (const tovek::Exception& failure) {
            const std::string text = failure.what();
            // Failures found by the loader's own checks must name the file and the node or
            // transformation; for those that come from the stream, being thrown is enough.
            if (c.reason) {
                EXPECT_NE(text.find("data/bad.a3d"), std::string::npos) << text;
                EXPECT_NE(text.find(c.reason), std::string::npos) << text;
            }
        }
        EXPECT_EQ(a3d::a3d_texture_cache().size(), 0u) << "nothing was loaded for it";
    }
}

TEST_F(A3dFiles, AFileCutAnywhereRaisesTheStreamsFailure) {
    Sandbox sandbox;
    const std::string whole = scene_bytes(sandbox);
    // Every 13th length cuts somewhere inside every kind of record of the scene.
    for (std::size_t length = 0; length < whole.size(); length += 13) {
        sandbox.temp.write("data/cut.a3d", whole.substr(0, length));
        EXPECT_THROW(a3d::load_a3d_animation("data/cut.a3d", a3d::report_nothing), tovek::io::Failure)
            << "cut at " << length;
    }
    // The same bytes uncut do load, which shows that the failures above came from the cuts and not
    // from the content.
    sandbox.temp.write("data/cut.a3d", whole);
    EXPECT_TRUE(a3d::load_a3d_animation("data/cut.a3d", a3d::report_nothing));
}

TEST_F(A3dFiles, SavingReplacesTheFileKeepingTheOldOne) {
    Sandbox sandbox;
    write_textured(sandbox.temp.file("data/t/keep.a3d"), {"a.png"});
    // The second save finds the first file in its place and moves it to the .bak name. The two
    // nodes read back below show that the new content is under the real name.
    write_textured(sandbox.temp.file("data/t/keep.a3d"), {"a.png", "b.png"});
    EXPECT_TRUE(sandbox.temp.exists("data/t/keep.a3d.bak"));
    const auto animation = a3d::load_a3d_animation("data/t/keep.a3d", a3d::report_nothing);
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->nodes().size(), 2u);
}

}  // namespace
