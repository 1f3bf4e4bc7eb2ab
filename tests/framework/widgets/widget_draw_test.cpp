// Drawing the widget tree into a memory screen: exact pixels, only the dirty top-level
// widgets redrawn, clipping, the widget-space offset, deferred overlays and digit strips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "framework/widgets/EditWidget.h"
#include "framework/widgets/ListWidget.h"
#include "tests/framework/widgets/fixed_font.h"
#include "tests/framework/widgets/widget_test_support.h"

using namespace widgettest;
using Lumo::Color;
using Lumo::Rect;

namespace {

using Pixels = std::vector<std::uint32_t>;

constexpr std::uint32_t kSentinel = 0xFF101010;
const Color kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kYellow(255, 255, 0), kCyan(0, 255, 255),
    kWhite(255, 255, 255);

class Screen {
public:
    Screen(int w, int h) : width(w), height(h), image(nullptr) { Clear(); }

    void Clear()
    {
        const Pixels fill(static_cast<std::size_t>(width * height), kSentinel);
        image.SetBits(fill.data(), width, height, true);
    }
    Pixels Read()
    {
        const std::uint32_t* bits = image.GetBits();
        return Pixels(bits, bits + width * height);
    }

    int width;
    int height;
    Lumo::MemoryImage image;
};

// The expected picture: sentinel, then each rectangle painted in order (clipped to the
// screen).
Pixels Paint(int width, int height, const std::vector<std::pair<Rect, Color>>& rects)
{
    Pixels out(static_cast<std::size_t>(width * height), kSentinel);
    for (const auto& [r, c] : rects) {
        for (int y = r.y; y < r.y + r.height; ++y) {
            for (int x = r.x; x < r.x + r.width; ++x) {
                if (x >= 0 && y >= 0 && x < width && y < height)
                    out[static_cast<std::size_t>(y * width + x)] = c.ToInt();
            }
        }
    }
    return out;
}

ProbeWidget* Filled(ProbeWidget& w, const Color& c)
{
    w.fill = c;
    return &w;
}

class TreeDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = MakeManager(&host, screen.width, screen.height);
        manager->screenImage = &screen.image;
        // Dirty top-level widgets are redrawn whole; PartialDrawing redraws in parts.
        manager->partialRedraws = false;
    }

    Log log;
    FakeHost host;
    Screen screen{12, 8};
    std::unique_ptr<Lumo::WidgetManager> manager;
};

TEST_F(TreeDrawing, OnlyTheDirtyTopLevelWidgetsAreRedrawn)
{
    ProbeWidget bg("bg", &log, 0, 0, 12, 8), box("box", &log, 2, 2, 5, 4), child("c", &log, 1, 1, 2, 2),
        pane("pane", &log, 8, 1, 3, 3);
    manager->AddChild(Filled(bg, kRed));
    manager->AddChild(Filled(box, kGreen));
    box.AddChild(Filled(child, kBlue));
    manager->AddChild(Filled(pane, kYellow));

    EXPECT_TRUE(manager->DrawWidgetTree());
    EXPECT_EQ(screen.Read(), Paint(12, 8,
                                   {{Rect(0, 0, 12, 8), kRed},
                                    {Rect(2, 2, 5, 4), kGreen},
                                    {Rect(3, 3, 2, 2), kBlue},
                                    {Rect(8, 1, 3, 3), kYellow}}));

    // A nested change redraws its top-level widget and nothing else.
    screen.Clear();
    child.fill = kCyan;
    child.MarkDirty();
    EXPECT_TRUE(manager->DrawWidgetTree());
    EXPECT_EQ(screen.Read(), Paint(12, 8, {{Rect(2, 2, 5, 4), kGreen}, {Rect(3, 3, 2, 2), kCyan}}));

    // Hiding the pane redraws the background that covers its place, and what lies on it.
    screen.Clear();
    pane.SetVisible(false);
    EXPECT_TRUE(manager->DrawWidgetTree());
    EXPECT_EQ(screen.Read(),
              Paint(12, 8, {{Rect(0, 0, 12, 8), kRed}, {Rect(2, 2, 5, 4), kGreen}, {Rect(3, 3, 2, 2), kCyan}}));

    // Nothing changed: nothing is drawn.
    screen.Clear();
    EXPECT_FALSE(manager->DrawWidgetTree());
    EXPECT_EQ(screen.Read(), Paint(12, 8, {}));
}

