// Widgets leaving the tree: attaching and detaching callbacks, deletion through the
// application's queue, and widgets or managers destroyed while still connected.
#include <gtest/gtest.h>

#include <memory>

#include "tests/framework/widgets/widget_test_support.h"

using namespace widgettest;

namespace {

// Counts its own destruction.
class CountedWidget : public ProbeWidget {
public:
    // The counter is borrowed: the int has to outlive the widget, including one still waiting in
    // the deletion queue.
    CountedWidget(std::string widgetName, Log* eventLog, int* deaths, int wx = 0, int wy = 0, int ww = 0, int wh = 0)
        : ProbeWidget(std::move(widgetName), eventLog, wx, wy, ww, wh), deaths_(deaths)
    {
    }
    // Overrides a virtual destructor, so a delete made through a base pointer by a container or
    // the queue is counted too.
    ~CountedWidget() override { ++*deaths_; }

private:
    int* deaths_;
};

TEST(WidgetLifetime, AttachingAndDetachingReachTheWholeSubtree)
{
    Log log;
    FakeHost host;
    auto manager = MakeManager(&host);
    ProbeWidget outer("o", &log, 0, 0, 20, 20), inner("i", &log, 1, 1, 5, 5), leaf("l", &log, 1, 1, 2, 2);
    outer.AddChild(&inner);
    inner.AddChild(&leaf);
    // Linking widgets that have no manager reports nothing; the attached callbacks wait until the
    // top of the subtree joins a manager.
    EXPECT_TRUE(log.empty());
    manager->AddChild(&outer);
    EXPECT_EQ(Containing(log, "attached"), (Log{"l:attached", "i:attached", "o:attached"}));
    EXPECT_EQ(leaf.manager, manager.get());

    log.clear();
    // The leaf has two ancestors in the removed subtree and so reports 1 + 2 = 3 times, inner 1 +
    // 1 = 2 times and outer once, six entries in all.
    manager->RemoveChild(&outer);
    // Children detach first; each container's own detaching then tells its children again,
    // so a widget hears it once for itself and once more for every ancestor being detached.
    EXPECT_EQ(Containing(log, "detached"),
              (Log{"l:detached", "l:detached", "i:detached", "l:detached", "i:detached", "o:detached"}));
    EXPECT_EQ(outer.manager, nullptr);
    EXPECT_EQ(inner.manager, nullptr);
    EXPECT_EQ(leaf.manager, nullptr);
    EXPECT_EQ(outer.parent, nullptr);
    EXPECT_EQ(inner.parent, &outer);  // a removed widget keeps its children
}

TEST(WidgetLifetime, RemovingChildrenFromInsideAHandlerQueuesThemForDeletion)
{
    Log log;
    FakeHost host;
    auto manager = MakeManager(&host);
    int deaths = 0;
    ProbeWidget panel("p", &log, 0, 0, 50, 50);
    // Made with new because RemoveChildren is told below to delete them; the panel may live on the
    // stack since it is not removed itself.
    auto* button = new CountedWidget("b", &log, &deaths, 0, 0, 10, 10);
    auto* box = new CountedWidget("x", &log, &deaths, 20, 0, 10, 10);
    auto* boxChild = new CountedWidget("y", &log, &deaths, 1, 1, 2, 2);
    manager->AddChild(&panel);
    panel.AddChild(button);
    panel.AddChild(box);
    box->AddChild(boxChild);
    button->takesFocus = true;
    // The button removes itself while its own press handler runs, so deleting it here would
    // destroy the handler in mid-call. The second argument makes the removal reach boxChild as
    // well, which gives three queued widgets.
    button->onDown = [&](ProbeWidget&) { panel.RemoveChildren(true, true); };

    manager->OnMouseMove(5, 5);
    manager->OnMouseDown(5, 5, 1);
    // Nothing was deleted while the handler ran; the manager forgot every removed widget.
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(host.queued.size(), 3u);
    EXPECT_TRUE(panel.GetChildren().empty());
    EXPECT_EQ(manager->pressedWidget, nullptr);
    EXPECT_EQ(manager->keyboardFocus, nullptr);
    manager->OnMouseUp(5, 5, 1);
    EXPECT_EQ(manager->hoverWidget, &panel);

    host.DeleteQueued();
    EXPECT_EQ(deaths, 3);
}

TEST(WidgetLifetime, WithoutAnApplicationRemovedChildrenAreDeletedAtOnce)
{
    Log log;
    int deaths = 0;
    Lumo::WidgetContainer loose;
    loose.AddChild(new CountedWidget("a", &log, &deaths));
    auto* b = new CountedWidget("b", &log, &deaths);
    auto* c = new CountedWidget("c", &log, &deaths);
    b->AddChild(c);
    loose.AddChild(b);
    // Deletes a and b inside the call, as a container without a manager has no queue to hand them
    // to; c hangs below b and is not counted.
    loose.RemoveChildren(true, false);
    EXPECT_EQ(deaths, 2);
    EXPECT_TRUE(loose.GetChildren().empty());
    // Without recursion b's child was not removed: it stays its creator's to delete.
    EXPECT_EQ(c->parent, nullptr);
    delete c;
    EXPECT_EQ(deaths, 3);
}

TEST(WidgetLifetime, RecursiveRemovalWithoutDeletingKeepsTheWidgets)
{
    Log log;
    Lumo::WidgetContainer root;
    ProbeWidget a("a", &log), a1("a1", &log);
    root.AddChild(&a);
    a.AddChild(&a1);
    // Both widgets are on the stack, so the first argument must be false; the second empties a as
    // well as root.
    root.RemoveChildren(false, true);
    EXPECT_TRUE(root.GetChildren().empty());
    EXPECT_TRUE(a.GetChildren().empty());
    EXPECT_EQ(a1.parent, nullptr);
}

TEST(WidgetLifetime, AConnectedWidgetThatIsDestroyedLeavesNoReferenceBehind)
{
    Log log;
    FakeHost host;
    auto manager = MakeManager(&host);
    ProbeWidget other("o", &log, 50, 50, 10, 10);
    manager->AddChild(&other);
    {
        ProbeWidget doomed("d", &log, 0, 0, 10, 10);
        doomed.takesFocus = true;
        manager->AddChild(&doomed);
        manager->OnMouseMove(5, 5);
        manager->OnMouseDown(5, 5, 1);
        // The push takes the focus from doomed and the pop gives it back, so the focus to be
        // cleared has been through a saved state.
        manager->PushModalBaseDefault(&other);
        manager->PopModalBase(&other);
        manager->ctrlTabWidget = &doomed;
        ASSERT_EQ(manager->keyboardFocus, &doomed);
    }
    EXPECT_EQ(manager->hoverWidget, nullptr);
    EXPECT_EQ(manager->pressedWidget, nullptr);
    EXPECT_EQ(manager->keyboardFocus, nullptr);
    EXPECT_EQ(manager->ctrlTabWidget, nullptr);
    EXPECT_EQ(manager->GetChildren().size(), 1u);
    // Input after the widget went touches nothing freed (the sanitizer would tell).
    manager->OnMouseMove(6, 6);
    manager->OnMouseUp(6, 6, 1);
    manager->OnKeyDown(65);
    manager->OnChar(L'\t');
    manager->DrawWidgetTree();
}

TEST(WidgetLifetime, WidgetsOutlivingTheirManagerAreDetached)
{
    Log log;
    FakeHost host;
    ProbeWidget a("a", &log, 0, 0, 10, 10), a1("a1", &log, 1, 1, 2, 2);
    {
        // The manager dies at the end of this block while both widgets are still attached, so its
        // teardown has to clear their pointers to it.
        auto manager = MakeManager(&host);
        manager->AddChild(&a);
        a.AddChild(&a1);
    }
    EXPECT_EQ(a.manager, nullptr);
    EXPECT_EQ(a1.manager, nullptr);
    EXPECT_EQ(a.parent, nullptr);
    EXPECT_EQ(a1.parent, &a);
}

TEST(WidgetLifetime, ChildrenOfADestroyedContainerForgetIt)
{
    Log log;
    ProbeWidget child("c", &log);
    {
        Lumo::WidgetContainer holder;
        holder.AddChild(&child);
    }
    // The child lives longer than the holder, so a parent pointer left set would refer to a
    // destroyed object.
    EXPECT_EQ(child.parent, nullptr);
}

}  // namespace
