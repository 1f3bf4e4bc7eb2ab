/*
 * Runs short-lived animation steps and saves them. Finishing only sets a flag: draw skips the
 * controller from then on, and the list drops it on its next update. Reading fills temporaries
 * first and commits them at the end, so a damaged record leaves the old state in place.
 */
#include "game/zeda/controller.h"

#include <utility>

#include "foundation/shared_objects.h"
#include "game/world/record_checks.h"

namespace tovek::harvora {

void Controller::write(io::OStream& out) const { out << std::int32_t(0) << finished_; }

void Controller::read(io::IStream& in) {
    std::int32_t version = 0;
    if (!read_record_version(in, "Controller", 0, version)) return;
    bool finished = false;
    in >> finished;
    if (!in.failed()) finished_ = finished;
}

void ControllerList::add(std::shared_ptr<Controller> controller) {
    if (controller) controllers_.push_back(std::move(controller));
}

void ControllerList::update(float dt) {
    // Appending to a std::list keeps the iterator valid, so a controller added during this pass is
    // still reached by it. Calling clear from a controller's update would break the loop.
    for (auto it = controllers_.begin(); it != controllers_.end();) {
        if ((*it)->is_finished()) {
            it = controllers_.erase(it);
        } else {
            (*it)->update(dt);
            ++it;
        }
    }
}

void ControllerList::draw(Lumo::Graphics& graphics) {
    for (const std::shared_ptr<Controller>& controller : controllers_)
        if (!controller->is_finished()) controller->draw(graphics);
}

void write_controller_list(io::OStream& out, const ControllerList& list) {
    out << std::int32_t(0) << static_cast<std::int32_t>(list.controllers().size());
    for (const std::shared_ptr<Controller>& controller : list.controllers()) {
        io::write_shared_ptr(out, controller);
        // A failed stream ends the loop, as the count already written can no longer be met.
        if (!out.good()) break;
    }
}

void read_controller_list(io::IStream& in, ControllerList& list) {
    std::int32_t version = 0;
    if (!read_record_version(in, "Controller list", 0, version)) return;
    std::int32_t count = 0;
    // A shared object takes at least its two tags.
    if (!read_record_count(in, "Controller list", ControllerList::max_controllers, 8, count)) return;
    std::list<std::shared_ptr<Controller>> read;
    for (std::int32_t i = 0; i < count; ++i) {
        std::shared_ptr<Controller> controller;
        io::read_shared_ptr(in, controller);
        if (in.failed()) return;
        // Null entries are dropped here, so the loops above may dereference without a test.
        if (controller) read.push_back(std::move(controller));
    }
    list.controllers_ = std::move(read);
}

}  // namespace tovek::harvora