TEST_F(TreeDrawing, AWidgetShownAgainStaysBelowTheWidgetsAboveIt)
{
    ProbeWidget low("low", &log, 0, 0, 12, 8), mid("mid", &log, 2, 2, 4, 3), top("top", &log, 4, 1, 3, 3);
    manager->AddChild(Filled(low, kRed));
    manager->AddChild(Filled(mid, kGreen));
    manager->AddChild(Filled(top, kBlue));
    manager->DrawWidgetTree();
    mid.SetVisible(false);
    manager->DrawWidgetTree();
    mid.SetVisible(true);
    manager->DrawWidgetTree();
    EXPECT_EQ(screen.Read(),
              Paint(12, 8, {{Rect(0, 0, 12, 8), kRed}, {Rect(2, 2, 4, 3), kGreen}, {Rect(4, 1, 3, 3), kBlue}}));
}

TEST_F(TreeDrawing, AWidgetMovedUnderAnotherStaysBelowIt)
{
    ProbeWidget low("low", &log, 2, 0, 10, 8), mover("m", &log, 0, 0, 2, 2), top("top", &log, 4, 1, 3, 3);
    manager->AddChild(Filled(low, kRed));
    manager->AddChild(Filled(mover, kGreen));
    manager->AddChild(Filled(top, kBlue));
    manager->DrawWidgetTree();
    screen.Clear();
    mover.Move(3, 2);
    manager->DrawWidgetTree();
    // Nothing lay under the old place; at the new one the widget above is drawn again.
    EXPECT_EQ(screen.Read(), Paint(12, 8, {{Rect(3, 2, 2, 2), kGreen}, {Rect(4, 1, 3, 3), kBlue}}));
}

TEST_F(TreeDrawing, ChildrenAreClippedToTheirParentUnlessItAllowsOverflow)
{
    const struct {
        bool clipToBounds;
        bool clipFlag;
        Rect visibleChild;
    } cases[] = {{true, true, Rect(5, 5, 1, 1)}, {false, true, Rect(5, 5, 4, 3)}, {true, false, Rect(5, 5, 4, 3)}};
    for (const auto& c : cases) {
        screen.Clear();
        ProbeWidget parentWidget("p", &log, 2, 2, 4, 4), child("c", &log, 3, 3, 4, 4);
        parentWidget.clipToBounds = c.clipToBounds;
        if (!c.clipFlag)
            parentWidget.flagsMod = Lumo::FlagsMod{0, Lumo::FlagClip};
        manager->AddChild(Filled(parentWidget, kRed));
        parentWidget.AddChild(Filled(child, kBlue));
        manager->DrawWidgetTree();
        EXPECT_EQ(screen.Read(), Paint(12, 8, {{Rect(2, 2, 4, 4), kRed}, {c.visibleChild, kBlue}}))
            << c.clipToBounds << c.clipFlag;
        manager->RemoveChild(&parentWidget);
    }
}

TEST_F(TreeDrawing, TheShownAreaIsShiftedToTheScreenOrigin)
{
    manager->SetMouseRects(Rect(2, 1, 8, 6), Rect(0, 0, 8, 6));
    EXPECT_EQ(manager->width, 12);
    EXPECT_EQ(manager->height, 8);
    ProbeWidget w("w", &log, 2, 1, 2, 2);
    manager->AddChild(Filled(w, kGreen));
    manager->DrawWidgetTree();
    EXPECT_EQ(screen.Read(), Paint(12, 8, {{Rect(0, 0, 2, 2), kGreen}}));
}

TEST_F(TreeDrawing, InvisibleChildrenAreNotDrawn)
{
    ProbeWidget w("w", &log, 0, 0, 6, 6), hidden("h", &log, 1, 1, 2, 2);
    manager->AddChild(Filled(w, kRed));
    w.AddChild(Filled(hidden, kBlue));
    hidden.visible = false;
    manager->DrawWidgetTree();
    EXPECT_EQ(screen.Read(), Paint(12, 8, {{Rect(0, 0, 6, 6), kRed}}));
}

