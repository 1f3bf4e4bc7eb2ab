// The application's settings in the platform's settings store: key paths, typed round trips
// that reach the file, the values start-up reads and shutdown writes (in their fixed order),
// the user's own mutes, and failures that are reported instead of ignored.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/settings.h"
#include "startup_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/recorded_message_boxes.h"

namespace apptest {
namespace {

// The key that RegistryKeyPath builds for the application key set in MakeSettingsApp, spelled out
// so that the file can be read without the application.
constexpr const char* kKey = "SOFTWARE\\Tovek\\Harvora";

// Records the names of the settings it reads and writes, in order.
class SettingsApp : public TestApp {
public:
    bool WriteRegistryValue(const std::string& name, std::uint32_t type, const void* data,
                            std::uint32_t length) override
    {
        // Noted before the call is passed on, so refused writes are listed too. LoadSettings and
        // SaveSettings reach the store through these two overrides, which is how the order tests
        // see their names.
        written.push_back(name);
        return TestApp::WriteRegistryValue(name, type, data, length);
    }
    bool ReadRegistryValue(const std::string& name, std::uint32_t& type, void* data, std::uint32_t& length) override
    {
        read.push_back(name);
        return TestApp::ReadRegistryValue(name, type, data, length);
    }
    std::vector<std::string> written;
    std::vector<std::string> read;
};

class RegistrySettingsTest : public StartupFixture {
protected:
    SettingsApp& MakeSettingsApp()
    {
        // Replaces the application of an earlier call: references to that one are dead afterwards.
        // Its destruction comes after the new object is built but before any LoadSettings of the
        // new one, so what its shutdown saves is what the next run finds.
        app_ = std::make_unique<SettingsApp>();
        app_->settingsFile = SettingsFile();
        app_->registryKey = "Tovek\\Harvora";
        return static_cast<SettingsApp&>(*app_);
    }
    // The file as another program would read it.
    std::optional<std::uint32_t> StoredDword(const std::string& key, const std::string& name)
    {
        // A fresh store each time reads the file itself, so a value held only in the application's
        // memory shows up as missing.
        return platform::SettingsStore(SettingsFile()).get_dword(key, name);
    }
};

TEST_F(RegistrySettingsTest, KeyPathsJoinTheApplicationKeyAndTheNamesSubkey)
{
    TestApp& app = MakeIsolatedApp();
    // The name splits at its last backslash: A\B\C gives the subkey A\B and the value C. One
    // separator at the end of the application key, of either kind, is dropped, and a forward slash
    // inside it stays. A leading backslash means an empty subkey, so the path ends in a backslash.
    const struct {
        const char* registryKey;
        const char* name;
        const char* key;
        const char* value;
    } cases[] = {
        {"Tovek\\Harvora", "Muted", "SOFTWARE\\Tovek\\Harvora", "Muted"},
        {"Tovek\\Harvora\\", "Muted", "SOFTWARE\\Tovek\\Harvora", "Muted"},
        {"Tovek/Harvora/", "Muted", "SOFTWARE\\Tovek/Harvora", "Muted"},
        {"Tovek\\Harvora", "Test3D\\RuntimeError", "SOFTWARE\\Tovek\\Harvora\\Test3D", "RuntimeError"},
        {"Tovek\\Harvora", "A\\B\\C", "SOFTWARE\\Tovek\\Harvora\\A\\B", "C"},
        {"Game", "\\Lead", "SOFTWARE\\Game\\", "Lead"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.registryKey) + " " + c.name);
        app.registryKey = c.registryKey;
        std::string valueName;
        EXPECT_EQ(app.RegistryKeyPath(c.name, &valueName), c.key);
        EXPECT_EQ(valueName, c.value);
    }
}

TEST_F(RegistrySettingsTest, ValuesRoundTripThroughTheFile)
{
    TestApp& app = MakeIsolatedApp();
    app.registryKey = "Tovek\\Harvora";
    // The lowest int is written as -0x7FFFFFFF - 1 because 0x80000000 is already an unsigned
    // literal. Negative values are stored as their 32-bit pattern, -1 as 0xFFFFFFFF, and must come
    // back signed.
    for (const int value : {0, 1, -1, 85, 0x7FFFFFFF, -0x7FFFFFFF - 1}) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(app.WriteRegistryInteger("Number", value));
        int back = 12345;
        ASSERT_TRUE(app.ReadRegistryInteger("Number", back));
        EXPECT_EQ(back, value);
        EXPECT_EQ(StoredDword(kKey, "Number"), static_cast<std::uint32_t>(value));
    }
    ASSERT_TRUE(app.WriteRegistryBoolean("Flag", true));
    bool flag = false;
    ASSERT_TRUE(app.ReadRegistryBoolean("Flag", flag));
    EXPECT_TRUE(flag);
    EXPECT_EQ(StoredDword(kKey, "Flag"), 1u);

