#include "platform/settings.h"

#include <cerrno>
#include <cstring>

#include "platform/file_check.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/kept_aside.h"
#include "platform/posix_util.h"

namespace platform {

using posix::fail_with;
using posix::fold_ascii;

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// "SOFTWARE/Company\\\\Product\\" -> "SOFTWARE\\Company\\Product": backslash separators, no
// empty components. Folding the result gives the key's identity.
std::string normal_key_path(std::string_view key) {
    std::string result;
    std::size_t position = 0;
    while (position < key.size()) {
        while (position < key.size() && is_separator(key[position])) ++position;
        std::size_t end = position;
        while (end < key.size() && !is_separator(key[end])) ++end;
        if (end > position) {
            if (!result.empty()) result += '\\';
            result.append(key.substr(position, end - position));
        }
        position = end;
    }
    return result;
}

// ----- writing the file -----

void append_hex(std::string& out, std::uint8_t byte) {
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 15];
}

void append_hex(std::string& out, const std::vector<std::uint8_t>& bytes) {
    for (std::uint8_t byte : bytes) append_hex(out, byte);
}

// Quoted text: '\\' and '"' escaped by a backslash, every byte outside printable ASCII as \xHH.
void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            out += "\\x";
            append_hex(out, byte);
        } else {
            out += c;
        }
    }
    out += '"';
}

// Section names: bytes outside printable ASCII and the characters '%', '[' and ']' as %HH.
void append_section(std::string& out, std::string_view key) {
    out += '[';
    for (char c : key) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '%' || c == '[' || c == ']') {
            out += '%';
            append_hex(out, byte);
        } else {
            out += c;
        }
    }
    out += "]\n";
}

void append_value(std::string& out, const std::string& name, const SettingValue& value) {
    append_quoted(out, name);
    out += '=';
    const auto& data = value.data;
    switch (value.type) {
        case SettingType::Dword:
            if (data.size() == 4) {
                std::uint32_t number = data[0] | (data[1] << 8) | (data[2] << 16) |
                                       (static_cast<std::uint32_t>(data[3]) << 24);
                out += "dword:";
                for (int shift = 28; shift >= 0; shift -= 4) out += kHexDigits[(number >> shift) & 15];
                out += '\n';
                return;
            }
            break;  // a DWORD of another length keeps its bytes in the general form
        case SettingType::String:
            out += "string:";
            append_quoted(out, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
            out += '\n';
            return;
        case SettingType::Binary:
            out += "binary:";
            append_hex(out, data);
            out += '\n';
            return;
        case SettingType::None:
            out += "none:";
            append_hex(out, data);
            out += '\n';
            return;
    }
    out += "hex(" + std::to_string(static_cast<std::uint32_t>(value.type)) + "):";
    append_hex(out, data);
    out += '\n';
}

// ----- reading the file -----

class LineParser {
public:
    explicit LineParser(std::string_view line) : line_(line) {}

    bool at_end() const { return position_ >= line_.size(); }
    bool take(char c) {
        if (at_end() || line_[position_] != c) return false;
        ++position_;
        return true;
    }
    bool take(std::string_view word) {
        if (line_.substr(position_, word.size()) != word) return false;
        position_ += word.size();
        return true;
    }

    bool quoted(std::string& text) {
        if (!take('"')) return false;
        while (!at_end()) {
            char c = line_[position_++];
            if (c == '"') return true;
            if (c != '\\') {
                text += c;
                continue;
            }
            if (at_end()) return false;
            char escaped = line_[position_++];
            if (escaped == '\\' || escaped == '"') {
                text += escaped;
            } else if (escaped == 'x' && position_ + 2 <= line_.size()) {
                int high = hex_value(line_[position_]);
                int low = hex_value(line_[position_ + 1]);
                if (high < 0 || low < 0) return false;
                text += static_cast<char>(high * 16 + low);
                position_ += 2;
            } else {
                return false;
            }
        }
        return false;  // no closing quote
    }

    // Hex digit pairs up to the end of the line.
    bool hex_bytes(std::vector<std::uint8_t>& bytes) {
        std::string_view rest = line_.substr(position_);
        if (rest.size() % 2 != 0) return false;
        for (std::size_t i = 0; i < rest.size(); i += 2) {
            int high = hex_value(rest[i]);
            int low = hex_value(rest[i + 1]);
            if (high < 0 || low < 0) return false;
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        }
        position_ = line_.size();
        return true;
    }

    bool decimal(std::uint32_t& number) {
        std::size_t start = position_;
        std::uint64_t value = 0;
        while (!at_end() && line_[position_] >= '0' && line_[position_] <= '9') {
            value = value * 10 + static_cast<std::uint64_t>(line_[position_++] - '0');
            if (value > 0xFFFFFFFFu) return false;
        }
        number = static_cast<std::uint32_t>(value);
        return position_ > start;
    }

private:
    std::string_view line_;
    std::size_t position_ = 0;
};

bool parse_section(std::string_view line, std::string& key) {
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
    std::string_view inner = line.substr(1, line.size() - 2);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != '%') {
            key += inner[i];
            continue;
        }
        if (i + 2 >= inner.size()) return false;
        int high = hex_value(inner[i + 1]);
        int low = hex_value(inner[i + 2]);
        if (high < 0 || low < 0) return false;
        key += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return !normal_key_path(key).empty();
}

