#pragma once
// Ids for the skinned framework widgets of one class. Every object takes the next id (1, 2,
// ...; never reused) before its widget part is built, and the class's one shared listener
// routes each framework callback to the object by that id. An id no longer registered finds
// nothing.
#include <map>

namespace tovek::tandry {

class WidgetRegistryBase {
public:
    // Every registry that holds no object starts its ids at 1 again; one that still holds
    // objects goes on counting, so no id is given twice.
    static void reset_all_ids();

protected:
    WidgetRegistryBase();
    ~WidgetRegistryBase();
    WidgetRegistryBase(const WidgetRegistryBase&) = delete;
    WidgetRegistryBase& operator=(const WidgetRegistryBase&) = delete;

    virtual void reset_ids() = 0;
};

template <class Object, class Listener>
class WidgetRegistry : public WidgetRegistryBase {
public:
    int add(Object* object) {
        objects_[++counter_] = object;
        return counter_;
    }
    void remove(int id) { objects_.erase(id); }
    Object* find(int id) const {
        auto found = objects_.find(id);
        return found != objects_.end() ? found->second : nullptr;
    }
    Listener* listener() { return &listener_; }

private:
    void reset_ids() override {
        if (objects_.empty())
            counter_ = 0;
    }

    std::map<int, Object*> objects_;
    int counter_ = 0;
    Listener listener_;
};

}  // namespace tovek::tandry
