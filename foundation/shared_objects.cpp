/*
 * Keeps one owner entry per counted object of a stream, so that repeated records join the same
 * owner and conflicting ones fail. Writers check or add the entry, then write_counted puts out the
 * object followed by its count word. Both readers go through settle, which checks the block and
 * then joins or starts an entry. The entries hold real references, so an object stays alive, and
 * its address stays unique, until the registry is destroyed.
 */
#include "foundation/shared_objects.h"

#include <string>

#include "foundation/stream_registry.h"

namespace tovek {

namespace io {
const char counted_block_kind_token = 0;
}

namespace io::stream {

namespace {

constexpr const char* two_owners = two_owners_message;

}  // namespace

BoostRegistry::~BoostRegistry() {
    // Blocks that no Ptr took (refused or orphaned records) go first; every block a Ptr took
    // is still held by an entry here, so its counts can be read.
    for (PtrRefs* block : created_) {
        // Blocks made while reading start with both counts 0, so a reference count still at 0
        // means that no Ptr joined. destroy() deletes the block alone, not the object.
        if (block->ref_count <= 0) block->destroy();
    }
    // The Ptr of a shared entry never gives its use back, so its block cannot delete the
    // object that the shared pointer owns.
    for (auto& [key, entry] : entries_) {
        // For a lone entry the counts go from 1 and 1 to 1 and 0: the block is deleted without
        // dispose(). The object then goes with its last shared pointer, at the earliest in clear()
        // below.
        if (entry.shared) {
            entry.ref.give_up_reference();
        } else {
            entry.ref.reset();
        }
    }
    entries_.clear();
}

// The address must be that of the most-derived object, as key_of gives it; a base subobject's
// address can differ and find nothing.
Ptr<Object> BoostRegistry::find_ref(const void* address) const {
    auto found = entries_.find(address);
    return found == entries_.end() ? Ptr<Object>() : found->second.ref;
}

std::shared_ptr<Object> BoostRegistry::find_shared(const void* address) const {
    auto found = entries_.find(address);
    return found == entries_.end() ? std::shared_ptr<Object>() : found->second.shared;
}

void BoostRegistry::add(const std::shared_ptr<Object>& shared, const Ptr<Object>& ref) {
    Entry& entry = entries_[key_of(shared.get())];
    entry.shared = shared;
    if (!entry.ref.holds(ref.pointer())) entry.ref = ref;
}

bool BoostRegistry::owns(const Object* object) const { return object && entries_.count(key_of(object)) != 0; }

// A plain record of the object came first: a reader hands that object out to its caller and
// then refuses the counted pointer, so the stream could not be loaded.
bool BoostRegistry::written_plainly(OStream& out, const Object* object) {
    return out.registry() && out.registry()->is_written(object);
}

void BoostRegistry::write_counted(OStream& out, const Object* object, PtrRefs* block, const char* class_name) {
    if (!class_name) {
        out.fail("Object of a class without a stream name.");
        return;
    }
    out.write_object(object, class_name, false);
    // A use count of 3 reads as 0 during the write and is 3 again afterwards, also when
    // write_block throws. No Ptr of this block may be released in between: the count would drop
    // below 0 and the object would be deleted.
    const ZeroCountGuard guard(block);
    out.write_block(block->use_count_word(), sizeof(std::int32_t), "long", false);
}

void BoostRegistry::write_ptr(OStream& out, const Ptr<Object>& p, const char* class_name) {
    if (!p) {
        out.write_object(nullptr, "", false);
        out.write_block(nullptr, sizeof(std::int32_t), "long", false);
        return;
    }
    const void* key = key_of(p.pointer());
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        if (written_plainly(out, p.pointer())) {
            out.fail(two_owners);
            return;
        }
        // The empty shared pointer marks the object as owned by Ptr values; later records are
        // checked against that.
        entries_.emplace(key, Entry{{}, p});
    } else if (found->second.shared || found->second.ref.refs() != p.refs()) {
        // Two Ptr values over one object but with different blocks would each delete it, so they
        // count as two owners.
        out.fail(two_owners);
        return;
    }
    write_counted(out, p.pointer(), p.refs(), class_name);
}

void BoostRegistry::write_shared(OStream& out, const std::shared_ptr<Object>& shared, const char* class_name) {
    if (!shared) {
        write_ptr(out, Ptr<Object>(), "");
        return;
    }
    const void* key = key_of(shared.get());
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        if (written_plainly(out, shared.get())) {
            out.fail(two_owners);
            return;
        }
        Entry entry;
        entry.shared = shared;
        // This Ptr only supplies a block with a count word to write. It does not own the object,
        // which is why the destructor makes it give up its reference instead of releasing it.
        entry.ref.reset(shared.get());
        found = entries_.emplace(key, std::move(entry)).first;
    } else if (!found->second.shared || found->second.shared.owner_before(shared) ||
               shared.owner_before(found->second.shared)) {
        // Reached when Ptr values own the object or when the two shared pointers have separate
        // control blocks; owner_before is false both ways only for pointers that share ownership.
        out.fail(two_owners);
        return;
    }
    write_counted(out, shared.get(), found->second.ref.refs(), class_name);
}

