/*
 * Turns the text of a scene, one record per line, into a mesh animation in memory. The text is
 * split into table lines, which go in file order to a SceneBuilder: a "node" record creates a
 * textured quad, and the other records look that quad up by name and give it keys or controllers,
 * so a node has to come before whatever refers to it. Screen pixels with y downwards become the
 * file's space with y upwards on the way. A bad record ends the run through line.Fail, which does
 * not return; Finish checks the whole animation before handing it over.
 */
#include "tools/a3dgen/scene_source.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/math_types.h"
#include "foundation/ptr.h"
#include "tandry/a3d/material.h"
#include "tandry/a3d/mesh_morph.h"
#include "tandry/a3d/texture_animation.h"
#include "tandry/a3d/texture_controllers.h"
#include "tools/table_reader/table_reader.h"

namespace harvora::tools {

namespace {

namespace a3d = tovek::tandry::a3d;
namespace g = tovek::g;
using tovek::Ptr;
using tovek::math::QuaternionF;
using tovek::math::Vector3F;

// Limits box numbers, move and offset keys, and the lean of a morph.
constexpr double kFar = 100000;      // pixels, either way
// Limits the end= of a switch as well. The message in Keys spells out 3600, so a change here has
// to be made there too.
constexpr double kLongest = 3600;    // seconds a key may lie at
constexpr double kPi = 3.14159265358979323846;

// Keeps empty parts, so callers can refuse them: "a,,b" gives "a", "" and "b". Empty text gives no
// parts at all.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    // getline reports nothing after a final separator. Adding the empty part makes "1,2," three
    // parts, so Numbers refuses it where two are wanted instead of overlooking the comma.
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

// count numbers split by ',' within [low, high].
std::vector<double> Numbers(const TableLine& line, const std::string& key, const std::string& text, std::size_t count,
                            double low, double high) {
    // The count is checked before any value is read, so callers may index the result up to count -
    // 1 without a test of their own.
    const std::vector<std::string> parts = Split(text, ',');
    if (parts.size() != count)
        line.Fail(key + " \"" + text + "\" is not " + std::to_string(count) + " numbers split by ','");
    std::vector<double> values;
    for (const std::string& part : parts) {
        double value = 0;
        // Both limits are inclusive. The message prints them as whole numbers, which loses nothing
        // as long as callers pass whole limits.
        if (!ParseNumber(part, low, high, value))
            line.Fail(key + " \"" + text + "\": \"" + part + "\" is not a finite number from " + std::to_string(static_cast<long>(low)) +
                      " to " + std::to_string(static_cast<long>(high)));
        values.push_back(value);
    }
    return values;
}

// One key of a keys= list; value holds as many numbers as the record asks for, and a move adds the
// node's depth as a third.
struct Key {
    float time;
    std::vector<double> value;
};

// "time:value;time:value..." with values of count numbers each, times ascending.
std::vector<Key> Keys(const TableLine& line, const std::string& text, std::size_t count, double low, double high) {
    std::vector<Key> keys;
    // With count 2, "0:1,2;0.5:3,4" gives a key at 0 s with {1, 2} and one at 0.5 s with {3, 4}. A
    // final ';' leaves an empty entry, which is refused for want of a colon.
    for (const std::string& entry : Split(text, ';')) {
        const std::size_t colon = entry.find(':');
        if (colon == std::string::npos) line.Fail("key \"" + entry + "\" is not time:value");
        double time = 0;
        if (!ParseNumber(std::string_view(entry).substr(0, colon), 0, kLongest, time))
            line.Fail("key \"" + entry + "\": its time is not a finite number of seconds from 0 to 3600");
        if (!keys.empty() && !(time > keys.back().time))
            line.Fail("key \"" + entry + "\": times go up from key to key");
        keys.push_back({static_cast<float>(time), Numbers(line, "key", entry.substr(colon + 1), count, low, high)});
    }
    // Empty text splits into no entries and ends up here. Callers take front() and back() of the
    // result, so an empty list must not get out.
    if (keys.empty()) line.Fail("keys= holds no key");
    return keys;
}

// Reads how a controller goes on outside its keys; without mode= it loops. The mode= of a node
// record is another matter, the draw mode, and AddNode reads it itself.
std::int32_t Mode(const TableLine& line, const std::map<std::string, std::string>& values) {
    const auto found = values.find("mode");
    if (found == values.end() || found->second == "loop") return g::Controller::mode_loop;
    if (found->second == "clamp") return g::Controller::mode_clamp;
    if (found->second == "pingpong") return g::Controller::mode_ping_pong;
    line.Fail("mode \"" + found->second + "\" is neither loop, clamp nor pingpong");
}

// The reference points into values, so the map has to outlive it; callers keep the map in a local
// variable.
const std::string& Required(const TableLine& line, const std::map<std::string, std::string>& values, const std::string& key) {
    const auto found = values.find(key);
    if (found == values.end()) line.Fail("the record has no " + key + "=");
    return found->second;
}

// Screen pixels to the file's space: y upwards.
Vector3F Place(double x, double y, double depth) {
    // Depth changes its sign as y does: Place(10, 20, 5) gives (10, -20, -5).
    return Vector3F(static_cast<float>(x), static_cast<float>(-y), static_cast<float>(-depth));
}

QuaternionF TurnAboutZ(double degrees) {
    // A quaternion holds half the angle, hence 360 and not 180: 90 degrees give pi/4, with sine
    // and cosine both about 0.7071. The cosine goes last, so 0 degrees equals the (0, 0, 0, 1)
    // that AddNode sets.
    const double half = degrees * kPi / 360;
    return QuaternionF(0.0f, 0.0f, static_cast<float>(std::sin(half)), static_cast<float>(std::cos(half)));
}

// Builds a key track of the given type, with value turning each key's numbers into what the track
// stores. It is a plain function pointer, so a lambda passed here cannot capture anything.
template <class Keys>
Ptr<Keys> Interpolator(const std::vector<Key>& keys, typename Keys::value_type (*value)(const std::vector<double>&)) {
    Ptr<Keys> made(new Keys);
    for (const Key& key : keys) made->insert({value(key.value), key.time});
    // The span runs from the first key to the last, so keys must not be empty; Keys sees to that.
    made->set_span(keys.front().time, keys.back().time);
    return made;
}

float Scalar(const std::vector<double>& v) { return static_cast<float>(v[0]); }
// An offset has no depth of its own; the node's depth stays in its transformation.
Vector3F ScreenOffset(const std::vector<double>& v) { return Place(v[0], v[1], 0); }
QuaternionF Turn(const std::vector<double>& v) { return TurnAboutZ(v[0]); }

struct NodeInfo {
    // Points into the animation's node container and is kept while later records append nodes, so
    // that container must not move its elements.
    a3d::AnimationNode* node;
    double width;
    double height;
    // Kept as the source gives it, before Place changes its sign, because move keys pass through
    // Place again.
    double depth;
    std::set<std::string> records;  // the kinds of record given for it
};

// Holds the animation while it grows, and the names by which later records find their nodes. It
// serves one scene: Finish gives the animation away.
class SceneBuilder {
public:
    SceneBuilder() : animation_(std::make_unique<a3d::Animation>()) {}