bool parse_value(std::string_view line, std::string& name, SettingValue& value, std::string& problem) {
    LineParser parser(line);
    if (!parser.quoted(name) || !parser.take('=')) {
        problem = "a value line must start with a quoted name and '='";
        return false;
    }
    if (parser.take("dword:")) {
        value.type = SettingType::Dword;
        std::vector<std::uint8_t> digits;
        if (!parser.hex_bytes(digits) || digits.size() != 4) {
            problem = "a dword needs 8 hexadecimal digits";
            return false;
        }
        value.data = {digits[3], digits[2], digits[1], digits[0]};  // stored little-endian
        return true;
    }
    if (parser.take("string:")) {
        value.type = SettingType::String;
        std::string text;
        if (!parser.quoted(text) || !parser.at_end()) {
            problem = "bad quoted string";
            return false;
        }
        value.data.assign(text.begin(), text.end());
        return true;
    }
    std::uint32_t type = 0;
    if (parser.take("binary:")) {
        type = static_cast<std::uint32_t>(SettingType::Binary);
    } else if (parser.take("none:")) {
        type = static_cast<std::uint32_t>(SettingType::None);
    } else if (!(parser.take("hex(") && parser.decimal(type) && parser.take("):"))) {
        problem = "unknown value type";
        return false;
    }
    value.type = static_cast<SettingType>(type);
    if (!parser.hex_bytes(value.data)) {
        problem = "bad hexadecimal data";
        return false;
    }
    return true;
}

}  // namespace

std::string SettingsStore::default_file(std::string_view company, std::string_view product) {
    return config_home() + "/" + std::string(company) + "/" + std::string(product) + "/settings.ini";
}

namespace {

// The most that is read of one of the settings' files (file_check.h).
std::uint64_t settings_limit(const std::string& path) { return read_limit(path, user_file_limit); }

// One of the settings' files, read without waiting and only while it is a regular file no
// larger than its check names or, without one, than a settings file can be (files.h).
std::optional<std::vector<std::uint8_t>> read_settings_file(const std::string& path) {
    return read_small_file(path, static_cast<std::size_t>(settings_limit(path)));
}

// The ".bak" when it reads and its check does not say it is damaged; else `problem` says why
// not (empty when there is none).
std::optional<std::vector<std::uint8_t>> read_sound_backup(const std::string& backup, std::string& problem) {
    auto bytes = read_settings_file(backup);
    if (!bytes) {
        const int error = last_error();
        if (error != ENOENT && error != ENOTDIR) problem = refusal_text(backup, error, settings_limit(backup));
        return std::nullopt;
    }
    if (const FileCheck check = verify_file_check(backup); is_damaged(check)) {
        problem = damage_text(check);
        return std::nullopt;
    }
    return bytes;
}

// A ".bak" that could not be read in its file's place is kept aside as the damaged file is, so
// that no later save deletes it: it may be the last copy of the settings the user had. The
// sentence that tells of it (starting with a space).
std::string keep_unread_backup(const std::string& backup, const std::string& problem) {
    const std::string kept = free_broken_name(backup);
    std::string said = " Its backup \"" + backup + "\" cannot be read either (" + problem + ")";
    if (kept.empty() || !rename_file(backup, kept))
        return said + " and could not be moved aside (" + error_text(last_error()) + ").";
    return said + "; it was moved to \"" + kept + "\".";
}

}  // namespace