TEST_F(TreeDrawing, AChildTakenOutByASiblingsDrawIsNotDrawn)
{
    ProbeWidget holder("h", &log, 0, 0, 12, 8), first("a", &log, 0, 0, 2, 2), second("b", &log, 4, 0, 2, 2);
    manager->AddChild(Filled(holder, kRed));
    holder.AddChild(Filled(first, kGreen));
    holder.AddChild(Filled(second, kBlue));
    first.onDraw = [&](ProbeWidget&, Lumo::Graphics*) { holder.RemoveChild(&second); };
    manager->DrawWidgetTree();
    EXPECT_TRUE(Containing(log, "b:draw").empty());
    EXPECT_EQ(screen.Read(), Paint(12, 8, {{Rect(0, 0, 12, 8), kRed}, {Rect(0, 0, 2, 2), kGreen}}));
}

struct OverlayCase {
    const char* what;
    int laterPriority;
    Color atOverlap;
};

void PrintTo(const OverlayCase& c, std::ostream* os) { *os << c.what; }

class Overlays : public TreeDrawing, public ::testing::WithParamInterface<OverlayCase> {};

TEST_P(Overlays, DrawAfterTheWidgetsOfLowerPriority)
{
    const OverlayCase& c = GetParam();
    ProbeWidget first("a", &log, 0, 0, 4, 4), later("b", &log, 2, 2, 4, 4);
    first.aboveFill = kWhite;
    first.onDraw = [&](ProbeWidget& self, Lumo::Graphics*) { manager->DeferOverlay(&self, 0); };
    later.drawPriority = c.laterPriority;
    manager->AddChild(Filled(first, kRed));
    manager->AddChild(Filled(later, kGreen));
    manager->DrawWidgetTree();
    const Pixels pixels = screen.Read();
    EXPECT_EQ(pixels[3 * 12 + 3], c.atOverlap.ToInt()) << c.what;
    EXPECT_EQ(pixels[0], kWhite.ToInt()) << c.what;
    EXPECT_EQ(Containing(log, "above").size(), 1u);
    EXPECT_EQ(manager->lowestQueuedPriority, Lumo::WidgetManager::kNoQueuedPriority);
}

INSTANTIATE_TEST_SUITE_P(Cases, Overlays,
                         ::testing::Values(OverlayCase{"same priority: at the end", 0, kWhite},
                                           OverlayCase{"higher priority: flushed before it", 1, kGreen}));

TEST_F(TreeDrawing, AnOverlayOfAWidgetThatLeftIsDropped)
{
    ProbeWidget first("a", &log, 0, 0, 4, 4), later("b", &log, 6, 0, 4, 4);
    first.onDraw = [&](ProbeWidget& self, Lumo::Graphics*) { manager->DeferOverlay(&self, 0); };
    later.onDraw = [&](ProbeWidget&, Lumo::Graphics*) { manager->RemoveChild(&first); };
    manager->AddChild(Filled(first, kRed));
    manager->AddChild(Filled(later, kGreen));
    manager->DrawWidgetTree();
    EXPECT_TRUE(Containing(log, "above").empty());
    EXPECT_EQ(screen.Read()[0], kRed.ToInt());
}

TEST_F(TreeDrawing, TheScreenIsLockedOnceForTheWholeDraw)
{
    ProbeWidget a("a", &log, 0, 0, 2, 2), b("b", &log, 4, 0, 2, 2);
    manager->AddChild(&a);
    manager->AddChild(&b);
    manager->DrawWidgetTree();
    EXPECT_EQ(host.locks, 1);
    EXPECT_EQ(host.unlocks, 1);
    host.lockSucceeds = false;
    manager->MarkTreeDirty();
    manager->DrawWidgetTree();
    EXPECT_EQ(host.locks, 2);
    EXPECT_EQ(host.unlocks, 1);
}

