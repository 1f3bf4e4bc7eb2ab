// Widget manager: redrawing the dirty top-level widgets and the deferred overlays. A dirty
// top-level widget that lies wholly under an opaque one drawn after it is not drawn at all: a
// screen covered by another is not painted only to be painted over.
#include <algorithm>
#include <cstdint>

#include "framework/display/Graphics.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

namespace Lumo {

namespace {

std::int64_t AreaOf(const Rect& r) { return std::int64_t{r.width} * r.height; }

bool Encloses(const Rect& outer, const Rect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Walks a subtree as the draw pass does (visible nodes, flags applied on the way down, the
// modal base switching to the flags above it) and keeps in `largest` the largest rectangle, in
// widget space, that a node drawn there paints opaquely. `clip` is what the ancestors let through.
void FindOpaqueRect(const Widget* node, const Widget* modalBase, LayerFlags* layerFlags, const Point& origin,
                    Rect clip, Rect& largest)
{
    const LayerFlags saved = *layerFlags;
    layerFlags->aboveFlags = ApplyFlagsMod(saved.aboveFlags, node->flagsMod);
    layerFlags->belowFlags = ApplyFlagsMod(saved.belowFlags, node->flagsMod);
    const Rect own(origin.x + node->x, origin.y + node->y, node->width, node->height);
    if (node->clipToBounds && layerFlags->Has(FlagClip))
        clip = clip.Intersection(own);
    if (layerFlags->Has(FlagDraw) && node->PaintsOpaqueRect()) {
        const Rect painted = own.Intersection(clip);
        if (AreaOf(painted) > AreaOf(largest))
            largest = painted;
    }
    for (const Widget* child : node->GetChildren()) {
        if (!child->visible)
            continue;
        if (child == modalBase)
            layerFlags->aboveModal = true;
        FindOpaqueRect(child, modalBase, layerFlags, Point{own.x, own.y}, clip, largest);
    }
    layerFlags->aboveFlags = saved.aboveFlags;
    layerFlags->belowFlags = saved.belowFlags;
}

void MarkTreeDrawn(Widget* node)
{
    node->dirty = false;
    for (Widget* child : node->GetChildren())
        MarkTreeDrawn(child);
}

}  // namespace

std::vector<bool> WidgetManager::FindCoveredChildren() const
{
    const Rect space(0, 0, width, height);
    struct Entry {
        Rect shown;       // its visible part, when it is drawn clipped to it; else empty
        Rect opaque;      // what its subtree paints opaquely
    };
    std::vector<Entry> entries;
    entries.reserve(children_.size());
    LayerFlags layerFlags;
    MakeModalFlags(&layerFlags);
    for (const Widget* child : children_) {
        if (child == modalBase)
            layerFlags.aboveModal = true;
        Entry entry;
        if (child->visible) {
            const std::int32_t flags = ApplyFlagsMod(layerFlags.InForce(), child->flagsMod);
            if (child->clipToBounds && (flags & FlagClip) != 0)
                entry.shown = child->GetRect().Intersection(space);
            LayerFlags walk = layerFlags;
            FindOpaqueRect(child, modalBase, &walk, Point{}, space, entry.opaque);
        }
        entries.push_back(entry);
    }
    std::vector<bool> covered(entries.size(), false);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (AreaOf(entries[i].shown) <= 0)
            continue;
        for (std::size_t j = i + 1; j < entries.size() && !covered[i]; ++j)
            covered[i] = AreaOf(entries[j].opaque) > 0 && Encloses(entries[j].opaque, entries[i].shown);
    }
    return covered;
}

bool WidgetManager::DrawWidgetTree()
{
    LayerFlags layerFlags;
    MakeModalFlags(&layerFlags);
    bool drew = false;

    int dirtyCount = 0;
    for (const Widget* child : children_) {
        if (child->dirty)
            ++dirtyCount;
    }
    // Every dirty top-level widget is handled below; later marks set the flag again.
    dirty = false;

    overlayQueue.clear();
    lowestQueuedPriority = kNoQueuedPriority;

    Graphics screen(screenImage);
    currentGraphics = &screen;
    const bool locked = app != nullptr && screenImage != nullptr && app->LockScreenImage(screenImage);

    if (dirtyCount > 0) {
        Graphics shifted(screen);
        shifted.Translate(-widgetArea.x, -widgetArea.y);
        const bool accelerated = app != nullptr && app->Is3DAccelerated();
        const ChildList snapshot = children_;
        const std::vector<bool> covered = FindCoveredChildren();
        std::size_t index = 0;
        for (Widget* child : snapshot) {
            const bool isCovered = covered[index++];
            if (child == modalBase)
                layerFlags.aboveModal = true;
            if (!child->dirty || !child->visible || child->parent != this)
                continue;
            if (isCovered) {
                MarkTreeDrawn(child);
                continue;
            }
            Graphics childGraphics(shifted);
            if (accelerated)
                childGraphics.SetBilinearFilter(true);
            else
                childGraphics.SetNearestStretch(true);
            childGraphics.Translate(child->x, child->y);
            child->DrawTree(&layerFlags, &childGraphics);
            drew = true;
            child->dirty = false;
        }
    }

    FlushPendingOverlays(kNoQueuedPriority);

    if (locked)
        app->UnlockScreenImage(screenImage);
    currentGraphics = nullptr;
    return drew;
}

void WidgetManager::DrawTreeInto(Graphics* graphics)
{
    currentGraphics = graphics;
    LayerFlags layerFlags;
    MakeModalFlags(&layerFlags);
    const ChildList snapshot = children_;
    for (Widget* child : snapshot) {
        if (!child->visible || child->parent != this)
            continue;
        Graphics childGraphics(*graphics);
        childGraphics.SetNearestStretch(true);
        childGraphics.Translate(child->x, child->y);
        child->DrawTree(&layerFlags, &childGraphics);
    }
    currentGraphics = nullptr;
}

void WidgetManager::DeferOverlay(Widget* widget, std::int32_t priority)
{
    if (widget == nullptr)
        return;
    overlayQueue.push_back(OverlayEntry{widget, priority});
    lowestQueuedPriority = std::min(lowestQueuedPriority, priority);
}

void WidgetManager::FlushPendingOverlays(std::int32_t limit)
{
    if (currentGraphics == nullptr)
        return;
    for (;;) {
        std::int32_t lowest = kNoQueuedPriority;
        const std::int32_t drawing = lowestQueuedPriority;
        // Index walk: an overlay may queue further overlays while it draws.
        for (std::size_t i = 0; i < overlayQueue.size(); ++i) {
            Widget* widget = overlayQueue[i].widget;
            if (widget == nullptr)
                continue;
            const std::int32_t priority = overlayQueue[i].priority;
            if (priority != drawing) {
                lowest = std::min(lowest, priority);
                continue;
            }
            overlayQueue[i].widget = nullptr;
            Graphics overlay(*currentGraphics);
            overlay.Translate(-widgetArea.x, -widgetArea.y);
            overlay.Translate(widget->x, widget->y);
            overlay.SetNearestStretch(!overlay.destIs3D);
            overlay.SetBilinearFilter(overlay.destIs3D);
            widget->AboveChildrenLayer(&overlay, priority);
        }
        lowestQueuedPriority = lowest;
        if (lowest == kNoQueuedPriority) {
            overlayQueue.clear();
            return;
        }
        if (lowest >= limit)
            return;
    }
}

}  // namespace Lumo
