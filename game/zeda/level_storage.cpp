/*
 * Keeps the levels bought for a storage, their pictures and how full they look. Bought levels are
 * always the first ones of the table: current_ is the index of the last, -1 for none, and
 * pictures_ runs parallel to them. Buying, setting the count and reading a record all build the
 * new pictures first, as that step can throw, and only then change the state and hand over to
 * show_pictures(). The host supplies the level table and carries the obstacles on the field.
 */
#include "game/zeda/level_storage.h"

#include <algorithm>

#include "foundation/exception.h"
#include "foundation/object_stream.h"
#include "game/world/record_checks.h"
#include "game/zeda/change_capacity_object.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

// The old records' level table, read and dropped: the levels now come from the document.
bool skip_old_levels(io::IStream& in, const char* record) {
    std::int32_t count = 0;
    // An ignored int, the object name, then five ints: at least 28 bytes a level.
    if (!read_record_count(in, record, LevelStorage::max_old_levels, 28, count)) return false;
    // Every field must be consumed although none is kept, because the fill level follows the table
    // in the stream.
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t ignored = 0;
        in >> ignored;
        std::string object;
        if (!read_record_string(in, record, LevelStorage::max_object_name, object)) return false;
        for (int field = 0; field < 5; ++field) in >> ignored;
        if (in.failed()) return false;
    }
    return true;
}

}  // namespace

LevelStorage::LevelStorage(StorageHost& host, const Kind& kind) : host_(host), kind_(kind) {}

LevelStorage::~LevelStorage() = default;

int LevelStorage::draw_priority() {
    // Sorted by the bottom edge of the last picture: y 200 and height 80 give 280.
    if (pictures_.empty()) return 0;
    const ChangeCapacityObject& last = *pictures_.back();
    return last.position().y + last.dimensions().height;
}

void LevelStorage::draw(Lumo::Graphics& graphics) {
    for (const auto& picture : pictures_) picture->draw(graphics);
}

// fill_ and limit_ keep their values.
void LevelStorage::clear() {
    current_ = -1;
    levels_.clear();
    pictures_.clear();
}

void LevelStorage::add_level(const StorageLevel& level) { levels_.push_back(level); }

bool LevelStorage::can_add() const { return current_ + 1 < level_count(); }

void LevelStorage::add() {
    if (!can_add()) {
        const std::string text = std::string(kind_.record) + ": no further level to buy.";
        throw Exception(text.c_str());
    }
    // The pictures come first: a missing one leaves the storage as it was.
    auto pictures = make_pictures(levels_, current_ + 1);
    if (current_ >= 0) host_.remove_dynamic_obstacle(levels_[current_].object);
    ++current_;
    show_pictures(std::move(pictures));
    host_.notify_inventory_changed();
}

// 0 also means that nothing is left to buy; can_add() tells that from a free level.
std::int32_t LevelStorage::next_price() const { return can_add() ? levels_[current_ + 1].price : 0; }

std::int32_t LevelStorage::max_count() const { return std::min(limit_, level_count()); }

void LevelStorage::set_max_count(std::int32_t limit) {
    limit_ = std::max(limit, 0);
    // A limit below the number bought takes the levels above it away at once.
    if (limit_ < count()) set_count(limit_);
}

void LevelStorage::set_count(std::int32_t count) {
    const std::int32_t bought = current_;
    // Turns a count into the index of the last level, held within the table. With three levels, a
    // count of 5 gives 2, and 0 or -3 gives -1, nothing bought.
    const std::int32_t last = std::min(std::max(count, 0) - 1, level_count() - 1);
    auto pictures = make_pictures(levels_, last);
    current_ = last;
    // Levels no longer bought take their obstacles off the field with their pictures.
    for (std::int32_t i = current_ + 1; i <= bought && i < level_count(); ++i) {
        host_.remove_dynamic_obstacle(levels_[i].object);
    }
    show_pictures(std::move(pictures));
    // Comes after the new pictures are in place, because capacity() counts by them.
    take_surplus();
    host_.notify_inventory_changed();
}

// Goes by the pictures shown: capacities 50, 100 and 200 with two pictures give 150.
std::int32_t LevelStorage::capacity() const {
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < pictures_.size() && i < levels_.size(); ++i) sum += levels_[i].capacity;
    return sum;
}

void LevelStorage::update_fill() {
    fill_ = held_fill();
    show_fill();
}

