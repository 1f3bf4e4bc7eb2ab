#pragma once
// Counted pointers in object streams. Several Ptr or shared pointers to one object come back
// from a stream as several pointers to one new object with one count.
//
// A Ptr is stored as the object's record (object_stream.h) followed by a block record for its
// count word: type name "long", size 4, always the bytes 0. An empty Ptr is two null tags. A
// std::shared_ptr is stored as the Ptr that the stream's BoostRegistry keeps for its object,
// so its bytes are the same.
//
//     out << weapon_ptr << std::shared_ptr<Product>(product);
//     in >> weapon_ptr >> product;
//
// Soundness rules (a damaged or hostile stream fails, it never makes two owners):
//   - every object read or written through a Ptr or shared pointer is held by the stream
//     until it is destroyed or reopened, so tags and addresses stay valid;
//   - one object is owned either by one group of Ptr values or by one group of shared
//     pointers inside a stream; a record that would make a second owner fails the stream, and
//     so does writing a Ptr or shared pointer to an object written plainly before (its reader
//     hands that object to the plain read's caller);
//   - a count block belongs to the object it was made for; an empty object with a block, or a
//     block of another object, fails the stream;
//   - after a failed read the object has exactly one owner (the Ptr read, or its earlier owner).
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/object_stream.h"
#include "foundation/ptr.h"

namespace tovek {

namespace io {
extern const char counted_block_kind_token;
}

// The factory that rebuilds a Ptr's count block while a stream reads it: each block it makes
// is over its object with both counts 0, so the first Ptr assigned over it brings it to 1.
// It is made for one read and never registered.
template <class T>
class RefsIoFactory : public AbstractFactory {
public:
    explicit RefsIoFactory(T* object) : object_(object) {}

    void* allocate() override { return ::operator new(sizeof(PtrRefsImpl<T*, CheckedDeleter<T>>)); }
    // Deletes a block it made that no Ptr has taken; the object is left alone.
    void destroy(void* word) override {
        if (created_ && word == created_->use_count_word()) {
            delete created_;
            created_ = nullptr;
        }
    }
    void* create_obj() override {
        created_ = new PtrRefsImpl<T*, CheckedDeleter<T>>(0, 0, object_);
        return created_->use_count_word();
    }
    void* uninitialized_copy(void*, const void*) override {
        throw_factory_exception("t::Factory::uninitialized_copy(): The factory does not support this method.");
    }
    std::size_t block_size() const override { return sizeof(std::int32_t); }
    const void* block_kind() const override { return &io::counted_block_kind_token; }

    // The block made by this read, unless it was deleted again.
    PtrRefs* created() const { return created_; }

private:
    T* object_;
    PtrRefs* created_ = nullptr;
};

namespace io::stream {

inline constexpr const char* two_owners_message = "An object has two separate owners in one stream.";

// The per-stream registry of counted objects: for each object (by its most-derived address)
// the shared pointer and the Ptr that own it in this stream.
class BoostRegistry {
public:
    BoostRegistry() = default;
    virtual ~BoostRegistry();
    BoostRegistry(const BoostRegistry&) = delete;
    BoostRegistry& operator=(const BoostRegistry&) = delete;

    // A copy of the Ptr kept for the object at that address, empty when there is none.
    Ptr<Object> find_ref(const void* address) const;
    // A copy of the shared pointer kept for the object at that address, empty when none.
    std::shared_ptr<Object> find_shared(const void* address) const;
    // Keeps the shared pointer for its object; the Ptr is replaced only when it holds
    // another object.
    void add(const std::shared_ptr<Object>& shared, const Ptr<Object>& ref);
    // Whether a Ptr or shared pointer of this stream owns the object.
    bool owns(const Object* object) const;

    // Writers: the record of a Ptr or a shared pointer under the class name of its object.
    void write_ptr(OStream& out, const Ptr<Object>& p, const char* class_name);
    void write_shared(OStream& out, const std::shared_ptr<Object>& shared, const char* class_name);

