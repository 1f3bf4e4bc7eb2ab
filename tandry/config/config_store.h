#pragma once
// A configuration file in memory. Keys have the form element path, "/@", attribute name
// ("app/@dt", "options/@music_volume"); element paths are those below the file's root
// element. Typed values (config_value.h) register on a store, put their default into it when
// the file lacks the key, and read their value from it.
//
// Files are data files: load() reads the writable copy when there is one, else the named file;
// save() writes only the writable copy (writable_copy.h), with its check beside it when the store
// is made so (platform/file_check.h). A writable copy that does not parse, that its check says is
// damaged, or that is no regular file or is larger than one can be, is moved aside as ".broken"
// (foundation/broken_file.h) when it is read, and its ".bak" is read in its place when that is
// sound (else what was read before a syntax error stays, and a ".bak" that lies there is moved
// aside too, so that no save deletes it); a missing copy whose ".bak" is there (a
// save cut short where the file system has no hard links) is read from the ".bak". Either way the
// store counts as changed so that the copy is written again. However often the store saves the
// copy, its ".bak" stays the copy as the last load found it (platform/run_backups.h). Values are
// held in a tree by element path, so reading and writing a file take time in proportion to its
// size.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/run_backups.h"
#include "tandry/config/config_attribute.h"
#include "tandry/xml/path_tree.h"

namespace tovek::tandry {

class BasicConfigValue;
struct ConfigSkippedNames;

class ConfigStore {
public:
    using Pair = std::pair<std::string, std::string>;  // attribute name, value text

    ConfigStore() = default;
    // With Check::Write, save() writes the file's check beside it (platform/file_check.h).
    explicit ConfigStore(platform::Check check) : check_(check) {}
    ConfigStore(const ConfigStore&) = delete;
    ConfigStore& operator=(const ConfigStore&) = delete;

    // Clears the elements (not the registered values) and reads the file. A syntax error
    // leaves the elements read before it (logged with the file and line; true). False when it
    // cannot be opened or is not read at all: a writable copy that is no regular file (a
    // folder, a pipe, a device, none of which is waited on) or larger than any configuration
    // file (platform::user_file_limit), a file its check says is damaged, a document nested
    // too deep (its elements dropped). A writable copy that did not parse, failed its check or
    // was not read is moved aside as ".broken" (when it cannot be, no save replaces it); true
    // when its sound ".bak" was read in its place.
    bool load(const std::string& file_name);
    // Writes the elements to the file's writable copy, replacing it only when the whole text
    // was written; false on failure (the old file kept) or while no writable root is set.
    bool save(const std::string& file_name);
    // The whole text that save() writes. Names that cannot stand in the file (xml_name.h) are
    // left out; save() logs them.
    std::string to_text() const;
    // The file of the last load, for messages.
    const std::string& file_name() const { return file_name_; }
    // What the last load found wrong with a writable copy that did not parse ("line 3: ...")
    // or failed its check,
    // and the name it was kept under (empty when it could not be moved aside); both empty
    // when the load found no damage.
    const std::string& damage() const { return damage_; }
    // What the last load found wrong with the file it read, the copy or the data file itself
    // ("line 3: ..."); empty when it found nothing wrong or could not open it.
    const std::string& read_problem() const { return read_problem_; }
    const std::string& damaged_copy_kept() const { return damaged_copy_kept_; }
    // Whether the last load read the damaged copy's ".bak" in its place.
    bool restored_from_backup() const { return restored_from_backup_; }
    // Why the damaged copy's ".bak", which lay there, could not be read in its place either, and
    // the sentence that tells where it was then kept, as the copy is (keep_unread_backup(),
    // foundation/broken_file.h); both empty when the last load found no such ".bak".
    const std::string& backup_damage() const { return backup_damage_; }
    const std::string& backup_kept() const { return backup_kept_; }
    // Why the last save failed, with the path that could not be written; empty after one that
    // worked.
    const std::string& save_problem() const { return save_problem_; }
    // Whether the store holds what its file does not: a value was set to another text or
    // added since the last load or save, or the last load failed.
    bool changed() const { return changed_; }

    void register_value(BasicConfigValue* value) { values_.push_back(value); }
    // Every registered value's load, in registration order; true when any stored its default.
    bool load_values();
    // Back to a store that read nothing: no elements, no file, no save made, and its values as
    // they were before their first load.
    void reset();

    bool contains(std::string_view key) const { return find_value(key) != nullptr; }
    // The first pair of the attribute name in the key's element; null when there is none.
    const Pair* find_value(std::string_view key) const;
    // Appends the pair without looking for an existing one.
    void insert_value(std::string_view key, std::string value);

    // An existing pair gets the value's text (bool as "1" or "0"); a new one is inserted (bool
    // as "true" or "false"). Numbers are written as ConfigAttribute writes them.
    void set(std::string_view key, bool value);
    void set(std::string_view key, int value);
    void set(std::string_view key, float value);
    // The text itself.
    void set_text(std::string_view key, const std::string& text);

    // The key's text converted; zero when the key is missing. A text that does not convert
    // raises the ConfigAttribute failure.
    template <class T>
    T get(std::string_view key) const {
        const Pair* pair = find_value(key);
        return pair ? static_cast<T>(ConfigAttribute(pair->second)) : T{};
    }
    // Without the failure: nothing when the key is missing or its text does not convert.
    template <class T>
    std::optional<T> try_get(std::string_view key) const {
        const Pair* pair = find_value(key);
        if (!pair) return std::nullopt;
        return ConfigAttribute(pair->second).try_as<T>();
    }
    std::optional<std::string> text(std::string_view key) const;

    void set_bool(std::string_view key, bool value) { set(key, value); }
    // The default when the key is missing; otherwise the text as a bool (raising when it is no
    // bool).
    bool get_bool(std::string_view key, bool default_value) const {
        return contains(key) ? get<bool>(key) : default_value;
    }

    // True when no element holds a pair.
    bool empty() const;
    // Every element key that holds pairs, with its pairs, in the order the file is written.
    void for_each_element(const std::function<void(const std::string& key, const std::vector<Pair>& pairs)>& visit) const;

private:
    using Node = PathNode<std::vector<Pair>>;

    Pair* find_pair(std::string_view key);
    void replace_text(Pair& pair, std::string_view text);
    std::string build_text(ConfigSkippedNames* skipped) const;
    void keep_damaged_copy(const std::string& problem);

    std::vector<BasicConfigValue*> values_;
    Node elements_;  // by element key; the tree's root holds no pairs
    std::string file_name_;
    std::string loaded_path_;  // the file actually read
    std::string refused_target_;  // a damaged copy that could not be moved aside: never replaced
    std::string damage_;
    std::string damaged_copy_kept_;
    std::string read_problem_;
    std::string backup_damage_;
    std::string backup_kept_;
    std::string save_problem_;
    bool restored_from_backup_ = false;
    bool changed_ = false;
    platform::Check check_ = platform::Check::None;
    platform::RunBackups backups_;
};

// The two stores of the process: the application configuration and the user's. Both start
// empty and hold the system's values (config_values.h) registered in their table order.
ConfigStore& app_config();
ConfigStore& user_config();

}  // namespace tovek::tandry
