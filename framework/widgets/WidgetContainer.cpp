/*
 * Maintains the widget tree and walks it to update, draw, hit-test and mark areas for redrawing.
 * The child list runs from bottom to top in zOrder, so updating and drawing go forward through it
 * and hit testing goes backward. Dirty marks climb from a widget through its parents, and
 * overlapping siblings are marked at the root. Updates and draws descend with a shared LayerFlags,
 * which each container modifies for its subtree and then restores. Callbacks may change the list
 * during a walk, so the draw, attach and detach walks use snapshots, while the update walks use a
 * member cursor that removals push forward.
 */
#include "framework/widgets/WidgetContainer.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "framework/display/Graphics.h"
#include "framework/display/DrawnLook.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

namespace Lumo {

namespace {

// Edges that only touch do not intersect: a rectangle at 0 of width 10 and another at 10 fail the
// test 10 < 10.
bool RectsIntersect(const Rect& a, const Rect& b)
{
    return a.x < b.x + b.width && a.y < b.y + b.height && b.x < a.x + a.width && b.y < a.y + a.height;
}

// A mark started on `widget`: the widget notes its area with the manager, the marks it passes
// up the tree and on to overlapping siblings note nothing more.
class MarkScope {
public:
    // Only the outermost mark finds markingDamage clear and keeps the manager. A nested scope
    // holds null, so it notes nothing and its destructor leaves the flag up for the outer mark
    // still running.
    MarkScope(WidgetManager* manager, const WidgetContainer* widget)
        : manager_(manager != nullptr && !manager->markingDamage ? manager : nullptr)
    {
        if (manager_ == nullptr)
            return;
        manager_->NoteDamage(widget);
        manager_->markingDamage = true;
    }
    ~MarkScope()
    {
        if (manager_ != nullptr)
            manager_->markingDamage = false;
    }
    MarkScope(const MarkScope&) = delete;
    MarkScope& operator=(const MarkScope&) = delete;

private:
    WidgetManager* manager_;
};

}  // namespace

// Children are cut loose, not deleted. Without this, a child destroyed later would call
// RemoveChild on a container that no longer exists.
WidgetContainer::~WidgetContainer()
{
    for (Widget* child : children_)
        child->parent = nullptr;
}

Rect WidgetContainer::GetRect() const { return Rect(x, y, width, height); }

bool WidgetContainer::Intersects(const WidgetContainer* other) const
{
    return RectsIntersect(GetRect(), other->GetRect());
}

WidgetContainer::ChildList::iterator WidgetContainer::Find(const Widget* widget)
{
    return std::find(children_.begin(), children_.end(), widget);
}

bool WidgetContainer::HasChild(const Widget* widget) const
{
    return std::find(children_.begin(), children_.end(), widget) != children_.end();
}

// Keeps the list ascending in zOrder while staying as near to position as that allows. It searches
// forward for the first child not below z, and steps back if the children before it are higher.
// With orders 0, 0, 5, a new 0 placed from the end steps back over the 5 and lands above its
// equals; placed from the beginning it lands below them. A new 5 placed from the beginning goes
// just under the existing 5.
WidgetContainer::ChildList::iterator WidgetContainer::InsertByZOrder(ChildList::iterator position, Widget* widget)
{
    const std::int32_t z = widget->zOrder;
    auto it = position;
    for (; it != children_.end(); ++it) {
        if ((*it)->zOrder >= z) {
            if (it == children_.begin() || (*std::prev(it))->zOrder <= z)
                return children_.insert(it, widget);
            break;
        }
    }
    while (it != children_.begin() && (*std::prev(it))->zOrder > z)
        --it;
    return children_.insert(it, widget);
}

void WidgetContainer::TakeOutOfList(ChildList::iterator position)
{
    // The child being removed may be the one an update walk stands on. The cursor moves on before
    // the erase makes its position invalid, and the flag tells the walk not to advance again,
    // which would skip a sibling.
    if (position == updateCursor_) {
        ++updateCursor_;
        updateCursorMoved_ = true;
    }
    children_.erase(position);
}

void WidgetContainer::AddChild(Widget* widget)
{
    if (widget == nullptr || HasChild(widget))
        return;
    // Adding the container to itself or to one of its descendants would close a loop, and walks up
    // the parents would never end.
    for (const WidgetContainer* node = this; node != nullptr; node = node->parent) {
        if (node == widget)
            return;
    }
    if (widget->parent != nullptr)
        widget->parent->RemoveChild(widget);

    InsertByZOrder(children_.end(), widget);
    // Manager and parent are set before OnAttached and the mark, since both work through them.
    widget->manager = manager;
    widget->parent = this;
    if (manager != nullptr) {
        widget->OnAttached(manager);
        widget->MarkDirtyWithOverlaps();
        manager->RecomputeHover();
    }
    MarkDirty();
}

void WidgetContainer::RemoveChild(Widget* widget)
{
    if (!HasChild(widget))
        return;
    // What it covered shows again.
    if (widget->visible && manager != nullptr)
        manager->NoteDamage(widget);
    // Detaching comes while the parent link still stands, because its dirty mark climbs through
    // that link.
    widget->DetachFromManager();
    widget->parent = nullptr;
    // Detaching runs callbacks that may have changed the list: look the widget up again.
    auto it = Find(widget);
    if (it != children_.end())
        TakeOutOfList(it);
}

void WidgetContainer::DropWidgetReferences(Widget*) {}

void WidgetContainer::RemoveChildren(bool deleteWidgets, bool recursive)
{
    // Looked up once and handed down the recursion: a removed child has lost its manager, so its
    // own children could not find the application from there.
    WidgetHost* deleter = manager != nullptr ? manager->app : nullptr;
    RemoveChildrenWith(deleteWidgets, recursive, deleter);
}

void WidgetContainer::RemoveChildrenWith(bool deleteWidgets, bool recursive, WidgetHost* deleter)
{
    while (!children_.empty()) {
        Widget* child = children_.front();
        RemoveChild(child);
        // Empties the child before it is handed over for deletion. Without recursion its children
        // are merely orphaned by its destructor.
        if (recursive)
            child->RemoveChildrenWith(deleteWidgets, recursive, deleter);
        if (deleteWidgets) {
            // The removed widget may be the one whose handler is running: hand it to the
            // application's delete queue when there is one.
            if (deleter != nullptr)
                deleter->ScheduleDelete(child);
            else
                delete child;
        }
    }
}

void WidgetContainer::SetFocus(Widget*) {}

// Visits each child before its subtree, the order in which they are drawn. The return value says
// that a or b was met and ends the search; result says whether it was a.
bool WidgetContainer::WalkDrawOrder(const Widget* a, const Widget* b, bool& result) const
{
    for (const Widget* child : children_) {
        if (child == a) {
            result = true;
            return true;
        }
        if (child == b) {
            result = false;
            return true;
        }
        if (child->WalkDrawOrder(a, b, result))
            return true;
    }
    return false;
}

// False when neither widget is in this subtree. When only a is there the answer is true, so the
// caller has to know that both are present.
bool WidgetContainer::IsDrawnBelow(const Widget* a, const Widget* b) const
{
    bool result = false;
    WalkDrawOrder(a, b, result);
    return result;
}

void WidgetContainer::MarkTreeDirty()
{
    if (manager != nullptr)
        manager->NoteDamage(this);
    MarkDirty();
    for (Widget* child : children_) {
        // With the flag already up, the child's own MarkDirty stops in MarkChildDirty instead of
        // climbing the tree again; its area is still noted.
        child->dirty = true;
        child->MarkTreeDirty();
    }
}

// Takes the widget out of the list only: it keeps its parent, manager and focus, unlike after
// RemoveChild.
void WidgetContainer::TakeOutForReorder(Widget* widget, bool& found)
{
    auto it = Find(widget);
    found = it != children_.end();
    if (found)
        TakeOutOfList(it);
}

void WidgetContainer::RaiseToTop(Widget* widget)
{
    bool found = false;
    TakeOutForReorder(widget, found);
    if (!found)
        return;
    InsertByZOrder(children_.end(), widget);
    widget->OnOrderChanged();
}

void WidgetContainer::LowerToBottom(Widget* widget)
{
    bool found = false;
    TakeOutForReorder(widget, found);
    if (!found)
        return;
    InsertByZOrder(children_.begin(), widget);
    widget->OnOrderChanged();
}

void WidgetContainer::MoveBehind(Widget* widget, Widget* reference)
{
    bool found = false;
    TakeOutForReorder(widget, found);
    if (!found)
        return;
    // A reference that is not a child gives the end of the list, so the widget goes to the top of
    // its zOrder. The zOrder also wins over the reference when the two differ.
    InsertByZOrder(Find(reference), widget);
    widget->OnOrderChanged();
}

void WidgetContainer::MoveInFrontOf(Widget* widget, Widget* reference)
{
    bool found = false;
    TakeOutForReorder(widget, found);
    if (!found)
        return;
    auto it = Find(reference);
    if (it != children_.end())
        ++it;
    InsertByZOrder(it, widget);
    widget->OnOrderChanged();
}

Point WidgetContainer::GetScreenPosition() const
{
    // Positions are relative to the parent, so they add up: a widget at 5 in a panel at 20 under a
    // root at 0 is at 25.
    Point p{x, y};
    if (parent != nullptr) {
        const Point above = parent->GetScreenPosition();
        p.x += above.x;
        p.y += above.y;
    }
    return p;
}

void WidgetContainer::MarkDirty()
{
    const MarkScope scope(manager, this);
    if (parent != nullptr)
        parent->MarkChildDirty(static_cast<Widget*>(this));
    else
        dirty = true;
}

void WidgetContainer::MarkAreaDirty(const Rect& area)
{
    if (manager == nullptr || manager->markingDamage) {
        MarkDirty();
        return;
    }
    // Notes just the area and raises the flag by hand; otherwise the scope inside MarkDirty would
    // note the whole widget.
    manager->NoteDamageArea(this, area);
    manager->markingDamage = true;
    MarkDirty();
    manager->markingDamage = false;
}

void WidgetContainer::MarkDirtyWithOverlaps()
{
    const MarkScope scope(manager, this);
    if (parent != nullptr)
        parent->MarkChildDirtyWithOverlaps(static_cast<Widget*>(this));
    else
        dirty = true;
}

void WidgetContainer::MarkChildDirty(Widget* child)
{
    const MarkScope scope(manager, child);
    if (child->dirty)
        return;
    MarkDirty();
    // Set before the siblings are visited: overlapping siblings mark each other through this
    // method, and the flag is what ends that recursion.
    child->dirty = true;
    if (!IsRoot())
        return;
    // What lies under a translucent child shows through it, so the siblings below must be redrawn
    // too; for other children those above are enough.
    if (child->translucent) {
        MarkChildDirtyWithOverlaps(child);
        return;
    }
    auto it = Find(child);
    if (it == children_.end())
        return;
    for (++it; it != children_.end(); ++it) {
        Widget* above = *it;
        if (above->visible && above->Intersects(child))
            MarkChildDirty(above);
    }
}

void WidgetContainer::MarkChildDirtyWithOverlaps(Widget* child)
{
    const MarkScope scope(manager, child);
    MarkDirtyWithOverlaps();
    child->dirty = true;
    if (!IsRoot())
        return;
    auto self = Find(child);
    if (self == children_.end())
        return;

    // Below: what the child covered shows again, down to the first opaque sibling that
    // covers the whole (on-screen part of the) area.
    const Rect area = child->GetRect().Intersection(Rect(0, 0, width, height));
    // The last pixel inside, as Contains excludes the far edge: an area at 10 of width 20 ends at
    // 29, and testing 30 would reject a sibling of exactly the same rectangle.
    const int right = area.x + area.width - 1;
    const int bottom = area.y + area.height - 1;
    for (auto it = self; it != children_.begin();) {
        --it;
        Widget* below = *it;
        if (!below->visible)
            continue;
        // Two opposite corners inside a rectangle mean the whole area is inside. Nothing under
        // this sibling can show there, so the search stops.
        if (below->IsOpaque() && below->Contains(area.x, area.y) && below->Contains(right, bottom)) {
            below->MarkDirty();
            break;
        }
        if (below->Intersects(child))
            MarkChildDirty(below);
    }
    // Above: everything drawn over the area is drawn again.
    for (auto it = self; it != children_.end(); ++it) {
        Widget* above = *it;
        if (above->visible && above->Intersects(child))
            MarkChildDirty(above);
    }
}

void WidgetContainer::OnAttached(WidgetManager* newManager)
{
    // The callbacks may change the list; walk a snapshot.
    const ChildList snapshot = children_;
    for (Widget* child : snapshot) {
        child->manager = newManager;
        child->OnAttached(newManager);
    }
    MarkDirty();
}

void WidgetContainer::OnDetached(WidgetManager* oldManager)
{
    const ChildList snapshot = children_;
    for (Widget* child : snapshot) {
        oldManager->DropWidgetReferences(child);
        child->OnDetached(oldManager);
        child->manager = nullptr;
    }
    if (oldManager->popupWidget == this)
        oldManager->popupWidget = nullptr;
}

void WidgetContainer::Update() { ++updateTicks_; }

void WidgetContainer::UpdateTree(LayerFlags* layerFlags)
{
    // Only the two flag words are restored at the end. aboveModal stays set once the modal base is
    // met, so it holds for the widgets visited after it.
    const LayerFlags saved = *layerFlags;
    layerFlags->aboveFlags = ApplyFlagsMod(saved.aboveFlags, flagsMod);
    layerFlags->belowFlags = ApplyFlagsMod(saved.belowFlags, flagsMod);

    // A hidden widget and its subtree draw nothing: the pass does not mark them (the hiding
    // itself was marked).
    if (manager != nullptr && this != manager && !static_cast<const Widget*>(this)->visible) {
        layerFlags->aboveFlags &= ~FlagMarkDirty;
        layerFlags->belowFlags &= ~FlagMarkDirty;
    }
    const bool markEveryUpdate = layerFlags->Has(FlagMarkDirty);
    // A widget whose look was compared last time is not marked here; MarkChangedLook decides for
    // it, now or when MarkChangedLooks runs.
    if (markEveryUpdate && !reportsOwnChanges && !lookCompared_)
        MarkDirty();
    if (manager == nullptr) {
        layerFlags->aboveFlags = saved.aboveFlags;
        layerFlags->belowFlags = saved.belowFlags;
        return;
    }
    // The stamp limits Update to one run per manager tick. A child raised during the walk can be
    // met a second time further along the list, and is then not updated again.
    if (layerFlags->Has(FlagUpdate) && lastUpdateStamp_ != manager->updateTicks_) {
        lastUpdateStamp_ = manager->updateTicks_;
        Update();
    }
    if (markEveryUpdate) {
        if (manager->looksComparedAtDraw)
            lookDue_ = true;
        else
            MarkChangedLook();
    }

    updateCursor_ = children_.begin();
    while (updateCursor_ != children_.end()) {
        updateCursorMoved_ = false;
        Widget* child = *updateCursor_;
        if (manager != nullptr && child == manager->modalBase)
            layerFlags->aboveModal = true;
        child->UpdateTree(layerFlags);
        // The cursor has already been moved to the next sibling if the child was taken out during
        // its own update.
        if (!updateCursorMoved_)
            ++updateCursor_;
    }
    // Should a walk of this container start inside another, the inner one leaves the cursor at the
    // end with this flag set, so the outer one does not step past the end.
    updateCursorMoved_ = true;
    layerFlags->aboveFlags = saved.aboveFlags;
    layerFlags->belowFlags = saved.belowFlags;
}

bool WidgetContainer::DescribeLook(DrawnLook&) const { return false; }

bool WidgetContainer::ChangedAreas(std::vector<Rect>&) const { return false; }

void WidgetContainer::MarkChangedLooks()
{
    if (lookDue_) {
        lookDue_ = false;
        MarkChangedLook();
    }
    // Marks change no child list.
    for (Widget* child : children_)
        child->MarkChangedLooks();
}

void WidgetContainer::MarkChangedLook()
{
    DrawnLook look;
    // A look counts only if the widget leaves its changes to be found, partial redraws are on and
    // DescribeLook succeeds. The first such look is marked for lack of an earlier one, and later
    // ones only when the value differs. If neither this look nor the last could be told, nothing
    // is done here, as UpdateTree has marked the widget unless it reports its own changes.
    const bool told = !reportsOwnChanges && manager != nullptr && manager->partialRedraws && DescribeLook(look);
    // The update's mark was left out for a look compared before: a look that changed, or that
    // can no longer be told, is marked now.
    if (told ? !lookCompared_ || look.Value() != lastLook_ : lookCompared_) {
        std::vector<Rect> areas;
        if (told && lookCompared_ && ChangedAreas(areas)) {
            for (const Rect& area : areas)
                MarkAreaDirty(area);
        } else {
            MarkDirty();
        }
    }
    lookCompared_ = told;
    lastLook_ = look.Value();
}

void WidgetContainer::UpdatePartial(float) {}

void WidgetContainer::UpdatePartialTree(LayerFlags* layerFlags, float fraction)
{
    const LayerFlags saved = *layerFlags;
    layerFlags->aboveFlags = ApplyFlagsMod(saved.aboveFlags, flagsMod);
    layerFlags->belowFlags = ApplyFlagsMod(saved.belowFlags, flagsMod);

    // Unlike UpdateTree, this has no stamp and marks nothing, so UpdatePartial may run many times
    // between two updates.
    if (layerFlags->Has(FlagUpdate))
        UpdatePartial(fraction);

    updateCursor_ = children_.begin();
    while (updateCursor_ != children_.end()) {
        updateCursorMoved_ = false;
        Widget* child = *updateCursor_;
        if (manager != nullptr && child == manager->modalBase)
            layerFlags->aboveModal = true;
        child->UpdatePartialTree(layerFlags, fraction);
        if (!updateCursorMoved_)
            ++updateCursor_;
    }
    updateCursorMoved_ = true;
    layerFlags->aboveFlags = saved.aboveFlags;
    layerFlags->belowFlags = saved.belowFlags;
}

void WidgetContainer::Draw(Graphics*) {}

void WidgetContainer::DrawTree(LayerFlags* layerFlags, Graphics* graphics)
{
    // Overlays queued with a lower priority are flushed before this widget paints, so that it is
    // drawn over them.
    if (manager != nullptr && manager->lowestQueuedPriority < drawPriority)
        manager->FlushPendingOverlays(drawPriority);

    const LayerFlags saved = *layerFlags;
    layerFlags->aboveFlags = ApplyFlagsMod(saved.aboveFlags, flagsMod);
    layerFlags->belowFlags = ApplyFlagsMod(saved.belowFlags, flagsMod);

    if (clipToBounds && layerFlags->Has(FlagClip))
        graphics->ClipRect(0, 0, width, height);

    if (children_.empty()) {
        if (layerFlags->Has(FlagDraw))
            Draw(graphics);
    } else {
        if (layerFlags->Has(FlagDraw)) {
            // Changes that Draw makes to the graphics state must not carry over to the children,
            // which are drawn from copies of it.
            graphics->PushState();
            Draw(graphics);
            graphics->PopState();
        }
        // A draw may take widgets out of the tree; walk a snapshot and skip those.
        const std::vector<Widget*> snapshot(children_.begin(), children_.end());
        for (Widget* child : snapshot) {
            if (!child->visible || child->parent != this)
                continue;
            if (manager != nullptr && child == manager->modalBase)
                layerFlags->aboveModal = true;
            Graphics childGraphics(*graphics);
            childGraphics.Translate(child->x, child->y);
            child->DrawTree(layerFlags, &childGraphics);
            // Lowered after drawing so that the next mark climbs the tree again. Hidden children
            // are skipped and keep their flag, which is why SetVisible clears it when showing.
            child->dirty = false;
        }
    }
    layerFlags->aboveFlags = saved.aboveFlags;
    layerFlags->belowFlags = saved.belowFlags;
}

void WidgetContainer::SystemColorsChangedTree()
{
    SystemColorsChanged();
    const ChildList snapshot = children_;
    for (Widget* child : snapshot)
        child->SystemColorsChangedTree();
}

void WidgetContainer::SystemColorsChanged() {}

Widget* WidgetContainer::HitTestChildren(int px, int py, std::int32_t flags, int& localX, int& localY) const
{
    const std::int32_t ownFlags = ApplyFlagsMod(flags, flagsMod);
    bool belowModal = false;
    // Goes from the top down, so the first match is the widget the user sees at that point.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        Widget* child = *it;
        std::int32_t childFlags = ApplyFlagsMod(ownFlags, child->flagsMod);
        if (belowModal && manager != nullptr)
            childFlags = ApplyFlagsMod(childFlags, manager->underModalMod);
        if ((childFlags & FlagMouse) != 0 && child->visible) {
            // The child's subtree is asked first because it is drawn over the child, and without a
            // bounds check, so a grandchild reaching outside its parent can still be hit.
            // Coordinates become local on the way: a point at 30 is 10 inside a child at 20.
            Widget* found = child->HitTestChildren(px - child->x, py - child->y, childFlags, localX, localY);
            if (found != nullptr)
                return found;
            const Rect inner = child->GetInnerRect();
            if (child->hitTestable && px >= inner.x && px < inner.x + inner.width && py >= inner.y &&
                py < inner.y + inner.height && child->HitTestPoint(px - child->x, py - child->y)) {
                localX = px - child->x;
                localY = py - child->y;
                return child;
            }
        }
        // Set after the modal base itself was tested, so underModalMod applies only to the
        // siblings drawn below it.
        if (manager != nullptr && child == manager->modalBase)
            belowModal = true;
    }
    return nullptr;
}

}  // namespace Lumo
