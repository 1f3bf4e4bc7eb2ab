// Widget manager: redrawing what changed and the deferred overlays. A top-level widget that
// lies wholly under an opaque one drawn after it is not drawn at all: a screen covered by
// another is not painted only to be painted over.
//
// Every mark notes the area of the widget that starts it (and of its visible subtree). Where
// those areas make up a small part of the screen, the draw redraws only them: each area in
// turn, every top-level widget drawn clipped to it. The clip keeps the pixels outside the area
// as the last draw left them, and inside it every primitive writes what a whole redraw writes
// (triangles keep their whole-redraw clip and are cut pixel by pixel), so the frame is the one
// a whole redraw makes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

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

// Above this many noted areas they become one.
constexpr std::size_t kMaxDamageRects = 48;
// Areas are drawn one after another, each a walk of the whole tree: two that overlap, or whose
// union is hardly larger than the two, become one, and never more than this many are drawn.
constexpr std::size_t kMaxRegions = 6;
constexpr std::int64_t kMergeSlackPixels = 32 * 32;
// A partial redraw of more than this share of the screen (in 1/8) costs about what a whole one
// does.
constexpr std::int64_t kMaxPartialEighths = 4;
// After a partial redraw fell back to a whole one (a draw in it could not keep exact), so many
// draws are whole before partial ones are tried again: the draws that did it are likely to
// come again in the next frames.
constexpr int kPartialHoldOffDraws = 100;

bool Overlap(const Rect& a, const Rect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The area of the node and of its visible subtree, its top left at `origin`.
Rect SubtreeBounds(const WidgetContainer* node, const Point& origin)
{
    Rect bounds(origin.x, origin.y, node->width, node->height);
    for (const Widget* child : node->GetChildren()) {
        if (child->visible)
            bounds = bounds.Union(SubtreeBounds(child, Point{origin.x + child->x, origin.y + child->y}));
    }
    return bounds;
}

// Joins rectangles until no two are worth joining and at most `limit` are left.
void MergeRects(std::vector<Rect>& rects, std::size_t limit)
{
    for (bool joined = true; joined;) {
        joined = false;
        std::size_t bestI = 0, bestJ = 0;
        std::int64_t bestCost = std::numeric_limits<std::int64_t>::max();
        for (std::size_t i = 0; i < rects.size(); ++i) {
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const std::int64_t cost = AreaOf(rects[i].Union(rects[j])) - AreaOf(rects[i]) - AreaOf(rects[j]);
                if (Overlap(rects[i], rects[j]) || cost <= kMergeSlackPixels) {
                    rects[i] = rects[i].Union(rects[j]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                    break;
                }
                if (cost < bestCost) {
                    bestCost = cost;
                    bestI = i;
                    bestJ = j;
                }
            }
            if (joined)
                break;
        }
        if (!joined && rects.size() > limit) {
            rects[bestI] = rects[bestI].Union(rects[bestJ]);
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestJ));
            joined = true;
        }
    }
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

bool WidgetManager::FindShownOrigin(const WidgetContainer* widget, Point& origin) const
{
    origin = Point{widget->x, widget->y};
    for (const WidgetContainer* above = widget->parent; above != nullptr && above != this; above = above->parent) {
        if (!static_cast<const Widget*>(above)->visible)
            return false;
        origin.x += above->x;
        origin.y += above->y;
    }
    return true;
}

void WidgetManager::AddDamage(const Rect& area)
{
    if (area.width <= 0 || area.height <= 0)
        return;
    damage_.push_back(area);
    if (damage_.size() > kMaxDamageRects)
        MergeRects(damage_, 1);
}

void WidgetManager::NoteDamage(const WidgetContainer* widget)
{
    if (!partialRedraws)
        return;
    if (widget == this || widget->manager != this) {
        damageWhole_ = widget == this || damageWhole_;
        return;
    }
    if (damageWhole_)
        return;
    // A widget under a hidden one shows nothing; its own hiding is noted.
    Point origin;
    if (FindShownOrigin(widget, origin))
        AddDamage(SubtreeBounds(widget, origin));
}

void WidgetManager::NoteDamageArea(const WidgetContainer* widget, const Rect& area)
{
    if (!partialRedraws || damageWhole_)
        return;
    if (widget == this || widget->manager != this) {
        NoteDamage(widget);
        return;
    }
    Point origin;
    if (!FindShownOrigin(widget, origin))
        return;
    AddDamage(Rect(origin.x + area.x, origin.y + area.y, area.width, area.height));
}