PtrRefs* BoostRegistry::checked_block(IStream& in, const void* key, void* count_word, PtrRefs* created,
                                      std::string& problem) {
    if (!count_word) {
        // A stream that has already failed keeps its first reason.
        if (!in.failed()) problem = "An object without its count block.";
        return nullptr;
    }
    PtrRefs* block = PtrRefs::from_use_count_word(count_word);
    if (block == created) {
        // Writers store 0; a damaged word must not unbalance the counts.
        block->use_count = 0;
        return block;
    }
    // The word belongs to a block from an earlier record, which must be over this same object.
    if (block->object_address() != key) {
        problem = "A count block of another object.";
        return nullptr;
    }
    return block;
}

const BoostRegistry::Entry* BoostRegistry::settle(IStream& in, Object* object, void* count_word, PtrRefs* created,
                                                  bool quiet, bool as_shared) {
    // Recorded before any check, so that a block refused below is still deleted by the destructor.
    if (created) created_.push_back(created);
    std::string problem;
    const Entry* settled = nullptr;
    if (!object) {
        if (count_word) problem = "A count block without its object.";
    } else {
        const void* key = key_of(object);
        PtrRefs* block = checked_block(in, key, count_word, created, problem);
        auto found = entries_.find(key);
        if (found != entries_.end()) {
            // A block newly made for an object that already has an entry also ends here, since it
            // differs from the entry's block. The entry stays the owner and the new pointer reads
            // as empty.
            const Entry& entry = found->second;
            // An object has one kind of owner in a stream, with one count block.
            if (static_cast<bool>(entry.shared) != as_shared || (block && block != entry.ref.refs())) {
                problem = two_owners;
            } else {
                settled = &entry;
            }
        } else {
            Entry& entry = entries_[key];
            // A new block goes from counts 0 and 0 to 1 and 1. When the block is missing or
            // refused, assign makes one, so the object has an owner even though the read fails.
            entry.ref.assign(object, block);
            if (as_shared) entry.shared = std::shared_ptr<Object>(object);
            // Pointers to unordered_map elements survive rehashing, so the entry can be returned
            // by address.
            settled = &entry;
        }
    }
    if (!problem.empty() && !quiet) in.fail(problem);
    return settled;
}

Ptr<Object> BoostRegistry::settle_ptr(IStream& in, Object* object, void* count_word, PtrRefs* created, bool quiet) {
    const Entry* entry = settle(in, object, count_word, created, quiet, false);
    return entry ? entry->ref : Ptr<Object>();
}

std::shared_ptr<Object> BoostRegistry::settle_shared(IStream& in, Object* object, void* count_word, PtrRefs* created,
                                                     bool quiet) {
    const Entry* entry = settle(in, object, count_word, created, quiet, true);
    return entry ? entry->shared : std::shared_ptr<Object>();
}

}  // namespace io::stream

}  // namespace tovek
