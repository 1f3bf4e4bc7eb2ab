// The property model: lookups through links, the change cascade and its order, refused
// cycles, the modified flag, and removing keys and groups.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/object_stream.h"
#include "foundation/property.h"
#include "foundation/property_holder.h"
#include "tests/foundation/foundation_test_support.h"
#include "tests/foundation/property_test_support.h"

namespace {

using tovek::properties::make_property_value_updater;
using tovek::properties::Properties;
using tovek::properties::PropertiesPtr;
using tovek::properties::Property;
using tovek::properties::PropertyHolder;
using tovek::properties::PropertyManager;
using tovek::properties::PropertyManagerEvents;

// Writes every notification into a shared journal.
class RecordingListener : public PropertyManagerEvents {
public:
    // The journal is held by reference and must outlive the listener. Several listeners may share
    // one, and the name in front of each line tells them apart.
    RecordingListener(std::vector<std::string>& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void properties_added(Properties& group) override { journal_.push_back(name_ + " added " + group.name()); }
    void property_added(Property& property) override {
        // The owner is read at the moment of the call, so the line also shows that the property
        // already belongs to its group when listeners hear of it.
        journal_.push_back(name_ + " key+ " + (property.owner() ? property.owner()->name() : std::string("?")) + "/" +
                           property.key() + "=" + property.value());
    }
    void property_changed(Property& property) override {
        journal_.push_back(name_ + " changed " + property.key() + "=" + property.value());
    }
    void holder_added(PropertyHolder& holder) override { journal_.push_back(name_ + " holder+ " + holder.name()); }
    void holder_removed(PropertyHolder& holder) override { journal_.push_back(name_ + " holder- " + holder.name()); }

private:
    std::vector<std::string>& journal_;
    std::string name_;
};

using property_test::add;

// An updater that writes "<label>:<text>" into the journal.
tovek::properties::PropertyValueUpdaterPtr journal_updater(std::vector<std::string>& journal, std::string label) {
    // The label is copied into the updater but the journal is captured by reference, so the
    // journal has to live as long as the updater can still be called.
    return make_property_value_updater<const std::string&>(
        [&journal, label](const std::string& text) { journal.push_back(label + ":" + text); });
}

TEST(PropertiesModel, ChangeThroughALinkRunsTheCascadeInOrder) {
    PropertyManager manager;
    std::vector<std::string> journal;
    RecordingListener listener(journal, "L");
    PropertiesPtr a = manager.create_properties("a");
    PropertiesPtr b = manager.create_properties("b");
    add(*b, "color", "red");
    ASSERT_EQ(a->link("b"), b.get());
    PropertyHolder holder_a(manager, "a");
    PropertyHolder holder_b(manager, "b");
    // Group a has no "color" of its own and sees it only through the link to b. Adding B1 between
    // A1 and A2 shows that the cascade goes group by group and not by the time of adding.
    a->add_updater("color", &holder_a, journal_updater(journal, "A1"));
    b->add_updater("color", &holder_b, journal_updater(journal, "B1"));
    a->add_updater("color", &holder_a, journal_updater(journal, "A2"));
    // Added after the groups and holders are set up, so that the journal holds nothing but the
    // change itself.
    manager.add_listener(&listener);

    Property* color = a->find_property("color");
    ASSERT_EQ(color, b->find_property("color"));
    EXPECT_EQ(color->owner(), b.get());
    color->set_value("blue");
    // The owner's updater comes first, then those of the linking group in the order added, and the
    // listener after all updaters. It is told twice for one change, and two groups, b and a, see
    // the key.
    EXPECT_EQ(journal, (std::vector<std::string>{"B1:blue", "A1:blue", "A2:blue", "L changed color=blue",
                                                 "L changed color=blue"}));

    journal.clear();
    // The change to "blue" set the flag. Without clearing it here the last check could not tell
    // whether the equal text set it again.
    manager.set_modified(false);
    color->set_value("blue");
    EXPECT_TRUE(journal.empty()) << "an equal text tells nobody";
    EXPECT_FALSE(manager.modified());
}

TEST(PropertiesModel, ListenersAndUpdatersRunInTheOrderTheyWereAdded) {
    PropertyManager manager;
    std::vector<std::string> journal;
    // Listeners made in reverse address order are still told in the order added.
    auto second = std::make_unique<RecordingListener>(journal, "2");
    auto first = std::make_unique<RecordingListener>(journal, "1");
    manager.add_listener(first.get());
    manager.add_listener(second.get());
    // Adding a listener a second time neither doubles its calls nor moves it: the journal below
    // has one line from "1", still in front of "2".
    manager.add_listener(first.get());
    PropertiesPtr group = manager.create_properties("g");
    EXPECT_EQ(journal, (std::vector<std::string>{"1 added g", "2 added g"}));
    manager.remove_listener(second.get());
    // Removing a listener that is no longer there does nothing, and the other one goes on being
    // told.
    manager.remove_listener(second.get());
    journal.clear();
    manager.create_properties("h");
    EXPECT_EQ(journal, (std::vector<std::string>{"1 added h"}));
}

TEST(PropertiesModel, LinksThatWouldCloseACycleAreRefused) {
    PropertyManager manager;
    PropertiesPtr a = manager.create_properties("a");
    PropertiesPtr b = manager.create_properties("b");
    PropertiesPtr c = manager.create_properties("c");
    foundation_test::LogCapture log;
    EXPECT_EQ(a->link("a"), nullptr) << "a group never links to itself";
    EXPECT_NE(log.text().find("the link from 'a' to 'a' would close a cycle of links and was refused"), std::string::npos)
        << log.text();
    ASSERT_EQ(a->link("b"), b.get());
    ASSERT_EQ(b->link("c"), c.get());
    // With a to b to c in place, this link would close a ring of three groups, and b to a on the
    // next line a ring of two. The check therefore has to follow whole chains, not just direct
    // links.
    EXPECT_EQ(c->link("a"), nullptr);
    EXPECT_EQ(b->link("a"), nullptr);
    // A refused link leaves nothing behind on the group that asked for it.
    EXPECT_TRUE(c->linked_groups().empty());
    EXPECT_EQ(a->link("b"), b.get()) << "an existing link is returned unchanged";
    // A missing group gives null just as a refused cycle does, so the return value alone does not
    // tell the two apart.
    EXPECT_EQ(a->link("missing"), nullptr);
    EXPECT_EQ(a->find_property("nothing"), nullptr);

    add(*c, "deep", "1");
    EXPECT_EQ(a->find_property("deep"), c->find_property("deep")) << "lookups follow chains";

    // Unlinking returns the group that was let go and clears both directions, a's link and b's
    // list of groups linking to it. A second call finds no link and returns null.
    EXPECT_EQ(a->unlink("b"), b.get());
    EXPECT_TRUE(b->linking_groups().empty());
    EXPECT_EQ(a->unlink("b"), nullptr);
    EXPECT_EQ(c->link("a"), a.get()) << "once the chain is cut the link is allowed";
}

TEST(PropertiesModel, LinksAreSearchedInLinkingOrder) {
    PropertyManager manager;
    PropertiesPtr owner = manager.create_properties("owner");
    PropertiesPtr z = manager.create_properties("z");
    PropertiesPtr y = manager.create_properties("y");
    add(*z, "k", "from z");
    add(*y, "k", "from y");
    // y is linked first although z was created first, so "from y" can only win if the search
    // follows the order of linking and not that of creation.
    owner->link("y");
    owner->link("z");
    EXPECT_EQ(owner->find_property("k")->value(), "from y");
}

TEST(PropertiesModel, ModifiedFlagPerOperation) {
    // Each case runs on a manager of its own that holds group "g" with k=1 and a cleared flag. The
    // flag afterwards therefore depends on that one operation alone.
    struct Case {
        const char* operation;
        std::function<void(PropertyManager&)> run;
        bool modified;
    };
    const Case cases[] = {
        {"add_property", [](PropertyManager& m) { add(*m.find_properties("g"), "new", "1"); }, true},
        {"remove_property", [](PropertyManager& m) { m.find_properties("g")->remove_property("k"); }, true},
        {"remove_property of a missing key", [](PropertyManager& m) { m.find_properties("g")->remove_property("x"); },
         false},
        {"create_properties", [](PropertyManager& m) { m.create_properties("other"); }, true},
        {"remove_properties", [](PropertyManager& m) { m.remove_properties("g"); }, true},
        {"remove_properties of a missing group", [](PropertyManager& m) { m.remove_properties("x"); }, false},
        {"set_value", [](PropertyManager& m) { m.find_properties("g")->find_property("k")->set_value("2"); }, true},
        {"set_value of the same text", [](PropertyManager& m) { m.find_properties("g")->find_property("k")->set_value("1"); },
         false},
        {"find and link", [](PropertyManager& m) {
             m.create_properties("t");
             // Creating "t" sets the flag by itself, so it is cleared again to leave only the link
             // and the lookup to be judged.
             m.set_modified(false);
             m.find_properties("g")->link("t");
             m.find_properties("g")->find_property("k");
         },
         false},
        {"open of a file that cannot be opened",
         [](PropertyManager& m) { EXPECT_THROW(m.open(""), tovek::io::Failure); }, false},
    };
    for (const Case& c : cases) {
        PropertyManager manager;
        add(*manager.create_properties("g"), "k", "1");
        // Making the group and its key counts as a change, so the flag has to be cleared before
        // the operation under test.
        manager.set_modified(false);
        c.run(manager);
        EXPECT_EQ(manager.modified(), c.modified) << c.operation;
    }
}

TEST(PropertiesModel, AddingAKeyTheGroupHoldsReplacesItInPlace) {
    PropertyManager manager;
    PropertiesPtr group = manager.create_properties("g");
    add(*group, "a", "1");
    add(*group, "b", "2");
    // A copy of the shared pointer keeps the old property alive after the group drops it, so that
    // its owner can still be asked below.
    const auto old_a = group->property_list().front();
    auto replacement = std::make_shared<Property>("a", "3");
    group->add_property(replacement);
    ASSERT_EQ(group->property_list().size(), 2u);
    // Comparing pointers shows that the group keeps the very object it was given, in slot 0 where
    // the old "a" stood, with "b" still behind it.
    EXPECT_EQ(group->property_list()[0], replacement);
    EXPECT_EQ(group->property_list()[1]->key(), "b");
    EXPECT_EQ(group->find_property("a")->value(), "3");
    EXPECT_EQ(old_a->owner(), nullptr) << "the replaced property leaves the group";
}

TEST(PropertiesModel, EveryPropertyAddedToAManagedGroupIsAnnounced) {
    // Each case runs on a manager holding group "g" with k=1 and an empty group "h"; the
    // listener is added afterwards.
    struct Case {
        const char* operation;
        std::function<void(PropertyManager&)> run;
        // The exact lines expected, in order. An empty list means that the listener must hear
        // nothing at all.
        std::vector<std::string> journal;
    } cases[] = {
        {"a new key", [](PropertyManager& m) { add(*m.find_properties("g"), "n", "2"); }, {"L key+ g/n=2"}},
        {"a key replaced", [](PropertyManager& m) { add(*m.find_properties("g"), "k", "3"); }, {"L key+ g/k=3"}},
        {"the same property again",
         [](PropertyManager& m) {
             Properties* g = m.find_properties("g");
             // The group already holds this very object, so nothing changes and nothing is
             // announced, unlike a new object under the same key.
             g->add_property(g->property_list().front());
         },
         {}},
        {"a key moved to another group",
         [](PropertyManager& m) {
             Properties* g = m.find_properties("g");
             // The property still belongs to g when h takes it. The expected line names h as the
             // owner, so ownership has moved before the listener is told.
             m.find_properties("h")->add_property(g->property_list().front());
         },
         {"L key+ h/k=1"}},
        {"a new group and its key",
         [](PropertyManager& m) { add(*m.create_properties("n"), "x", "4"); },
         {"L added n", "L key+ n/x=4"}},
        {"a key of a group in no manager",
         [](PropertyManager&) {
             // This group was made directly and belongs to no manager, so there is no listener for
             // its keys to reach.
             Properties loose("loose");
             add(loose, "x", "5");
         },
         {}},
        {"a holder's default for a missing key",
         [](PropertyManager& m) {
             // The holder dies at the end of the lambda, which is why its removal line is already
             // in the journal when the case is checked.
             PropertyHolder holder(m, "g");
             // Reading a missing key stores the default as a new property of the group, and that
             // is what the listener hears as "key+". The next case shows that a key already
             // present is only read.
             EXPECT_EQ(holder.get_string("d", "fallback"), "fallback");
         },
         {"L holder+ g", "L key+ g/d=fallback", "L holder- g"}},
        {"a holder reading a key the group holds",
         [](PropertyManager& m) {
             PropertyHolder holder(m, "g");
             EXPECT_EQ(holder.get_string("k", "fallback"), "1");
         },
         {"L holder+ g", "L holder- g"}},
    };
    for (const Case& c : cases) {
        PropertyManager manager;
        add(*manager.create_properties("g"), "k", "1");
        manager.create_properties("h");
        std::vector<std::string> journal;
        RecordingListener listener(journal, "L");
        manager.add_listener(&listener);
        c.run(manager);
        EXPECT_EQ(journal, c.journal) << c.operation;
        // The listener is declared after the manager and so is destroyed before it. Taking it off
        // first leaves the manager no pointer to a dead object.
        manager.remove_listener(&listener);
    }
}

TEST(PropertiesModel, RemovingAKeyDropsItsUpdatersButNotAKeySeenThroughALink) {
    PropertyManager manager;
    PropertiesPtr a = manager.create_properties("a");
    PropertiesPtr b = manager.create_properties("b");
    add(*a, "k", "1");
    add(*b, "shared", "x");
    a->link("b");
    PropertyHolder holder(manager, "a");
    std::vector<std::string> journal;
    a->add_updater("k", &holder, journal_updater(journal, "k"));
    // Copied so that the property outlives its removal from the group and can be changed once it
    // has no owner.
    auto k = a->property_list().front();
    a->remove_property("k");
    EXPECT_EQ(a->updater_count("k"), 0u);
    EXPECT_EQ(k->owner(), nullptr);
    // Without an owner there is no group to start a cascade from, so the new text stays within the
    // property and the updater added above is not run.
    k->set_value("2");
    EXPECT_TRUE(journal.empty()) << "a removed property tells nobody";
    // Group a finds "shared" only through its link. Removal is limited to keys the group holds
    // itself, so this call leaves b's property alone.
    a->remove_property("shared");
    EXPECT_NE(b->find_property("shared"), nullptr);
}

TEST(PropertiesModel, RemovingALinkedGroupUndoesItsLinksAndUnbindsItsHolders) {
    PropertyManager manager;
    PropertiesPtr a = manager.create_properties("a");
    PropertiesPtr b = manager.create_properties("b");
    PropertiesPtr c = manager.create_properties("c");
    // b is put in the middle of a chain, so its removal has to undo a link that leads to it and
    // another that leads from it.
    a->link("b");
    b->link("c");
    PropertyHolder on_b(manager, "b");
    PropertyHolder on_a(manager, "a");
    // The local pointer b still owns the group after the manager lets it go, which keeps the
    // checks on b below valid.
    manager.remove_properties("b");
    EXPECT_EQ(on_b.properties(), nullptr);
    EXPECT_EQ(on_b.name(), "");
    // There is no group left to look in or to store the default in, so the holder simply hands
    // back the 4 it was given.
    EXPECT_EQ(on_b.get_int("x", 4), 4) << "an unbound holder gives its defaults";
    // Only holders of the removed group are unbound. The one on a keeps its group, although that
    // group was linked to b.
    EXPECT_EQ(on_a.properties(), a.get());
    EXPECT_TRUE(a->linked_groups().empty());
    EXPECT_TRUE(b->linked_groups().empty());
    EXPECT_TRUE(c->linking_groups().empty());
    EXPECT_EQ(b->manager(), nullptr);
    EXPECT_EQ(manager.find_properties("b"), nullptr);
}

TEST(PropertiesModel, RepointingALinkPropertyAnnouncesTheNewGroup) {
    PropertyManager manager;
    PropertiesPtr b = manager.create_properties("style_b");
    PropertiesPtr c = manager.create_properties("style_c");
    add(*b, "color", "red");
    add(*c, "color", "green");
    add(*c, "size", "9");
    PropertyHolder holder(manager, "button");
    // The default "style_b" becomes the value of a "style" property in the button group, and the
    // group of that name is linked. Later changes to the property move the link.
    Properties* linked = holder.get_link("style", "style_b");
    ASSERT_EQ(linked, b.get());
    std::vector<std::string> journal;
    // An updater passed along with a read runs at once with the current value. "color" is found
    // through the link, so the journal gets red and not the default "none".
    holder.get_string("color", "none", journal_updater(journal, "color"));
    EXPECT_EQ(journal, (std::vector<std::string>{"color:red"}));

    journal.clear();
    // Changing the text drops the link to style_b and links style_c. The color seen from button
    // turns from red to green, so its updater runs although no color property was itself changed.
    holder.properties()->find_property("style")->set_value("style_c");
    EXPECT_EQ(journal, (std::vector<std::string>{"color:green"}));
    EXPECT_EQ(holder.properties()->linked_groups(), (std::vector<Properties*>{c.get()}));
    EXPECT_TRUE(b->linking_groups().empty());

    journal.clear();
    // The old link is dropped even though no group has the new name. No color can be found any
    // more, so the updater has no value to be called with and stays silent.
    holder.properties()->find_property("style")->set_value("nowhere");
    EXPECT_TRUE(holder.properties()->linked_groups().empty()) << "a name without a group links nowhere";
    EXPECT_TRUE(journal.empty());
}

TEST(PropertiesModel, OnlyTheGroupHoldingALinkPropertyFollowsIt) {
    PropertyManager manager;
    PropertiesPtr first = manager.create_properties("first");
    PropertiesPtr second = manager.create_properties("second");
    add(*second, "color", "blue");
    PropertyHolder button(manager, "button");
    ASSERT_EQ(button.get_link("style", "first"), first.get());
    PropertiesPtr screen = manager.create_properties("screen");
    // The chain is now screen to button to first. screen sees "style" through the link but does
    // not hold it.
    ASSERT_EQ(screen->link("button"), button.properties());
    std::vector<std::string> journal;
    screen->add_updater("color", &button, journal_updater(journal, "screen"));

    // The group "first" has no color and "second" has blue, so the move makes a color visible to
    // screen two links away, and its updater runs.
    button.properties()->own_property("style")->set_value("second");
    EXPECT_EQ(button.properties()->linked_groups(), (std::vector<Properties*>{second.get()}));
    // screen sees the "style" property too, but another group holds it. Were screen to follow it
    // as well, it would lose its link to button or gain one to second.
    EXPECT_EQ(screen->linked_groups(), (std::vector<Properties*>{button.properties()}))
        << "a group that hears of the change keeps its own links";
    EXPECT_EQ(journal, (std::vector<std::string>{"screen:blue"})) << "it sees the new group through the link";
    // The updater refers to the journal, which is destroyed before the holder and the manager are.
    // Removing it here means that nothing can call it in between.
    screen->remove_updaters_of(&button);
}

TEST(PropertiesModel, AGroupAddedToAnotherManagerLeavesTheFirst) {
    PropertyManager first;
    PropertyManager second;
    PropertiesPtr group = first.create_properties("g");
    PropertyHolder holder(first, "g");
    // A group has one manager at a time. Adding it here takes it out of the first manager, with
    // the same effect on that manager's holders as removing it there.
    second.add_properties(group);
    EXPECT_EQ(first.find_properties("g"), nullptr);
    EXPECT_EQ(second.find_properties("g"), group.get());
    EXPECT_EQ(group->manager(), &second);
    EXPECT_EQ(holder.properties(), nullptr) << "the first manager's holders of the group are unbound";
}

TEST(PropertiesModel, HoldersOutlivingTheirManagerAreSafe) {
    auto manager = std::make_unique<PropertyManager>();
    // Both are held by pointer so that the test can destroy the manager first, the reverse of what
    // the order of declaration would do.
    auto holder = std::make_unique<PropertyHolder>(*manager, "g");
    // Nobody created "g" by hand: binding a holder to a missing name makes the group. The shared
    // pointer keeps it alive once the manager is gone.
    PropertiesPtr group = manager->find_properties_shared("g");
    manager.reset();
    EXPECT_EQ(holder->properties(), nullptr);
    EXPECT_EQ(group->manager(), nullptr);
    EXPECT_EQ(holder->get_string("k", "d"), "d");
    // The holder's destructor runs with its manager already gone, so it must not try to sign off
    // there.
    holder.reset();
}

}  // namespace