    ASSERT_TRUE(app.WriteRegistryString("DemoJumpTime", "1:30"));
    EXPECT_EQ(platform::SettingsStore(SettingsFile()).get_string(kKey, "DemoJumpTime"), "1:30");
    char text[16] = {};
    std::uint32_t type = 0;
    // length goes in as the room in the buffer and comes out as the number of bytes stored, here
    // 4, with no closing zero counted; the comparison below therefore builds the string from text
    // and length.
    std::uint32_t length = sizeof(text);
    ASSERT_TRUE(app.ReadRegistryValue("DemoJumpTime", type, text, length));
    EXPECT_EQ(type, static_cast<std::uint32_t>(platform::SettingType::String));
    EXPECT_EQ(std::string(text, length), "1:30");

    // A name with a subkey lands in that subkey of the application's key.
    ASSERT_TRUE(app.WriteRegistryInteger("Test3D\\RuntimeError", 3));
    EXPECT_EQ(StoredDword("SOFTWARE\\Tovek\\Harvora\\Test3D", "RuntimeError"), 3u);
    EXPECT_FALSE(StoredDword(kKey, "RuntimeError").has_value());

    app.DeleteRegistryValue(L"Number");
    int gone = 0;
    EXPECT_FALSE(app.ReadRegistryInteger("Number", gone));
    EXPECT_FALSE(StoredDword(kKey, "Number").has_value());
}

TEST_F(RegistrySettingsTest, ADeleteNamesOnlyTheValueItNames)
{
    TestApp& app = MakeIsolatedApp();
    app.registryKey = "Tovek\\Harvora";
    ASSERT_TRUE(app.WriteRegistryInteger("", 1));  // the key's unnamed value
    ASSERT_TRUE(app.WriteRegistryInteger("Sub\\", 2));
    ASSERT_TRUE(app.WriteRegistryInteger("Keep", 3));
    // Names that have no narrow spelling name no stored value: nothing is deleted.
    for (const wchar_t* name : {L"Keep\u0100", L"\u0100", L"Sub\\\u0100"}) {
        // Without the character beyond the narrow range, the three names would read Keep, an empty
        // name and Sub\, which are just the three values stored above. A conversion that dropped
        // it would delete one of them.
        app.DeleteRegistryValue(name);
        EXPECT_EQ(StoredDword(kKey, ""), 1u);
        EXPECT_EQ(StoredDword("SOFTWARE\\Tovek\\Harvora\\Sub", ""), 2u);
        EXPECT_EQ(StoredDword(kKey, "Keep"), 3u);
    }
    // An empty name is a valid one and stands for the unnamed value, so that value is deleted and
    // Keep stays.
    app.DeleteRegistryValue(L"");
    EXPECT_FALSE(StoredDword(kKey, "").has_value());
    EXPECT_EQ(StoredDword(kKey, "Keep"), 3u);
}

TEST_F(RegistrySettingsTest, ReadsOfTheWrongTypeOrSizeFail)
{
    TestApp& app = MakeIsolatedApp();
    app.registryKey = "Tovek\\Harvora";
    ASSERT_TRUE(app.WriteRegistryString("Text", "four"));
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    ASSERT_TRUE(app.WriteRegistryValue("Bytes", static_cast<std::uint32_t>(platform::SettingType::Binary), bytes, 4));
    // A Dword by type with 2 of its 4 bytes. Bytes has the right size but the wrong type, and so
    // has Text, as "four" is 4 characters long: type and size are each tested apart.
    ASSERT_TRUE(app.WriteRegistryValue("Short", static_cast<std::uint32_t>(platform::SettingType::Dword), bytes, 2));
    for (const char* name : {"Text", "Bytes", "Short", "Missing"}) {
        SCOPED_TRACE(name);
        int value = 77;
        EXPECT_FALSE(app.ReadRegistryInteger(name, value));
        EXPECT_EQ(value, 77) << "a failed read leaves the target alone";
    }

    // A buffer too small fails and tells the length it would need.
    char small[2] = {};
    std::uint32_t type = 0;
    std::uint32_t length = sizeof(small);
    EXPECT_FALSE(app.ReadRegistryValue("Text", type, small, length));
    EXPECT_EQ(length, 4u);
}

