#pragma once
// The property audit: a listener on both property managers, added once their files are read,
// that notes every group and key the running game adds to them. The skins' own copies of
// their XML values are expected; any other addition is a holder that fell back to its default
// because the content lacks the key. A key that the content ships in one manager's file but
// the game reads from the other is moved between the managers at its first read: it belongs
// in the file of the manager that reads it.
//
//     PropertyAudit audit;       // after the property files are read
//     ... drive the game ...
//     EXPECT_EQ(audit.findings(), std::vector<std::string>{});
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/property.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_manager.h"
#include "tandry/skin/skin.h"

namespace content_test {

class PropertyAudit : public tovek::properties::PropertyManagerEvents {
public:
    PropertyAudit() {
        managers_[0] = {tovek::tandry::lang_property_manager(), "the language manager (xml/properties_<language>.xml)", {}};
        managers_[1] = {tovek::tandry::common_property_manager(), "the common manager (xml/properties.xml)", {}};
        for (Watched& watched : managers_) {
            if (!watched.manager) continue;
            for (const auto& [name, group] : watched.manager->groups())
                for (const tovek::properties::PropertyPtr& property : group->property_list())
                    watched.loaded.insert({name, property->key()});
            watched.manager->add_listener(this);
        }
    }
    ~PropertyAudit() override {
        for (Watched& watched : managers_)
            if (watched.manager && watched.manager == manager_now(watched)) watched.manager->remove_listener(this);
    }
    PropertyAudit(const PropertyAudit&) = delete;
    PropertyAudit& operator=(const PropertyAudit&) = delete;

    void properties_added(tovek::properties::Properties& group) override {
        if (copying()) return;
        const Watched* watched = watched_of(group.manager());
        if (!watched) return;
        bool shipped = false;
        for (const Watched& any : managers_)
            for (const auto& entry : any.loaded) shipped = shipped || entry.first == group.name();
        if (!shipped) added_groups_.insert(group.name());
    }

    void property_added(tovek::properties::Property& property) override {
        tovek::properties::Properties* group = property.owner();
        const Watched* watched = group ? watched_of(group->manager()) : nullptr;
        if (!watched) return;
        const std::pair<std::string, std::string> entry{group->name(), property.key()};
        if (copying()) {
            skin_copies_.insert(entry.first + "/@" + entry.second);
            return;
        }
        const Watched& other = managers_[watched == &managers_[0] ? 1 : 0];
        if (other.loaded.count(entry)) return;  // a key moved between the managers: findings() names it
        findings_.insert(entry.first + "/@" + entry.second + ": missing from the content, so a holder of " +
                         watched->name + " fell back to its default \"" + property.value() + "\"");
    }

    // Every fault, one line each, sorted: keys that holders made from their defaults, groups
    // that nothing of the content names, and keys read from the other manager than the one
    // whose file ships them.
    std::vector<std::string> findings() const {
        std::set<std::string> all = findings_;
        for (const std::string& group : added_groups_) {
            const std::string prefix = group + "/@";
            const bool keyed = std::any_of(all.begin(), all.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
            if (!keyed) all.insert(group + ": a group that the content does not ship was made by a holder");
        }
        for (int i = 0; i < 2; ++i) {
            const Watched& shipped_in = managers_[i];
            const Watched& read_from = managers_[1 - i];
            if (!shipped_in.manager || !read_from.manager) continue;
            for (const auto& [group, key] : shipped_in.loaded) {
                if (holds(shipped_in, group, key) || !holds(read_from, group, key)) continue;
                all.insert(group + "/@" + key + ": shipped in " + shipped_in.name + ", but the game reads it from " +
                           read_from.name + ": it belongs in " + read_from.name);
            }
        }
        return {all.begin(), all.end()};
    }

    // The keys the skins copied from their XML, as "group/@key".
    const std::set<std::string>& skin_copies() const { return skin_copies_; }

private:
    struct Watched {
        tovek::tandry::TandryPropertyManager* manager = nullptr;
        std::string name;
        std::set<std::pair<std::string, std::string>> loaded;
    };

    static bool copying() {
        const tovek::tandry::Skin* main = tovek::tandry::skin();
        const tovek::tandry::Skin* common = tovek::tandry::common_skin();
        return (main && main->copying_value()) || (common && common->copying_value());
    }
    static bool holds(const Watched& watched, const std::string& group, const std::string& key) {
        const tovek::properties::Properties* found = watched.manager->find_properties(group);
        return found && found->own_property(key);
    }
    tovek::tandry::TandryPropertyManager* manager_now(const Watched& watched) const {
        return watched.manager == tovek::tandry::lang_property_manager() ||
                       watched.manager == tovek::tandry::common_property_manager()
                   ? watched.manager
                   : nullptr;
    }
    const Watched* watched_of(const tovek::properties::PropertyManager* manager) const {
        for (const Watched& watched : managers_)
            if (watched.manager && watched.manager == manager) return &watched;
        return nullptr;
    }

    Watched managers_[2];
    std::set<std::string> findings_;
    std::set<std::string> added_groups_;
    std::set<std::string> skin_copies_;
};

}  // namespace content_test