TEST_F(TreeDrawing, StretchingFollowsTheRendererKind)
{
    ProbeWidget a("a", &log, 0, 0, 2, 2);
    manager->AddChild(&a);
    manager->DrawWidgetTree();
    EXPECT_TRUE(a.drawnNearest);
    EXPECT_FALSE(a.drawnBilinear);
    host.accelerated = true;
    a.MarkDirty();
    manager->DrawWidgetTree();
    EXPECT_TRUE(a.drawnBilinear);
}

TEST_F(TreeDrawing, DrawingIntoAGivenContextDrawsEverythingAndKeepsTheDirtyFlags)
{
    ProbeWidget a("a", &log, 0, 0, 2, 2), b("b", &log, 4, 0, 2, 2), hidden("h", &log, 8, 0, 2, 2);
    manager->AddChild(Filled(a, kRed));
    manager->AddChild(Filled(b, kGreen));
    manager->AddChild(Filled(hidden, kBlue));
    manager->DrawWidgetTree();
    hidden.SetVisible(false);
    b.MarkDirty();
    Screen capture(12, 8);
    Lumo::Graphics g(&capture.image);
    manager->DrawTreeInto(&g);
    EXPECT_EQ(capture.Read(), Paint(12, 8, {{Rect(0, 0, 2, 2), kRed}, {Rect(4, 0, 2, 2), kGreen}}));
    EXPECT_TRUE(b.dirty);
    EXPECT_FALSE(a.dirty);
    EXPECT_EQ(manager->currentGraphics, nullptr);
}

// A dirty top-level widget lying wholly under one drawn after it that paints its rectangle
// opaquely (itself or a child of it) is left out of the draw; any gap, a cover that lets the
// widget show through or that is not drawn, and the widget is drawn.
struct CoverCase {
    const char* name;
    Rect cover;
    bool opaque;
    bool opaqueChildOnly;  // the cover's child (as large as the cover) paints opaquely, not the cover
    bool coverNotDrawn;    // the cover's flags leave out the draw pass
    bool lowDrawn;
    friend void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }
};

class CoveredWidgets : public TreeDrawing, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(CoveredWidgets, AreNotDrawn)
{
    const CoverCase& c = GetParam();
    ProbeWidget low("low", &log, 1, 1, 6, 5), cover("cover", &log, c.cover.x, c.cover.y, c.cover.width, c.cover.height),
        child("child", &log, 0, 0, c.cover.width, c.cover.height);
    manager->AddChild(Filled(low, kRed));
    manager->AddChild(Filled(cover, kGreen));
    cover.opaque = c.opaque && !c.opaqueChildOnly;
    if (c.opaqueChildOnly) {
        cover.AddChild(Filled(child, kBlue));
        child.opaque = c.opaque;
    }
    if (c.coverNotDrawn)
        cover.flagsMod.removeFlags = Lumo::FlagDraw;
    manager->MarkTreeDirty();
    EXPECT_TRUE(manager->DrawWidgetTree());
    EXPECT_EQ(std::count(log.begin(), log.end(), "low:draw"), c.lowDrawn ? 1 : 0);
    EXPECT_FALSE(low.dirty) << "left out counts as drawn until something marks it again";

    // Once the cover goes, what lay under it is drawn again.
    log.clear();
    cover.SetVisible(false);
    manager->DrawWidgetTree();
    EXPECT_EQ(std::count(log.begin(), log.end(), "low:draw"), 1);
    manager->RemoveChild(&cover);
    manager->RemoveChild(&low);
}

