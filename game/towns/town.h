#pragma once
// A town of the game world: its location name, its quests (read from
// "xml/locations/<name>_quests.xml", texts from the language document under
// "root/quests/<name>"), the quest manager that runs them against the game, the trader records
// carried in the saved game, and the flag by which the town screen learns that the player asked
// for the in-game menu. SimpleTown adds what the town shows: its picture and the HUD's
// statistics bar.
//
//     auto town = std::make_shared<SimpleTown>(game, "location_1");   // quests checked, texts read
//     town->quest_manager().refresh();
//     town->write(out);        // int32 0, int32 0, name, traders, quest registry, quest manager
//
// A town is read back in this order: its registry's saved state, then the quest document
// (whose quests take over the saved state), then the quest manager's state (resolved against
// the rebuilt registry), then the texts.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "game/towns/quest_manager.h"
#include "game/world/game_parts.h"
#include "tandry/quests/quest_registry.h"

namespace Lumo {
class Image;
}

namespace tovek::tandry {
class Control;
class StaticImage;
}  // namespace tovek::tandry

namespace tovek::harvora {

class Game;
class ItemCreator;
class ItemStatControl;

// Reads the town's quest document "xml/locations/<town>_quests.xml" into the registry; a
// document that cannot be read or has no "quests" element changes nothing and is logged.
// Whether it was read.
bool read_town_quests(tandry::quests::QuestRegistry& registry, const std::string& town);
// Logs the problems of the town's quests (game_quest_checker; item names only when the
// catalogue is given). A new town runs it once; a town read from a saved game does not, its
// catalogue being loaded after the towns.
void check_town_quests(const tandry::quests::QuestRegistry& registry, const std::string& town,
                       const ItemCreator* catalogue);
// Takes the texts of the town's quests from the language document, under "root/quests/<town>".
// The document is the main skin's when the skin was made from it (its texts, edits
// included), else read once for the process (ResourceManager::language_document); false
// when it could not be read.
bool read_town_texts(tandry::quests::QuestRegistry& registry, const std::string& town);

// A trader's goods; no part of the game fills it, the saved game carries it.
struct TraderData {
    static constexpr std::int32_t record_version = 0;
    using Goods = std::set<std::pair<std::string, std::string>>;  // (group, item name)

    std::string name;
    std::set<std::string> groups;
    Goods buy;
    Goods sell;

    friend bool operator==(const TraderData&, const TraderData&) = default;
};

void write_trader_data(io::OStream& out, const TraderData& trader);
// Whether the whole record was read; a damaged one fails the stream.
bool read_trader_data(io::IStream& in, TraderData& trader);

class Town : public TownSite {
public:
    static constexpr std::int32_t record_version = 0;
    // Most traders a saved town may hold.
    static constexpr std::int32_t max_traders = 65536;

    // An empty town that a saved record is read into.
    explicit Town(Game& game);
    // The town of the location: its quest document is read and checked, then its texts.
    Town(Game& game, const std::string& name);
    ~Town() override;
    Town(const Town&) = delete;
    Town& operator=(const Town&) = delete;

    const std::string& name() const override { return name_; }
    bool all_quests_done() const override { return quests_.all_quests_done(); }

    virtual bool is_finished() const { return finished_; }
    virtual void finish() { finished_ = true; }
    virtual void reset_finished() { finished_ = false; }
    // The town's record (version, name, traders, registry state, quest manager state).
    void write(io::OStream& out) const override;
    // Reads the record and reloads the quest document and the texts. A damaged record fails
    // the stream.
    void read(io::IStream& in) override;
    virtual void update(float seconds);
    virtual void show(tandry::Control& parent);
    virtual void hide();

    Game& game() const { return *game_; }
    tandry::quests::QuestRegistry& quests() { return quests_; }
    const tandry::quests::QuestRegistry& quests() const { return quests_; }
    QuestManager& quest_manager() { return quest_manager_; }
    const QuestManager& quest_manager() const { return quest_manager_; }
    std::map<std::string, TraderData>& traders() { return traders_; }
    const std::map<std::string, TraderData>& traders() const { return traders_; }

private:
    Game* game_;
    tandry::quests::QuestRegistry quests_;
    std::string name_;
    QuestManager quest_manager_;
    std::map<std::string, TraderData> traders_;
    bool finished_ = false;
};

class SimpleTown : public Town {
public:
    static constexpr std::int32_t record_version = 0;

    explicit SimpleTown(Game& game);
    SimpleTown(Game& game, const std::string& name);
    ~SimpleTown() override;

    void write(io::OStream& out) const override;
    void read(io::IStream& in) override;
    // Attaches the town picture ("data/game/towns/<name>", cached under the town's name) and a
    // new statistics bar (the one shown before goes) to the parent.
    void show(tandry::Control& parent) override;
    // Detaches the picture; the statistics bar goes.
    void hide() override;
    // Also clears the statistics bar's menu request.
    void reset_finished() override;
    // The statistics bar's menu button finishes the town.
    void update(float seconds) override;

    const tandry::StaticImage& picture() const { return *picture_; }
    // Null while the town is not shown.
    ItemStatControl* stat_bar() const { return stat_bar_.get(); }

private:
    std::unique_ptr<tandry::StaticImage> picture_;
    std::shared_ptr<Lumo::Image> picture_image_;
    std::unique_ptr<ItemStatControl> stat_bar_;
};

}  // namespace tovek::harvora
