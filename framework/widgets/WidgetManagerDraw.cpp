// Widget manager: redrawing the dirty top-level widgets and the deferred overlays.
#include <algorithm>

#include "framework/display/Graphics.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

namespace Lumo {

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
        for (Widget* child : snapshot) {
            if (child == modalBase)
                layerFlags.aboveModal = true;
            if (!child->dirty || !child->visible || child->parent != this)
                continue;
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