TEST_F(RegistrySettingsTest, WithoutAKeyNothingIsReadOrWritten)
{
    TestApp& app = MakeIsolatedApp();
    app.registryKey.clear();
    app.musicVolume = 0.4;
    // Loading with an empty key still counts as loaded; it leaves the volume at 0.4 and, as the
    // last check shows, does not even create the file.
    app.LoadSettings();
    EXPECT_TRUE(app.settingsLoaded);
    EXPECT_DOUBLE_EQ(app.musicVolume, 0.4);
    EXPECT_FALSE(app.WriteRegistryInteger("MusicVolume", 5));
    int value = 0;
    EXPECT_FALSE(app.ReadRegistryInteger("MusicVolume", value));
    app.SaveSettings();
    app.DeleteRegistryValue(L"MusicVolume");
    EXPECT_FALSE(platform::exists(SettingsFile()));
}

TEST_F(RegistrySettingsTest, StartUpReadsEveryValueAndMarksTheRunInProgress)
{
    {
        platform::SettingsStore store(SettingsFile());
        // Values as they lie in the file: volumes in hundredths, ScreenMode 1 for full screen, and
        // 0xFFFFFFFF for -1 in PreferredY. InProgress 1 is what a run leaves behind that never
        // reached its saving at the end. The store goes at the end of the block, before the
        // application opens the same file.
        const std::pair<const char*, std::uint32_t> values[] = {
            {"MusicVolume", 40}, {"SfxVolume", 29},   {"Muted", 1},         {"ScreenMode", 1},   {"PreferredX", 120},
            {"PreferredY", 0xFFFFFFFF}, {"WindowWidth", 1600}, {"WindowHeight", 1200},
            {"CustomCursors", 1}, {"WaitForVSync", 1}, {"InProgress", 1},
        };
        // (A window size that an earlier version kept is no setting: it stays unread.)
        for (const auto& [name, value] : values)
            ASSERT_TRUE(store.set_dword(kKey, name, value));
    }
    SettingsApp& app = MakeSettingsApp();
    app.LoadSettings();
    EXPECT_EQ(app.read, (std::vector<std::string>{"MusicVolume", "SfxVolume", "Muted", "ScreenMode", "PreferredX",
                                                  "PreferredY", "CustomCursors", "WaitForVSync", "InProgress"}));
    EXPECT_DOUBLE_EQ(app.musicVolume, 0.40);
    EXPECT_DOUBLE_EQ(app.sfxVolume, 0.29);
    EXPECT_EQ(app.muteCount, 1);
    EXPECT_FALSE(app.windowed);
    EXPECT_EQ(app.preferredX, 120);
    EXPECT_EQ(app.preferredY, -1);
    EXPECT_TRUE(app.customCursorsEnabled);
    EXPECT_TRUE(app.waitForVSync);
    EXPECT_FALSE(app.lastRunEndedCleanly) << "the last run never cleared InProgress";
    // The old mark has to be read before the new one is written, or a run would take its own mark
    // for an unclean end of the last.
    EXPECT_EQ(app.written, std::vector<std::string>{"InProgress"});
    EXPECT_EQ(StoredDword(kKey, "InProgress"), 1u);
}

TEST_F(RegistrySettingsTest, AbsentValuesKeepTheDefaults)
{
    SettingsApp& app = MakeSettingsApp();
    app.LoadSettings();
    EXPECT_DOUBLE_EQ(app.musicVolume, 0.85);
    EXPECT_DOUBLE_EQ(app.sfxVolume, 0.85);
    EXPECT_EQ(app.muteCount, 0);
    EXPECT_TRUE(app.windowed);
    EXPECT_EQ(app.preferredX, -1);
    EXPECT_FALSE(app.customCursorsEnabled);
    EXPECT_TRUE(app.lastRunEndedCleanly);
    EXPECT_EQ(StoredDword(kKey, "InProgress"), 1u);

    // A screen saver run leaves the mark alone.
    SettingsApp& saver = MakeSettingsApp();
    saver.screenSaverMode = true;
    saver.WriteRegistryInteger("InProgress", 0);
    // Drops the test's own write from the list; the stored 0 then shows whether LoadSettings wrote
    // a 1.
    saver.written.clear();
    saver.LoadSettings();
    EXPECT_TRUE(saver.written.empty());
    EXPECT_EQ(StoredDword(kKey, "InProgress"), 0u);
}

