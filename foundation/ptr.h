#pragma once
// Ptr: the library's counted pointer. An object pointer and a control block with two plain
// (not atomic) counts: the use count (Ptr values keeping the object alive) and the reference
// count (Ptr values keeping the block alive). A Ptr and its copies belong to one thread.
//
//     Ptr<Weapon> weapon(new Weapon);   // block with counts 1 and 1
//     Ptr<io::Object> any = weapon;     // upcast: same block, counts 2 and 2
//     weapon.reset();                   // counts 1 and 1; the object lives on in any
#include <concepts>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace tovek {

// The two counts. The use count is the first member, so its address is the block's identity
// in object streams (the "count word").
struct PtrRefsData {
    std::int32_t use_count;
    std::int32_t ref_count;
};

class PtrRefs : public PtrRefsData {
public:
    PtrRefs(std::int32_t use_count, std::int32_t ref_count) : PtrRefsData{use_count, ref_count} {}
    virtual ~PtrRefs() = default;
    PtrRefs(const PtrRefs&) = delete;
    PtrRefs& operator=(const PtrRefs&) = delete;

    // Deletes the object.
    virtual void dispose() = 0;
    // Deletes this block.
    virtual void destroy() { delete this; }
    // The address of the most-derived object, or null once it is disposed.
    virtual const void* object_address() const = 0;

    void add_ref() {
        ++use_count;
        ++ref_count;
    }
    // One Ptr lets go: the object goes with the last use, the block with the last reference.
    void release() {
        if (--use_count <= 0) dispose();
        if (--ref_count <= 0) destroy();
    }

    std::int32_t* use_count_word() { return &use_count; }
    // The block whose count word this is.
    static PtrRefs* from_use_count_word(void* word) {
        return static_cast<PtrRefs*>(reinterpret_cast<PtrRefsData*>(word));
    }
};

template <class T>
struct CheckedDeleter {
    void operator()(T* object) const {
        static_assert(sizeof(T) > 0, "deleting an object of incomplete type");
        delete object;
    }
};

template <class Pointer, class Deleter>
class PtrRefsImpl;

// The block over an object pointer; dispose() deletes the object and forgets it.
template <class T, class Deleter>
class PtrRefsImpl<T*, Deleter> : public PtrRefs {
public:
    PtrRefsImpl(std::int32_t use_count, std::int32_t ref_count, T* object)
        : PtrRefs(use_count, ref_count), object_(object) {}

    void dispose() override {
        T* object = object_;
        object_ = nullptr;
        deleter_(object);
    }
    const void* object_address() const override {
        if constexpr (std::is_polymorphic_v<T>) {
            return object_ ? dynamic_cast<const void*>(object_) : nullptr;
        } else {
            return object_;
        }
    }

private:
    T* object_;
    [[no_unique_address]] Deleter deleter_;
};

template <class T>
class Ptr {
public:
    Ptr() = default;
    // Takes the object over with a new block (counts 1 and 1).
    explicit Ptr(T* object) { reset(object); }
    Ptr(const Ptr& other) : object_(other.object_), refs_(other.refs_) {
        if (refs_) refs_->add_ref();
    }
    template <class U>
        requires std::convertible_to<U*, T*>
    Ptr(const Ptr<U>& other) : object_(other.pointer()), refs_(other.refs()) {
        if (refs_) refs_->add_ref();
    }
    Ptr(Ptr&& other) noexcept
        : object_(std::exchange(other.object_, nullptr)), refs_(std::exchange(other.refs_, nullptr)) {}
    Ptr& operator=(const Ptr& other) {
        Ptr copy(other);
        swap(copy);
        return *this;
    }
    Ptr& operator=(Ptr&& other) noexcept {
        Ptr moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~Ptr() { reset(); }

    T* pointer() const { return object_; }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool holds(const T* object) const { return object_ == object; }

    PtrRefs* refs() const { return refs_; }
    std::int32_t use_count() const { return refs_ ? refs_->use_count : 0; }
    std::int32_t ref_count() const { return refs_ ? refs_->ref_count : 0; }

    void reset() {
        PtrRefs* refs = std::exchange(refs_, nullptr);
        object_ = nullptr;
        if (refs) refs->release();
    }
    // Nothing when it already holds the object; otherwise lets go and takes the object over
    // with a new block.
    void reset(T* object) {
        if (holds(object)) return;
        reset();
        if (!object) return;
        try {
            refs_ = new PtrRefsImpl<T*, CheckedDeleter<T>>(1, 1, object);
        } catch (...) {
            CheckedDeleter<T>()(object);
            throw;
        }
        object_ = object;
    }
    // Nothing when it already holds the object (whatever the block); otherwise lets go and
    // joins the block (a new one when there is none).
    void assign(T* object, PtrRefs* block) {
        if (holds(object)) return;
        reset();
        if (!object) return;
        if (!block) {
            reset(object);
            return;
        }
        object_ = object;
        refs_ = block;
        block->add_ref();
    }
    // Lets go of the block without giving back a use: the block can no longer delete the
    // object, which then belongs to whoever else owns it.
    void give_up_reference() {
        PtrRefs* refs = std::exchange(refs_, nullptr);
        object_ = nullptr;
        if (refs && --refs->ref_count <= 0) refs->destroy();
    }

    void swap(Ptr& other) noexcept {
        std::swap(object_, other.object_);
        std::swap(refs_, other.refs_);
    }

private:
    T* object_ = nullptr;
    PtrRefs* refs_ = nullptr;
};

// Sets a block's use count to 0 for its life and puts the saved count back afterwards.
class ZeroCountGuard {
public:
    explicit ZeroCountGuard(PtrRefs* refs) : refs_(refs), saved_(refs ? refs->use_count : 0) {
        if (refs_) refs_->use_count = 0;
    }
    ~ZeroCountGuard() {
        if (refs_) refs_->use_count = saved_;
    }
    ZeroCountGuard(const ZeroCountGuard&) = delete;
    ZeroCountGuard& operator=(const ZeroCountGuard&) = delete;

private:
    PtrRefs* refs_;
    std::int32_t saved_;
};

}  // namespace tovek
