// Class factories: the process-wide table by class name, shadowing and unlinking, the lookup
// with shortened namespaces, the usual Factory template and the factory exception.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/factory.h"
#include "tests/foundation/stream_test_support.h"

namespace {

using namespace stream_test;
using tovek::AbstractFactory;
using tovek::find_factory;

// A factory under a chosen name that makes nothing, to exercise the table.
class NamedFactory : public AbstractFactory {
public:
    explicit NamedFactory(std::string_view name) {
        // An empty name skips registration, so such a factory is never in the table, yet it still
        // runs the base class's destructor like any other.
        if (!name.empty()) register_factory(name);
    }
    void* allocate() override { return nullptr; }
    void destroy(void*) override {}
    void* create_obj() override { return nullptr; }
    void* uninitialized_copy(void*, const void*) override { return nullptr; }
};

// A class that cannot be copied.
struct Unique : Object {
    static constexpr const char* stream_name = "class tovek::test::Unique";
    Unique() = default;
    // The deleted copy constructor is the point of this class: a Factory<Unique> must still
    // compile and make objects, and may fail only when a copy is asked for.
    Unique(const Unique&) = delete;
    void write(OStream&) const override {}
    void read(IStream&) override {}
};

TEST(Factory, RegistersUnderTheStreamNameAndMakesCopiesAndDeletesObjects) {
    // Compared by address: the table must hand back this very object, not merely some factory with
    // the same name.
    EXPECT_EQ(find_factory("class tovek::test::Note"), &note_factory);
    EXPECT_EQ(note_factory.class_name(), "class tovek::test::Note");
    EXPECT_STREQ(tovek::registered_stream_name(typeid(Note)), Note::stream_name);
    EXPECT_STREQ(tovek::registered_stream_name(typeid(Mark)), "struct tovek::test::Mark");
    EXPECT_EQ(tovek::registered_stream_name(typeid(Stranger)), nullptr);

    // The counts below are relative to this baseline, so objects kept alive elsewhere in the test
    // program do not matter.
    const int before = live_objects();
    void* made = note_factory.create_obj();
    // create_obj() returns an untyped pointer, and object() turns it into an Object pointer. The
    // check further down that the Note sits at the untyped address is what makes the direct cast
    // from void* to Note* valid for the copy.
    Object* object = note_factory.object(made);
    ASSERT_NE(object, nullptr);
    auto* note = dynamic_cast<Note*>(object);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(static_cast<void*>(note), made);
    note->value = 41;
    note->text = "copy me";

    // Copying takes two steps: allocate() gives storage without an object in it, so the live count
    // does not rise yet, and uninitialized_copy() constructs the copy there and returns the same
    // address. The count then stands at before + 2, one for the made object and one for the copy.
    void* storage = note_factory.allocate();
    auto* copy = static_cast<Note*>(note_factory.uninitialized_copy(storage, made));
    EXPECT_EQ(static_cast<void*>(copy), storage);
    EXPECT_EQ(copy->value, 41);
    EXPECT_EQ(copy->text, "copy me");
    EXPECT_EQ(live_objects(), before + 2);
    // The argument is an Object reference, so the name has to come from the object's dynamic type
    // and not from the static one.
    EXPECT_STREQ(tovek::dynamic_stream_name(*static_cast<Object*>(copy)), Note::stream_name);

    note_factory.destroy(made);
    // One destroy() is all the copy gets, although its storage came from a separate allocate();
    // the caller does not release that storage itself.
    note_factory.destroy(copy);
    // A null pointer must be accepted and leave the count unchanged.
    note_factory.destroy(nullptr);
    EXPECT_EQ(live_objects(), before);
}

TEST(Factory, ThatCannotCopyRaisesTheFactoryException) {
    tovek::Factory<Unique> factory;
    std::unique_ptr<Unique> original(static_cast<Unique*>(factory.create_obj()));
    try {
        // The null target is never written to, because the call raises before it constructs
        // anything.
        factory.uninitialized_copy(nullptr, original.get());
        FAIL() << "no exception";
    } catch (const tovek::FactoryExc& e) {
        // The exception puts whatever text it is given between "Factory<" and "> not found", so
        // here a whole sentence stands where a class name normally would.
        EXPECT_STREQ(e.what(), "Factory<t::Factory::uninitialized_copy(): The factory does not support this method.> not found");
    }
}

TEST(FactoryException, NamesTheMissingClass) {
    try {
        tovek::throw_factory_exception(std::string("class tovek::harvora::Missing"));
        FAIL() << "no exception";
    } catch (const tovek::FactoryExc& e) {
        EXPECT_STREQ(e.what(), "Factory<class tovek::harvora::Missing> not found");
        // The two accessors are easily mixed up: class_name() names the exception's own class,
        // while factory_name() gives back the text that was passed in.
        EXPECT_STREQ(e.class_name(), "class tovek::FactoryExc");
        EXPECT_EQ(e.factory_name(), "class tovek::harvora::Missing");
    }
    // A handler for the library's base exception must catch this one too.
    EXPECT_THROW(tovek::throw_factory_exception("class X"), tovek::Exception);
}

TEST(FactoryTable, TheNewestFactoryOfANameShadowsOlderOnesUntilItGoes) {
    const char* name = "class tovek::test::Shadowed";
    auto a = std::make_unique<NamedFactory>(name);
    EXPECT_EQ(find_factory(name), a.get());
    auto b = std::make_unique<NamedFactory>(name);
    EXPECT_EQ(find_factory(name), b.get());
    // A new factory goes in front of the older one and links to it through next(). That link is
    // what lets the older one come back when the newer is destroyed.
    EXPECT_EQ(b->next(), a.get());
    b.reset();
    EXPECT_EQ(find_factory(name), a.get());
    a.reset();
    // With the last factory gone, the name must give null and not a pointer to a destroyed object.
    EXPECT_EQ(find_factory(name), nullptr);
}

// Factories destroyed in any order leave the table pointing only at live ones.
TEST(FactoryTable, FactoriesDestroyedOutOfOrderAreUnlinkedWhereverTheySit) {
    const char* name = "class tovek::test::Chained";
    struct Case {
        std::vector<int> destroy_order;  // indexes into A, B, C (registered in that order)
    };
    // The chain starts as C, B, A. In {1, 2, 0}, B leaves from the middle (C, A), then C from the
    // head (A), then A. The order not listed, {2, 1, 0}, only ever removes the head, which the
    // shadowing test above already does with two factories.
    const std::vector<Case> cases = {{{1, 2, 0}}, {{0, 2, 1}}, {{0, 1, 2}}, {{2, 0, 1}}, {{1, 0, 2}}};
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<NamedFactory>> factories;
        for (int i = 0; i < 3; ++i) factories.push_back(std::make_unique<NamedFactory>(name));
        for (int index : c.destroy_order) {
            // The reset leaves a null slot in the vector, so the remaining indexes keep naming the
            // same factories.
            factories[static_cast<std::size_t>(index)].reset();
            // The table holds the newest live factory, and its chain has only live ones.
            const NamedFactory* newest = nullptr;
            std::vector<const AbstractFactory*> live;
            // Walking backwards gives newest first, the order in which next() walks the chain, so
            // the two lists can be compared directly.
            for (auto it = factories.rbegin(); it != factories.rend(); ++it) {
                if (*it) {
                    if (!newest) newest = it->get();
                    live.push_back(it->get());
                }
            }
            EXPECT_EQ(find_factory(name), newest);
            std::vector<const AbstractFactory*> chain;
            for (const AbstractFactory* f = find_factory(name); f; f = f->next()) chain.push_back(f);
            EXPECT_EQ(chain, live);
        }
    }
}

