// The layout editor's list of holders and its listener table, without the editor: the order of
// the holders, listeners attached before and after a holder registers, what a holder that goes
// takes along, the Control flag, and the word a withdrawn manager gets.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "tandry/properties/tandry_property_holder.h"
#include "tandry/properties/visual_holders_manager.h"

namespace {

using tovek::tandry::RectanglePropertyHolderBase;
using tovek::tandry::TandryVisualHoldersEventListener;
using tovek::tandry::TandryVisualHoldersManager;

// The manager only keeps and compares holder pointers: these stand for holders.
RectanglePropertyHolderBase* fake_holder(int n) {
    alignas(std::max_align_t) static char slots[8][64];
    return reinterpret_cast<RectanglePropertyHolderBase*>(slots[n]);
}

class CountingManager : public TandryVisualHoldersManager {
public:
    std::vector<RectanglePropertyHolderBase*> removed;
    int withdrawn = 0;

protected:
    void on_holder_removed(RectanglePropertyHolderBase* holder) override { removed.push_back(holder); }
    void on_withdrawn() override { ++withdrawn; }
};

using Holders = std::vector<RectanglePropertyHolderBase*>;

TEST(VisualHoldersManager, HoldersStackInRegistrationOrderAndMoveToEitherEnd) {
    CountingManager manager;
    for (int n : {0, 1, 2}) manager.add_holder(fake_holder(n));
    EXPECT_EQ(manager.holders(), (Holders{fake_holder(0), fake_holder(1), fake_holder(2)}));
    manager.add_holder(fake_holder(0));
    EXPECT_EQ(manager.holders(), (Holders{fake_holder(1), fake_holder(2), fake_holder(0)})) << "again: on top";
    EXPECT_EQ(manager.removed, Holders{fake_holder(0)}) << "and the editor forgot it";
    manager.lower_holder(fake_holder(0));
    EXPECT_EQ(manager.holders(), (Holders{fake_holder(0), fake_holder(1), fake_holder(2)}));
    manager.raise_holder(fake_holder(1));
    EXPECT_EQ(manager.holders(), (Holders{fake_holder(0), fake_holder(2), fake_holder(1)}));
    manager.raise_holder(fake_holder(5));
    manager.remove_holder(fake_holder(5));
    EXPECT_EQ(manager.holders().size(), 3u);
    EXPECT_EQ(manager.removed.size(), 1u) << "an unlisted holder is no news for the editor";
}

TEST(VisualHoldersManager, ListenersGoWithTheirHolderWhetherItWasListedOrNot) {
    CountingManager manager;
    auto early = std::make_shared<TandryVisualHoldersEventListener>();
    manager.add_listener(fake_holder(0), early);
    manager.add_listener(fake_holder(0), early);
    ASSERT_NE(manager.listeners_of(fake_holder(0)), nullptr);
    EXPECT_EQ(manager.listeners_of(fake_holder(0))->size(), 1u) << "once per holder";
    manager.add_holder(fake_holder(0));
    EXPECT_NE(manager.listeners_of(fake_holder(0)), nullptr) << "attached before the holder registered";
    manager.add_holder(fake_holder(0));
    EXPECT_EQ(manager.listeners_of(fake_holder(0)), nullptr) << "registering again loses them";

    // A holder that never registered still takes its listeners along when it goes, so that a
    // later holder at its address does not find them.
    manager.add_listener(fake_holder(3), std::make_shared<TandryVisualHoldersEventListener>());
    manager.remove_holder(fake_holder(3));
    EXPECT_EQ(manager.listeners_of(fake_holder(3)), nullptr);
    EXPECT_EQ(manager.removed.size(), 1u);
}

// A holder's listeners are told in the order they were attached, not by their addresses:
// two listeners in one array attached from the higher address down.
TEST(VisualHoldersManager, ListenersStandInTheOrderTheyWereAttached) {
    CountingManager manager;
    auto pair = std::make_shared<std::array<TandryVisualHoldersEventListener, 2>>();
    const std::shared_ptr<TandryVisualHoldersEventListener> lower(pair, &(*pair)[0]);
    const std::shared_ptr<TandryVisualHoldersEventListener> higher(pair, &(*pair)[1]);
    manager.add_listener(fake_holder(0), higher);
    manager.add_listener(fake_holder(0), lower);
    manager.add_listener(fake_holder(0), higher);
    ASSERT_NE(manager.listeners_of(fake_holder(0)), nullptr);
    EXPECT_EQ(*manager.listeners_of(fake_holder(0)),
              (std::vector<std::shared_ptr<TandryVisualHoldersEventListener>>{higher, lower}));
}

TEST(VisualHoldersManager, TheControlFlagReachesEveryListenerAndOnesAttachedLater) {
    CountingManager manager;
    auto first = std::make_shared<TandryVisualHoldersEventListener>();
    manager.add_listener(fake_holder(0), first);
    manager.set_ctrl_held(true);
    EXPECT_TRUE(first->ctrl_pressed());
    auto late = std::make_shared<TandryVisualHoldersEventListener>();
    manager.add_listener(fake_holder(1), late);
    EXPECT_TRUE(late->ctrl_pressed());
    manager.set_ctrl_held(false);
    EXPECT_FALSE(first->ctrl_pressed());
    EXPECT_FALSE(late->ctrl_pressed());
    EXPECT_FALSE(late->shift_pressed());
}

TEST(VisualHoldersManager, AManagerReplacedOrWithdrawnIsTold) {
    CountingManager first;
    CountingManager second;
    TandryVisualHoldersManager::set_instance(&first);
    TandryVisualHoldersManager::set_instance(&first);
    EXPECT_EQ(first.withdrawn, 0);
    TandryVisualHoldersManager::set_instance(&second);
    EXPECT_EQ(first.withdrawn, 1);
    TandryVisualHoldersManager::set_instance(nullptr);
    EXPECT_EQ(second.withdrawn, 1);
    EXPECT_EQ(TandryVisualHoldersManager::instance(), nullptr);
    {
        TandryVisualHoldersManager going;
        TandryVisualHoldersManager::set_instance(&going);
    }
    EXPECT_EQ(TandryVisualHoldersManager::instance(), nullptr) << "a manager that went is no longer published";
    TandryVisualHoldersManager::set_instance(&first);
    EXPECT_EQ(first.withdrawn, 1);
    TandryVisualHoldersManager::set_instance(nullptr);
}

}  // namespace