SettingsStore::SettingsStore(std::string file) : file_(std::move(file)) {
    const std::string backup = file_ + ".bak";
    auto bytes = read_settings_file(file_);
    bool from_backup = false;
    if (!bytes && (last_error() == ENOENT || last_error() == ENOTDIR)) {
        // A save cut short where the file system has no hard links leaves only the ".bak".
        bytes = read_settings_file(backup);
        if (!bytes) {
            // No settings yet, unless a ".bak" lies there that cannot be read.
            const int error = last_error();
            if (error != ENOENT && error != ENOTDIR)
                load_warning_ = "The settings file \"" + file_ + "\" is missing, and the settings start empty." +
                                keep_unread_backup(backup, refusal_text(backup, error, settings_limit(backup)));
            return;
        }
        from_backup = true;
    }
    if (!bytes) {
        // Nothing of it can be read (a pipe, a folder, a device in its place, or a file larger
        // than its check names or any settings file can be): it goes aside whole, unread, and
        // its ".bak" is read in its place when that is sound; else the settings start empty.
        // The error is taken first: finding the limit reads the check, which sets its own.
        const int error = last_error();
        const std::string problem = refusal_text(file_, error, settings_limit(file_));
        // An earlier damaged copy keeps its name: this one takes the next free one.
        const std::string broken = free_broken_name(file_);
        if (broken.empty() || !rename_file(file_, broken)) {
            load_warning_ = "The settings file \"" + file_ + "\" is damaged (" + problem +
                            ") and could not be moved aside (" + error_text(last_error()) +
                            "); the settings start empty.";
            return;
        }
        load_warning_ = "The settings file \"" + file_ + "\" is damaged (" + problem + "); it was moved to \"" +
                        broken + "\" and ";
        std::string backup_problem;
        const auto backup_bytes = read_sound_backup(backup, backup_problem);
        if (!backup_bytes) {
            load_warning_ += "the settings start empty.";
            if (!backup_problem.empty()) load_warning_ += keep_unread_backup(backup, backup_problem);
            return;
        }
        const LinesRead read = read_lines(*backup_bytes);
        const std::string without = read.damaged_lines > 0 ? " without its damaged lines (" + read.problem() + ")" : "";
        load_warning_ += "the settings were read from \"" + backup + "\"" + without +
                         (save() ? std::string(".") : "; they could not be written back (" + save_problem_ + ").");
        return;
    }

    // A file that its check says is not what was written is kept aside whole and its ".bak" read
    // in its place when that is sound: a cut at a line end or a flip inside a name reads as
    // settings, only not the ones that were saved.
    std::string check_problem;
    bool restored = false;
    std::string backup_problem;
    if (!from_backup) {
        if (const FileCheck check = verify_file_check(file_); is_damaged(check)) {
            check_problem = damage_text(check);
            if (auto backup_bytes = read_sound_backup(backup, backup_problem)) {
                bytes = std::move(backup_bytes);
                restored = true;
            }
        }
    }

    const LinesRead read = read_lines(*bytes);
    std::string problem = read.problem();
    if (from_backup) {
        // The ".bak" stays as it is; the file is there again.
        const std::string without = read.damaged_lines > 0 ? " without its damaged lines (" + problem + ")" : "";
        load_warning_ = "The settings file \"" + file_ + "\" was missing; the settings were read from \"" + backup +
                        "\"" + without + ".";
        save();
        return;
    }
    if (read.damaged_lines == 0 && check_problem.empty()) return;
    // What the settings now are, and the damage told.
    std::string used = "the readable settings";
    if (restored) {
        used = "the settings read from \"" + backup + "\"" +
               (read.damaged_lines > 0 ? " without its damaged lines (" + problem + ")" : std::string());
    }
    if (!check_problem.empty()) {
        problem = check_problem;
        if (!restored && read.damaged_lines > 0) used += " (" + read.first_problem + ")";
    }

    // The damaged file is kept as it was; the settings file is rewritten with what was read.
    // Should either step fail, the damaged file stays where it is and loses nothing.
    const std::string backup_kept = backup_problem.empty() ? std::string() : keep_unread_backup(backup, backup_problem);
    const std::string broken = free_broken_name(file_);
    if (broken.empty() || !copy_file(file_, broken, false)) {
        load_warning_ = "The settings file \"" + file_ + "\" is damaged (" + problem +
                        ") and could not be copied aside (" + error_text(last_error()) + "); " + used + " are used.";
    } else if (!save_over_damaged_file()) {
        load_warning_ = "The settings file \"" + file_ + "\" is damaged (" + problem + "); it was copied to \"" +
                        broken + "\" but could not be rewritten (" + save_problem_ + "); " + used + " are used.";
    } else {
        load_warning_ = "The settings file \"" + file_ + "\" is damaged (" + problem + "); it was copied to \"" +
                        broken + "\" and rewritten with " + used + ".";
    }
    load_warning_ += backup_kept;
}

