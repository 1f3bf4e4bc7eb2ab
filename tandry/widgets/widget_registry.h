#pragma once
// Ids for the skinned framework widgets of one class. Every object takes the next id (1, 2,
// ...; never reused) before its widget part is built, and the class's one shared listener
// routes each framework callback to the object by that id. An id no longer registered finds
// nothing. A class's registry is process-wide (the listener's address is handed to framework
// widgets, which may outlive a library state); only where its counting starts belongs to the
// state.
#include <map>

namespace tovek::tandry {

class WidgetRegistryBase {
protected:
    WidgetRegistryBase() = default;
    ~WidgetRegistryBase() = default;
    WidgetRegistryBase(const WidgetRegistryBase&) = delete;
    WidgetRegistryBase& operator=(const WidgetRegistryBase&) = delete;

    // The next id. Under a library state the registry has not counted in yet (a fresh one)
    // and holding no object, the ids start at 1 again; one that still holds objects goes on
    // counting, so no id is given twice.
    int next_id();
    virtual bool holds_objects() const = 0;

private:
    int counter_ = 0;
};

template <class Object, class Listener>
class WidgetRegistry : public WidgetRegistryBase {
public:
    int add(Object* object) {
        const int id = next_id();
        objects_[id] = object;
        return id;
    }
    void remove(int id) { objects_.erase(id); }
    Object* find(int id) const {
        auto found = objects_.find(id);
        return found != objects_.end() ? found->second : nullptr;
    }
    Listener* listener() { return &listener_; }

private:
    bool holds_objects() const override { return !objects_.empty(); }

    std::map<int, Object*> objects_;
    Listener listener_;
};

}  // namespace tovek::tandry
