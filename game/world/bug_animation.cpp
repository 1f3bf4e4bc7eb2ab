/*
 * Builds each creature type's eight pictures for an animation once, caches them, and turns them
 * into playing spots. A request goes from the cache to the selecter of its animation, which loads
 * five pictures and mirrors three. A type can be preloaded with a grid read beforehand; the first
 * call to pictures() then adds the holders that follow its grid. The selecters lock the cache's
 * own mutex, which is not recursive, so their private helpers expect it to be held already. The
 * raw pointers handed out stay valid as long as their selecter, which owns the images.
 */
#include "game/world/bug_animation.h"

#include <utility>

#include "foundation/exception.h"
#include "foundation/value_updater.h"
#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "game/base/resource_cache.h"
#include "game/world/mirrored_image.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/spots/animation_spot.h"

namespace tovek::harvora {

namespace {

const std::string bugs_group = "root/bugs/";

// The right-facing directions read from the data, in loading order, and the left-facing
// direction mirrored from each right-facing one.
constexpr int read_directions[] = {direction_up, direction_right_up, direction_right, direction_right_down,
                                   direction_down};
// Each pair is {left, right}. The right-hand direction must also be in read_directions, because
// build() takes the picture to mirror from that slot.
constexpr std::pair<int, int> mirrored_directions[] = {{direction_left_up, direction_right_up},
                                                       {direction_left, direction_right},
                                                       {direction_left_down, direction_right_down}};

std::string anims_group(const std::string& type, const std::string& animation) {
    return bugs_group + type + "/anims/" + animation;
}

}  // namespace

BugPictureSource game_bug_pictures() {
    return [](const std::string& id) { return ResourceManager::instance().get_image("bugs", id); };
}

BugAnimationSelecter::BugAnimationSelecter(std::string animation, BugPictureSource source, std::mutex& lock)
    : animation_(std::move(animation)), source_(std::move(source)), lock_(lock) {}

// Fields are destroyed in reverse order of declaration, which already puts frame_properties_
// first; the explicit clear keeps that order even if the fields are rearranged.
BugAnimationSelecter::~BugAnimationSelecter() {
    // The holders' updaters write into the pictures: they go first.
    frame_properties_.clear();
}

// The caller holds lock_. The returned reference points into a std::map, so it stays valid when
// other types are added later.
BugPictures& BugAnimationSelecter::build(const std::string& type, const std::string& folder) {
    if (auto found = pictures_.find(type); found != pictures_.end())
        return found->second;
    std::array<std::string, direction_count> ids;
    // All eight ids are made, also for the three directions that are mirrored and not read. Folder
    // "snail", animation "move" and direction 4 give "data/bugs/snail/move/left_up".
    for (int direction = 0; direction < direction_count; ++direction) {
        ids[direction] = "data/bugs/" + folder + "/" + animation_ + "/" + direction_name(direction);
    }
    BugPictures pictures{};
    std::vector<std::shared_ptr<Lumo::Image>> loaded;
    for (const int direction : read_directions) {
        // An empty source counts as a picture that cannot be loaded and ends in the same
        // Exception.
        std::shared_ptr<Lumo::Image> picture = source_ ? source_(ids[direction]) : nullptr;
        if (!picture)
            throw Exception(("Can't load the picture " + ids[direction]).c_str());
        pictures[direction] = picture.get();
        loaded.push_back(std::move(picture));
    }
    std::vector<std::shared_ptr<Lumo::MemoryImage>> mirrored;
    // Runs after the loading loop, since every right-facing slot must be filled before it is
    // mirrored.
    for (const auto& [left, right] : mirrored_directions) {
        mirrored.push_back(make_mirrored_image(pictures[right]));
        pictures[left] = mirrored.back().get();
    }
    // Kept only once every picture is there, so a failed type is tried again whole.
    loaded_.insert(loaded_.end(), loaded.begin(), loaded.end());
    mirrored_.insert(mirrored_.end(), mirrored.begin(), mirrored.end());
    picture_ids_[type] = ids;
    // The entry in pictures_ is what marks a type as built, for the lookup above as well as for
    // has_pictures() and preload(), so it is written last.
    return pictures_[type] = pictures;
}

// The caller holds lock_. Runs once per type, also for a preloaded one: the first pictures() call
// then replaces the preloaded grid with the values the properties have at that moment.
void BugAnimationSelecter::bind_frame_grids(const std::string& type, const BugPictures& pictures) {
    if (!bound_.insert(type).second)
        return;
    for (Lumo::Image* picture : pictures) {
        // Each picture gets its own holder, eight per type, all on the same group. get_int gives
        // the starting value and the updater passes on later ones. The updaters capture a raw
        // picture pointer, so a holder must not outlive its picture.
        auto holder = std::make_shared<tandry::TandryPropertyHolder>(anims_group(type, animation_), false);
        picture->SetRows(holder->get_int(
            "anim_rows", 1,
            properties::make_property_value_updater<int>([picture](int rows) { picture->SetRows(rows); })));
        picture->SetCols(holder->get_int(
            "anim_cols", 1,
            properties::make_property_value_updater<int>([picture](int cols) { picture->SetCols(cols); })));
        frame_properties_.push_back(std::move(holder));
    }
}

// The reference is used after the lock is released. That works because entries of pictures_ are
// not erased or moved while the selecter lives.
const BugPictures& BugAnimationSelecter::pictures(const std::string& type, const std::string& folder) {
    std::lock_guard<std::mutex> guard(lock_);
    BugPictures& pictures = build(type, folder);
    bind_frame_grids(type, pictures);
    return pictures;
}

bool BugAnimationSelecter::has_pictures(const std::string& type) const {
    std::lock_guard<std::mutex> guard(lock_);
    return pictures_.count(type) != 0;
}

void BugAnimationSelecter::preload(const std::string& type, const std::string& folder, std::int32_t rows,
                                   std::int32_t cols) {
    std::lock_guard<std::mutex> guard(lock_);
    // Without this check build() would return the existing pictures and the loop would overwrite a
    // grid that may already follow the properties.
    if (pictures_.count(type) != 0)
        return;
    for (Lumo::Image* picture : build(type, folder)) {
        picture->SetRows(rows);
        picture->SetCols(cols);
    }
}

std::array<std::string, direction_count> BugAnimationSelecter::picture_ids(const std::string& type) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = picture_ids_.find(type);
    return found != picture_ids_.end() ? found->second : std::array<std::string, direction_count>{};
}