std::string SettingsStore::LinesRead::problem() const {
    if (damaged_lines <= 1) return first_problem;
    return first_problem + "; " + std::to_string(damaged_lines) + " damaged lines in all";
}

SettingsStore::LinesRead SettingsStore::read_lines(const std::vector<std::uint8_t>& bytes) {
    // A damaged line costs only itself (a damaged key path also the values under it): every
    // other value is kept.
    LinesRead read;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // An editor may have put a UTF-8 byte-order mark in front of the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Key* current = nullptr;
    bool in_damaged_key = false;
    std::size_t line_number = 0;
    while (!text.empty()) {
        ++line_number;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Blanks around a line (an editor's indentation or trailing spaces; CR of a CR LF end)
        // never belong to it: no line this store writes begins or ends with one.
        while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
        while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;

        std::string problem;
        if (line.front() == '[') {
            std::string key;
            if (parse_section(line, key)) {
                std::string spelling = normal_key_path(key);
                current = &keys_[fold_ascii(spelling)];
                if (current->spelling.empty()) current->spelling = spelling;
                in_damaged_key = false;
            } else {
                problem = "bad key path";
                current = nullptr;  // its values must not land in the key before it
                in_damaged_key = true;
            }
        } else {
            std::string name;
            SettingValue value;
            std::string reason;
            if (!current) {
                problem = in_damaged_key ? "a value under a bad key path" : "a value before the first key path";
            } else if (!parse_value(line, name, value, reason)) {
                problem = reason;
            } else {
                current->values[fold_ascii(name)] = {name, std::move(value)};
            }
        }
        if (problem.empty()) continue;
        ++read.damaged_lines;
        if (read.first_problem.empty()) read.first_problem = "line " + std::to_string(line_number) + ": " + problem;
    }
    return read;
}

bool SettingsStore::save_over_damaged_file() {
    // The damaged file never becomes the ".bak", neither now nor by a later save of the run:
    // a ".bak" there stays; where none lies (a file from before checks, say), the settings as
    // rewritten become the ".bak" too, with its check, so that the ".bak" always reads.
    backups_.keep(file_);
    if (!save()) return false;
    // The file itself is saved: a ".bak" that cannot be written now is written by the next
    // run's first save.
    const std::string backup = file_ + ".bak";
    if (keep_aside_unless_sound_file(backup) && !exists(backup))
        write_file_atomic(backup, text(), Backup::Keep, Check::Write);
    return true;
}

bool SettingsStore::key_exists(std::string_view key) const {
    const std::string folded = fold_ascii(normal_key_path(key));
    if (folded.empty()) return false;
    // A key exists when it was made, or when one of its subkeys was (as with the registry).
    for (const auto& [path, entry] : keys_) {
        if (path == folded || (path.size() > folded.size() && path.compare(0, folded.size(), folded) == 0 &&
                               path[folded.size()] == '\\'))
            return true;
    }
    return false;
}

std::optional<SettingValue> SettingsStore::get(std::string_view key, std::string_view name) const {
    auto found_key = keys_.find(fold_ascii(normal_key_path(key)));
    if (found_key == keys_.end()) {
        set_last_error(ENOENT);
        return std::nullopt;
    }
    auto found = found_key->second.values.find(fold_ascii(name));
    if (found == found_key->second.values.end()) {
        set_last_error(ENOENT);
        return std::nullopt;
    }
    return found->second.second;
}

bool SettingsStore::set(std::string_view key, std::string_view name, SettingType type, const void* data,
                        std::size_t size) {
    const std::string spelling = normal_key_path(key);
    if (spelling.empty() || (size > 0 && !data)) return fail_with(EINVAL);
    auto backup = keys_;
    Key& entry = keys_[fold_ascii(spelling)];
    if (entry.spelling.empty()) entry.spelling = spelling;
    SettingValue value;
    value.type = type;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    value.data.assign(bytes, bytes + size);
    auto& slot = entry.values[fold_ascii(name)];
    if (slot.first.empty()) slot.first = std::string(name);
    slot.second = std::move(value);
    if (!save_change()) {
        keys_ = std::move(backup);
        return false;
    }
    return true;
}

bool SettingsStore::remove_value(std::string_view key, std::string_view name) {
    auto found_key = keys_.find(fold_ascii(normal_key_path(key)));
    if (found_key == keys_.end() || found_key->second.values.count(fold_ascii(name)) == 0)
        return fail_with(ENOENT);
    auto backup = keys_;
    found_key->second.values.erase(fold_ascii(name));
    if (!save_change()) {
        keys_ = std::move(backup);
        return false;
    }
    return true;
}

bool SettingsStore::remove_key(std::string_view key) {
    const std::string folded = fold_ascii(normal_key_path(key));
    if (folded.empty()) return fail_with(EINVAL);
    auto backup = keys_;
    bool removed = false;
    for (auto it = keys_.begin(); it != keys_.end();) {
        const std::string& path = it->first;
        if (path == folded || (path.size() > folded.size() && path.compare(0, folded.size(), folded) == 0 &&
                               path[folded.size()] == '\\')) {
            it = keys_.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (!removed) return fail_with(ENOENT);
    if (!save_change()) {
        keys_ = std::move(backup);
        return false;
    }
    return true;
}

std::optional<std::uint32_t> SettingsStore::get_dword(std::string_view key, std::string_view name) const {
    auto value = get(key, name);
    if (!value || value->type != SettingType::Dword || value->data.size() != 4) {
        if (value) set_last_error(EINVAL);
        return std::nullopt;
    }
    const auto& d = value->data;
    return static_cast<std::uint32_t>(d[0]) | (static_cast<std::uint32_t>(d[1]) << 8) |
           (static_cast<std::uint32_t>(d[2]) << 16) | (static_cast<std::uint32_t>(d[3]) << 24);
}

std::optional<std::string> SettingsStore::get_string(std::string_view key, std::string_view name) const {
    auto value = get(key, name);
    if (!value || value->type != SettingType::String) {
        if (value) set_last_error(EINVAL);
        return std::nullopt;
    }
    std::string text(value->data.begin(), value->data.end());
    while (!text.empty() && text.back() == '\0') text.pop_back();  // written by others with a terminator
    return text;
}

bool SettingsStore::set_dword(std::string_view key, std::string_view name, std::uint32_t value) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    return set(key, name, SettingType::Dword, bytes, sizeof bytes);
}

bool SettingsStore::set_string(std::string_view key, std::string_view name, std::string_view value) {
    return set(key, name, SettingType::String, value.data(), value.size());
}

void SettingsStore::begin_batch() { ++batch_depth_; }

bool SettingsStore::commit_batch() {
    if (batch_depth_ > 0) --batch_depth_;
    if (batch_depth_ > 0 || !unsaved_) return true;
    return save();
}

bool SettingsStore::save_change() {
    if (batch_depth_ > 0) {
        unsaved_ = true;
        return true;
    }
    return save();
}

std::string SettingsStore::text() const {
    std::string text =
        "; Settings of the program. One [key path] per key, then one line per value:\n"
        ";   \"name\"=dword:0000002a | string:\"text\" | binary:0a1b | none:... | hex(<type>):...\n"
        "; In quoted text \\\\, \\\" and \\xHH stand for one byte; in key paths %HH does.\n";
    for (const auto& [folded, entry] : keys_) {
        text += '\n';
        append_section(text, entry.spelling);
        for (const auto& [folded_name, named] : entry.values) append_value(text, named.first, named.second);
    }
    return text;
}

bool SettingsStore::save() {
    const std::string folder = posix::parent_folder(to_system_path(file_));
    std::string failed_path = folder;
    if (!make_directories(folder) || !write_file_atomic(file_, text(), backups_, Check::Write, &failed_path)) {
        const int error = last_error();
        save_problem_ = error_text(error, failed_path);
        set_last_error(error);
        return false;
    }
    save_problem_.clear();
    unsaved_ = false;
    return true;
}

}  // namespace platform
