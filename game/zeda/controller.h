#pragma once
// A controller is a small animation step that runs for a while on the update clock and then
// finishes; a ControllerList advances, draws and drops them. The farm keeps one list (saved
// with the farm) for the flights of dropped things; the shop keeps its own for popups.
//
//     list.add(std::make_shared<DropProductController>(drop_point, landing_point));
//     list.update(dt);       // drops what finished on the pass before, advances the rest
//
// Record of the base: int32 version 0, then the finished flag (one byte). The list's record:
// int32 version 0, then an int32 count (-2 first announces the real count) and each controller
// as a shared object of the stream (one that the stream wrote before is a reference to it).
#include <cstdint>
#include <list>
#include <memory>

#include "foundation/object_stream.h"

namespace Lumo {
class Graphics;
}

namespace tovek::harvora {

class Controller : public io::Object {
public:
    Controller() = default;
    Controller(const Controller&) = default;
    Controller& operator=(const Controller&) = default;

    void write(io::OStream& out) const override;
    // A version newer than 0 fails the stream; the flag then stays as it was.
    void read(io::IStream& in) override;

    virtual void update(float dt) = 0;
    virtual void draw(Lumo::Graphics& graphics) { (void)graphics; }

    void finish() { finished_ = true; }
    bool is_finished() const { return finished_; }

private:
    bool finished_ = false;
};

class ControllerList {
public:
    // Most controllers a record may hold.
    static constexpr std::int32_t max_controllers = 65536;

    // Appends it; nothing for null.
    void add(std::shared_ptr<Controller> controller);
    // In order: a controller that is finished is removed, every other is updated. One that
    // finishes now stays until the next pass.
    void update(float dt);
    // Draws every controller that has not finished, in order.
    void draw(Lumo::Graphics& graphics);
    void clear() { controllers_.clear(); }

    const std::list<std::shared_ptr<Controller>>& controllers() const { return controllers_; }
    std::size_t size() const { return controllers_.size(); }
    bool empty() const { return controllers_.empty(); }

private:
    friend void read_controller_list(io::IStream& in, ControllerList& list);

    std::list<std::shared_ptr<Controller>> controllers_;
};

void write_controller_list(io::OStream& out, const ControllerList& list);
// Replaces the list, or fails the stream with a clear error and leaves it as it was: a version
// newer than 0, a count beyond the bytes left or max_controllers, an object that is no
// controller, a damaged controller. An empty entry (an object of a class the program does not
// know, skipped by the stream) is left out.
void read_controller_list(io::IStream& in, ControllerList& list);

}  // namespace tovek::harvora