bool WidgetManager::TakeDamageRects(std::vector<Rect>& rects, bool partialAllowed)
{
    std::vector<Rect> noted;
    noted.swap(damage_);
    const bool whole = damageWhole_;
    damageWhole_ = false;
    if (partialHoldOff_ > 0)
        --partialHoldOff_;
    // Nothing noted: the dirty top-level widgets, if any, are redrawn whole.
    if (noted.empty() || whole)
        return false;
    rects.clear();
    std::int64_t total = 0;
    const bool possible = partialRedraws && partialAllowed && partialHoldOff_ == 0 && screenImage != nullptr &&
                          !(app != nullptr && app->Is3DAccelerated());
    if (possible) {
        const Rect screen(0, 0, screenImage->GetWidth(), screenImage->GetHeight());
        for (const Rect& area : noted) {
            const Rect shown =
                Rect(area.x - widgetArea.x, area.y - widgetArea.y, area.width, area.height).Intersection(screen);
            if (shown.width > 0 && shown.height > 0)
                rects.push_back(shown);
        }
        MergeRects(rects, kMaxRegions);
        for (const Rect& r : rects)
            total += AreaOf(r);
        if (total * 8 <= AreaOf(screen) * kMaxPartialEighths)
            return true;
    }
    // Redrawn whole: a noted area that no mark made dirty (a widget taken out) is drawn too,
    // with what lies over it (the marks of this draw note nothing more).
    markingDamage = true;
    const ChildList snapshot = children_;
    for (Widget* child : snapshot) {
        for (const Rect& area : noted) {
            if (child->visible && Overlap(child->GetRect(), area))
                MarkChildDirty(child);
        }
    }
    markingDamage = false;
    return false;
}

bool WidgetManager::DrawRegion(const Rect& region, const std::vector<bool>& covered)
{
    overlayQueue.clear();
    lowestQueuedPriority = kNoQueuedPriority;
    bool inexact = false;
    Graphics screen(screenImage);
    screen.SetRegion(region);
    screen.regionInexact = &inexact;
    currentGraphics = &screen;
    LayerFlags layerFlags;
    MakeModalFlags(&layerFlags);
    Graphics shifted(screen);
    shifted.Translate(-widgetArea.x, -widgetArea.y);
    const Rect inWidgetSpace(region.x + widgetArea.x, region.y + widgetArea.y, region.width, region.height);
    const ChildList snapshot = children_;
    std::size_t index = 0;
    for (Widget* child : snapshot) {
        const bool isCovered = index < covered.size() && covered[index];
        ++index;
        if (child == modalBase)
            layerFlags.aboveModal = true;
        if (!child->visible || child->parent != this || isCovered)
            continue;
        // A widget drawn clipped to its rectangle draws nothing in a region beside it.
        const std::int32_t flags = ApplyFlagsMod(layerFlags.InForce(), child->flagsMod);
        if (child->clipToBounds && (flags & FlagClip) != 0 && !Overlap(child->GetRect(), inWidgetSpace))
            continue;
        Graphics childGraphics(shifted);
        childGraphics.SetNearestStretch(true);
        childGraphics.Translate(child->x, child->y);
        child->DrawTree(&layerFlags, &childGraphics);
    }
    FlushPendingOverlays(kNoQueuedPriority);
    currentGraphics = nullptr;
    return !inexact;
}

bool WidgetManager::DrawWidgetTree(bool partialAllowed)
{
    if (looksComparedAtDraw)
        MarkChangedLooks();
    std::vector<Rect> regions;
    const bool partial = TakeDamageRects(regions, partialAllowed);
    lastDrawPartial = false;
    lastDrawnArea = screenImage != nullptr ? Rect(0, 0, screenImage->GetWidth(), screenImage->GetHeight()) : Rect();
    if (partial) {
        dirty = false;
        if (regions.empty()) {
            // Marks of widgets that show nothing on the screen.
            for (Widget* child : children_)
                MarkTreeDrawn(child);
            return false;
        }
        const bool locked = app != nullptr && app->LockScreenImage(screenImage);
        const std::vector<bool> covered = FindCoveredChildren();
        Rect drawn = regions.front();
        bool exact = true;
        for (const Rect& region : regions) {
            exact = DrawRegion(region, covered) && exact;
            drawn = drawn.Union(region);
        }
        if (locked)
            app->UnlockScreenImage(screenImage);
        if (exact) {
            const ChildList snapshot = children_;
            for (Widget* child : snapshot)
                MarkTreeDrawn(child);
            lastDrawPartial = true;
            lastDrawnArea = drawn;
            return true;
        }
        // What the regions got is drawn over by the whole tree.
        partialHoldOff_ = kPartialHoldOffDraws;
        for (Widget* child : children_)
            child->dirty = true;
        DrawDirtyTopLevelWidgets();
        return true;
    }
    return DrawDirtyTopLevelWidgets();
}

bool WidgetManager::DrawDirtyTopLevelWidgets()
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