    void Add(const TableLine& line) {
        const std::string& kind = line.fields[0];
        if (line.fields.size() < 2) line.Fail(kind + " names its node");
        const std::string& name = line.fields[1];
        // Goes before the lookup, since a node's name must not be known yet while the other
        // records need it to be.
        if (kind == "node") return AddNode(line, name);
        const auto found = nodes_.find(name);
        if (found == nodes_.end()) line.Fail("no node \"" + name + "\" is defined before this line");
        NodeInfo& info = found->second;
        // insert reports false when the kind is there already, so a second "move" for a node is
        // refused while a "move" and a "rotate" go together.
        if (!info.records.insert(kind).second) line.Fail("the node \"" + name + "\" has a " + kind + " record already");
        if (kind == "move" || kind == "rotate") return AddTransformation(line, info, kind == "move");
        if (kind == "alpha") return AddAlpha(line, info);
        if (kind == "morph") return AddMorph(line, info);
        if (kind == "texture") return AddTextureTransformation(line, info);
        if (kind == "sequence" || kind == "switch") return AddFrames(line, info, kind == "sequence");
        if (kind == "offset") return AddOffset(line, info);
        line.Fail("unknown record \"" + kind + "\" (node, move, rotate, alpha, morph, texture, sequence, switch, offset)");
    }