TEST_F(RegistrySettingsTest, DamagedVolumesAreKeptWithinRange)
{
    // The stored number is read as signed hundredths and then held to 0 to 1: 250 means 2.5 and
    // ends at 1.0, 0xFFFFFFFB is -5 and ends at 0.0. Treated as unsigned, that one would end at
    // 1.0.
    const struct {
        std::uint32_t stored;
        double volume;
    } cases[] = {{0, 0.0}, {100, 1.0}, {250, 1.0}, {0xFFFFFFFB, 0.0}, {55, 0.55}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        app_.reset();  // (its shutdown would save its own volume over the stored one)
        ASSERT_TRUE(platform::SettingsStore(SettingsFile()).set_dword(kKey, "MusicVolume", c.stored));
        SettingsApp& app = MakeSettingsApp();
        app.LoadSettings();
        EXPECT_DOUBLE_EQ(app.musicVolume, c.volume);
    }
}

TEST_F(RegistrySettingsTest, ShutdownWritesEveryValueInItsOrder)
{
    SettingsApp& app = MakeSettingsApp();
    app.musicVolume = 0.29;
    app.sfxVolume = 0.85;
    app.windowed = false;
    app.preferredX = -1;
    app.preferredY = 33;
    app.customCursorsEnabled = true;
    app.waitForVSync = true;
    app.SaveSettings();
    // The order differs from the one LoadSettings reads in: InProgress comes before WaitForVSync
    // here and after it there.
    EXPECT_EQ(app.written, (std::vector<std::string>{"MusicVolume", "SfxVolume", "Muted", "ScreenMode", "PreferredX",
                                                     "PreferredY", "CustomCursors", "InProgress", "WaitForVSync"}));
    const struct {
        const char* name;
        std::uint32_t value;
    } expected[] = {
        {"MusicVolume", 28},  // 0.29 x 100 is 28.99...: truncated
        {"SfxVolume", 85},    {"Muted", 0},         {"ScreenMode", 1},   {"PreferredX", 0xFFFFFFFF},
        {"PreferredY", 33},   {"CustomCursors", 1}, {"InProgress", 0},   {"WaitForVSync", 1},
    };
    for (const auto& e : expected)
        EXPECT_EQ(StoredDword(kKey, e.name), e.value) << e.name;

    // And a new run reads them back.
    SettingsApp& next = MakeSettingsApp();
    next.LoadSettings();
    EXPECT_DOUBLE_EQ(next.musicVolume, 0.28);
    EXPECT_DOUBLE_EQ(next.sfxVolume, 0.85);
    EXPECT_FALSE(next.windowed);
    EXPECT_EQ(next.preferredY, 33);
    EXPECT_TRUE(next.lastRunEndedCleanly);
}

// A run that changes two values leaves the previous run's file as the backup: the mark of the
// start and the saves of the end do not push it out.
TEST_F(RegistrySettingsTest, TheBackupAfterARunIsTheFileBeforeIt)
{
    {
        platform::SettingsStore store(SettingsFile());
        ASSERT_TRUE(store.set_dword(kKey, "MusicVolume", 40));
        ASSERT_TRUE(store.set_dword(kKey, "InProgress", 0));
    }
    const std::string before = folders_.temp.read(SettingsFile());
    SettingsApp& app = MakeSettingsApp();
    app.LoadSettings();
    app.musicVolume = 0.6;
    app.sfxVolume = 0.3;
    app.SaveSettings();
    // The second save changes no value. If it, or the mark of the start, made a new backup, the
    // .bak file would hold this run's state and not MusicVolume 40 with InProgress 0.
    app.SaveSettings();
    EXPECT_EQ(folders_.temp.read(SettingsFile() + ".bak"), before);
    EXPECT_EQ(StoredDword(kKey, "MusicVolume"), 60u);
    EXPECT_EQ(StoredDword(kKey, "SfxVolume"), 30u);
}

