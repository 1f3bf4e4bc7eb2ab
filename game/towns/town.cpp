/*
 * Builds, saves, restores and shows a town. The free functions at the top load its quest document,
 * check it and attach the texts; the constructor and Town::read call them in the order the
 * registry needs, quests before texts. Writing and reading mirror each other field by field, with
 * SimpleTown putting its own version in front of the Town record. On screen, SimpleTown passes a
 * menu request from its statistics bar on as the finished flag, which stays set until
 * reset_finished.
 */
#include "game/towns/town.h"

#include <ostream>

#include "foundation/exception.h"
#include "foundation/log.h"
#include "foundation/object_stream.h"
#include "foundation/stream_operators.h"
#include "framework/display/Image.h"
#include "game/base/data_paths.h"
#include "game/base/resource_cache.h"
#include "game/controls/item_stat_control.h"
#include "game/towns/quest_checks.h"
#include "game/world/game.h"
#include "game/world/record_checks.h"
#include "tandry/controls/static_controls.h"
#include "tandry/quests/quest_checker.h"
#include "tandry/quests/quest_state.h"
#include "tandry/quests/quest_texts.h"
#include "tandry/skin/skin.h"
#include "tandry/xml/xml_node.h"

namespace tovek::harvora {

namespace {

// Pairs go into a set, so repeated ones merge: a count of 3 with one pair given twice leaves two
// goods.
bool read_goods(io::IStream& in, TraderData::Goods& goods) {
    goods.clear();
    std::int32_t count = 0;
    if (!read_record_count(in, "trader goods count", Town::max_traders, 8, count, false))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::pair<std::string, std::string> item;
        in >> item.first >> item.second;
        // Tested before the insert so that a half-read pair never enters the set.
        if (in.failed())
            return false;
        goods.insert(std::move(item));
    }
    return true;
}

void write_goods(io::OStream& out, const TraderData::Goods& goods) {
    out << static_cast<std::int32_t>(goods.size());
    for (const auto& [group, item] : goods)
        out << group << item;
}

}  // namespace

void write_trader_data(io::OStream& out, const TraderData& trader) {
    // read_trader_data takes the fields in this order, with the goods bought before the goods
    // sold.
    out << TraderData::record_version << trader.name << trader.groups;
    write_goods(out, trader.buy);
    write_goods(out, trader.sell);
}

bool read_trader_data(io::IStream& in, TraderData& trader) {
    std::int32_t version = 0;
    if (!read_record_version(in, "trader", TraderData::record_version, version))
        return false;
    in >> trader.name >> trader.groups;
    // The chain stops at the first failure, so the trader may be left partly filled; Town::read
    // reads into a local and drops it then.
    return !in.failed() && read_goods(in, trader.buy) && read_goods(in, trader.sell);
}

bool read_town_quests(tandry::quests::QuestRegistry& registry, const std::string& town) {
    const std::string path = quests_path(town);
    tandry::xml::XmlNodeReader document;
    // The registry is touched only once the file has loaded; either failure ends in the same log
    // entry.
    if (document.load(path) && registry.load(document))
        return true;
    error_log.default_stream() << "The town '" << town << "' has no quests: its quest document '" << path
                               << "' cannot be read or has no 'quests' element" << std::endl;
    return false;
}

void check_town_quests(const tandry::quests::QuestRegistry& registry, const std::string& town,
                       const ItemCreator* catalogue) {
    // Without a catalogue the function stays empty, which tells the checker that item names cannot
    // be looked up.
    const ItemKnown item_known = catalogue != nullptr ? item_known_by(*catalogue) : ItemKnown();
    tandry::quests::log_quest_problems(game_quest_checker(item_known).check(registry, quests_path(town)));
}

namespace {

// The language document as the main skin holds it, when the program made that skin from it at
// start-up; null otherwise (tools and tests without one).
const tandry::xml::XmlNodeReader* skin_language_document() {
    const tandry::Skin* main = tandry::skin();
    // The paths are compared so that a skin made from another document does not supply the texts.
    // The test for empty comes first because two empty paths would compare equal.
    if (main == nullptr || tandry::text_file().empty() || main->texts_path() != tandry::text_file())
        return nullptr;
    return main->texts_document();
}

}  // namespace

bool read_town_texts(tandry::quests::QuestRegistry& registry, const std::string& town) {
    // The skin's parse serves the towns too; without it the cache reads the document once.
    const tandry::xml::XmlNodeReader* texts = skin_language_document();
    // Declared outside the branch because texts points into it: the document must stay alive until
    // read_quest_texts returns.
    std::shared_ptr<const tandry::xml::XmlNodeReader> cached;
    if (texts == nullptr) {
        cached = language_document();
        // A document without nodes counts as one that could not be read.
        if (cached->nodes().empty())
            return false;
        texts = cached.get();
    }
    return tandry::quests::read_quest_texts(*texts, "root/quests/" + town, registry);
}