    std::unique_ptr<a3d::Animation> Finish(const std::string& file) {
        if (nodes_.empty()) throw TableError(file, 0, "no node: the animation draws nothing");
        if (const std::string damage = animation_->damage(); !damage.empty()) throw TableError(file, 0, damage);
        return std::move(animation_);
    }

private:
    void AddNode(const TableLine& line, const std::string& name) {
        const auto values = KeyValues(line, 2, {"box", "depth", "texture", "frames", "mode", "alpha", "uv", "indices"});
        if (nodes_.count(name)) line.Fail("the node \"" + name + "\" is defined again");
        // The numbers are left, top, width and height in pixels; only the last two have to be
        // above zero.
        const std::vector<double> box = Numbers(line, "box", Required(line, values, "box"), 4, -kFar, kFar);
        if (box[2] <= 0 || box[3] <= 0) line.Fail("box \"" + values.at("box") + "\" has no area");
        const double depth = KeyNumber(line, values, "depth", -1000, 1000, 0);
        // The node joins the animation before the checks below. If one fails, the exception leaves
        // ParseScene and the builder goes with the half-made node.
        a3d::AnimationNode& node = animation_->nodes().emplace_back();
        // The node sits at the middle of its box: box=10,20,100,40 has its centre at (60, 40),
        // which Place turns into (60, -40).
        node.transformation.set_defaults(Place(box[0] + box[2] / 2, box[1] + box[3] / 2, depth), QuaternionF(0, 0, 0, 1),
                                         Vector3F(1, 1, 1));
        node.transformation.take_span_of_keys();
        node.offset_transformation.take_span_of_keys();

        const bool single = values.count("texture") != 0;
        // The two sides are equal both when texture= and frames= are given and when neither is, so
        // one test refuses both cases.
        if (single == (values.count("frames") != 0)) line.Fail("a node has texture= or frames=, one of them");
        if (single) {
            node.material.set_texture_name(values.at("texture"));
        } else {
            std::vector<std::string> frames = Split(values.at("frames"), ',');
            // Split keeps empty parts, so a doubled comma or one at the end is caught here and
            // does not become a frame without a name.
            for (const std::string& frame : frames)
                if (frame.empty()) line.Fail("frames \"" + values.at("frames") + "\" holds an empty name");
            node.material.set_frame_names(std::move(frames));
        }
        const auto mode = values.find("mode");
        // Without mode= the material keeps the draw mode it was made with.
        if (mode != values.end()) {
            const std::map<std::string, std::int32_t> modes = {{"normal", 0}, {"additive", 1}, {"multiply", 2}};
            const auto known = modes.find(mode->second);
            if (known == modes.end()) line.Fail("mode \"" + mode->second + "\" is neither normal, additive nor multiply");
            node.material.set_draw_mode(known->second);
        }
        node.material.set_alpha(static_cast<float>(KeyNumber(line, values, "alpha", 0, 1, 1)));
        // The order is left u, right u, top v, bottom v; the default shows the whole texture once.
        std::vector<double> uv = {0, 1, 0, 1};
        if (values.count("uv")) uv = Numbers(line, "uv", values.at("uv"), 4, -16, 16);
        // Half sizes put the corners around the node's own origin, so a rotation turns the quad
        // about its middle. A box of 100 by 40 reaches from -50 to 50 and from -20 to 20.
        const float w = static_cast<float>(box[2] / 2), h = static_cast<float>(box[3] / 2);
        const auto corner = [&](float x, float y, double u, double v) {
            a3d::MeshVertex vertex;
            vertex.position = Vector3F(x, y, 0);
            vertex.u = static_cast<float>(u);
            vertex.v = static_cast<float>(v);
            return vertex;
        };
        // The corners are top left, top right, bottom left, bottom right, with y upwards. AddMorph
        // relies on 0 and 1 being the top edge, and indices= in a source counts in this order.
        node.static_mesh.vertices = {corner(-w, h, uv[0], uv[2]), corner(w, h, uv[1], uv[2]), corner(-w, -h, uv[0], uv[3]),
                                     corner(w, -h, uv[1], uv[3])};
        // Two triangles share the diagonal from corner 1 to corner 2, and both run clockwise with
        // y upwards.
        node.static_mesh.indices = {0, 1, 2, 2, 1, 3};
        if (values.count("indices")) {
            node.static_mesh.indices.clear();
            // The count passed is that of the text itself, so any length gets through here. The
            // range is wider than the corners: a 7 is read, then refused by indices_inside with a
            // message of its own.
            for (const double index : Numbers(line, "indices", values.at("indices"), Split(values.at("indices"), ',').size(), -1000, 1000)) {
                if (index != std::floor(index)) line.Fail("indices \"" + values.at("indices") + "\" holds a number that is not whole");
                node.static_mesh.indices.push_back(static_cast<std::int32_t>(index));
            }
            if (node.static_mesh.indices.size() % 3 != 0) line.Fail("indices: three make a triangle");
            if (!a3d::indices_inside(node.static_mesh.indices, node.static_mesh.vertices.size()))
                line.Fail("indices \"" + values.at("indices") + "\": an index lies outside the quad's 4 corners");
        }
        // The name is entered last, when the node is complete, so later records find only finished
        // nodes.
        nodes_.emplace(name, NodeInfo{&node, box[2], box[3], depth, {}});
    }

