#pragma once
// The pictures of the farm's walkers (bugs and the helper): for every animation ("move",
// "stand", ...) and creature type, eight pictures indexed by direction (direction.h). Five are
// read from the data, "data/bugs/<folder>/<animation>/<direction>" for up, right_up, right,
// right_down and down; the three left-facing ones are mirrored copies of the right-facing
// ones. Each picture's frame grid comes from "anim_rows" and "anim_cols" of the group
// "root/bugs/<type>/anims/<animation>", followed live.
//
//     BugAnimationSet moving;
//     load_animation_set(game.bug_animations(), "snail", "move", moving, position);
//     moving[direction]->calculate(dt);
//     centre_spot_on(*moving[direction], position);
//
// Loading ahead, off the main thread: the main thread reads what the pictures need from the
// properties (read_bug_pictures), then a worker only loads, mirrors and caches them
// (preload_pictures). Every selecter of a cache works under the cache's one lock, and the game's
// image cache takes its own, so the worker never meets a half-built entry. The property holders
// that follow the frame grids are made later, on the main thread, when a type's pictures are
// first asked for.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "foundation/math_types.h"
#include "game/world/direction.h"

namespace Lumo {
class Image;
class MemoryImage;
}  // namespace Lumo

namespace tovek::tandry {
class AnimationSpot;
class TandryPropertyHolder;
}  // namespace tovek::tandry

namespace tovek::harvora {

// Eight spots, indexed by direction.
using BugAnimationSet = std::vector<std::shared_ptr<tandry::AnimationSpot>>;
// The picture of an id ("data/bugs/snail/move/up"); null when it cannot be loaded.
using BugPictureSource = std::function<std::shared_ptr<Lumo::Image>(const std::string& id)>;
using BugPictures = std::array<Lumo::Image*, direction_count>;

// The pictures come from the game's image cache, group "bugs".
BugPictureSource game_bug_pictures();

// The eight pictures of one animation for each creature type asked for.
class BugAnimationSelecter {
public:
    // The selecter works under the lock of the cache that owns it.
    BugAnimationSelecter(std::string animation, BugPictureSource source, std::mutex& lock);
    ~BugAnimationSelecter();
    BugAnimationSelecter(const BugAnimationSelecter&) = delete;
    BugAnimationSelecter& operator=(const BugAnimationSelecter&) = delete;

    const std::string& animation() const { return animation_; }

    // The type's pictures, built on the first request for the type name (later requests give
    // the same pictures whatever the folder), with the holders that follow their frame grids.
    // Main thread only. A picture that cannot be loaded raises an Exception naming it and
    // leaves the type unbuilt.
    const BugPictures& pictures(const std::string& type, const std::string& folder);
    bool has_pictures(const std::string& type) const;
    // Builds the type's pictures with the given frame grid, touching no property: safe on a
    // worker thread. Nothing when the type is built already.
    void preload(const std::string& type, const std::string& folder, std::int32_t rows, std::int32_t cols);

    // The ids of the type's eight pictures (empty before it is built).
    std::array<std::string, direction_count> picture_ids(const std::string& type) const;
    std::size_t mirrored_count() const;
    std::size_t frame_holder_count() const;

private:
    BugPictures& build(const std::string& type, const std::string& folder);
    void bind_frame_grids(const std::string& type, const BugPictures& pictures);

    std::string animation_;
    BugPictureSource source_;
    std::mutex& lock_;
    std::map<std::string, BugPictures> pictures_;
    std::list<std::shared_ptr<Lumo::MemoryImage>> mirrored_;
    std::map<std::string, std::array<std::string, direction_count>> picture_ids_;
    // The image cache's pictures this selecter hands out.
    std::vector<std::shared_ptr<Lumo::Image>> loaded_;
    std::set<std::string> bound_;
    std::list<std::shared_ptr<tandry::TandryPropertyHolder>> frame_properties_;
};

// A map animation name -> selecter, made on first request, under one lock.
class BugAnimationCache {
public:
    // Without a source, pictures come from the game's image cache.
    explicit BugAnimationCache(BugPictureSource source = {});
    ~BugAnimationCache();
    BugAnimationCache(const BugAnimationCache&) = delete;
    BugAnimationCache& operator=(const BugAnimationCache&) = delete;

    std::shared_ptr<BugAnimationSelecter> selecter(const std::string& animation);
    // The animation's pictures of the type are built.
    bool has_pictures(const std::string& animation, const std::string& type) const;
    // Later selecters take pictures from the source (the ones made keep theirs).
    void set_picture_source(BugPictureSource source);

private:
    mutable std::mutex lock_;
    BugPictureSource source_;
    std::map<std::string, std::shared_ptr<BugAnimationSelecter>> selecters_;
};

// The frame grid of one animation of a creature type.
struct BugAnimationGrid {
    std::string animation;
    std::int32_t rows = 1;
    std::int32_t cols = 1;
};

// What loading a bug type's pictures needs, read from its properties.
struct BugTypePictures {
    std::string type;
    std::string folder;
    std::vector<BugAnimationGrid> animations;
};

// The animations every bug type has; "reincorn" joins them for a type that turns into another.
inline const char* const bug_animation_names[] = {"move", "stand", "eat", "hit"};
inline const char* const reincorn_animation = "reincorn";

// The property "folder" of "root/bugs/<type>" (the type name itself by default).
std::string bug_folder(const std::string& type);
// Main thread: the folder and frame grids of each named type, in name order.
std::vector<BugTypePictures> read_bug_pictures(const std::set<std::string>& types);
// Any thread: loads, mirrors and caches the pictures of the types in order. After each type the
// progress (types done / total) is told; it returns early, false, as soon as stop is set. A
// picture that cannot be loaded raises an Exception naming it.
bool preload_pictures(BugAnimationCache& cache, const std::vector<BugTypePictures>& types,
                      const std::atomic<bool>& stop, const std::function<void(float)>& progress = {});

// Makes the set's eight spots for the type's animation: each gets its direction's picture, is
// centred on the position, gets "play_time" (1.0), "loop" (true) and "additive" (false) of the
// group "root/bugs/<type>/anims/<animation>", and plays from its start. The pictures are
// built when needed (an Exception for one that cannot be loaded).
void load_animation_set(BugAnimationCache& cache, const std::string& type, const std::string& animation,
                        BugAnimationSet& set, const math::Point2F& position);

// Places the spot so that its frame box is centred on the position (integer halves).
void centre_spot_on(tandry::AnimationSpot& spot, const math::Point2F& position);

}  // namespace tovek::harvora