// --- Town ---

Town::Town(Game& game) : game_(&game), quest_manager_(this) {}

// The problems are checked only when the quest document was read, but the texts are asked for
// either way. The manager receives this before traders_ and finished_ are constructed, so its
// constructor must not use them.
Town::Town(Game& game, const std::string& name) : game_(&game), name_(name), quest_manager_(this) {
    if (read_town_quests(quests_, name_))
        check_town_quests(quests_, name_, &game_->item_creator());
    read_town_texts(quests_, name_);
}

Town::~Town() = default;

// The registry goes before the quest manager because the manager's saved offers are names that can
// be resolved only against a rebuilt registry.
void Town::write(io::OStream& out) const {
    out << record_version << name_ << static_cast<std::int32_t>(traders_.size());
    for (const auto& [key, trader] : traders_) {
        out << key;
        write_trader_data(out, trader);
    }
    tandry::quests::write_quest_registry(out, quests_);
    write_quest_manager(out, quest_manager_);
}

// Reads straight into the members, so a failure partway can leave the town with a new name or some
// of the traders. The caller must look at the stream before using it.
void Town::read(io::IStream& in) {
    std::int32_t version = 0;
    if (!read_record_version(in, "town", record_version, version))
        return;
    in >> name_;
    std::int32_t count = 0;
    if (in.failed() || !read_record_count(in, "trader count", max_traders, 4, count, false))
        return;
    traders_.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        std::string key;
        TraderData trader;
        in >> key;
        if (in.failed() || !read_trader_data(in, trader))
            return;
        // For a repeated key the later trader wins.
        traders_.insert_or_assign(std::move(key), std::move(trader));
    }
    tandry::quests::read_quest_registry(in, quests_);
    if (in.failed())
        return;
    // Only a safe name may name the quest document; the game's reader refuses the others.
    if (is_safe_folder_name(name_))
        read_town_quests(quests_, name_);
    // Needs the quests loaded above: a saved offer that the registry cannot find is dropped with a
    // warning.
    read_quest_manager(in, quest_manager_);
    if (in.failed())
        return;
    if (is_safe_folder_name(name_))
        read_town_texts(quests_, name_);
}

void Town::update(float) {}

void Town::show(tandry::Control&) {}

void Town::hide() {}

// --- SimpleTown ---

SimpleTown::SimpleTown(Game& game) : Town(game) {}

SimpleTown::SimpleTown(Game& game, const std::string& name) : Town(game, name) {}

SimpleTown::~SimpleTown() = default;

void SimpleTown::write(io::OStream& out) const {
    // Two versions open the record, this one and then the one Town::write puts out; read checks
    // them in the same order.
    out << record_version;
    Town::write(out);
}

void SimpleTown::read(io::IStream& in) {
    std::int32_t version = 0;
    if (!read_record_version(in, "simple town", record_version, version))
        return;
    Town::read(in);
}

void SimpleTown::show(tandry::Control& parent) {
    // Made at the first show and reused; hide only detaches it.
    if (!picture_)
        picture_ = std::make_unique<tandry::StaticImage>("");
    // The member shares ownership of the image because the picture is given only a raw pointer.
    picture_image_ = ResourceManager::instance().get_image(name(), "data/game/towns/" + name());
    picture_->set_image(picture_image_.get());
    picture_->set_position({0, 0});
    // Without an image the picture keeps the dimensions it had.
    if (picture_image_)
        picture_->set_dimensions({picture_image_->GetWidth(), picture_image_->GetHeight()});
    parent.add_child(picture_.get());
    // Destroys the old bar before the new one is built. Assignment alone would build the new one
    // first, and both would exist on the parent for a moment.
    stat_bar_.reset();
    stat_bar_ = std::make_unique<ItemStatControl>(&parent, game());
}

void SimpleTown::hide() {
    // Null when hide comes before any show.
    if (picture_)
        picture_->detach();
    stat_bar_.reset();
}

void SimpleTown::reset_finished() {
    Town::reset_finished();
    // Without this the next update would still find the request and finish the town again.
    if (stat_bar_)
        stat_bar_->clear_menu_request();
}

void SimpleTown::update(float) {
    // The request stays set until reset_finished, so the finished test keeps finish from being
    // called at every update.
    if (stat_bar_ && stat_bar_->menu_requested() && !is_finished())
        finish();
}

}  // namespace tovek::harvora