    // Move and rotate fill two tracks of the same controller, so the mode of whichever record
    // comes later holds for both.
    void AddTransformation(const TableLine& line, NodeInfo& info, bool position) {
        const auto values = KeyValues(line, 2, {"keys", "mode"});
        g::TransformationController& transformation = info.node->transformation;
        if (position) {
            std::vector<Key> keys = Keys(line, Required(line, values, "keys"), 2, -kFar, kFar);
            // A position key replaces the whole vector, so the node's depth is added to each. With
            // depth 5, the key value 10,20 becomes {10, 20, 5} and then (10, -20, -5).
            for (Key& key : keys) key.value.push_back(info.depth);
            transformation.set_position_keys(Interpolator<g::LinearVectorKeys>(
                keys, [](const std::vector<double>& v) { return Place(v[0], v[1], v[2]); }));
        } else {
            // These limits are degrees, ten full turns either way, and have nothing to do with the
            // 3600 seconds of kLongest.
            transformation.set_rotation_keys(
                Interpolator<g::LinearRotationKeys>(Keys(line, Required(line, values, "keys"), 1, -3600, 3600), Turn));
        }
        transformation.set_mode(Mode(line, values));
        // Follows the setting of the keys, because the span is taken from them.
        transformation.take_span_of_keys();
    }

    void AddAlpha(const TableLine& line, NodeInfo& info) {
        const auto values = KeyValues(line, 2, {"keys", "mode"});
        Ptr<a3d::AlphaController> alpha(new a3d::AlphaController);
        alpha->set_keys(Interpolator<g::LinearFloatKeys>(Keys(line, Required(line, values, "keys"), 1, 0, 1), Scalar));
        alpha->take_span_of_keys();
        alpha->set_mode(Mode(line, values));
        info.node->material.add_controller(alpha);
    }

