/*
 * Keeps the numbering that lets an object stream hold each tracked object and each class name once
 * and refer back to it afterwards. Writing goes from write_object_tag to the dialect's
 * write_factory, which asks find_factory_id whether the name is new and has store_factory_name
 * record it. Reading mirrors this: read_object_tag looks the tag up, and for a new record
 * read_factory either resolves an id or takes in a name through read_factory_name. Neither side
 * stores ids beside names; both count them, so reader and writer must meet names in the same
 * order. Errors stay in the stream's state, which callers must check, because a false result can
 * also mean that no body follows.
 */
#include "foundation/stream_registry.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <ostream>

#include "foundation/error_report.h"
#include "foundation/log.h"

namespace tovek::io {

// Only the address counts: it differs from the null object_kind, so a block's entry can't pass for
// an object's.
const char raw_block_kind_token = 0;

namespace {

// Also sizes the stack buffer in read_factory_name, so the length check there must come before the
// read.
constexpr std::int32_t max_factory_name_length = 4096;

// Goes through 32 bits first, so that -1 prints as 4294967295 even where unsigned long has 64
// bits.
unsigned long as_unsigned(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// Writes an int32 through the output sentry; whether it went out.
bool put_int(OStream& out, std::int32_t value) {
    if (!out.good()) {
        if (!out.buffer()) out.set_state(state_bad | state_failed);
        return false;
    }
    out << value;
    return !out.failed();
}

// Reads an int32 through the input sentry; whether it arrived.
bool get_int(IStream& in, std::int32_t& value) {
    if (!in.good()) {
        in >> value;  // the sentry sets the state bits
        return false;
    }
    in >> value;
    return !in.failed();
}

// Copies as much of the text as fits and returns the new length. Needs used < size; one byte is
// kept for the terminator, so "abcdef" in a buffer of 4 becomes "abc" and gives 3.
std::size_t append_text(char* buffer, std::size_t size, std::size_t used, const char* text) {
    while (*text && used + 1 < size) buffer[used++] = *text++;
    buffer[used] = '\0';
    return used;
}

}  // namespace

// Multiplies before the xor, in 32-bit wrapping arithmetic. Bytes from 0x80 up are sign-extended,
// so they flip the upper 24 bits too. The hash only places names in the table; ids don't depend on
// it.
std::size_t BasicRegistry::Fnv1Hash::operator()(std::string_view name) const noexcept {
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        h *= 16777619u;
        h ^= static_cast<std::uint32_t>(static_cast<signed char>(c));
    }
    return h;
}

// Leaves the factory ids alone. Reader and writer must clear at the same point of the stream:
// numbering restarts at 2, and a reader still holding an old entry 2 would take the new object for
// a reference.
void BasicRegistry::clear_objects() {
    dense_read_.clear();
    sparse_read_.clear();
    written_.clear();
    next_tag_ = 2;
}

// With tags 2, 3 and 4 in the array, tag 3 is index 1, while 9 or a negative tag is looked up in
// the hash table. The present flag, not the address, decides, as a skipped object is kept with a
// null address.
BasicRegistry::ReadEntry* BasicRegistry::find_entry(std::int32_t tag) {
    if (tag >= 2 && static_cast<std::size_t>(tag - 2) < dense_read_.size()) {
        ReadEntry& entry = dense_read_[static_cast<std::size_t>(tag - 2)];
        return entry.present ? &entry : nullptr;
    }
    auto found = sparse_read_.find(tag);
    return found == sparse_read_.end() ? nullptr : &found->second;
}

const BasicRegistry::ReadEntry* BasicRegistry::find_entry(std::int32_t tag) const {
    return const_cast<BasicRegistry*>(this)->find_entry(tag);
}

void BasicRegistry::clear_factories() {
    factories_read_.clear();
    factory_ids_.clear();
    last_name_.clear();
    last_id_ = 0;
}

bool BasicRegistry::write_object_tag(OStream& out, const void* object, const char* class_name, bool untracked) {
    std::int32_t tag = 0;
    bool known = false;
    if (!object) {
        untracked = false;  // no object is the null tag, untracked or not: it has no body
    } else if (untracked) {
        tag = 1;
    } else {
        // Identity is the address alone, so a tracked object must stay where it is until
        // clear_objects.
        auto found = written_.find(object);
        known = found != written_.end();
        if (known) {
            // Tags past 2147483647 go out as negative numbers. Once the counter has wrapped round
            // to 0, it is below 2 and new objects are refused, as 0 and 1 have meanings of their
            // own.
            tag = found->second;
        } else if (next_tag_ < 2) {
            out.fail("Too many objects in one stream.");
            return false;
        } else {
            tag = static_cast<std::int32_t>(next_tag_);
        }
    }
    put_int(out, tag);
    if (out.failed()) return false;
    if (!untracked && (!object || known)) return false;
    if (!write_factory(out, class_name)) return false;
    if (!untracked) {
        // Recorded before the caller writes the body, so an object that refers back to itself from
        // inside its body gets just its tag. A failed factory record uses up no tag.
        written_.emplace(object, tag);
        ++next_tag_;
    }
    return true;
}

bool BasicRegistry::read_object_tag(IStream& in, ObjectRecord& record, std::int32_t& tag, const void* kind) {
    tag = 0;
    std::int32_t value = 0;
    if (!get_int(in, value) || value == 0) return false;
    tag = value;
    if (value != 1) {
        // Tag 1 skips this lookup since it names no particular object. An unknown tag is no error
        // but the first occurrence of a record, which the caller can then register under it.
        if (const ReadEntry* entry = find_entry(value)) {
            if (entry->kind != kind) {
                in.fail("Invalid reference (tag " + std::to_string(as_unsigned(value)) + ") to a record of another kind.");
                return false;
            }
            record.address = entry->address;
            return false;
        }
    }
    // A factory supplied by the caller wins: the record is still read, to move the stream on and
    // keep the ids in step, but its factory is dropped and a missing one isn't logged.
    const bool report_missing = record.factory == nullptr;
    AbstractFactory* factory = read_factory(in, report_missing);
    if (report_missing) record.factory = factory;
    return true;
}

// Registering a tag again replaces its entry and takes back its handed-out mark. The array grows
// only by the next tag in the run, so it has no gaps: after 2 and 3, tag 4 is appended but 7 goes
// to the hash table.
void BasicRegistry::register_object(void* address, const void* kind, std::int32_t tag) {
    if (tag == 1) return;
    const ReadEntry entry{address, kind, true, false};
    if (tag >= 2) {
        const auto index = static_cast<std::size_t>(tag - 2);
        if (index < dense_read_.size()) {
            dense_read_[index] = entry;
            return;
        }
        if (index == dense_read_.size()) {
            dense_read_.push_back(entry);
            return;
        }
    }
    sparse_read_[tag] = entry;
}

void BasicRegistry::unregister_object(std::int32_t tag) {
    if (tag == 1) return;
    if (tag >= 2 && static_cast<std::size_t>(tag - 2) < dense_read_.size()) {
        // The slot is blanked rather than erased, because erasing would shift the later tags to
        // wrong indexes.
        dense_read_[static_cast<std::size_t>(tag - 2)] = ReadEntry{};
    } else {
        sparse_read_.erase(tag);
    }
}

bool BasicRegistry::skip_object_tag(IStream& in) {
    std::int32_t value = 0;
    if (!get_int(in, value) || value == 0) return false;
    if (value != 1 && find_entry(value)) return true;
    // The factory isn't needed, but a new name must still be appended or later ids would point to
    // the wrong class.
    read_factory(in, false);
    return true;
}

void BasicRegistry::mark_handed_out(std::int32_t tag) {
    if (ReadEntry* entry = tag != 1 ? find_entry(tag) : nullptr) entry->handed_out = true;
}

bool BasicRegistry::handed_out(std::int32_t tag) const {
    const ReadEntry* entry = tag != 1 ? find_entry(tag) : nullptr;
    return entry && entry->handed_out;
}

std::int32_t BasicRegistry::find_factory_id(std::string_view class_name) {
    // Without the test for a positive id, an empty name would match the empty cache and come back
    // as id 0, which write_factory would treat as known.
    if (last_id_ > 0 && class_name == last_name_) return last_id_;
    auto found = factory_ids_.find(class_name);
    // One more than the count marks the name as new: with three names known the result is 4, and
    // write_factory sees that 4 > 3.
    if (found == factory_ids_.end()) return static_cast<std::int32_t>(factory_ids_.size()) + 1;
    last_name_.assign(class_name);
    last_id_ = found->second;
    return last_id_;
}

bool BasicRegistry::store_factory_name(OStream& out, std::string_view class_name) {
    if (out.good()) {
        out.write_bytes(class_name.data(), class_name.size());
    } else if (!out.buffer()) {
        out.set_state(state_bad | state_failed);
    }
    if (out.failed()) return false;
    // Taken only once the bytes are out, and before the insertion changes the count.
    const auto id = static_cast<std::int32_t>(factory_ids_.size()) + 1;
    factory_ids_.emplace(std::string(class_name), id);
    last_name_.assign(class_name);
    last_id_ = id;
    return true;
}

AbstractFactory* BasicRegistry::read_factory_name(IStream& in, std::int32_t length, bool report_missing) {
    const auto unsigned_length = static_cast<std::uint32_t>(length);
    // As unsigned, a negative length becomes a huge one, so this one comparison refuses it as
    // well.
    if (unsigned_length == 0 || unsigned_length > max_factory_name_length) {
        io_error_log.default_stream() << "Invalid factory name length (" << as_unsigned(length) << ")." << std::endl;
        in.set_state(state_failed, InvalidFactoryNameLengthError(length));
        return nullptr;
    }
    char name[max_factory_name_length + 1] = {};
    if (!in.read_bytes(name, unsigned_length)) {
        io_error_log.default_stream() << "Reading factory name failed." << std::endl;
        return nullptr;
    }
    const std::string_view text(name, unsigned_length);
    AbstractFactory* factory = find_factory(text);
    // A null is appended too: the writer gave this name an id, and leaving it out would shift
    // every later one.
    factories_read_.push_back(factory);
    if (!factory && report_missing) {
        io_warning_log.default_stream() << '`' << text << "' factory not found." << std::endl;
    }
    return factory;
}

void BasicRegistry::invalid_factory_id(IStream& in, std::int32_t id) {
    const auto loaded = static_cast<std::int32_t>(factories_read_.size());
    io_error_log.default_stream() << "Invalid factory id (" << as_unsigned(id) << ") while loading object. There are "
                                  << as_unsigned(loaded) << " factories loaded at the time." << std::endl;
    in.set_state(state_failed, InvalidFactoryIdError(id, loaded));
}

// The first "Foo" in a stream goes out as 0, 3, "Foo" and a later one as 1. An empty name is
// refused because readers reject length 0.
bool Registry2::write_factory(OStream& out, const char* class_name) {
    const std::string_view name(class_name ? class_name : "");
    const std::int32_t id = find_factory_id(name);
    if (id > static_cast<std::int32_t>(factories_written())) {
        if (name.empty()) {
            const Exception failure("Invalid attempt to store empty factory name.");
            report_and_throw(SourceLocation{"..\\src\\tovek\\Registry2", 45, "tovek::io::Registry2::write_factory"},
                             failure);
        }
        // The steps stop at the first failure, so the name gets an id only if marker, length and
        // bytes all went out.
        if (put_int(out, 0) && put_int(out, static_cast<std::int32_t>(name.size())) && store_factory_name(out, name)) {
            return true;
        }
        io_error_log.default_stream() << "Failed to write factory name." << std::endl;
        return false;
    }
    put_int(out, id);
    if (!out.failed()) return true;
    io_error_log.default_stream() << "Failed to write factory id." << std::endl;
    return false;
}

AbstractFactory* Registry2::read_factory(IStream& in, bool report_missing) {
    std::int32_t value = 0;
    if (!get_int(in, value)) return nullptr;
    if (value != 0) {
        if (value >= 1 && static_cast<std::size_t>(value) <= factories_loaded()) return factory_by_id(value);
        invalid_factory_id(in, value);
        return nullptr;
    }
    std::int32_t length = 0;
    if (!get_int(in, length)) {
        io_error_log.default_stream() << "Failed to read factory name length." << std::endl;
        return nullptr;
    }
    return read_factory_name(in, length, report_missing);
}

// Here the first "Foo" is 3, "Foo" and a later one is 0, 1. A length of 0 would read as the marker
// for an id, so an empty name can't be expressed.
bool Registry1::write_factory(OStream& out, const char* class_name) {
    const std::string_view name(class_name ? class_name : "");
    const std::int32_t id = find_factory_id(name);
    if (id > static_cast<std::int32_t>(factories_written())) {
        if (name.empty()) {
            const Failure failure("Invalid attempt to store empty factory name.");
            report_and_throw(SourceLocation{"..\\src\\tovek\\Registry1", 43, "tovek::io::Registry1::write_factory"},
                             failure);
        }
        if (put_int(out, static_cast<std::int32_t>(name.size())) && store_factory_name(out, name)) return true;
        io_error_log.default_stream() << "Failed to write factory name." << std::endl;
        return false;
    }
    if (put_int(out, 0) && put_int(out, id)) return true;
    io_error_log.default_stream() << "Failed to write factory id." << std::endl;
    return false;
}

AbstractFactory* Registry1::read_factory(IStream& in, bool report_missing) {
    std::int32_t value = 0;
    if (!get_int(in, value)) return nullptr;
    // Any nonzero value counts as a length; read_factory_name rejects those out of range.
    if (value != 0) return read_factory_name(in, value, report_missing);
    std::int32_t id = 0;
    if (!get_int(in, id)) {
        io_error_log.default_stream() << "Failed to read factory id." << std::endl;
        return nullptr;
    }
    if (id >= 1 && static_cast<std::size_t>(id) <= factories_loaded()) return factory_by_id(id);
    invalid_factory_id(in, id);
    return nullptr;
}

std::size_t InvalidFactoryIdError::format(char* buffer, std::size_t size) const {
    if (!buffer || size == 0) return 0;
    char text[160];
    // The text fits in 160 bytes even with two ten-digit numbers; append_text then cuts it to the
    // caller's buffer.
    std::snprintf(text, sizeof text,
                  "Invalid factory id (%lu) while loading object. There are %lu factories loaded at this time.",
                  as_unsigned(id_), as_unsigned(loaded_));
    buffer[0] = '\0';
    return format_tail(buffer, size, append_text(buffer, size, 0, text));
}

std::size_t InvalidFactoryNameLengthError::format(char* buffer, std::size_t size) const {
    if (!buffer || size == 0) return 0;
    char text[80];
    std::snprintf(text, sizeof text, "Invalid factory name length (%lu).", as_unsigned(length_));
    buffer[0] = '\0';
    return format_tail(buffer, size, append_text(buffer, size, 0, text));
}

}  // namespace tovek::io
