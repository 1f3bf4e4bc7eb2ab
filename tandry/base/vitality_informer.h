#pragma once
// Liveness records for objects that others refer to weakly. The owner derives from
// VitalityInformer; a LivenessRef taken from it answers whether the owner's destructor has
// run. The shared record exists only once a reference has been asked for, so objects nobody
// refers to weakly pay one null pointer.
//
//     LivenessRef<Control> ref(control);
//     delete control;
//     ref.get();  // null
#include <utility>

namespace tovek::tandry {

class VitalityInformer {
public:
    struct Record {
        int use_count = 0;
        bool alive = false;
    };

    VitalityInformer() = default;
    // A copy is a different object with its own liveness.
    VitalityInformer(const VitalityInformer&) {}
    VitalityInformer& operator=(const VitalityInformer&) { return *this; }
    ~VitalityInformer();

    // Takes one use of the record for the caller, creating it {2, true} on first demand.
    Record* acquire_record();
    // Gives one use back; the record is freed at 0.
    static void release_record(Record* record);

private:
    Record* record_ = nullptr;
};

// Yields the object only while its destructor has not run.
template <class T>
class LivenessRef {
public:
    LivenessRef() = default;
    explicit LivenessRef(T* object)
        : record_(object ? static_cast<VitalityInformer*>(object)->acquire_record() : nullptr), object_(object) {}
    LivenessRef(const LivenessRef& other) : record_(other.record_), object_(other.object_) {
        if (record_) ++record_->use_count;
    }
    LivenessRef(LivenessRef&& other) noexcept : record_(other.record_), object_(other.object_) {
        other.record_ = nullptr;
        other.object_ = nullptr;
    }
    LivenessRef& operator=(LivenessRef other) noexcept {
        std::swap(record_, other.record_);
        std::swap(object_, other.object_);
        return *this;
    }
    ~LivenessRef() { VitalityInformer::release_record(record_); }

    T* get() const { return record_ && record_->alive ? object_ : nullptr; }
    bool alive() const { return get() != nullptr; }

private:
    VitalityInformer::Record* record_ = nullptr;
    T* object_ = nullptr;
};

}  // namespace tovek::tandry