    // Makes the quad lean by morphing between two frames, its upright shape and one with the top
    // edge shifted. The keys say how far along it is, from 0 for upright to 1 for the full lean.
    void AddMorph(const TableLine& line, NodeInfo& info) {
        const auto values = KeyValues(line, 2, {"lean", "keys", "mode"});
        const std::vector<double> lean = Numbers(line, "lean", Required(line, values, "lean"), 2, -kFar, kFar);
        a3d::AnimationNode& node = *info.node;
        a3d::MeshMorph& morph = node.morph;
        std::vector<a3d::MeshVertex> leaning = node.static_mesh.vertices;
        // Only the top corners move, so the bottom edge stays put. The lean is in screen pixels,
        // so y is subtracted: lean=8,-2 moves the top 8 to the right and 2 up.
        for (std::size_t corner : {0u, 1u}) {
            leaning[corner].position.x += static_cast<float>(lean[0]);
            leaning[corner].position.y -= static_cast<float>(lean[1]);
        }
        // Vertices and indices are copied from the static mesh, own indices= included, so this has
        // to come before the mesh is emptied at the end.
        morph.frames() = {node.static_mesh.vertices, leaning};
        morph.indices() = node.static_mesh.indices;
        // Frame 0 lies at morph time 0 and frame 1 at time 1, which is why the keys of the record
        // are held to 0 to 1.
        morph.frame_keys().insert({0, 0.0f});
        morph.frame_keys().insert({1, 1.0f});
        morph.frame_keys().set_span(0.0f, 1.0f);
        Ptr<a3d::MorphTimeController> time(new a3d::MorphTimeController);
        time->set_keys(Interpolator<g::LinearFloatKeys>(Keys(line, Required(line, values, "keys"), 1, 0, 1), Scalar));
        time->take_span_of_keys();
        time->set_mode(Mode(line, values));
        morph.add_controller(time);
        // A node draws its static mesh when it has indices: the morph takes its place.
        node.static_mesh = a3d::StaticMesh();
    }

    void AddTextureTransformation(const TableLine& line, NodeInfo& info) {
        const auto values = KeyValues(line, 2, {"channel", "keys", "kind", "mode"});
        // These numbers are cast to the Channel type of either controller below, so they must
        // match the order of both.
        const std::map<std::string, int> channels = {
            {"u_offset", 0}, {"v_offset", 1}, {"u_scale", 2}, {"v_scale", 3}, {"rotation", 4}};
        const auto channel = channels.find(Required(line, values, "channel"));
        if (channel == channels.end())
            line.Fail("channel \"" + values.at("channel") + "\" is none of u_offset, v_offset, u_scale, v_scale, rotation");
        const std::vector<Key> keys = Keys(line, Required(line, values, "keys"), 1, -1000, 1000);
        const auto kind = values.find("kind");
        // Without kind= the keys are linear.
        const bool discrete = kind != values.end() && kind->second == "discrete";
        if (kind != values.end() && !discrete && kind->second != "linear")
            line.Fail("kind \"" + kind->second + "\" is neither linear nor discrete");
        // One body serves both controller types: they differ in their Channel and key types but
        // are filled by the same calls.
        const auto fill = [&](auto& controller) {
            using Controller = std::remove_reference_t<decltype(controller)>;
            auto& channelKeys = controller.keys(static_cast<typename Controller::Channel>(channel->second));
            for (const Key& key : keys) channelKeys.insert({static_cast<float>(key.value[0]), key.time});
            // The channel's span is set before the controller takes its own span from the keys.
            channelKeys.set_span(keys.front().time, keys.back().time);
            controller.take_span_of_keys();
            controller.set_mode(Mode(line, values));
        };
        if (discrete) {
            Ptr<a3d::DiscreteTextureTransformationController> controller(new a3d::DiscreteTextureTransformationController);
            fill(*controller);
            info.node->material.add_controller(controller);
        } else {
            Ptr<a3d::TextureTransformationController> controller(new a3d::TextureTransformationController);
            fill(*controller);
            info.node->material.add_controller(controller);
        }
    }

