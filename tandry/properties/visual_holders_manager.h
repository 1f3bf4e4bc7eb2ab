#pragma once
// The layout editor's list of rectangle holders shown on screen. Editable rectangles enter it
// when they are made and leave when they go, while an instance is published; the application
// publishes one only when "app/@use_visual_property_holders" is on. The overlay that draws and
// moves them builds on this list.
#include <vector>

namespace tovek::tandry {

class RectanglePropertyHolderBase;

class TandryVisualHoldersManager {
public:
    virtual ~TandryVisualHoldersManager() = default;

    // The published manager, null while the editor is off.
    static TandryVisualHoldersManager* instance();
    static void set_instance(TandryVisualHoldersManager* manager);

    // Removes an earlier entry of the holder, then appends it.
    void add_holder(RectanglePropertyHolderBase* holder);
    // Takes the holder out of the list (and out of the editor's selection); one that is not
    // listed is ignored.
    void remove_holder(RectanglePropertyHolderBase* holder);
    const std::vector<RectanglePropertyHolderBase*>& holders() const { return holders_; }

protected:
    // The editor forgets a holder that leaves (its selection).
    virtual void on_holder_removed(RectanglePropertyHolderBase* holder) { (void)holder; }

private:
    std::vector<RectanglePropertyHolderBase*> holders_;
};

}  // namespace tovek::tandry