// Grows by three for each type built.
std::size_t BugAnimationSelecter::mirrored_count() const {
    std::lock_guard<std::mutex> guard(lock_);
    return mirrored_.size();
}

// Grows by eight for each type asked for through pictures(); a type that was only preloaded adds
// none.
std::size_t BugAnimationSelecter::frame_holder_count() const {
    std::lock_guard<std::mutex> guard(lock_);
    return frame_properties_.size();
}

BugAnimationCache::BugAnimationCache(BugPictureSource source)
    : source_(source ? std::move(source) : game_bug_pictures()) {}

BugAnimationCache::~BugAnimationCache() = default;

// The lock is released on return, before the caller uses the selecter, whose methods take the same
// mutex. The selecter keeps a reference to that mutex, so a pointer kept by a caller must not be
// used once the cache is gone.
std::shared_ptr<BugAnimationSelecter> BugAnimationCache::selecter(const std::string& animation) {
    std::lock_guard<std::mutex> guard(lock_);
    std::shared_ptr<BugAnimationSelecter>& selecter = selecters_[animation];
    if (!selecter)
        selecter = std::make_shared<BugAnimationSelecter>(animation, source_, lock_);
    return selecter;
}

// Looks the animation up without creating a selecter for it. The inner block ends before the
// selecter is asked, because its has_pictures() locks the same mutex and would block on itself.
bool BugAnimationCache::has_pictures(const std::string& animation, const std::string& type) const {
    std::shared_ptr<BugAnimationSelecter> found;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto entry = selecters_.find(animation);
        if (entry == selecters_.end())
            return false;
        found = entry->second;
    }
    return found->has_pictures(type);
}

