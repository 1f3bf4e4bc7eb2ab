#pragma once
// Shared by the tests of the game world and of the items: a small data folder (items and skills
// documents, property files) made by the test and made the working folder, a fresh document
// cache and fresh run caches, and recording stand-ins for the farm, town and helper that the
// game reaches through its parts (game_parts.h).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/factory.h"
#include "foundation/object_stream.h"
#include "foundation/stream_operators.h"
#include "game/base/common_param.h"
#include "game/base/resource_cache.h"
#include "game/world/game.h"
#include "game/world/game_parts.h"
#include "game/world/inventory.h"
#include "game/world/inventory_item.h"
#include "game/world/item_kinds.h"
#include "game/zeda/bouquet.h"
#include "platform/files.h"
#include "tandry/properties/property_manager_registry.h"
#include "tests/support/temp_folder.h"

namespace game_world_test {

inline const char* const items_xml =
    "<weapons><simple_sword attack=\"1.5\" cursor=\"sword\" price=\"10\"/>"
    "<golden_hoe attack=\"3\" cursor=\"hoe\" price=\"250\"/></weapons>"
    "<items><water price=\"3\"/>"
    "<wells><well price=\"400\" delay=\"12\" fill_time=\"8\" water_capacity=\"6\" pail=\"pail\" pail_height=\"40\"/>"
    "<dry_well price=\"50\"/></wells>"
    "<upgrade_zeda_items><scarecrow price=\"300\"/></upgrade_zeda_items>"
    "<ridges><location_1 price=\"20\"/><location_2 price=\"30\"/></ridges></items>";

inline const char* const skills_xml =
    "<character><skills>"
    "<trade><l1><buy_goods k=\"0.2\"/><sell_goods k=\"0.1\"/></l1><l2><buy_goods k=\"0.2\"/></l2></trade>"
    "<fighting><l1><attack k=\"0.5\"/></l1></fighting>"
    "<luck><l1><fortune k=\"0.3\"/></l1></luck>"
    "</skills>"
    "<skill_limits buy_goods=\"0.3\" sell_goods=\"0.3\" attack=\"1\" new_product_specific=\"0.4\" "
    "attack_specific=\"0.6\"/>"
    "<events><gather_product><s1 value=\"3\"><new_product_specific k=\"0.1\"/><bonus k=\"0.2\"/></s1></gather_product>"
    "</events></character>"
    "<exp_levels><s l=\"100\"/><s l=\"200\"/><s l=\"300\"/></exp_levels>";

inline const char* const language_properties_xml =
    "<root><common gold_at_start=\"150\" vegetations_at_start=\"romashka; nosuch\" water_at_start=\"4\" "
    "bouquet_price_k=\"1.3\"/></root>";

// An item of the tests: any name and category, a key, farm or game, a product with bonuses.
class TestItem : public tovek::harvora::InventoryItem {
public:
    static constexpr const char* stream_name = "class test::TestItem";

    TestItem() = default;
    TestItem(std::string name, std::string category, bool in_zeda = true, std::string key = std::string())
        : name_(std::move(name)), category_(std::move(category)), key_(std::move(key)), in_zeda_(in_zeda) {}

    void write(tovek::io::OStream& out) const override {
        InventoryItem::write(out);
        out << name_ << category_ << key_ << in_zeda_;
    }
    void read(tovek::io::IStream& in) override {
        InventoryItem::read(in);
        in >> name_ >> category_ >> key_ >> in_zeda_;
    }
    int buy_price() const override { return 7; }
    int sell_price() const override { return 5; }
    const char* name() const override { return name_.c_str(); }
    const char* category() const override { return category_.c_str(); }
    std::shared_ptr<tovek::tandry::AnimationSpot> make_picture() const override { return {}; }
    std::shared_ptr<tovek::harvora::InventoryItem> clone() const override {
        auto copy = std::make_shared<TestItem>(name_, category_, in_zeda_, key_);
        copy->bonuses = bonuses;
        return copy;
    }
    void on_added(tovek::harvora::Game&) override { ++added; }
    void on_new_day(tovek::harvora::Game&) override {
        ++new_days;
        if (on_day) on_day();
    }
    const char* unique_key() const override { return key_.empty() ? nullptr : key_.c_str(); }
    bool in_zeda_inventory() const override { return in_zeda_; }
    bool carries_bonuses() const override { return bonuses; }

    void rename(const std::string& name) { name_ = name; }

    bool bonuses = false;
    int added = 0;
    int new_days = 0;
    std::function<void()> on_day;

private:
    std::string name_;
    std::string category_;
    std::string key_;
    bool in_zeda_ = true;
};

inline const tovek::Factory<TestItem> test_item_factory;

// What the fakes saw, in order.
using Journal = std::vector<std::string>;

// A farm: its inventory, storages of three levels, a record of "int32 0, name, inventory, day
// count", and a journal of the calls.
class FakeZeda : public tovek::harvora::ZedaSite {
public:
    FakeZeda(tovek::harvora::Game& game, std::string name, Journal* journal)
        : name_(std::move(name)), inventory_(&game), journal_(journal) {
        inventory_.add_section("product");
    }