TEST(FactoryTable, AFactoryWithoutANameNeverTouchesTheTable) {
    NamedFactory named("class tovek::test::Named");
    {
        NamedFactory nameless("");
        EXPECT_TRUE(nameless.class_name().empty());
        // The empty name finds nothing even while a nameless factory is alive.
        EXPECT_EQ(find_factory(""), nullptr);
    }
    // Checked after the nameless factory's destructor has run: removing one that was never linked
    // must not disturb those that are.
    EXPECT_EQ(find_factory("class tovek::test::Named"), &named);
}

struct LookupCase {
    const char* name;
    std::vector<std::string> registered;
    std::string looked_up;
    int found;  // index into registered, -1 for none
};

// A case prints as its name: printed byte by byte, its padding and its strings' unused
// bytes (never set) would go into the test's report.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class FactoryLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(FactoryLookup, TriesTheNameThenItsFullyShortenedForm) {
    const LookupCase& c = GetParam();
    std::vector<std::unique_ptr<NamedFactory>> factories;
    // The vector owns the factories and they unlink themselves when it goes, so names registered
    // for one case cannot be found by the next.
    for (const std::string& name : c.registered) factories.push_back(std::make_unique<NamedFactory>(name));
    const AbstractFactory* expected = c.found < 0 ? nullptr : factories[static_cast<std::size_t>(c.found)].get();
    EXPECT_EQ(find_factory(c.looked_up), expected);
}

// The replacements are windows to win, graphics to g, mathematics to math, scene_graph to sg and
// direct3d to d3d, made wherever they occur. Only two names are tried: "class
// windows::direct3d::Y" is looked up as it stands and then as "class win::d3d::Y", so a factory
// registered with just one of the two parts shortened stays unfound.
INSTANTIATE_TEST_SUITE_P(
    Names, FactoryLookup,
    ::testing::Values(
        LookupCase{"long_name_registered_is_found_as_is", {"class a::graphics::X", "class a::g::X"}, "class a::graphics::X", 0},
        LookupCase{"long_name_found_under_the_short_one", {"class a::g::X"}, "class a::graphics::X", 0},
        LookupCase{"both_namespaces_shortened", {"class win::d3d::Y"}, "class windows::direct3d::Y", 0},
        LookupCase{"partly_shortened_is_never_tried", {"class win::direct3d::Y", "class windows::d3d::Y"},
                   "class windows::direct3d::Y", -1},
        LookupCase{"short_names_are_never_lengthened", {"class graphics::Z"}, "class g::Z", -1},
        LookupCase{"all_five_patterns", {"class win::g::math::sg::d3d::W"},
                   "class windows::graphics::mathematics::scene_graph::direct3d::W", 0},
        LookupCase{"repeated_pattern", {"class g::g::V"}, "class graphics::graphics::V", 0},
        LookupCase{"unknown_name", {"class a::B"}, "class a::C", -1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
