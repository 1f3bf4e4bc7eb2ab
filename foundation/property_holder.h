#pragma once
// An object's typed view on one group of a PropertyManager. A read of a missing key creates it
// with the caller's default, so the default reaches the file; a read with a value updater
// files the updater under the key, runs it at once, and the group's change cascade runs it
// again whenever the key changes.
//
//     PropertyHolder holder(manager, "root/shop");
//     speed_ = holder.get_int("speed", 5, make_value_updater(&speed_));
//
// A holder is registered with its manager from construction to destruction. It becomes
// unbound when the manager removes its group; an unbound holder returns its defaults and
// never binds again. A holder made for a linked group (with a parent) reads the linked group
// but files its updaters under the parent's group, where the link's re-pointing reaches them.
#include <string>
#include <string_view>

#include "foundation/property.h"

namespace tovek::properties {

class PropertyHolder {
public:
    // Binds to the manager's group of that name, created when missing.
    PropertyHolder(PropertyManager& manager, const std::string& group_name);
    // Binds to the given group, with the holder whose group files the updaters.
    PropertyHolder(PropertyManager& manager, PropertyHolder* parent, Properties* group);
    virtual ~PropertyHolder();
    PropertyHolder(const PropertyHolder&) = delete;
    PropertyHolder& operator=(const PropertyHolder&) = delete;

    PropertyManager* manager() const { return manager_; }
    Properties* properties() const { return group_; }
    PropertyHolder* parent() const { return parent_; }
    // The bound group's name; empty when unbound.
    std::string name() const { return group_ ? group_->name() : std::string(); }

    // The key's text: found (also through links) or created with the default. The updater,
    // when given, is filed under the key and run at once with the text.
    virtual std::string get_string(const std::string& key, const std::string& default_text,
                                   const PropertyValueUpdaterPtr& updater = {});
    std::int32_t get_int(const std::string& key, std::int32_t default_value, const PropertyValueUpdaterPtr& updater = {});
    float get_float(const std::string& key, float default_value, const PropertyValueUpdaterPtr& updater = {});
    bool get_bool(const std::string& key, bool default_value, const PropertyValueUpdaterPtr& updater = {});

    // Reads the key (default: the group name) as a link and returns the group it names, made
    // empty when missing. A key seen only through a link is first copied into this group.
    // Null when unbound or when the link is refused (the group itself, or a cycle).
    Properties* get_link(const std::string& key, const std::string& default_group);

private:
    friend class PropertyManager;
    // The manager removed the group, or the manager itself goes.
    void unbind() { group_ = nullptr; }
    void forget_manager() {
        group_ = nullptr;
        manager_ = nullptr;
    }

    PropertyManager* manager_;
    Properties* group_ = nullptr;
    PropertyHolder* parent_ = nullptr;
};

}  // namespace tovek::properties