// An empty source brings back the game's image cache.
void BugAnimationCache::set_picture_source(BugPictureSource source) {
    std::lock_guard<std::mutex> guard(lock_);
    source_ = source ? std::move(source) : game_bug_pictures();
}

std::string bug_folder(const std::string& type) {
    tandry::TandryPropertyHolder holder(bugs_group + type, false);
    return holder.get_string("folder", type);
}

std::vector<BugTypePictures> read_bug_pictures(const std::set<std::string>& types) {
    std::vector<BugTypePictures> records;
    for (const std::string& type : types) {
        BugTypePictures record;
        record.type = type;
        record.folder = bug_folder(type);
        std::vector<std::string> animations(std::begin(bug_animation_names), std::end(bug_animation_names));
        tandry::TandryPropertyHolder holder(bugs_group + type, false);
        if (!holder.get_string("reincorn", "").empty())
            animations.emplace_back(reincorn_animation);
        for (const std::string& animation : animations) {
            tandry::TandryPropertyHolder grid(anims_group(type, animation), false);
            // The keys and the default of 1 match those in bind_frame_grids(), so a preloaded
            // picture has the same grid that the holders will read later.
            record.animations.push_back({animation, grid.get_int("anim_rows", 1), grid.get_int("anim_cols", 1)});
        }
        records.push_back(std::move(record));
    }
    return records;
}

bool preload_pictures(BugAnimationCache& cache, const std::vector<BugTypePictures>& types,
                      const std::atomic<bool>& stop, const std::function<void(float)>& progress) {
    std::size_t done = 0;
    for (const BugTypePictures& type : types) {
        // Stop is looked at between types, so a type once begun is finished. If it is set while
        // the third of ten types loads, progress still gets 0.3 before false is returned.
        if (stop.load())
            return false;
        for (const BugAnimationGrid& grid : type.animations) {
            cache.selecter(grid.animation)->preload(type.type, type.folder, grid.rows, grid.cols);
        }
        ++done;
        if (progress)
            progress(static_cast<float>(done) / static_cast<float>(types.size()));
    }
    // A stop set during the last type also gives false, although all the pictures are cached by
    // then.
    return !stop.load();
}

void load_animation_set(BugAnimationCache& cache, const std::string& type, const std::string& animation,
                        BugAnimationSet& set, const math::Point2F& position) {
    // The reference outlives the temporary shared_ptr from selecter(), because the cache keeps its
    // own pointer to the selecter.
    const BugPictures& pictures = cache.selecter(animation)->pictures(type, bug_folder(type));
    set.resize(direction_count);
    for (int direction = 0; direction < direction_count; ++direction) {
        auto spot = std::make_shared<tandry::AnimationSpot>();
        spot->set_image(pictures[direction]);
        // The picture is set first, since the centring reads the spot's frame data.
        centre_spot_on(*spot, position);
        // This holder lasts for one turn of the loop, so these settings are read once and not
        // followed live, unlike the frame grid.
        tandry::TandryPropertyHolder holder(anims_group(type, animation), false);
        spot->set_play_time(holder.get_float("play_time", 1.0f));
        spot->set_loop(holder.get_bool("loop", true));
        if (holder.get_bool("additive", false))
            spot->set_additive(true);
        spot->play();
        set[direction] = std::move(spot);
    }
}

// The halves are integer divisions: a frame 65 wide centred on x = 100 is placed at 100 - 32 = 68.
// Without frame data the size is 0 x 0 and the spot is placed on the position itself.
void centre_spot_on(tandry::AnimationSpot& spot, const math::Point2F& position) {
    const math::Dimensions2I size = spot.frame_data() ? spot.frame_data()->frame_size() : math::Dimensions2I(0, 0);
    spot.set_float_position(math::Point2F(position.x - static_cast<float>(size.width / 2),
                                          position.y - static_cast<float>(size.height / 2)));
}

}  // namespace tovek::harvora