TEST_F(RegistrySettingsTest, OnlyTheUsersOwnMutesAreStored)
{
    // The argument of Mute tells the two kinds apart: false for the user's, true for automatic
    // ones. Muted is stored as a flag, not a count, so two user mutes give 1, and an automatic
    // mute on top of the user's does not alter it.
    const struct {
        const char* label;
        int userMutes;
        int automaticMutes;
        std::uint32_t stored;
    } cases[] = {
        {"none", 0, 0, 0},
        {"minimised only", 0, 1, 0},
        {"focus lost and minimised", 0, 2, 0},
        {"the user's", 1, 0, 1},
        {"the user's while minimised", 1, 1, 1},
        {"twice by the user", 2, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SettingsApp& app = MakeSettingsApp();
        for (int i = 0; i < c.userMutes; ++i)
            app.Mute(false);
        for (int i = 0; i < c.automaticMutes; ++i)
            app.Mute(true);
        app.SaveSettings();
        EXPECT_EQ(StoredDword(kKey, "Muted"), c.stored);

        SettingsApp& next = MakeSettingsApp();
        next.LoadSettings();
        EXPECT_EQ(next.IsMuted(), c.stored != 0);
    }
}

TEST_F(RegistrySettingsTest, ALanguageFileCanMoveTheSettings)
{
    SettingsApp& app = MakeSettingsApp();
    // Goes in before LoadSettings, which takes the text over as registryKey before it writes the
    // mark; the mark therefore lands under the new key and not under the old.
    app.SetTableText("RegistryKey", L"Other\\Place");
    app.LoadSettings();
    EXPECT_EQ(app.registryKey, "Other\\Place");
    EXPECT_EQ(StoredDword("SOFTWARE\\Other\\Place", "InProgress"), 1u);
    EXPECT_FALSE(StoredDword(kKey, "InProgress").has_value());
}

// A write that cannot reach the file fails, and the player is told in a box (and on standard
// error), once while the file keeps failing; the previous file is named as kept only where
// there was one.
TEST_F(RegistrySettingsTest, AWriteThatCannotReachTheFileIsAFailureToldOnce)
{
    test_support::RecordedMessageBoxes boxes;
    // The settings file's folder is a plain file: nothing can be written there.
    folders_.temp.write("blocked", "not a folder");
    TestApp& app = MakeIsolatedApp();
    app.productName = "Harvora";
    app.settingsFile = folders_.temp.file("blocked/settings.ini");
    app.registryKey = "Tovek\\Harvora";
    // The first failed write raises the box. The later SaveSettings fails on the same path with
    // its whole list of values, yet the count stays at 1.
    EXPECT_FALSE(app.WriteRegistryInteger("MusicVolume", 50));
    int value = 0;
    EXPECT_FALSE(app.ReadRegistryInteger("MusicVolume", value)) << "the store keeps what the file holds";
    app.SaveSettings();
    ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
    const platform::MessageBoxRequest box = platform::shown_message_boxes()[0];
    EXPECT_EQ(box.title, "Harvora");
    EXPECT_NE(box.text.find("\"" + app.settingsFile + "\" could not be saved"), std::string::npos) << box.text;
    EXPECT_EQ(box.text.find("previous file"), std::string::npos) << box.text;

    // On a full disk the file there is kept; the failure is told again after a save worked.
    std::filesystem::remove(folders_.temp.file("blocked"));
    // With the plain file gone the folder can be made and the save works, which adds no box and
    // lets the next failure be told again.
    app.SaveSettings();
    EXPECT_EQ(platform::shown_message_boxes().size(), 1u);
    {
        // The limit lasts for the inner block alone and makes the write fail while a good file
        // exists, hence the other wording below.
        test_support::FileSizeLimit fullDisk(16);
        app.SaveSettings();
    }
    ASSERT_EQ(platform::shown_message_boxes().size(), 2u);
    EXPECT_NE(platform::shown_message_boxes()[1].text.find("The previous file was kept"), std::string::npos);
}

// A damaged settings file reset to what could be read is told, not only logged.
TEST_F(RegistrySettingsTest, ADamagedSettingsFileIsTold)
{
    test_support::RecordedMessageBoxes boxes;
    TestApp& app = MakeIsolatedApp();
    // The second line sits under a proper heading but is no name with a value, which is enough to
    // count as damage. The box comes with the first access, here a read, and names the .broken
    // file beside the settings.
    app.settingsFile = folders_.temp.write("damaged/settings.ini", "[SOFTWARE\\Tovek\\Harvora]\ngarbage\n");
    app.registryKey = "Tovek\\Harvora";
    int value = 0;
    EXPECT_FALSE(app.ReadRegistryInteger("MusicVolume", value));
    ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
    EXPECT_NE(platform::shown_message_boxes()[0].text.find(app.settingsFile + ".broken"), std::string::npos);
}

TEST_F(RegistrySettingsTest, TheDefaultFileFollowsCompanyAndProduct)
{
    TestApp& app = MakeIsolatedApp();
    // An empty settingsFile makes the application work out the path: company, then product, then
    // settings.ini, in a config folder that lies inside the fixture's temporary folder.
    app.settingsFile.clear();
    app.companyName = "Tovek";
    app.productName = "Harvora";
    app.registryKey = "Tovek\\Harvora";
    ASSERT_TRUE(app.WriteRegistryInteger("SfxVolume", 12));
    const std::string file = folders_.temp.file("config/Tovek/Harvora/settings.ini");
    EXPECT_EQ(app.GetSettingsStore().file(), file);
    EXPECT_EQ(platform::SettingsStore(file).get_dword(kKey, "SfxVolume"), 12u);
}

}  // namespace
}  // namespace apptest