    // Readers, after the object and its count block were read: the owner the new pointer
    // joins (empty for none). quiet: an exception is already passing, report nothing.
    Ptr<Object> settle_ptr(IStream& in, Object* object, void* count_word, PtrRefs* created, bool quiet);
    std::shared_ptr<Object> settle_shared(IStream& in, Object* object, void* count_word, PtrRefs* created,
                                          bool quiet);

private:
    struct Entry {
        std::shared_ptr<Object> shared;
        Ptr<Object> ref;
    };
    static const void* key_of(const Object* object) { return dynamic_cast<const void*>(object); }
    void write_counted(OStream& out, const Object* object, PtrRefs* block, const char* class_name);
    static bool written_plainly(OStream& out, const Object* object);
    // The checks common to both readers; the block to use (null when missing or refused).
    PtrRefs* checked_block(IStream& in, const void* key, void* count_word, PtrRefs* created, std::string& problem);
    // Both readers: the entry the object joins or starts, as a Ptr or (as_shared) a shared
    // pointer; null when the record fits no owner. Problems are reported unless quiet.
    const Entry* settle(IStream& in, Object* object, void* count_word, PtrRefs* created, bool quiet, bool as_shared);

    // By address: looked up, and walked only to give every reference back at the end.
    std::unordered_map<const void*, Entry> entries_;
    std::vector<PtrRefs*> created_;  // blocks made while reading, claimed or not
};

}  // namespace io::stream

namespace io {

template <class T>
OStream& operator<<(OStream& out, const Ptr<T>& p) {
    out.boost_registry().write_ptr(out, Ptr<Object>(p), out.typed_stream_name(p.pointer()));
    return out;
}

// The count block of a skipped object is read and passed over: the pointer reads as empty.
template <class T>
IStream& operator>>(IStream& in, Ptr<T>& p) {
    bool skipped = false;
    T* object = in.read_counted_object<T>(&skipped);
    RefsIoFactory<T> factory(object);
    void* word = nullptr;
    try {
        word = in.read_block(&factory);
    } catch (...) {
        const Ptr<Object> owner = in.boost_registry().settle_ptr(in, object, nullptr, factory.created(), true);
        p.assign(owner ? object : nullptr, owner.refs());
        throw;
    }
    const Ptr<Object> owner =
        in.boost_registry().settle_ptr(in, object, skipped ? nullptr : word, factory.created(), false);
    p.assign(owner ? object : nullptr, owner.refs());
    return in;
}

template <class T>
OStream& write_shared_ptr(OStream& out, const std::shared_ptr<T>& shared) {
    out.boost_registry().write_shared(out, std::shared_ptr<Object>(shared), out.typed_stream_name(shared.get()));
    return out;
}

template <class T>
IStream& read_shared_ptr(IStream& in, std::shared_ptr<T>& shared) {
    bool skipped = false;
    T* object = in.read_counted_object<T>(&skipped);
    RefsIoFactory<T> factory(object);
    void* word = nullptr;
    try {
        word = in.read_block(&factory);
    } catch (...) {
        const auto owner = in.boost_registry().settle_shared(in, object, nullptr, factory.created(), true);
        shared = owner ? std::shared_ptr<T>(owner, object) : std::shared_ptr<T>();
        throw;
    }
    const auto owner =
        in.boost_registry().settle_shared(in, object, skipped ? nullptr : word, factory.created(), false);
    shared = owner ? std::shared_ptr<T>(owner, object) : std::shared_ptr<T>();
    return in;
}

template <class T>
OStream& operator<<(OStream& out, const std::shared_ptr<T>& shared) {
    return write_shared_ptr(out, shared);
}

template <class T>
IStream& operator>>(IStream& in, std::shared_ptr<T>& shared) {
    return read_shared_ptr(in, shared);
}

}  // namespace io

}  // namespace tovek
