#pragma once
// The base of objects that carry a list of controllers (materials and mesh morphs): the list
// owns its controllers, binds each to this object and updates them with the animation time.
//
//     material.add_controller(Ptr<Controller>(new AlphaController));   // at the front
//     material.update(time);   // drops controllers flagged for removal, updates the rest
//
// Record: int32 entry count, then each controller, front to back, as an object record under
// its class name; reading appends at the back without clearing the list first. Every entry
// must be a new controller object: a reference to an object read before, or an object of
// another class, fails the stream.
//
// A copy copies every controller by its class name, front to back, and adds each at the
// front, so it holds them in the reverse order of its source.
#include <list>

#include "foundation/object_stream.h"
#include "foundation/ptr.h"
#include "tandry/a3d/controller.h"

namespace tovek::g {

// Holds the controller list.
class ControlledObjMixin {
public:
    ControlledObjMixin() = default;
    ControlledObjMixin(const ControlledObjMixin&) = delete;
    ControlledObjMixin& operator=(const ControlledObjMixin&) = delete;
    virtual ~ControlledObjMixin() = default;

    // Erases the first entry holding the controller; nothing when none does.
    virtual void remove_controller(const Controller* controller);

    const std::list<Ptr<Controller>>& controllers() const { return controllers_; }

protected:
    std::list<Ptr<Controller>> controllers_;
};

class ControlledObj : public io::Object, public ControlledObjMixin {
public:
    ControlledObj() = default;
    ControlledObj(const ControlledObj& other);
    ControlledObj& operator=(const ControlledObj&) = delete;
    ~ControlledObj() override = default;

    void write(io::OStream& out) const override;
    void read(io::IStream& in) override;

    // Binds the controller to this object and puts it at the front; its handle is its address.
    virtual Controller* add_controller(Ptr<Controller> controller);
    // From the front: empty entries are passed over, controllers flagged for removal erased,
    // every other one bound to this object and updated.
    virtual void update(float time);
};

}  // namespace tovek::g