// Not const, as it recomputes the fill first; an index without a picture gives 0.
float LevelStorage::progress(std::size_t index) {
    update_fill();
    return index < pictures_.size() ? pictures_[index]->progress() : 0.0f;
}

const StorageLevel& LevelStorage::level(std::int32_t index) const {
    if (index < 0 || index >= level_count()) {
        const std::string text = std::string(kind_.record) + ": no level " + std::to_string(index) + ".";
        throw Exception(text.c_str());
    }
    return levels_[static_cast<std::size_t>(index)];
}

std::vector<std::shared_ptr<ChangeCapacityObject>> LevelStorage::make_pictures(const std::vector<StorageLevel>& levels,
                                                                          std::int32_t last) const {
    std::vector<std::shared_ptr<ChangeCapacityObject>> pictures;
    // Returns before the skin is asked for, so a storage with nothing bought needs none. It also
    // keeps a negative index away from the unsigned cast in the loop below.
    if (last < 0 || levels.empty()) return pictures;
    tandry::Skin* skin = tandry::skin();
    if (!skin) {
        const std::string text = std::string(kind_.record) + ": no skin holds the pictures.";
        throw Exception(text.c_str());
    }
    for (std::size_t i = 0; i <= static_cast<std::size_t>(last) && i < levels.size(); ++i) {
        const std::string group = kind_.skin_group + levels[i].object + "/";
        auto picture = std::make_shared<ChangeCapacityObject>(skin->image(group + kind_.container),
                                                              skin->image(group + kind_.contents),
                                                              skin->image(group + "mask"), levels[i].progress_height);
        picture->set_position(levels[i].position);
        pictures.push_back(picture);
    }
    return pictures;
}

void LevelStorage::show_pictures(std::vector<std::shared_ptr<ChangeCapacityObject>> pictures) {
    // Reads current_ and levels_, so callers must set both before calling; fill_ too, for the
    // pictures' progress.
    for (std::int32_t i = 0; i <= current_ && i < level_count(); ++i) host_.place_dynamic_obstacle(levels_[i].object);
    pictures_ = std::move(pictures);
    show_fill();
}

void LevelStorage::show_fill() {
    // Also keeps the share below from dividing by zero.
    if (pictures_.empty()) return;
    // Each picture stands for an equal share, whatever its capacity: they fill one after another.
    const float share = 1.0f / static_cast<float>(pictures_.size());
    // With two pictures and a fill of 0.6 the share is 0.5: the first shows 1.0, 0.1 is left over,
    // and the second shows 0.1 / 0.5 = 0.2.
    float left = fill_;
    for (const auto& picture : pictures_) {
        picture->set_progress(left > share ? 1.0f : left / share);
        left = std::max(left - share, 0.0f);
    }
}

// The level table is not written, only how far into it the player has bought. The order must match
// read().
void LevelStorage::write(io::OStream& out) const { out << record_version << current_ << fill_ << limit_; }

// Values go into locals until the stream and the pictures have both succeeded, so a refused record
// leaves the storage unchanged.
void LevelStorage::read(io::IStream& in) {
    std::int32_t version = 0;
    if (!read_known_record_version(in, kind_.record, record_version, version)) return;
    std::int32_t level = -1;
    in >> level;
    if (in.failed()) return;
    // -1 is valid and means nothing bought. An index too high is not refused but cut down further
    // on.
    if (level < -1) {
        refuse_record(in, kind_.record, ("invalid level " + std::to_string(level) + ".").c_str());
        return;
    }
    if (version == 0 && !skip_old_levels(in, kind_.record)) return;
    float fill = 0.0f;
    if (!read_finite_float(in, kind_.record, fill)) return;
    // Records before version 2 hold no limit and get this one.
    std::int32_t limit = no_limit;
    if (version >= 2) {
        in >> limit;
        if (in.failed()) return;
    }
    std::vector<StorageLevel> levels = host_.storage_levels(kind_.levels_node);
    // The table may have become shorter since saving: index 5 with three levels becomes 2, and an
    // empty table gives -1.
    const std::int32_t last = std::min(level, static_cast<std::int32_t>(levels.size()) - 1);
    auto pictures = make_pictures(levels, last);
    levels_ = std::move(levels);
    current_ = last;
    fill_ = fill;
    limit_ = limit;
    show_pictures(std::move(pictures));
}

}  // namespace tovek::harvora
