#pragma once
// The layout editor's list of rectangle holders shown on screen, and the listeners through
// which edited objects take keys and characters in place. Editable rectangles enter the list
// when they are made and leave when they go, while an instance is published; the application
// publishes one only when "app/@use_visual_property_holders" is on. The overlay that draws and
// moves the holders (TandryVisualHoldersManager::Impl) belongs to the layout editor
// (tandry/editor), which reaches this list and the listener table.
//
//     auto listener = std::make_shared<MyLabelListener>(this);
//     if (auto* editor = TandryVisualHoldersManager::instance())
//         editor->add_listener(&holder, listener);
#include <map>
#include <memory>
#include <vector>

namespace tovek::tandry {

class RectanglePropertyHolderBase;

// Told by the editor's overlay while the holder it is attached to is selected in the property
// window: the keys and characters typed, and the selection coming and going. Every notice does
// nothing here. The two flags say whether Control and Shift are held (Shift with the arrows
// moves the selection), so that an edited text can leave those keys alone.
class TandryVisualHoldersEventListener {
public:
    virtual ~TandryVisualHoldersEventListener() = default;

    // A virtual-key code.
    virtual void on_key_down(RectanglePropertyHolderBase* holder, int key);
    // A character from 32 up (control characters never arrive).
    virtual void on_char(RectanglePropertyHolderBase* holder, wchar_t character);
    virtual void on_holder_selected(RectanglePropertyHolderBase* holder);
    // Deselected, or the overlay was hidden.
    virtual void on_holder_deselected(RectanglePropertyHolderBase* holder);

    void set_ctrl_pressed(bool pressed) { ctrl_pressed_ = pressed; }
    bool ctrl_pressed() const { return ctrl_pressed_; }
    void set_shift_pressed(bool pressed) { shift_pressed_ = pressed; }
    bool shift_pressed() const { return shift_pressed_; }

private:
    bool ctrl_pressed_ = false;
    bool shift_pressed_ = false;
};

using VisualHoldersListenerPtr = std::shared_ptr<TandryVisualHoldersEventListener>;

class TandryVisualHoldersManager {
public:
    // The overlay widget that outlines and moves the holders; the layout editor defines it.
    class Impl;
    // A holder's listeners in the order they were attached, each once: the order they are told.
    using ListenerSet = std::vector<VisualHoldersListenerPtr>;
    // By address: looked up, and walked only to give every listener the same flag.
    using ListenerTable = std::map<RectanglePropertyHolderBase*, ListenerSet>;

    TandryVisualHoldersManager() = default;
    TandryVisualHoldersManager(const TandryVisualHoldersManager&) = delete;
    TandryVisualHoldersManager& operator=(const TandryVisualHoldersManager&) = delete;
    // A manager that goes while published is withdrawn (it is told nothing more).
    virtual ~TandryVisualHoldersManager();

    // The published manager, null while the editor is off.
    static TandryVisualHoldersManager* instance();
    // Publishes a manager or withdraws it (null); the manager it replaces is told.
    static void set_instance(TandryVisualHoldersManager* manager);

    // Takes an earlier entry of the holder out (it loses its listeners), then appends it: the
    // last holder is the topmost.
    void add_holder(RectanglePropertyHolderBase* holder);
    // Takes the holder out of the list and drops its listeners. The editor forgets a listed
    // holder (on_holder_removed); one that is not listed is otherwise ignored.
    void remove_holder(RectanglePropertyHolderBase* holder);
    const std::vector<RectanglePropertyHolderBase*>& holders() const { return holders_; }
    // Moves a listed holder to the bottom (the start of the list) or to the top (the end).
    void lower_holder(RectanglePropertyHolderBase* holder);
    void raise_holder(RectanglePropertyHolderBase* holder);

    // Attaches a listener to a holder, registered or not yet, once; it takes the Control flag.
    void add_listener(RectanglePropertyHolderBase* holder, const VisualHoldersListenerPtr& listener);
    // The holder's listeners, null when it has none.
    const ListenerSet* listeners_of(RectanglePropertyHolderBase* holder) const;
    const ListenerTable& listeners() const { return listeners_; }

    // Whether Control is held while the editor has the keyboard; passed to every listener.
    bool ctrl_held() const { return ctrl_held_; }
    void set_ctrl_held(bool held);

protected:
    // A listed holder left: the editor forgets it (its moves, hover and drag).
    virtual void on_holder_removed(RectanglePropertyHolderBase* holder) { (void)holder; }
    // The manager was published and another manager (or none) takes its place.
    virtual void on_withdrawn() {}

private:
    std::vector<RectanglePropertyHolderBase*> holders_;
    ListenerTable listeners_;
    bool ctrl_held_ = false;
};

}  // namespace tovek::tandry
