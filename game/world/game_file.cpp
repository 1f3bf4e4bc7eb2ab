/*
 * Writes a game's state to a stream and reads it back field by field in the same order, so a
 * change to one side needs its match in the other. Farms and towns are stored as a count followed
 * by the record each site writes for itself. The reader stops at a failure and leaves what it has
 * read so far in the game. After the last field it rebuilds what the record leaves out, such as
 * the item catalogue.
 */
#include "game/world/game_file.h"

#include "foundation/shared_objects.h"
#include "foundation/stream_operators.h"
#include "game/base/data_paths.h"
#include "game/world/game.h"
#include "game/world/game_holder.h"
#include "game/world/item_kinds.h"
#include "game/world/record_checks.h"

namespace tovek::harvora {

namespace {

// Versions the location fields on their own, apart from game_record_version.
constexpr std::int32_t location_record_version = 0;

template <class Site>
void write_sites(io::OStream& out, const std::map<std::string, std::shared_ptr<Site>>& sites) {
    // The map's keys are not written: read_sites asks each site for its name after reading it, so
    // a site's own record has to carry it.
    out << static_cast<std::int32_t>(sites.size());
    for (const auto& [name, site] : sites) {
        site->write(out);
        if (!out.good()) return;
    }
}

// A location name read from a save names a document file: only safe names are taken.
bool check_location_name(io::IStream& in, const std::string& name, const char* what) {
    // Empty passes because a game may be saved with no current location; read_sites refuses empty
    // names itself.
    if (name.empty() || is_safe_folder_name(name)) return true;
    in.fail(std::string("The saved ") + what + " '" + name + "' is not a valid location name.");
    return false;
}

template <class Site, class Make, class NameOf>
bool read_sites(io::IStream& in, std::map<std::string, std::shared_ptr<Site>>& sites, const Make& make, Game& game,
                const char* what, NameOf name_of) {
    sites.clear();
    std::int32_t count = 0;
    if (!read_record_count(in, what, max_saved_locations, 4, count, false)) return false;
    // A count of 0 is accepted without a maker, so a game with no towns still loads where towns
    // cannot be made.
    if (count > 0 && !make) {
        in.fail(std::string("The saved game holds a ") + what + " record, which this build cannot read.");
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        std::shared_ptr<Site> site = make(game);
        if (!site) {
            in.fail(std::string("A ") + what + " could not be made for reading.");
            return false;
        }
        site->read(in);
        if (in.failed()) return false;
        const std::string name = name_of(*site);
        if (name.empty() || !check_location_name(in, name, what)) {
            // An unsafe name has already failed the stream with its own message, so only the empty
            // name needs one here.
            if (!in.failed()) in.fail(std::string("A saved ") + what + " has no location name.");
            return false;
        }
        // Filed only after its record is read, since the name comes from there. Of two records
        // with one name, the later replaces the earlier.
        sites.insert_or_assign(name, std::move(site));
    }
    return true;
}

}  // namespace

void write_game(io::OStream& out, const Game& game) {
    out << game_record_version;
    io::write_shared_ptr(out, game.holder_);
    out << game.kind_;
    write_sites(out, game.zedas_);
    write_sites(out, game.towns_);
    out << location_record_version << game.location_.name << game.location_.in_zeda << game.location_.in_town;
    game.inventory_.write(out);
    io::write_shared_ptr(out, game.weapon_);
    out << game.money_ << game.money_earned_ << game.day_ << game.experience_ << game.level_ << game.skill_points_;
    out << game.enabled_towns_ << game.enabled_zedas_ << game.bug_items_remaining_ << game.reserved_names_;
    write_skill_table(out, game.skills_);
    write_skill_events(out, game.skill_events_);
    out << game.marks_;
    write_tutorial_balloons(out, game.tutorial_);
    out << game.comics_shown_ << game.bug_items_total_;
    out << static_cast<bool>(game.helper_);
    if (game.helper_) game.helper_->write(out);
}

// The caller learns of a damaged record from the stream's state, not from a return value.
void read_game(io::IStream& in, Game& game) {
    std::int32_t version = 0;
    if (!read_record_version(in, "saved game", game_record_version, version)) return;
    std::shared_ptr<GameHolder> holder;
    io::read_shared_ptr(in, holder);
    if (in.failed()) return;
    if (!holder) {
        in.fail("The saved game has no game holder.");
        return;
    }
    game.holder_ = holder;
    // Done before farms, towns and items are read, so anything that reaches the game through the
    // holder during reading finds it.
    holder->set_game(&game);
    in >> game.kind_;
    if (in.failed()) return;
    if (!read_sites(in, game.zedas_, game.parts_.make_zeda_for_loading, game, "farm",
                    [](const ZedaSite& site) { return site.location_name(); }) ||
        !read_sites(in, game.towns_, game.parts_.make_town_for_loading, game, "town",
                    [](const TownSite& site) { return site.name(); }))
        return;
    std::int32_t location_version = 0;
    GameLocation location;
    if (!read_record_version(in, "location", location_record_version, location_version)) return;
    in >> location.name >> location.in_zeda >> location.in_town;
    if (in.failed() || !check_location_name(in, location.name, "location")) return;
    // Taken over only after the name check, so a refused name never becomes the current location,
    // from which a farm could be made.
    game.location_ = location;
    game.inventory_.read(in);
    if (in.failed()) return;
    std::shared_ptr<Weapon> weapon;
    io::read_shared_ptr(in, weapon);
    in >> game.money_;
    if (in.failed()) return;
    // Stored directly, without touching a cursor; attach_session applies the cursor once a session
    // comes.
    game.weapon_ = std::move(weapon);
    if (version > 0) in >> game.money_earned_;
    // A version 0 record has no earned sum: with 500 money it stays 0 in the empty game and is
    // lifted to 500 here.
    if (game.money_earned_ < game.money_) game.money_earned_ = game.money_;
    in >> game.day_ >> game.experience_ >> game.level_ >> game.skill_points_;
    in >> game.enabled_towns_ >> game.enabled_zedas_ >> game.bug_items_remaining_ >> game.reserved_names_;
    if (in.failed()) return;
    read_skill_table(in, game.skills_);
    read_skill_events(in, game.skill_events_);
    in >> game.marks_;
    if (in.failed()) return;
    read_tutorial_balloons(in, game.tutorial_);
    in >> game.comics_shown_;
    // Older records leave this map empty, so bug_item_total answers 0 even where items remain to
    // be found.
    if (version > 1) in >> game.bug_items_total_;
    game.helper_.reset();
    bool hired = false;
    in >> hired;
    if (in.failed()) return;
    if (hired) {
        if (!game.parts_.make_helper_for_loading) {
            in.fail("The saved game holds a helper record, which this build cannot read.");
            return;
        }
        std::shared_ptr<HelperSite> helper = game.parts_.make_helper_for_loading(game);
        if (!helper) {
            in.fail("A helper could not be made for reading.");
            return;
        }
        helper->read(in);
        if (in.failed()) return;
        game.helper_ = std::move(helper);
        // The saved flag tells that the helper was at work on a farm. Farms and location are
        // already read, so current_zeda finds the saved farm when the record holds it.
        if (game.location_.in_zeda) game.helper_->rejoin_zeda(*game.current_zeda());
    }
    game.item_creator_.load(game.holder_);
    // enable_bug_item registers such names during play and the record keeps only their counters,
    // so the freshly loaded catalogue gets them again.
    for (const auto& [name, count] : game.bug_items_remaining_)
        game.item_creator_.add(QuestItem(name));
    game.day_marks_.apply(game, game.day_);
    game.reset_mark("debug");
    // Has to follow the location and the inventories: it sweeps the current farm as well when a
    // location is set.
    game.remove_taken_items();
}

}  // namespace tovek::harvora