    const std::string& location_name() const override { return name_; }
    tovek::harvora::InventoryManager& inventory() override { return inventory_; }
    void next_day() override {
        ++days;
        note("next_day " + name_);
        if (on_next_day) on_next_day();
    }
    bool plant_vegetation(const std::shared_ptr<tovek::harvora::InventoryItem>& vegetation) override {
        note(std::string("plant ") + vegetation->name());
        planted.push_back(vegetation);
        return true;
    }
    int water_capacity() const override { return capacity; }
    int next_storage_price(tovek::harvora::StorageKind kind) const override {
        return can_add_storage_level(kind) ? 100 * (level(kind) + 1) : 0;
    }
    bool can_add_storage_level(tovek::harvora::StorageKind kind) const override { return level(kind) < 2; }
    void add_storage_level(tovek::harvora::StorageKind kind) override {
        ++(kind == tovek::harvora::StorageKind::water ? water_level : product_level);
        note(kind == tovek::harvora::StorageKind::water ? "barrel" : "box");
    }
    std::vector<tovek::harvora::Bouquet>& bouquet_orders() override { return orders; }
    void place_dynamic_obstacle(const std::string& name) override { note("place " + name); }
    void pour_all() override { note("pour_all"); }
    void new_product_on_all() override { note("new_product_on_all"); }
    void update_water_fill() override { note("update_water_fill"); }
    void create_well_control(const std::string& pail, std::int32_t delay, std::int32_t fill_time,
                             std::int32_t water_capacity, std::int32_t pail_height) override {
        note("well_control " + pail + " " + std::to_string(delay) + " " + std::to_string(fill_time) + " " +
             std::to_string(water_capacity) + " " + std::to_string(pail_height));
    }
    void write(tovek::io::OStream& out) const override {
        out << std::int32_t{0} << name_;
        inventory_.write(out);
        out << days;
    }
    void read(tovek::io::IStream& in) override {
        std::int32_t version = 0;
        in >> version >> name_;
        inventory_.read(in);
        in >> days;
    }

    int level(tovek::harvora::StorageKind kind) const {
        return kind == tovek::harvora::StorageKind::water ? water_level : product_level;
    }

    std::int32_t days = 0;
    int capacity = 10;
    int water_level = 0;
    int product_level = 0;
    std::vector<std::shared_ptr<tovek::harvora::InventoryItem>> planted;
    std::vector<tovek::harvora::Bouquet> orders;
    std::function<void()> on_next_day;

private:
    void note(const std::string& text) {
        if (journal_) journal_->push_back(text);
    }

    std::string name_;
    tovek::harvora::InventoryManager inventory_;
    Journal* journal_;
};

class FakeTown : public tovek::harvora::TownSite {
public:
    FakeTown() = default;
    explicit FakeTown(std::string name) : name_(std::move(name)) {}
    const std::string& name() const override { return name_; }
    bool all_quests_done() const override { return done; }
    void write(tovek::io::OStream& out) const override { out << name_ << done; }
    void read(tovek::io::IStream& in) override { in >> name_ >> done; }

    bool done = true;

private:
    std::string name_;
};

class FakeHelper : public tovek::harvora::HelperSite {
public:
    explicit FakeHelper(Journal* journal = nullptr) : journal_(journal) {}
    void enter_zeda(tovek::harvora::ZedaSite& zeda) override {
        farm = zeda.location_name();
        if (journal_) journal_->push_back("helper enters " + farm);
    }
    void rejoin_zeda(tovek::harvora::ZedaSite& zeda) override {
        farm = zeda.location_name();
        if (journal_) journal_->push_back("helper rejoins " + farm);
    }
    void leave_zeda() override {
        farm.clear();
        if (journal_) journal_->push_back("helper leaves");
    }
    void write(tovek::io::OStream& out) const override { out << std::int32_t{0} << cell; }
    void read(tovek::io::IStream& in) override {
        std::int32_t version = 0;
        in >> version >> cell;
    }

    std::string farm;
    std::int32_t cell = 0;

private:
    Journal* journal_;
};

// The parts of a game made of the fakes, writing into the journal; vegetation is a TestItem
// of the category "vegetation" for the names given.
inline tovek::harvora::GameParts fake_parts(Journal* journal, tovek::harvora::CommonParam* common,
                                            std::vector<std::string> vegetation = {"romashka"}) {
    tovek::harvora::GameParts parts;
    parts.make_zeda = [journal](tovek::harvora::Game& game, const std::string& name) {
        if (journal) journal->push_back("make_zeda " + name);
        return std::make_shared<FakeZeda>(game, name, journal);
    };
    parts.make_zeda_for_loading = [journal](tovek::harvora::Game& game) {
        return std::make_shared<FakeZeda>(game, std::string(), journal);
    };
    parts.make_town = [](tovek::harvora::Game&, const std::string& name) { return std::make_shared<FakeTown>(name); };
    parts.make_town_for_loading = [](tovek::harvora::Game&) { return std::make_shared<FakeTown>(); };
    parts.make_helper_for_loading = [journal](tovek::harvora::Game&) { return std::make_shared<FakeHelper>(journal); };
    parts.make_vegetation = [vegetation](const std::string& kind) -> std::shared_ptr<tovek::harvora::InventoryItem> {
        for (const std::string& known : vegetation)
            if (known == kind) return std::make_shared<TestItem>(kind, "vegetation");
        return nullptr;
    };
    parts.common = common;
    return parts;
}

// A picture and document cache of its own, in use while it lives; renew() puts a new one in its
// place, which reads the documents anew.
class OwnResourceCache {
public:
    OwnResourceCache() { renew(); }
    OwnResourceCache(const OwnResourceCache&) = delete;
    OwnResourceCache& operator=(const OwnResourceCache&) = delete;