    void AddFrames(const TableLine& line, NodeInfo& info, bool sequence) {
        // A node made with texture= has no frame names, so it is refused here.
        const std::size_t frames = info.node->material.frame_names().size();
        if (frames == 0) line.Fail("the node \"" + line.fields[1] + "\" has no frames= to show in turn");
        Ptr<a3d::TextureAnimationController> controller(new a3d::TextureAnimationController);
        if (sequence) {
            const auto values = KeyValues(line, 2, {"fps", "mode"});
            auto animation = std::make_shared<a3d::TextureSequence>();
            animation->set_frame_count(static_cast<std::int32_t>(frames));
            // The lower limit of 0.1 keeps the division away from zero. The default of 10 frames a
            // second gives 0.1 s for each, and 0.1 gives 10 s.
            animation->set_frame_duration(static_cast<float>(1.0 / KeyNumber(line, values, "fps", 0.1, 120, 10)));
            controller->set_animation(animation);
            controller->set_mode(Mode(line, values));
        } else {
            const auto values = KeyValues(line, 2, {"end", "keys", "mode"});
            auto animation = std::make_shared<a3d::TextureSwitcher>();
            animation->set_frame_count(static_cast<std::int32_t>(frames));
            // Frames count from zero: with four names, a key may show 0 to 3.
            for (const Key& key : Keys(line, Required(line, values, "keys"), 1, 0, static_cast<double>(frames) - 1)) {
                // 1.5 lies within the range but names no frame; the cast below would cut it to 1
                // without a word.
                if (key.value[0] != std::floor(key.value[0])) line.Fail("a frame number is whole");
                animation->add_key(key.time, static_cast<std::int32_t>(key.value[0]));
            }
            animation->set_end(static_cast<float>(KeyNumber(line, values, "end", 0.01, kLongest, 1)));
            controller->set_animation(animation);
            controller->set_mode(Mode(line, values));
        }
        info.node->material.add_controller(controller);
    }

    // Fills the node's second transformation with discrete keys, apart from the one that move and
    // rotate use, so a node may have both.
    void AddOffset(const TableLine& line, NodeInfo& info) {
        const auto values = KeyValues(line, 2, {"keys", "mode"});
        g::DiscreteTransformationController& offset = info.node->offset_transformation;
        offset.set_position_keys(
            Interpolator<g::DiscreteVectorKeys>(Keys(line, Required(line, values, "keys"), 2, -kFar, kFar), ScreenOffset));
        offset.set_mode(Mode(line, values));
        offset.take_span_of_keys();
        // Set only by this record, once the keys are in place.
        info.node->has_offset = true;
    }

    // Owns the nodes that nodes_ points to. Finish moves only this pointer, not the nodes
    // themselves.
    std::unique_ptr<a3d::Animation> animation_;
    std::map<std::string, NodeInfo> nodes_;
};

}  // namespace

std::unique_ptr<a3d::Animation> ParseScene(const std::string& file, const std::string& text) {
    TableFormat format;
    // Blanks separate the fields, so names and values in a scene cannot contain any.
    format.split = TableFormat::Split::Blanks;
    format.minFields = 2;
    // Leaves room for the kind, the name and ten pairs; a node with all eight of its keys takes
    // ten fields.
    format.maxFields = 12;
    SceneBuilder builder;
    // The lines go in file order, which is what makes "defined before this line" hold. The first
    // bad one throws and drops the builder with all it has made.
    for (const TableLine& line : ParseTable(file, text, format)) builder.Add(line);
    return builder.Finish(file);
}

std::unique_ptr<a3d::Animation> ReadScene(const std::string& path) {
    // Binary mode hands the bytes to ParseTable unchanged, line ends included, so its line and
    // byte checks see what the file really holds.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw TableError(path, 0, "cannot be read");
    return ParseScene(path, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

}  // namespace harvora::tools