INSTANTIATE_TEST_SUITE_P(Cases, CoveredWidgets,
                         ::testing::Values(CoverCase{"wholly under an opaque widget", Rect(0, 0, 12, 8), true, false, false, false},
                                           CoverCase{"exactly under it", Rect(1, 1, 6, 5), true, false, false, false},
                                           CoverCase{"under its opaque child", Rect(0, 0, 12, 8), true, true, false, false},
                                           CoverCase{"one column showing", Rect(2, 0, 10, 8), true, false, false, true},
                                           CoverCase{"a cover that is not opaque", Rect(0, 0, 12, 8), false, false, false, true},
                                           CoverCase{"a cover left out of the draw", Rect(0, 0, 12, 8), true, false, true, true}),
                         [](const ::testing::TestParamInfo<CoverCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != 0; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(DigitStrip, EachDigitIsTheCellOfTheStripClippedToItsPlace)
{
    // A strip of ten 2 x 1 cells whose pixels are numbered 0..19.
    Pixels strip(20);
    for (std::uint32_t i = 0; i < 20; ++i)
        strip[i] = 0xFF000000u | i;
    Lumo::MemoryImage stripImage(nullptr);
    stripImage.SetBits(strip.data(), 20, 1, true);

    const struct {
        int value;
        int digits;
        Pixels expected;  // 10 pixels; S the sentinel
    } cases[] = {
        {120, 3, {2, 3, kSentinel, 4, 5, kSentinel, 0, 1, kSentinel, kSentinel}},
        {0, 1, {0, 1, kSentinel, kSentinel, kSentinel, kSentinel, kSentinel, kSentinel, kSentinel, kSentinel}},
        {97, 2, {18, 19, kSentinel, 14, 15, kSentinel, kSentinel, kSentinel, kSentinel, kSentinel}},
    };
    for (const auto& c : cases) {
        Screen screen(10, 1);
        Lumo::Graphics g(&screen.image);
        ProbeWidget w("w", nullptr);
        EXPECT_EQ(w.DrawNumberFromDigitStrip(&g, c.value, 0, 0, &stripImage, 1), c.digits);
        Pixels expected = c.expected;
        for (auto& p : expected) {
            if (p != kSentinel)
                p |= 0xFF000000u;
        }
        EXPECT_EQ(screen.Read(), expected) << c.value;
    }
}

}  // namespace

// Where what changed is a small part of the screen, only that part is redrawn, each pixel as a
// whole redraw paints it: every widget is drawn clipped to the part, the top-level ones that did
// not change included.
class PartialDrawing : public TreeDrawing {
protected:
    void SetUp() override
    {
        TreeDrawing::SetUp();
        manager->partialRedraws = true;
        manager->AddChild(Filled(bg, kRed));
        manager->AddChild(Filled(box, kGreen));
        box.AddChild(Filled(child, kBlue));
        manager->AddChild(Filled(pane, kYellow));
        EXPECT_TRUE(manager->DrawWidgetTree());
        EXPECT_FALSE(manager->lastDrawPartial) << "the first draw is whole";
        screen.Clear();
    }
    // What was drawn, and where.
    void ExpectDrawn(const Rect& area, const std::vector<std::pair<Rect, Color>>& painted)
    {
        EXPECT_TRUE(manager->DrawWidgetTree());
        EXPECT_TRUE(manager->lastDrawPartial);
        EXPECT_EQ(manager->lastDrawnArea, area);
        EXPECT_EQ(screen.Read(), Paint(12, 8, painted));
        screen.Clear();
    }

    ProbeWidget bg{"bg", &log, 0, 0, 12, 8}, box{"box", &log, 2, 2, 5, 4}, child{"c", &log, 1, 1, 2, 2},
        pane{"pane", &log, 8, 1, 3, 3};
};

TEST_F(PartialDrawing, ANestedChangeRedrawsItsOwnArea)
{
    child.fill = kCyan;
    child.MarkDirty();
    ExpectDrawn(Rect(3, 3, 2, 2), {{Rect(3, 3, 2, 2), kCyan}});
}

TEST_F(PartialDrawing, AMovedWidgetRedrawsWhereItWasAndWhereItIs)
{
    child.Resize(2, 1, 2, 2);
    ExpectDrawn(Rect(3, 3, 3, 2), {{Rect(3, 3, 3, 2), kGreen}, {Rect(4, 3, 2, 2), kBlue}});
}

TEST_F(PartialDrawing, AHiddenOrRemovedWidgetShowsWhatLayBelow)
{
    pane.SetVisible(false);
    ExpectDrawn(Rect(8, 1, 3, 3), {{Rect(8, 1, 3, 3), kRed}});
    box.RemoveChild(&child);
    ExpectDrawn(Rect(3, 3, 2, 2), {{Rect(3, 3, 2, 2), kGreen}});
}

TEST_F(PartialDrawing, TwoNearChangesRedrawTheAreaHoldingBoth)
{
    child.MarkDirty();
    pane.fill = kWhite;
    pane.MarkDirty();
    ExpectDrawn(Rect(3, 1, 8, 4), {{Rect(3, 1, 8, 4), kRed},
                                   {Rect(3, 2, 4, 3), kGreen},
                                   {Rect(3, 3, 2, 2), kBlue},
                                   {Rect(8, 1, 3, 3), kWhite}});
}

TEST_F(PartialDrawing, ADrawThatCannotKeepToThePartRedrawsWhole)
{
    // A line drawn clipped to a part does not always hit the pixels of the whole line.
    child.onDraw = [](ProbeWidget&, Lumo::Graphics* g) { g->DrawLine(0, 0, 1, 1); };
    child.MarkDirty();
    EXPECT_TRUE(manager->DrawWidgetTree());
    EXPECT_FALSE(manager->lastDrawPartial);
    EXPECT_EQ(screen.Read(), Paint(12, 8,
                                   {{Rect(0, 0, 12, 8), kRed},
                                    {Rect(2, 2, 5, 4), kGreen},
                                    {Rect(3, 3, 2, 2), kBlue},
                                    {Rect(8, 1, 3, 3), kYellow}}));
    // For a while after, small changes are redrawn whole too.
    child.onDraw = nullptr;
    pane.MarkDirty();
    EXPECT_TRUE(manager->DrawWidgetTree());
    EXPECT_FALSE(manager->lastDrawPartial);
}

TEST_F(PartialDrawing, ALargeChangeRedrawsTheDirtyTopLevelWidgetsWhole)
{
    bg.MarkDirty();
    EXPECT_TRUE(manager->DrawWidgetTree());
    EXPECT_FALSE(manager->lastDrawPartial);
    EXPECT_EQ(manager->lastDrawnArea, Rect(0, 0, 12, 8));
    // Nothing changed: nothing is drawn.
    screen.Clear();
    EXPECT_FALSE(manager->DrawWidgetTree());
    EXPECT_EQ(screen.Read(), Paint(12, 8, {}));
}

TEST_F(PartialDrawing, ASubtreeMarkedWholeRedrawsItsArea)
{
    child.fill = kCyan;
    box.MarkTreeDirty();
    ExpectDrawn(Rect(2, 2, 5, 4), {{Rect(2, 2, 5, 4), kGreen}, {Rect(3, 3, 2, 2), kCyan}});
    manager->MarkTreeDirty();
    EXPECT_TRUE(manager->DrawWidgetTree());
    EXPECT_FALSE(manager->lastDrawPartial);
}

TEST_F(PartialDrawing, AnAreaMarkRedrawsThatAreaOnly)
{
    // The box's drawing changed in one pixel row of it; the rest of it is left as drawn.
    box.MarkAreaDirty(Rect(1, 3, 4, 1));
    ExpectDrawn(Rect(3, 5, 4, 1), {{Rect(3, 5, 4, 1), kGreen}});
    EXPECT_FALSE(box.dirty);
    // Under a hidden widget an area mark shows nothing.
    box.SetVisible(false);
    ExpectDrawn(Rect(2, 2, 5, 4), {{Rect(2, 2, 5, 4), kRed}});
    child.MarkAreaDirty(Rect(0, 0, 1, 1));
    EXPECT_FALSE(manager->DrawWidgetTree());
}

TEST_F(PartialDrawing, TheUpdatePassLeavesAWidgetThatReportsItsOwnChangesAlone)
{
    box.flagsMod.addFlags = Lumo::FlagMarkDirty;
    box.reportsOwnChanges = true;
    manager->UpdateAllWidgets();
    // Its child still takes the mark of the pass; the box notes nothing of its own.
    ExpectDrawn(Rect(3, 3, 2, 2), {{Rect(3, 3, 2, 2), kBlue}});
    child.reportsOwnChanges = true;
    manager->UpdateAllWidgets();
    EXPECT_FALSE(manager->DrawWidgetTree());
    box.reportsOwnChanges = false;
    manager->UpdateAllWidgets();
    ExpectDrawn(Rect(2, 2, 5, 4), {{Rect(2, 2, 5, 4), kGreen}, {Rect(3, 3, 2, 2), kBlue}});
}

TEST_F(PartialDrawing, AWidgetThatTellsItsLookIsMarkedOnlyWhenItChanges)
{
    box.flagsMod.addFlags = Lumo::FlagMarkDirty;
    box.describesLook = true;
    child.describesLook = true;
    // The first update has no look to compare with.
    manager->UpdateAllWidgets();
    ExpectDrawn(Rect(2, 2, 5, 4), {{Rect(2, 2, 5, 4), kGreen}, {Rect(3, 3, 2, 2), kBlue}});
    manager->UpdateAllWidgets();
    EXPECT_FALSE(manager->DrawWidgetTree()) << "nothing changed";
    // A change nobody marked shows at the next update, in the widget's area alone.
    child.fill = kCyan;
    manager->UpdateAllWidgets();
    ExpectDrawn(Rect(3, 3, 2, 2), {{Rect(3, 3, 2, 2), kCyan}});
    manager->UpdateAllWidgets();
    EXPECT_FALSE(manager->DrawWidgetTree());
    // A widget that can no longer tell is marked at once, and at every update after.
    child.describesLook = false;
    manager->UpdateAllWidgets();
    ExpectDrawn(Rect(3, 3, 2, 2), {{Rect(3, 3, 2, 2), kCyan}});
    manager->UpdateAllWidgets();
    ExpectDrawn(Rect(3, 3, 2, 2), {{Rect(3, 3, 2, 2), kCyan}});
    // Without partial redraws the looks are not asked: the pass marks every update.
    child.describesLook = true;
    manager->partialRedraws = false;
    manager->UpdateAllWidgets();
    EXPECT_TRUE(box.dirty);
    EXPECT_TRUE(child.dirty);
    EXPECT_TRUE(manager->DrawWidgetTree());
    manager->UpdateAllWidgets();
    EXPECT_TRUE(box.dirty);
}

// With the looks compared at the draw, a change made after the update pass (an application's
// own step) is drawn at once; a look that changed in a part redraws only that part.
TEST_F(PartialDrawing, LooksComparedAtTheDrawShowWhatChangedAfterTheUpdatePass)
{
    manager->looksComparedAtDraw = true;
    box.flagsMod.addFlags = Lumo::FlagMarkDirty;
    box.describesLook = true;
    child.describesLook = true;
    manager->UpdateAllWidgets();
    ExpectDrawn(Rect(2, 2, 5, 4), {{Rect(2, 2, 5, 4), kGreen}, {Rect(3, 3, 2, 2), kBlue}});
    manager->UpdateAllWidgets();
    child.fill = kCyan;
    ExpectDrawn(Rect(3, 3, 2, 2), {{Rect(3, 3, 2, 2), kCyan}});
    manager->UpdateAllWidgets();
    EXPECT_FALSE(manager->DrawWidgetTree()) << "nothing changed since the draw";
    // Two updates between draws: the change of the first is drawn too.
    manager->UpdateAllWidgets();
    child.fill = kRed;
    manager->UpdateAllWidgets();
    ExpectDrawn(Rect(3, 3, 2, 2), {{Rect(3, 3, 2, 2), kRed}});
    // The box tells the part of it that changed: only that part is drawn.
    box.changedAreas = {Rect(0, 0, 2, 1)};
    box.fill = kCyan;
    manager->UpdateAllWidgets();
    ExpectDrawn(Rect(2, 2, 2, 1), {{Rect(2, 2, 2, 1), kCyan}});
}

TEST_F(PartialDrawing, TheUpdatePassLeavesHiddenWidgetsAlone)
{
    box.flagsMod.addFlags = Lumo::FlagMarkDirty;
    box.reportsOwnChanges = true;
    child.SetVisible(false);
    ExpectDrawn(Rect(3, 3, 2, 2), {{Rect(3, 3, 2, 2), kGreen}});
    manager->UpdateAllWidgets();
    EXPECT_FALSE(manager->DrawWidgetTree()) << "a hidden child shows no change";
    child.SetVisible(true);
    box.SetVisible(false);
    ExpectDrawn(Rect(2, 2, 5, 4), {{Rect(2, 2, 5, 4), kRed}});
    box.reportsOwnChanges = false;
    manager->UpdateAllWidgets();
    EXPECT_FALSE(manager->DrawWidgetTree()) << "nor does a child of a hidden widget";
}

TEST_F(PartialDrawing, ATopLevelWidgetBesideTheRegionIsNotDrawn)
{
    log.clear();
    child.MarkDirty();
    ExpectDrawn(Rect(3, 3, 2, 2), {{Rect(3, 3, 2, 2), kBlue}});
    EXPECT_EQ(std::count(log.begin(), log.end(), "pane:draw"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "bg:draw"), 1);
    // Unclipped, its drawing may reach the region: it is drawn.
    log.clear();
    pane.clipToBounds = false;
    child.MarkDirty();
    ExpectDrawn(Rect(3, 3, 2, 2), {{Rect(3, 3, 2, 2), kBlue}});
    EXPECT_EQ(std::count(log.begin(), log.end(), "pane:draw"), 1);
}

// The framework's widgets that tell their look, under the update pass's mark of every update:
// at rest nothing is redrawn, each change (also one nobody marked) redraws the widget's part of
// the screen at the next update, and the screen is then what a whole redraw paints.
TEST(LookTellingWidgets, AreRedrawnWhenTheirLookChangesAndNotAtRest)
{
    constexpr int kWidth = 80, kHeight = 40;
    widgettest::FixedFont font;
    Lumo::EditWidget edit(1, nullptr);
    Lumo::ListWidget list(2, &font, nullptr);
    const struct {
        const char* name;
        Lumo::Widget* widget;
        std::vector<std::pair<const char*, std::function<void()>>> changes;
    } kinds[] = {
        {"edit field",
         &edit,
         {{"typed", [&] { edit.OnChar(L'a'); }},
          {"the caret blinks", [&] { edit.blinkCounter = edit.blinkDelay; }},
          {"text set", [&] { edit.SetText(L"xy", true); }},
          {"colour", [&] { edit.colors.assign(1, Color(10, 20, 30)); }}}},
        {"list",
         &list,
         {{"a line", [&] { list.AddLine(L"one", false); }},
          {"hilited without a mark", [&] { list.SetHighlight(0, false); }},
          {"selected", [&] { list.selectedIndex = 0; }},
          {"its colour", [&] { list.SetLineColor(0, Color(200, 0, 0)); }}}},
    };
    edit.SetFont(&font);
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        widgettest::FakeHost host;
        auto manager = widgettest::MakeManager(&host, kWidth, kHeight);
        Screen screen(kWidth, kHeight);
        manager->screenImage = &screen.image;
        manager->partialRedraws = true;
        widgettest::ProbeWidget ground("ground", nullptr, 0, 0, kWidth, kHeight);
        ground.fill = kRed;
        ground.describesLook = true;
        manager->AddChild(&ground);
        kind.widget->Resize(4, 4, 60, 20);
        manager->AddChild(kind.widget);
        manager->SetFocus(kind.widget);
        ground.flagsMod.addFlags = Lumo::FlagMarkDirty;
        kind.widget->flagsMod.addFlags = Lumo::FlagMarkDirty;
        const auto update_and_draw = [&] {
            manager->UpdateAllWidgets();
            const bool drew = manager->DrawWidgetTree();
            Screen whole(kWidth, kHeight);
            Lumo::Graphics graphics(&whole.image);
            manager->DrawTreeInto(&graphics);
            EXPECT_EQ(whole.Read(), screen.Read()) << "not what a whole redraw paints";
            return drew;
        };
        EXPECT_TRUE(update_and_draw()) << "the first draw";
        EXPECT_FALSE(update_and_draw()) << "at rest";
        for (const auto& [what, change] : kind.changes) {
            SCOPED_TRACE(what);
            change();
            EXPECT_TRUE(update_and_draw());
            EXPECT_TRUE(manager->lastDrawPartial);
            EXPECT_EQ(manager->lastDrawnArea, Rect(4, 4, 60, 20));
            EXPECT_FALSE(update_and_draw()) << "at rest after it";
        }
        manager->RemoveChild(kind.widget);
        manager->RemoveChild(&ground);
    }
}
