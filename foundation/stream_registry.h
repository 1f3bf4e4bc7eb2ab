#pragma once
// Stream registries: each object stream's memory of what it has written or read. The
// registry writes and reads the two fields that open every object and block record: the
// int32 tag and the factory record.
//
// Tags: 0 no object; 1 an untracked object (factory record and body every time); any other
// value a tracked object, whose first occurrence carries factory record and body and whose
// later occurrences are the tag alone. Writers number tracked objects 2, 3, 4, ... in the
// order they are first written; readers accept any value.
//
// Factory records (int32 numbers; names without terminator, 1 to 4096 bytes):
//   current (Registry2): known class: its id;      new class: 0, name length, name
//   legacy  (Registry1): known class: 0, its id;   new class: name length, name
// Ids count from 1 in the order classes are first named in the stream.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/exception.h"
#include "foundation/object_stream.h"

namespace tovek::io {

// Kinds of entries in the table of tags read: objects, and blocks by the kind of factory that
// made them (AbstractFactory::block_kind). A reference must find an entry of the kind the
// reader expects.
inline constexpr const void* object_kind = nullptr;
extern const char raw_block_kind_token;
inline constexpr const void* raw_block_kind = &raw_block_kind_token;  // storage from Allocator

// What a record read gives: the object (or block storage) of a reference, and the factory
// named by a new record.
struct ObjectRecord {
    void* address = nullptr;
    AbstractFactory* factory = nullptr;
};

class Registry {
public:
    static constexpr int tag_size = 4;

    virtual ~Registry() = default;

    // Forgets all objects and all factory ids.
    virtual void reset() {
        clear_objects();
        clear_factories();
    }
    virtual void clear_objects() = 0;
    virtual void clear_factories() = 0;
    // Writes the tag and, for a new or untracked object, the factory record. Whether a body
    // must follow.
    virtual bool write_object_tag(OStream& out, const void* object, const char* class_name, bool untracked) = 0;
    // Reads the tag and, for a new or untracked record, the factory record (into the record's
    // factory unless the caller put one there). A reference gives its entry when it is of the
    // expected kind and fails the stream otherwise. Whether a body follows.
    virtual bool read_object_tag(IStream& in, ObjectRecord& record, std::int32_t& tag, const void* kind) = 0;
    // Remembers what a read tag produced (null for a skipped object). Tag 1 is never kept.
    virtual void register_object(void* address, const void* kind, std::int32_t tag) = 0;
    virtual void unregister_object(std::int32_t tag) = 0;
    // Reads a tag and factory record without making anything. Whether a body follows.
    virtual bool skip_object_tag(IStream& in) = 0;
    // Marks the object of a read tag as handed out by a plain read (the caller owns it).
    virtual void mark_handed_out(std::int32_t tag) = 0;
    virtual bool handed_out(std::int32_t tag) const = 0;
    // Whether the object was written as a tracked object of this stream.
    virtual bool is_written(const void* object) const = 0;
};

class BasicRegistry : public Registry {
public:
    void clear_objects() override;
    void clear_factories() override;
    bool write_object_tag(OStream& out, const void* object, const char* class_name, bool untracked) override;
    bool read_object_tag(IStream& in, ObjectRecord& record, std::int32_t& tag, const void* kind) override;
    void register_object(void* address, const void* kind, std::int32_t tag) override;
    void unregister_object(std::int32_t tag) override;
    bool skip_object_tag(IStream& in) override;
    void mark_handed_out(std::int32_t tag) override;
    bool handed_out(std::int32_t tag) const override;

    virtual bool write_factory(OStream& out, const char* class_name) = 0;
    // The factory of the next factory record, or null; logs a missing factory when asked.
    virtual AbstractFactory* read_factory(IStream& in, bool report_missing) = 0;

    // The id of a name written before, else the count of known names plus 1.
    std::int32_t find_factory_id(std::string_view class_name);
    // Writes the name bytes and gives the name the next id. Whether it worked.
    bool store_factory_name(OStream& out, std::string_view class_name);
    // Entry id - 1 of the factories read.
    AbstractFactory* factory_by_id(std::int32_t id) const { return factories_read_[static_cast<std::size_t>(id - 1)]; }
    std::size_t factories_loaded() const { return factories_read_.size(); }
    std::size_t factories_written() const { return factory_ids_.size(); }
    // Reads a name of that length, looks its factory up and appends it (also when missing).
    AbstractFactory* read_factory_name(IStream& in, std::int32_t length, bool report_missing);
    // Logs and fails the stream for an id outside 1 .. factories loaded.
    void invalid_factory_id(IStream& in, std::int32_t id);
    bool is_written(const void* object) const override { return written_.count(object) != 0; }

private:
    struct ReadEntry {
        void* address = nullptr;
        const void* kind = nullptr;
        bool present = false;
        bool handed_out = false;
    };
    struct Fnv1Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept;
    };
    ReadEntry* find_entry(std::int32_t tag);
    const ReadEntry* find_entry(std::int32_t tag) const;

    // Tags read: the run 2, 3, 4, ... that this library's writers produce, in the order they
    // are first read, goes into a plain array; any other value into a hash table.
    std::vector<ReadEntry> dense_read_;
    std::unordered_map<std::int32_t, ReadEntry> sparse_read_;
    std::vector<AbstractFactory*> factories_read_;
    // By address: only looked up, never walked.
    std::unordered_map<const void*, std::int32_t> written_;
    std::unordered_map<std::string, std::int32_t, Fnv1Hash, std::equal_to<>> factory_ids_;
    std::uint32_t next_tag_ = 2;
    // The last name looked up, so that runs of one class skip the hash table.
    std::string last_name_;
    std::int32_t last_id_ = 0;
};

// The current dialect.
class Registry2 : public BasicRegistry {
public:
    bool write_factory(OStream& out, const char* class_name) override;
    AbstractFactory* read_factory(IStream& in, bool report_missing) override;
};

// The dialect of streams without the header.
class Registry1 : public BasicRegistry {
public:
    bool write_factory(OStream& out, const char* class_name) override;
    AbstractFactory* read_factory(IStream& in, bool report_missing) override;
};

// "Invalid factory id (<id>) while loading object. There are <n> factories loaded at this
// time.", then the rest of the chain.
class InvalidFactoryIdError : public ErrorInfo {
public:
    InvalidFactoryIdError(std::int32_t id, std::int32_t loaded, const ErrorInfo* cause = nullptr)
        : ErrorInfo(nullptr, cause), id_(id), loaded_(loaded) {}
    std::size_t format(char* buffer, std::size_t size) const override;

private:
    std::int32_t id_;
    std::int32_t loaded_;
};

// "Invalid factory name length (<length>).", then the rest of the chain.
class InvalidFactoryNameLengthError : public ErrorInfo {
public:
    explicit InvalidFactoryNameLengthError(std::int32_t length, const ErrorInfo* cause = nullptr)
        : ErrorInfo(nullptr, cause), length_(length) {}
    std::size_t format(char* buffer, std::size_t size) const override;

private:
    std::int32_t length_;
};

}  // namespace tovek::io
