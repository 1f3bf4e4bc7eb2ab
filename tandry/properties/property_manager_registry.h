#pragma once
// The application's editable property managers under string ids, and the accessors (through
// the library state in use) by which holders and skins find them. The in-house application
// owns the registry and publishes it; "common_property_manager_id" and
// "lang_property_manager_id" are the two managers every property holder reads through.
//
// Saving happens only while the layout editor is on: add() suppresses the saving of every
// manager it adds unless "app/@use_visual_property_holders" is true (read before the managers
// are added), so normal play writes no property file.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tandry/properties/tandry_property_manager.h"

namespace tovek::tandry {

inline constexpr const char* common_property_manager_id = "common_property_manager_id";
inline constexpr const char* lang_property_manager_id = "lang_property_manager_id";

class PropertyManagerRegistry {
public:
    // A new manager opened on the file, stored under the id; a manager stored there before is
    // released (and saves itself when modified and it was the last share).
    void add(const std::string& id, const std::string& file_name);
    void remove(std::string_view id);
    // The manager or null.
    TandryPropertyManager* find(std::string_view id) const;
    // Clears the list, then a share of every manager in id order.
    void managers(std::vector<std::shared_ptr<TandryPropertyManager>>& list) const;
    // No manager of the registry, present or added later, writes its file again.
    void suppress_saving();

private:
    std::map<std::string, std::shared_ptr<TandryPropertyManager>, std::less<>> managers_;
    bool saving_suppressed_ = false;
};

// Publishes the registry (null withdraws it).
void set_property_manager_registry(PropertyManagerRegistry* registry);
PropertyManagerRegistry* property_manager_registry();
// Null while no registry is published or nothing is registered under the id.
TandryPropertyManager* property_manager_by_id(std::string_view id);
TandryPropertyManager* property_manager_by_flag(bool common);
TandryPropertyManager* common_property_manager();
TandryPropertyManager* lang_property_manager();

// Moves one key of a group into the common manager (to_common) or into the language manager:
// when the other manager's group of that name finds the key (links included), its value is
// taken from there (the group goes when it is left empty) and put into this manager's group of
// the name (made when missing) unless that group already has the key, whose value then wins.
void move_property_to_manager(const std::string& group_name, const std::string& key, bool to_common);

}  // namespace tovek::tandry
