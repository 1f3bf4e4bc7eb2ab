#pragma once
// Node of the widget tree: an ordered list of child widgets (first drawn first, always in
// non-decreasing zOrder), a rectangle in the parent's coordinates, a dirty flag and the
// recursive update, draw and dirty-marking passes. The container does not own its
// children: whoever made a widget removes it and deletes it.
//
// Dirtiness climbs to the top-level ancestor; only the root (the container without a
// parent, in practice the widget manager) resolves overlaps between its children, so the
// manager redraws whole top-level widgets.
#include <cstdint>
#include <list>
#include <vector>

#include "framework/display/Rect.h"
#include "framework/widgets/WidgetFlags.h"

namespace Lumo {

class DrawnLook;
class Graphics;
class Widget;
class WidgetHost;
class WidgetManager;

class WidgetContainer {
public:
    using ChildList = std::list<Widget*>;

    WidgetContainer() = default;
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;
    // Children are not deleted; those still listed forget this container as their parent.
    virtual ~WidgetContainer();

    virtual Rect GetRect() const;
    // Overlap of both rectangles; touching edges do not intersect.
    virtual bool Intersects(const WidgetContainer* other) const;

    // Inserts the widget by zOrder at the end of the list and attaches it to this
    // container's manager. Nothing when it is already a child. A widget listed in another
    // container is taken out of it first; a container is never added into itself or
    // into its own subtree.
    virtual void AddChild(Widget* widget);
    // Detaches the widget from the manager and takes it out of the list; nothing when it
    // is not a child. The widget is not deleted.
    virtual void RemoveChild(Widget* widget);
    virtual bool HasChild(const Widget* widget) const;
    // The manager forgets the widget (hover, press, focus, modal base); empty here.
    virtual void DropWidgetReferences(Widget* widget);
    // Removes every child; with `recursive` each removed child empties itself the same way;
    // with `deleteWidgets` the removed widgets are deleted, through the application's
    // delete queue when this container is attached to a manager with an application.
    virtual void RemoveChildren(bool deleteWidgets, bool recursive);
    // The manager moves the focus; empty here.
    virtual void SetFocus(Widget* widget);
    // Walks this subtree depth-first in drawing order: true when `a` comes before `b` (or
    // is `b`), false when `b` comes first or neither is found.
    virtual bool IsDrawnBelow(const Widget* a, const Widget* b) const;
    // Marks this node and every node below it dirty (a full redraw).
    virtual void MarkTreeDirty();
    // Reordering keeps zOrder: a widget lands as close as zOrder allows to the end (raise),
    // the start (lower), just before `reference` (behind) or just after it (in front). A
    // reference that is not a child counts as the end. Nothing for a widget that is not a
    // child. The widget's OnOrderChanged follows.
    virtual void RaiseToTop(Widget* widget);
    virtual void LowerToBottom(Widget* widget);
    virtual void MoveBehind(Widget* widget, Widget* reference);
    virtual void MoveInFrontOf(Widget* widget, Widget* reference);
    // (x, y) plus the parent's screen position; the root gives its own (x, y).
    virtual Point GetScreenPosition() const;
    virtual void MarkChildDirty(Widget* child);
    virtual void MarkDirty();
    // As MarkChildDirty, and what lies below the child (the area it covered) is marked too.
    virtual void MarkChildDirtyWithOverlaps(Widget* child);
    virtual void MarkDirtyWithOverlaps();
    // Marks this node dirty as MarkDirty does, but notes only `area` (in this node's
    // coordinates) as changed: for a node whose drawing changed there alone.
    void MarkAreaDirty(const Rect& area);
    virtual void OnAttached(WidgetManager* newManager);
    virtual void OnDetached(WidgetManager* oldManager);
    // Counts the calls in updateTicks.
    virtual void Update();
    virtual void UpdateTree(LayerFlags* layerFlags);
    virtual void UpdatePartial(float fraction);
    virtual void UpdatePartialTree(LayerFlags* layerFlags, float fraction);
    // `graphics` is translated to this node's top-left corner.
    virtual void Draw(Graphics* graphics);
    virtual void DrawTree(LayerFlags* layerFlags, Graphics* graphics);
    virtual void SystemColorsChangedTree();
    virtual void SystemColorsChanged();
    // Adds what the node's own drawing shows (DrawnLook.h) and returns true; false (the
    // default) when it cannot tell, and the update pass then marks it at every update. Asked
    // only while the manager redraws in parts.
    virtual bool DescribeLook(DrawnLook& look) const;
    // After the look told changed: the areas of the node (its coordinates) where its drawing can
    // differ from the one of the update before; false (the default) for the whole node.
    virtual bool ChangedAreas(std::vector<Rect>& areas) const;
    // Compares the looks the update pass left to the draw (WidgetManager::looksComparedAtDraw)
    // and marks those that changed.
    void MarkChangedLooks();

    // Hit test among the children, topmost first: the deepest widget that takes the mouse
    // at (x, y) (this container's coordinates), with the point local to it. `flags` are the
    // flags in force for this container's parent. Null when nothing is hit.
    Widget* HitTestChildren(int x, int y, std::int32_t flags, int& localX, int& localY) const;

    const ChildList& GetChildren() const { return children_; }
    std::int32_t GetUpdateTicks() const { return updateTicks_; }

    // The tree's manager (the manager's own points to itself); null while detached.
    WidgetManager* manager = nullptr;
    // Null for the root and for a widget in no container.
    WidgetContainer* parent = nullptr;
    bool dirty = false;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // What lies below shows through it.
    bool translucent = false;
    // The node marks itself (MarkDirty, MarkAreaDirty) whenever its own drawing changes, so
    // the update pass leaves it alone under FlagMarkDirty (its children decide for themselves).
    bool reportsOwnChanges = false;
    // The draw pass may clip to the rectangle (when FlagClip is in force).
    bool clipToBounds = true;
    FlagsMod flagsMod;
    // Overlay priority of the node in the draw pass.
    std::int32_t drawPriority = 0;
    // Ordering key among siblings.
    std::int32_t zOrder = 0;

protected:
    // Puts the widget as close to `position` as keeps the list in zOrder.
    ChildList::iterator InsertByZOrder(ChildList::iterator position, Widget* widget);
    // Takes the child out of the list; a running update pass moves on to the next child.
    void TakeOutOfList(ChildList::iterator position);
    ChildList::iterator Find(const Widget* widget);
    bool IsRoot() const { return parent == nullptr; }

    ChildList children_;
    // Set when the child under updateCursor_ was removed or moved during a pass.
    bool updateCursorMoved_ = false;
    ChildList::iterator updateCursor_ = children_.end();
    // The manager's update count at the last call of Update.
    std::int32_t lastUpdateStamp_ = 0;
    std::int32_t updateTicks_ = 0;
    // The update pass compared the look (DescribeLook) at the last update and found this.
    bool lookCompared_ = false;
    // The update pass left the comparison of the look to the draw (MarkChangedLooks).
    bool lookDue_ = false;
    std::uint64_t lastLook_ = 0;

private:
    void TakeOutForReorder(Widget* widget, bool& found);
    void RemoveChildrenWith(bool deleteWidgets, bool recursive, WidgetHost* deleter);
    bool WalkDrawOrder(const Widget* a, const Widget* b, bool& result) const;
    // Under FlagMarkDirty, after the update: marks the node when its look differs from the
    // last one (or cannot be told any more).
    void MarkChangedLook();
};

}  // namespace Lumo
