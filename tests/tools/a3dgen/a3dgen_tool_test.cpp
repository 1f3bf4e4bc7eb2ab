// Runs the mesh-animation maker as the build does, reads what it wrote with the library's
// reader and checks the scene it holds at a few times.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/file_stream.h"
#include "tandry/a3d/a3d_classes.h"
#include "tandry/a3d/animation.h"
#include "tandry/a3d/texture_controllers.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/tool_run.h"
#include "tools/a3dgen/scene_source.h"
#include "tools/table_reader/table_reader.h"

namespace {

namespace a3d = tovek::tandry::a3d;

// The source goes to one fixed name in the temp folder, so a second call replaces the first scene,
// and the tool's messages about a source line begin with that path. The output path is relative to
// the same folder. Nothing is asserted here: callers judge the exit code and the error text
// themselves, since some of them expect a refusal.
tool_test::ToolRun MakeScene(const test_support::TempFolder& temp, const std::string& source, const std::string& output) {
    temp.write("scene.a3d.txt", source);
    return tool_test::RunTool(HARVORA_A3DGEN_TOOL, temp, {temp.file("scene.a3d.txt"), temp.file(output)});
}

// The result is never null. The function returns a value, so it has to use the EXPECT form of the
// checks, which goes on after a failure: a file that does not open is noted and the read is still
// tried. The mesh-animation classes are required before the read, and that order should stay.
std::unique_ptr<a3d::Animation> Read(const std::string& path) {
    a3d::require_a3d_classes();
    tovek::io::IFStream in(path, tovek::io::mode_in, 0);
    EXPECT_TRUE(in.is_open());
    auto animation = std::make_unique<a3d::Animation>();
    animation->read(in);
    EXPECT_EQ(in.state(), 0);
    EXPECT_EQ(animation->damage(), "");
    return animation;
}

// Every kind of record on one scene of 800 x 600.
const char kScene[] =
    "# a test scene\n"
    "node back  box=0,0,800,600 depth=0 texture=back.png\n"
    "node strip box=100,50,200,40 depth=1 texture=strip.png uv=0,0.5,0,1 mode=additive alpha=0.5\n"
    "texture strip channel=u_offset keys=0:0;4:0.5 mode=pingpong\n"
    "node sun   box=600,50,100,100 depth=2 texture=sun.png\n"
    "rotate sun keys=0:0;4:90\n"
    "move sun keys=0:650,100;4:690,100\n"
    "alpha sun keys=0:1;4:0.5\n"
    "node grass box=0,500,800,100 depth=3 texture=grass.png\n"
    "morph grass lean=20,-10 keys=0:0;2:1\n"
    "node sails box=400,300,64,64 depth=4 frames=a.png,b.png,c.png\n"
    "sequence sails fps=2\n"
    "node stars box=10,400,100,50 depth=5 frames=a.png,b.png\n"
    "switch stars end=2 keys=0:1;1:0\n"
    "texture stars channel=rotation kind=discrete keys=0:0;1:0.5\n"
    "node moon  box=700,400,40,40 depth=6 texture=moon.png\n"
    "offset moon keys=0:0,0;1:0,-5;2:0,0\n";

// The box of one node's chunk at a time.
tovek::math::Box2F NodeBox(a3d::Animation& animation, std::size_t node, float time) {
    // The animation is left at the given time, and callers use that: after a box at 2 s they read
    // a material's alpha at 2 s without setting the time again. The time is set first, then the
    // chunks are asked for at it, and chunks() is read last, so the vertices belong to that
    // moment.
    animation.set_time(time);
    animation.get_render_chunks(time);
    const auto chunks = animation.chunks();
    EXPECT_GT(chunks.size(), node);
    tovek::math::Box2F box;
    bool first = true;
    for (const Lumo::TriVertex& v : chunks.at(node).second->vertices) {
        // The first vertex replaces the box and later ones widen it, so whatever a new box holds
        // cannot leak into the result. Widening from the origin, for one, would turn the sun's 600
        // to 700 into 0 to 700.
        if (first) box.set(v.x, v.y, v.x, v.y);
        else box.extend(tovek::math::Point2F(v.x, v.y));
        first = false;
    }
    return box;
}

TEST(A3dgenToolTest, EveryRecordReadsBackAsTheSceneItDescribes) {
    test_support::TempFolder temp;
    const tool_test::ToolRun run = MakeScene(temp, kScene, "a3d/test/scene.a3d");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(temp.exists("a3d/test/scene.a3d.bak"));
    const auto animation = Read(temp.file("a3d/test/scene.a3d"));
    ASSERT_EQ(animation->nodes().size(), 7u);
    auto node = animation->nodes().begin();
    // The back quad covers the screen (half a pixel up and left), drawn first.
    const tovek::math::Box2F back = NodeBox(*animation, 0, 0.0f);
    EXPECT_FLOAT_EQ(back.min.x, -0.5f);
    EXPECT_FLOAT_EQ(back.min.y, -0.5f);
    EXPECT_FLOAT_EQ(back.max.x, 799.5f);
    EXPECT_FLOAT_EQ(back.max.y, 599.5f);
    EXPECT_EQ(node->material.texture_name(), "back.png");
    ++node;
    EXPECT_EQ(node->material.draw_mode(), 1);
    EXPECT_FLOAT_EQ(node->material.alpha(), 0.5f);
    ASSERT_EQ(node->material.controllers().size(), 1u);
    EXPECT_EQ(node->material.controllers().front()->mode(), tovek::g::Controller::mode_ping_pong);
    ++node;
    // The sun moves right by 40 pixels and turns a quarter; its alpha falls to half.
    const tovek::math::Box2F sunStart = NodeBox(*animation, 2, 0.0f);
    // The sun's box runs from 600 to 700, so its centre is 650, and less half a pixel 649.5. The
    // move keys give the same centre, 650,100, at 0 s, so they shift nothing there. At 2 of 4 s
    // the centre has gone 20 of its 40 pixels, to 669.5.
    EXPECT_NEAR((sunStart.min.x + sunStart.max.x) / 2, 649.5f, 0.01f);
    EXPECT_NEAR(sunStart.max.x - sunStart.min.x, 100.0f, 0.01f);
    const tovek::math::Box2F sunHalf = NodeBox(*animation, 2, 2.0f);
    EXPECT_NEAR((sunHalf.min.x + sunHalf.max.x) / 2, 669.5f, 0.01f);
    EXPECT_NEAR(sunHalf.max.x - sunHalf.min.x, 100.0f * std::sqrt(2.0f), 0.05f) << "turned by 45 degrees";
    // Read at 2 s, where the call above left the animation: halfway from 1 to 0.5 is 0.75.
    EXPECT_NEAR(node->material.alpha(), 0.75f, 1e-5f);
    ++node;
    // The grass's top edge leans 20 right and rises 10 at the morph's end: half of it halfway.
    EXPECT_TRUE(node->static_mesh.indices.empty());
    ASSERT_EQ(node->morph.frames().size(), 2u);
    const tovek::math::Box2F grassHalf = NodeBox(*animation, 3, 1.0f);
    // Half of the lean takes 5 off the top edge, 499.5 to 494.5, and adds 10 to the right edge,
    // 799.5 to 809.5.
    EXPECT_NEAR(grassHalf.min.y, 494.5f, 0.01f);
    EXPECT_NEAR(grassHalf.max.x, 809.5f, 0.01f);
    // Sampled just short of the last key at 2 s. The morph is then 0.9995 done, about 0.01 pixel
    // from its end in x, so the tolerance is 0.02 here.
    const tovek::math::Box2F grassEnd = NodeBox(*animation, 3, 1.999f);
    EXPECT_NEAR(grassEnd.min.y, 489.5f, 0.02f);
    EXPECT_NEAR(grassEnd.max.x, 819.5f, 0.02f);
    ++node;
    // Two frames a second.
    animation->set_time(1.2f);
    EXPECT_EQ(node->material.frame_names(), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    // 1.2 s at 2 frames a second is 2.4 frames, so the third picture, number 2, is showing.
    EXPECT_EQ(node->material.frame(), 2);
    ++node;
    EXPECT_EQ(node->material.frame(), 0) << "the switcher's key at 1 s";
    animation->set_time(0.5f);
    // Before its key at 1 s the switcher still holds 1: the value steps, where a blend would stand
    // at 0.5.
    EXPECT_EQ(node->material.frame(), 1);
    ++node;
    // The moon steps up 5 pixels at 1 s.
    EXPECT_TRUE(node->has_offset);
    // The box starts at 400, less half a pixel. At 0.5 s, midway between the keys 0 and -5, a
    // blended offset would give 397; 399.5 shows that the first key holds until the second.
    EXPECT_NEAR(NodeBox(*animation, 6, 0.5f).min.y, 399.5f, 0.01f);
    EXPECT_NEAR(NodeBox(*animation, 6, 1.0f).min.y, 394.5f, 0.01f);

    // The same source gives the same bytes.
    ASSERT_EQ(MakeScene(temp, kScene, "again/scene.a3d").exitCode, 0);
    // Two runs to different paths must agree byte for byte, so nothing such as a time or the
    // output path may enter the file.
    EXPECT_EQ(temp.read("again/scene.a3d"), temp.read("a3d/test/scene.a3d"));
}

TEST(A3dgenToolTest, BadSourcesAreRefusedWithFileAndLineAndNothingWritten) {
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"texture=back.png\n", "texture=back.png indices=0,1,4\n", ":2: indices \"0,1,4\": an index lies outside the quad's 4 corners"},
        {"texture=back.png\n", "texture=back.png indices=0,1\n", ":2: indices: three make a triangle"},
        {"rotate sun keys=0:0;4:90", "rotate sun keys=nan:0;4:90",
         ":6: key \"nan:0\": its time is not a finite number of seconds from 0 to 3600"},
        {"rotate sun keys=0:0;4:90", "rotate sun keys=0:0;0:90", ":6: key \"0:90\": times go up from key to key"},
        {"move sun keys=0:650,100;4:690,100", "move sun keys=0:650;4:690,100",
         ":7: key \"650\" is not 2 numbers split by ','"},
        {"alpha sun keys=0:1;4:0.5", "alpha sun keys=0:1;4:inf", ":8: key \"inf\": \"inf\" is not a finite number from 0 to 1"},
        {"node back  box=0,0,800,600", "node back  box=0,0,0,600", ":2: box \"0,0,0,600\" has no area"},
        {"depth=0 texture=back.png", "depth=0", ":2: a node has texture= or frames=, one of them"},
        {"mode=additive", "mode=screen", ":3: mode \"screen\" is neither normal, additive nor multiply"},
        {"mode=pingpong", "mode=bounce", ":4: mode \"bounce\" is neither loop, clamp nor pingpong"},
        {"sequence sails fps=2", "sequence sun fps=2", ":12: the node \"sun\" has no frames= to show in turn"},
        {"sequence sails fps=2", "sequence sails fps=2\nsequence sails fps=3", ":13: the node \"sails\" has a sequence record already"},
        {"switch stars end=2 keys=0:1;1:0", "switch stars end=2 keys=0:1;1:2",
         ":14: key \"2\": \"2\" is not a finite number from 0 to 1"},
        {"texture stars channel=rotation", "texture stars channel=spin",
         ":15: channel \"spin\" is none of u_offset, v_offset, u_scale, v_scale, rotation"},
        {"offset moon", "shift moon",
         ":17: unknown record \"shift\" (node, move, rotate, alpha, morph, texture, sequence, switch, offset)"},
        {"offset moon", "offset cloud", ":17: no node \"cloud\" is defined before this line"},
        {"node moon ", "node sun ", ":16: the node \"sun\" is defined again"},
        {"node grass box=0,500,800,100 depth=3", "node grass box=0,500,800,100 depth=3 size=2", ":9: unknown key \"size\""},
    };
    // The checks run in this process; the tool's own refusal is below.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string source = kScene;
        const std::size_t at = source.find(c.from);
        // Stops the test when the scene no longer holds the text to be swapped: replace() with
        // npos would throw instead.
        ASSERT_NE(at, std::string::npos);
        source.replace(at, std::strlen(c.from), c.to);
        try {
            harvora::tools::ParseScene("scene.a3d.txt", source);
            ADD_FAILURE() << "taken";
        } catch (const harvora::tools::TableError& error) {
            // rfind with position 0 tests that the message starts with the expected text, so the
            // tool may say more after it.
            EXPECT_EQ(std::string(error.what()).rfind(std::string("scene.a3d.txt") + c.message, 0), 0u) << error.what();
        }
    }
    {
        test_support::TempFolder temp;
        std::string source = kScene;
        source.replace(source.find("texture=back.png\n"), std::strlen("texture=back.png\n"), "texture=back.png indices=0,1,4\n");
        const tool_test::ToolRun run = MakeScene(temp, source, "scene.a3d");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, temp.file("scene.a3d.txt") + ":2: indices \"0,1,4\": an index lies outside the quad's 4 corners\n");
        EXPECT_FALSE(temp.exists("scene.a3d"));
    }
    test_support::TempFolder temp;
    try {
        harvora::tools::ParseScene("scene.a3d.txt", "# nothing\n");
        ADD_FAILURE() << "a scene without a node is taken";
    } catch (const harvora::tools::TableError& error) {
        // A source of comments alone has no line at fault, so the message gives the file without a
        // number.
        EXPECT_STREQ(error.what(), "scene.a3d.txt: no node: the animation draws nothing");
    }
    // The scene is good here and the output's name is what is refused, so the message gives the
    // output path after the tool's own name, not a source line.
    EXPECT_EQ(MakeScene(temp, kScene, "scene.bin").err, "a3dgen: " + temp.file("scene.bin") + ": a mesh animation's file name ends in \".a3d\"\n");
}

}  // namespace
