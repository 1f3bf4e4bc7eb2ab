/*
 * Lets tests drive the host and the callback and compare what reached the window as plain lines.
 * The fixture's open writes the two XML files, gives them to the managers and publishes the
 * registry. A test of the host also installs the recording loader, and the first need for a window
 * then takes it from the library state. That state belongs to the test and outlives the library,
 * so its log and counters can be read after the library is freed. TearDown lets go of the host
 * while the state and the registry still exist.
 */
#pragma once
// A property window that records what it is told (as lines of text) and answers with a
// selection the test sets, a library that gives it and counts its loads, and a registry of
// the two property managers on files of a temporary folder.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/property.h"
#include "foundation/property_holder.h"
#include "tandry/base/writable_copy.h"
#include "tandry/config/config_store.h"
#include "tandry/editor/property_wnd_host.h"
#include "tandry/properties/property_manager_registry.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace editor_test {

using Lines = std::vector<std::string>;

class RecordingWindow : public tovek::tandry::PropertyWndInterface {
public:
    void set_callback(tovek::prop_wnd::PropertyWndCallback* given) override {
        callback = given;
        log.push_back(given ? "set_callback" : "set_callback null");
    }
    void select_groups(const tovek::tandry::PropertyGroups& groups, int x, int y) override {
        std::string line = "select_groups " + std::to_string(x) + " " + std::to_string(y);
        for (const auto& group : groups) line += " " + group->name() + "@" + manager_name(*group);
        log.push_back(line);
        // Groups sent to the window become its selection, so a later selected_groups gives them
        // back until a test sets another.
        selection = groups;
    }
    std::optional<tovek::tandry::PropertyGroups> selected_groups() override { return selection; }
    void show() override { log.push_back("show"); }
    void hide() override { log.push_back("hide"); }
    void on_property_changed(tovek::properties::Property& property) override {
        log.push_back("property_changed " + property.key() + "=" + property.value());
    }
    void on_group_added(tovek::properties::Properties& group) override { log.push_back("group_added " + group.name()); }
    // An expired pointer has no group left to name, hence the fixed text. A removed group that
    // somebody still holds is logged with its name.
    void on_group_removed(const std::weak_ptr<tovek::properties::Properties>& group) override {
        log.push_back(group.expired() ? "group_removed (gone)" : "group_removed " + group.lock()->name());
    }
    void on_holder_added(tovek::properties::PropertyHolder& holder) override {
        log.push_back("holder_added " + holder.name());
    }
    void on_holder_removed(tovek::properties::PropertyHolder& holder) override {
        log.push_back("holder_removed " + holder.name());
    }

    static std::string manager_name(const tovek::properties::Properties& group) {
        if (group.manager() == tovek::tandry::common_property_manager()) return "common";
        if (group.manager() == tovek::tandry::lang_property_manager()) return "lang";
        // Reached by a group whose manager is neither of the two published ones.
        return "none";
    }

    tovek::prop_wnd::PropertyWndCallback* callback = nullptr;
    // No value means no selection at all, which differs from an empty list of groups; the host has
    // to cope with both.
    std::optional<tovek::tandry::PropertyGroups> selection;
    Lines log;
};

// Loads give the window (or none, or no library at all) and are counted.
struct RecordingLibraryState {
    RecordingWindow window;
    bool loadable = true;
    bool has_window = true;
    int loads = 0;
    int frees = 0;
};

class RecordingLibrary : public tovek::tandry::PropertyWndLibrary {
public:
    explicit RecordingLibrary(RecordingLibraryState& state) : state_(state) {}
    ~RecordingLibrary() override { ++state_.frees; }
    tovek::tandry::PropertyWndInterface* property_wnd_interface() override {
        return state_.has_window ? &state_.window : nullptr;
    }

private:
    RecordingLibraryState& state_;
};

// The loader keeps a reference to the state, so it must be taken out before the state ends, as
// TearDown does. The flags are read when needed, so a test may change them after installing.
inline void install_recording_library(RecordingLibraryState& state) {
    tovek::tandry::set_property_wnd_library_loader([&state]() -> std::unique_ptr<tovek::tandry::PropertyWndLibrary> {
        // Counted before the check, so that a failed attempt counts as well.
        ++state.loads;
        if (!state.loadable) return nullptr;
        return std::make_unique<RecordingLibrary>(state);
    });
}

// Both managers on their files (written first), published; saving allowed as with the editor
// on. The host is let go at the end.
class RegistryFixture : public ::testing::Test {
protected:
    void open(const std::string& common_xml, const std::string& lang_xml) {
        tovek::tandry::app_config().set("app/@use_visual_property_holders", true);
        tovek::tandry::app_config().load_values();
        registry_.add(tovek::tandry::common_property_manager_id, temp_.write("common.xml", common_xml));
        registry_.add(tovek::tandry::lang_property_manager_id, temp_.write("lang.xml", lang_xml));
        tovek::tandry::set_property_manager_registry(&registry_);
    }
    void TearDown() override {
        tovek::tandry::PropertyWndHost::reset_instance();
        tovek::tandry::set_property_wnd_library_loader(nullptr);
        // Comes before the members are destroyed, so that changes a test left in the managers are
        // not written on the way out.
        registry_.suppress_saving();
    }

    static tovek::tandry::TandryPropertyManager& common() { return *tovek::tandry::common_property_manager(); }
    static tovek::tandry::TandryPropertyManager& lang() { return *tovek::tandry::lang_property_manager(); }
    static std::string value(tovek::properties::PropertyManager& manager, const std::string& group,
                             const std::string& key) {
        const tovek::properties::Properties* found = manager.find_properties(group);
        const tovek::properties::Property* property = found ? found->own_property(key) : nullptr;
        return property ? property->value() : std::string("<none>");
    }

    tandry_test::FreshLibraryState fresh_state_;
    test_support::TempFolder temp_{"harvora-editor"};
    // The files lie inside the writable root: they are their own writable copies.
    tandry_test::ScopedWritableRoot root_{temp_.path()};
    // Declared last and so destroyed first, while the folder and the writable root its files lie
    // in still exist.
    tovek::tandry::PropertyManagerRegistry registry_;
};

}  // namespace editor_test
