/*
 * Keeps a list of owned controllers with the object they act on, through copying, saving, loading
 * and updating. Entries may be null: copying drops them, writing and reading preserve them, and
 * updating steps over them. Reading does not bind the controllers to this object; update() does
 * that before it runs each one.
 */
#include "tandry/a3d/controlled_obj.h"

#include <cstdint>
#include <string>

#include "foundation/object_copy.h"
#include "foundation/shared_objects.h"

namespace tovek::g {

void ControlledObjMixin::remove_controller(const Controller* controller) {
    for (auto entry = controllers_.begin(); entry != controllers_.end(); ++entry) {
        if (entry->get() == controller) {
            controllers_.erase(entry);
            // The erased iterator is no longer valid, so the loop must end here.
            return;
        }
    }
}

ControlledObj::ControlledObj(const ControlledObj& other) : io::Object(other), ControlledObjMixin() {
    // Controllers copied now find this object as the copy of the one they control.
    CopyScope scope;
    scope.registry().add(&other, this);
    for (const Ptr<Controller>& controller : other.controllers_) {
        if (!controller) continue;
        Ptr<Controller> copy(static_cast<Controller*>(copy_object(*controller)));
        // During construction this virtual call reaches the version in this class, not an override
        // in a derived one.
        add_controller(std::move(copy));
    }
}

void ControlledObj::write(io::OStream& out) const {
    // The count includes null entries, since each of them is written as a record too.
    out << static_cast<std::int32_t>(controllers_.size());
    for (const Ptr<Controller>& controller : controllers_) {
        out.write_object(controller.get());
        if (!out.good()) break;
    }
}

void ControlledObj::read(io::IStream& in) {
    std::int32_t count = 0;
    in >> count;
    for (std::int32_t i = 0; i < count && !in.failed(); ++i) {
        const io::IStream::ObjectRead read = in.read_object_record(nullptr);
        if (!read.object) {
            // A null object means either a failed read or a stored empty entry; only the stream's
            // state tells them apart.
            if (in.failed()) return;
            controllers_.emplace_back();
            continue;
        }
        if (!read.created) {
            in.fail("A controller list names an object read before.");
            return;
        }
        // A new object is taken over even when the stream failed inside it, so it is not lost.
        auto* controller = dynamic_cast<Controller*>(read.object);
        if (!controller) {
            in.reject_object(read);
            return;
        }
        if (!in.hand_out(read)) return;
        controllers_.emplace_back(controller);
    }
}

Controller* ControlledObj::add_controller(Ptr<Controller> controller) {
    // The address is taken first because the move below gives the pointer away.
    Controller* handle = controller.get();
    if (handle) handle->set_target(this);
    controllers_.push_front(std::move(controller));
    return handle;
}

void ControlledObj::update(float time) {
    for (auto entry = controllers_.begin(); entry != controllers_.end();) {
        Controller* controller = entry->get();
        if (!controller) {
            ++entry;
        } else if (controller->remove_flag()) {
            // Erasing returns the following entry, so there is no increment: with A, flagged B and
            // C, the loop goes on at C.
            entry = controllers_.erase(entry);
        } else {
            // Binding on every pass covers controllers that read() put in the list without a
            // target.
            controller->set_target(this);
            controller->update(time);
            ++entry;
        }
    }
}

}  // namespace tovek::g