    void renew() {
        in_use_.reset();
        cache_ = std::make_unique<tovek::harvora::ResourceManager>();
        in_use_ = std::make_unique<tovek::harvora::ResourceManager::InUse>(*cache_);
    }
    tovek::harvora::ResourceManager& cache() { return *cache_; }

private:
    std::unique_ptr<tovek::harvora::ResourceManager> cache_;
    std::unique_ptr<tovek::harvora::ResourceManager::InUse> in_use_;
};

// A data folder with the two documents and the property files, as the working folder, with a
// fresh document cache and published property managers.
class DataFolder {
public:
    explicit DataFolder(const std::string& items = items_xml, const std::string& skills = skills_xml,
                        const std::string& language = language_properties_xml,
                        const std::string& common = "<root/>") {
        folder_.write("xml/locations/items.xml", items);
        folder_.write("xml/locations/skills.xml", skills);
        platform::set_current_directory(folder_.path());
        platform::forget_resolved_paths();
        tovek::tandry::set_property_manager_registry(&registry_);
        registry_.add(tovek::tandry::lang_property_manager_id, folder_.write("properties_en.xml", language));
        registry_.add(tovek::tandry::common_property_manager_id, folder_.write("properties.xml", common));
        common_ = std::make_unique<tovek::harvora::CommonParam>();
    }
    ~DataFolder() {
        common_.reset();
        tovek::tandry::set_property_manager_registry(nullptr);
        platform::set_current_directory(working_);
        platform::forget_resolved_paths();
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    const std::string& path() const { return folder_.path(); }
    std::string write(const std::string& relative, const std::string& bytes) const {
        const std::string file = folder_.write(relative, bytes);
        platform::forget_resolved_paths();
        return file;
    }
    tovek::harvora::CommonParam* common() const { return common_.get(); }
    tovek::tandry::PropertyManagerRegistry& registry() { return registry_; }
    // The documents are read anew.
    void renew_resources() { resources_.renew(); }

private:
    std::string working_ = platform::current_directory();
    test_support::TempFolder folder_{"harvora-world"};
    OwnResourceCache resources_;
    tovek::tandry::PropertyManagerRegistry registry_;
    std::unique_ptr<tovek::harvora::CommonParam> common_;
};

// The bytes the writer puts into a stream without header.
template <class Write>
std::string written_record(Write write) {
    std::stringbuf buffer;
    tovek::io::OStream out(&buffer);
    out.exceptions(0);
    write(out);
    EXPECT_TRUE(out.good());
    return buffer.str();
}

// Little-endian bytes of a record, written by hand.
class Bytes {
public:
    Bytes& i32(std::int32_t value) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& f32(float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        return i32(static_cast<std::int32_t>(bits));
    }
    Bytes& byte(std::uint8_t value) {
        bytes_.push_back(static_cast<char>(value));
        return *this;
    }
    Bytes& text(const std::string& value) {
        i32(static_cast<std::int32_t>(value.size()));
        bytes_ += value;
        return *this;
    }
    Bytes& raw(const std::string& value) {
        bytes_ += value;
        return *this;
    }
    // The object record of a new object with its body length: its tag, then its class as a new
    // factory name (id 0) or as the id of a factory named before, then the body.
    Bytes& new_object(std::int32_t tag, const std::string& class_name, std::int32_t factory_id, const Bytes& body) {
        i32(tag);
        if (factory_id == 0)
            i32(0).text(class_name);
        else
            i32(factory_id);
        return i32(static_cast<std::int32_t>(body.size())).raw(body.str());
    }
    // The count block of a shared pointer that follows a new object: its tag, the factory "long"
    // (new, or its id), size 4 and four zero bytes.
    Bytes& count_block(std::int32_t tag, std::int32_t long_factory_id) {
        i32(tag);
        if (long_factory_id == 0)
            i32(0).text("long");
        else
            i32(long_factory_id);
        return i32(4).i32(0);
    }
    // A shared pointer to an object written before: the object's tag, then its block's tag.
    Bytes& shared_reference(std::int32_t object_tag, std::int32_t block_tag) { return i32(object_tag).i32(block_tag); }
    // An empty shared pointer.
    Bytes& null_shared() { return i32(0).i32(0); }

    const std::string& str() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }

private:
    std::string bytes_;
};

}  // namespace game_world_test
