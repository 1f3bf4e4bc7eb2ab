// The stored renderer choice ("Is3D") at start: only remembered (registry3D); the display
// starts with the program's wish for 3-D, and a failed try falls back to 2-D, which is then
// stored.
#include <gtest/gtest.h>

#include "platform/settings.h"
#include "tests/framework/app/startup_test_support.h"

namespace apptest {
namespace {

// Each test makes an app on the fixture's settings file, scripts its pending display, creates the
// main window, and compares the program's wish, the remembered choice and the display's mode.
// Where the stored result matters, the app is destroyed first and the file is then read through a
// new store.
class RendererChoice : public StartupFixture {
protected:
    TestApp& Make()
    {
        TestApp& app = MakeIsolatedApp(false);
        // The key is given without its root; the app's values are found under "SOFTWARE\\" plus
        // this key, as Stored() reads them.
        app.registryKey = "Tovek\\Harvora";
        return app;
    }
    std::optional<std::uint32_t> Stored() const
    {
        platform::SettingsStore store(SettingsFile());
        return store.get_dword("SOFTWARE\\Tovek\\Harvora", "Is3D");
    }
};

TEST_F(RendererChoice, StoredChoiceIsRememberedAndTheDisplayTakesTheWish)
{
    const struct {
        bool stored;
        bool wanted;
    } cases[] = {{false, true}, {true, true}, {true, false}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << ", wanted " << c.wanted);
        TestApp& app = Make();
        ASSERT_TRUE(app.WriteRegistryBoolean("Is3D", c.stored));
        app.want3D = c.wanted;
        // The display starts opposite to the wish, so a switch has to be recorded: with c.wanted
        // true it starts in 2-D and the first set3D call must be true. If both agreed, set3DCalls
        // could stay empty.
        app.pendingDisplay->is3D = !c.wanted;
        app.CreateMainWindow();
        EXPECT_EQ(app.want3D, c.wanted);
        EXPECT_EQ(app.registry3D, c.stored);
        ASSERT_FALSE(app.Display()->set3DCalls.empty());
        EXPECT_EQ(app.Display()->set3DCalls.front(), c.wanted);
        EXPECT_EQ(app.Is3DAccelerated(), c.wanted);
        app_.reset();
        EXPECT_EQ(Stored(), std::optional<std::uint32_t>(c.stored ? 1u : 0u)) << "nothing changed, so nothing new is stored";
    }
}

TEST_F(RendererChoice, FirstStartTries3DAndStoresTheFallback)
{
    TestApp& app = Make();
    // An absent value is nullopt, which differs from a stored 0 (2-D chosen).
    ASSERT_EQ(Stored(), std::nullopt);
    app.pendingDisplay->is3D = true;
    // Only the first initialization is scripted to fail; the second, after the switch to 2-D,
    // succeeds, hence two init calls.
    app.pendingDisplay->initResults = {Lumo::kDisplay3DFail};
    app.CreateMainWindow();
    EXPECT_EQ(app.Display()->set3DCalls, std::vector<bool>{false})
        << "no stored choice: the display starts with the wish for 3-D, the only switch is the fallback";
    EXPECT_EQ(app.Display()->initCalls, 2);
    EXPECT_FALSE(app.want3D);
    EXPECT_FALSE(app.Is3DAccelerated());
    app_.reset();
    EXPECT_EQ(Stored(), std::optional<std::uint32_t>(0u));
}

TEST_F(RendererChoice, FirstStartIn3DStoresNothing)
{
    TestApp& app = Make();
    app.pendingDisplay->is3D = true;
    app.CreateMainWindow();
    EXPECT_TRUE(app.want3D);
    EXPECT_TRUE(app.Is3DAccelerated());
    EXPECT_EQ(app.Display()->initCalls, 1);
    app_.reset();
    EXPECT_EQ(Stored(), std::nullopt);
}

TEST_F(RendererChoice, RendererErrorsAreKeptInTheSettings)
{
    TestApp& app = Make();
    app.On3DRuntimeError("DrawPrimitive (Rect): D3DERR_INVALIDCALL");
    // The app is still alive here, so the error must reach the file at once, not at shutdown.
    platform::SettingsStore store(SettingsFile());
    EXPECT_EQ(store.get_string("SOFTWARE\\Tovek\\Harvora\\Test3D", "RuntimeError"),
              std::optional<std::string>("DrawPrimitive (Rect): D3DERR_INVALIDCALL"));
}

}  // namespace
}  // namespace apptest
