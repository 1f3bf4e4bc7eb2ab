// The user's files that are not what they seem, read through the program's own readers: the
// settings, the options, and the players' files (the saved game, the high scores, the user
// list, a profile). In the place of each lies a pipe, a folder, a socket, a device, a sparse
// file of 2 GiB, or the file grown past what its check names. None is waited on or read past
// what it can be: each is told, kept aside, and its ".bak" read in its place; the next save
// works and leaves a ".bak" that reads.
// A missing sound's silent stand-in, in the player's copy of the data, is read as they are: what
// is no file there is not waited on but kept aside, and the game writes the stand-in again.
// The last player's file is read when the list of players is, however many players there are.
// A ".bak" that could not stand in for its file (no file, a link, damaged, unreadable) is kept
// aside, never deleted: by the next save, or at once, and told, when the file itself is damaged;
// and a settings file from before checks, damaged, never becomes its own ".bak".
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "framework/app/LumoAppBase.h"
#include "framework/media/DSoundManager.h"
#include "game/base/data_paths.h"
#include "game/base/user_list.h"
#include "platform/file_check.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "platform/video.h"
#include "tandry/audio/sound_functions.h"
#include "tandry/base/writable_copy.h"
#include "tandry/config/config_store.h"
#include "tests/game/app/player_file_kinds.h"
#include "tests/support/address_space_limit.h"
#include "tests/support/bytes_read.h"
#include "tests/support/peak_resident.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/fresh_library_state.h"

namespace {

const char* const settings_key = "SOFTWARE\\Tovek\\Harvora";

// One of the user's files: where it lies, how the program saves it (the `generation`-th time,
// as a run of its own) and reads it back (what it read, as text; `told` gets what the player is
// told of it).
struct UserFile {
    std::string name;
    std::string path;
    std::function<void(int generation)> save;
    std::function<std::string(std::string& told)> load;
};

// What lies in a file's place instead of it; false when this system cannot make one there.
// What was there is gone first (or, where said, grown). `reason` is why the player is told it
// is damaged, given the length the file had as it was saved.
struct OddThing {
    const char* name;
    std::function<bool(const std::string& path)> make;
    std::function<std::string(std::uintmax_t saved_length)> reason;
    // Odd only for a file whose check names its length: a file without one may be that long.
    bool needs_check = false;
};

// The reason, whatever the file's length.
std::function<std::string(std::uintmax_t)> always(const std::string& reason) {
    return [reason](std::uintmax_t) { return reason; };
}

bool make_pipe(const std::string& path) {
    std::filesystem::remove(path);
    return ::mkfifo(path.c_str(), 0600) == 0;
}

bool make_folder(const std::string& path) {
    std::filesystem::remove(path);
    std::filesystem::create_directories(path + "/inside");
    return true;
}

// A socket file is made by binding a socket to its name; the file stays after the socket goes.
bool make_socket(const std::string& path) {
    std::filesystem::remove(path);
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// A device that never ends: every read of it gives bytes.
bool link_to_device(const std::string& path) {
    std::filesystem::remove(path);
    std::filesystem::create_symlink("/dev/zero", path);
    return true;
}

// Two gibibytes of zeros that take no room on the disk.
bool make_sparse_file(const std::string& path) {
    { std::ofstream(path, std::ios::binary | std::ios::trunc); }
    std::filesystem::resize_file(path, std::uintmax_t{2} << 30);
    return true;
}

// The file as it was saved, and 8 MiB of zeros after it (taking no room): longer than its
// check names, though not than a file without a check may be.
constexpr std::uintmax_t grown_by = std::uintmax_t{8} << 20;
bool grow_file(const std::string& path) {
    std::filesystem::resize_file(path, std::filesystem::file_size(path) + grown_by);
    return true;
}

// The same, its check gone (as a file from before checks).
bool make_sparse_file_without_check(const std::string& path) {
    std::filesystem::remove(platform::check_path(path));
    return make_sparse_file(path);
}

// The reason of a file longer than its check names.
std::string longer_than_saved(std::uintmax_t saved_length) {
    return "it is larger than " + std::to_string(saved_length) + " bytes";
}

// More than any of these readers needs to read of the sound files beside the odd one (the
// largest, a saved game, holds some ten kilobytes), less than any odd one gives a reader that
// reads a piece of it past what the file can be.
constexpr std::uint64_t most_read = std::uint64_t{32} << 10;

// Far more memory than reading the sound files takes, far less than any odd one would.
constexpr std::uint64_t most_held = std::uint64_t{100} << 20;

const OddThing odd_things[] = {
    {"a pipe", make_pipe, always("it is a pipe, not a file")},
    {"a folder", make_folder, always("it is a folder, not a file")},
    {"a socket", make_socket, always("it is a socket, not a file")},
    {"a device", link_to_device, always("it is a device, not a file")},
    // Its check names its length: no more than that is read.
    {"a sparse file of 2 GiB", make_sparse_file, longer_than_saved},
    {"its contents and 8 MiB more", grow_file, longer_than_saved, true},
    // Without a check, no more than any such file can be.
    {"a sparse file of 2 GiB without its check", make_sparse_file_without_check,
     always("it is larger than 16777216 bytes")},
};

// Whether anything lies at the path, a link or a pipe as well as a file.
bool lies_there(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// One bit flipped in the middle of the file.
bool flip_a_bit(const std::string& path) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    const auto middle = static_cast<std::streamoff>(std::filesystem::file_size(path) / 2);
    char byte = 0;
    file.seekg(middle);
    file.get(byte);
    file.seekp(middle);
    file.put(static_cast<char>(byte ^ 0x04));
    return static_cast<bool>(file);
}

// A sound file no one may read (as a restore with the wrong owner leaves it); root reads it all
// the same, so it cannot be made for root.
bool make_unreadable(const std::string& path) {
    if (::geteuid() == 0) return false;
    std::filesystem::permissions(path, std::filesystem::perms::none);
    return true;
}

// A symbolic link to a copy of what lay there, kept elsewhere.
bool link_to_a_copy(const std::string& path) {
    const std::string copy = path + "-elsewhere";
    std::filesystem::copy_file(path, copy);
    std::filesystem::remove(path);
    std::filesystem::create_symlink(copy, path);
    return true;
}

// What lies at the path, to tell whether it was kept as it was: a link's target, a folder's
// kind, a file's bytes (read by a process of any owner).
std::string what_lies(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "(nothing)";
    if (S_ISLNK(info.st_mode)) return "a link to " + std::filesystem::read_symlink(path).string();
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISFIFO(info.st_mode)) return "a pipe";
    const auto perms = std::filesystem::status(path).permissions();
    std::filesystem::permissions(path, std::filesystem::perms::owner_read, std::filesystem::perm_options::add);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::permissions(path, perms);
    return bytes;
}

// What can lie in a ".bak"'s place that cannot stand in for its file, and whether a reader
// reads it (a link to a sound copy reads as the file it points to).
struct OddBackup {
    const char* name;
    std::function<bool(const std::string& path)> make;
    bool reads;
};

const OddBackup odd_backups[] = {
    {"a folder", make_folder, false},
    {"a pipe", make_pipe, false},
    {"damaged", flip_a_bit, false},
    {"unreadable", make_unreadable, false},
    {"a link", link_to_a_copy, true},
};

// Whether the file reads as a settings, options or players' file can: a regular file, read
// without waiting and within the limit, that its check does not call damaged.
bool reads(const std::string& path) {
    return platform::read_small_file(path, platform::user_file_limit) &&
           !platform::is_damaged(platform::verify_file_check(path));
}

std::string shown_boxes() {
    std::string text;
    for (const platform::MessageBoxRequest& box : platform::shown_message_boxes()) text += box.text + "\n";
    return text;
}

class OddUserFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_root_ = tovek::tandry::writable_root();
        tovek::tandry::set_writable_root(folder_.file("user"));
    }
    void TearDown() override { tovek::tandry::set_writable_root(previous_root_); }

    UserFile settings() {
        const std::string path = folder_.file("config/settings.ini");
        return {"settings", path,
                [path](int generation) {
                    platform::SettingsStore store(path);
                    ASSERT_TRUE(store.set_dword(settings_key, "MusicVolume", static_cast<std::uint32_t>(generation)))
                        << store.save_problem();
                },
                [path](std::string& told) {
                    const platform::SettingsStore store(path);
                    told = store.load_warning();
                    const auto volume = store.get_dword(settings_key, "MusicVolume");
                    return volume ? std::to_string(*volume) : std::string("(none)");
                }};
    }

    UserFile options() {
        const std::string path = folder_.file("user/config/config_user.cfg.xml");
        return {"options", path,
                [path](int generation) {
                    tovek::tandry::ConfigStore store(platform::Check::Write);
                    store.load(path);
                    store.set_text("options/@music_volume", std::to_string(generation));
                    ASSERT_TRUE(store.save(path)) << store.save_problem();
                },
                [path](std::string& told) {
                    tovek::tandry::ConfigStore store(platform::Check::Write);
                    store.load(path);
                    // What the application tells the player of the options file.
                    told = store.damage().empty() ? std::string()
                                                  : store.damage() + "; kept as \"" + store.damaged_copy_kept() + "\"";
                    if (!store.backup_kept().empty()) told += "; " + store.backup_kept();
                    return store.text("options/@music_volume").value_or("(none)");
                }};
    }

    UserFile player_file(const PlayerFileKind& kind) {
        PlayerFileKinds& kinds = players_;
        return {kind.name, players_.path(kind),
                [kind](int generation) {
                    platform::clear_shown_message_boxes();
                    kind.save(generation);
                    EXPECT_TRUE(platform::shown_message_boxes().empty()) << shown_boxes();
                },
                [kind, &kinds](std::string& told) {
                    kinds.forget_game();
                    platform::clear_shown_message_boxes();
                    const std::string read = kind.load();
                    told = shown_boxes();
                    return read;
                }};
    }

    // The last player's file, beside a list of one player: it is read when the list is, before
    // anyone asks whose it is.
    UserFile last_player() {
        tovek::harvora::DataPaths& paths = players_.paths();
        return {"last player", platform::to_system_path(paths.last_user_file_path()),
                [&paths](int generation) {
                    platform::clear_shown_message_boxes();
                    tovek::harvora::UserList users(paths);
                    if (users.names().empty()) users.create_user("Ann");
                    ASSERT_TRUE(users.set_last_user("Ann" + std::to_string(generation)));
                    EXPECT_TRUE(platform::shown_message_boxes().empty()) << shown_boxes();
                },
                [&paths](std::string& told) {
                    platform::clear_shown_message_boxes();
                    tovek::harvora::UserList users(paths);
                    told = shown_boxes();
                    EXPECT_EQ(users.names().size(), 1u);
                    const std::string last = users.last_user();
                    return last.empty() ? std::string("(none)") : last;
                }};
    }

    std::vector<UserFile> user_files() {
        std::vector<UserFile> files{settings(), options()};
        for (const PlayerFileKind& kind : players_.all()) files.push_back(player_file(kind));
        files.push_back(last_player());
        return files;
    }

    test_support::TempFolder folder_{"harvora-odd-files"};
    PlayerFileKinds players_;
    test_support::RecordedMessageBoxes boxes_;
    std::string previous_root_;
};

// The names of the user's files, in the order of user_files(): a row of the tables below names
// one of them and one odd thing by their indices, so that each case of the tables runs, or is
// skipped where it cannot be made, on its own.
const char* const user_file_names[] = {"settings",  "options", "saved game", "high scores",
                                       "user list", "profile", "last player"};
constexpr std::size_t user_file_count = std::size(user_file_names);

using Row = std::tuple<std::size_t, std::size_t>;

// A case's name of the row's names: "saved_game__a_pipe".
std::string row_name(const std::string& file, const std::string& odd) {
    std::string name = file + "__" + odd;
    for (char& c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
    return name;
}

class OddUserFileTest : public OddUserFilesTest, public ::testing::WithParamInterface<Row> {
protected:
    // The row's file.
    UserFile row_file() {
        std::vector<UserFile> files = user_files();
        const std::size_t index = std::get<0>(GetParam());
        EXPECT_EQ(files.size(), user_file_count);
        EXPECT_EQ(files.at(index).name, user_file_names[index]);
        return files.at(index);
    }
};

TEST_P(OddUserFileTest, AFileThatIsNoFileOrTooLargeIsToldKeptAsideAndItsBackupRead) {
    const UserFile file = row_file();
    const OddThing& odd = odd_things[std::get<1>(GetParam())];
    file.save(1);
    std::string told;
    const std::string first = file.load(told);
    ASSERT_TRUE(told.empty()) << told;
    file.save(2);
    ASSERT_NE(file.load(told), first);
    const std::uintmax_t saved_length = std::filesystem::file_size(file.path);
    if (!odd.make(file.path)) GTEST_SKIP() << odd.name << " cannot be made here";

    const test_support::BytesRead reading;
    const test_support::PeakResident memory;
    std::string read;
    {
        // A reader that read the device to its end would fail here, not exhaust the machine.
        const test_support::AddressSpaceLimit room(std::uint64_t{1} << 30);
        read = file.load(told);
    }
    EXPECT_LE(reading.count(), most_read) << "nothing is read past what the file can be";
    EXPECT_LT(memory.growth(), most_held) << "nothing of it is taken into memory";
    EXPECT_EQ(read, first) << "its .bak is read in its place";
    EXPECT_NE(told.find(file.path + ".broken"), std::string::npos) << "told, and where it was kept: " << told;
    EXPECT_NE(told.find(odd.reason(saved_length)), std::string::npos) << "told why: " << told;
    EXPECT_TRUE(lies_there(file.path + ".broken")) << "kept aside as it was";

    // The next save works and leaves a .bak that reads; the run after reads the file.
    file.save(3);
    EXPECT_TRUE(reads(file.path)) << "the file is there again";
    EXPECT_TRUE(reads(file.path + ".bak")) << "its .bak reads";
    told.clear();
    EXPECT_NE(file.load(told), first);
    EXPECT_TRUE(told.empty()) << told;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OddUserFileTest,
    ::testing::Combine(::testing::Range<std::size_t>(0, user_file_count),
                       ::testing::Range<std::size_t>(0, std::size(odd_things))),
    [](const ::testing::TestParamInfo<Row>& info) {
        return row_name(user_file_names[std::get<0>(info.param)], odd_things[std::get<1>(info.param)].name);
    });

// A row of the tables of odd ".bak"s: a file and what lies in its ".bak"'s place.
class OddUserBackupRow : public OddUserFileTest {
protected:
    const OddBackup& odd_backup() const { return odd_backups[std::get<1>(GetParam())]; }

    // Saves the file twice and puts the row's odd thing in its ".bak"'s place: gives what lies
    // there, or nothing where that cannot be made here.
    std::optional<std::string> save_twice_and_make_odd_backup(const UserFile& file) const {
        file.save(1);
        file.save(2);
        const std::string backup = file.path + ".bak";
        if (!odd_backup().make(backup)) return std::nullopt;
        return what_lies(backup);
    }
};

class OddUserBackupTest : public OddUserBackupRow {};

// A ".bak" that could not stand in for its file (a folder, a pipe, a link, a damaged or an
// unreadable file) fails no save and is not deleted by it: the next save keeps it aside as it
// was and makes the file before it the ".bak", as it does with a file.
TEST_P(OddUserBackupTest, ABackupThatCannotStandInForItsFileIsKeptAsideByTheNextSave) {
    const UserFile file = row_file();
    const std::string backup = file.path + ".bak";
    const std::optional<std::string> odd_one = save_twice_and_make_odd_backup(file);
    if (!odd_one) GTEST_SKIP() << "a .bak " << odd_backup().name << " cannot be made here";
    std::string told;
    const std::string second = file.load(told);
    EXPECT_TRUE(told.empty()) << "the file itself is sound: " << told;
    const std::string before = folder_.read(file.path);

    file.save(3);
    EXPECT_EQ(what_lies(backup + ".broken"), *odd_one) << "what lay there is kept aside as it was";
    EXPECT_TRUE(reads(backup));
    EXPECT_EQ(folder_.read(backup), before) << "the file before the save is its .bak";
    EXPECT_NE(file.load(told), second) << "the save reached the file";
    EXPECT_TRUE(told.empty()) << told;
}

// The name of a row of a table of odd ".bak"s.
std::string backup_row_name(const ::testing::TestParamInfo<Row>& info) {
    return row_name(user_file_names[std::get<0>(info.param)],
                    std::string("bak ") + odd_backups[std::get<1>(info.param)].name);
}

INSTANTIATE_TEST_SUITE_P(Rows, OddUserBackupTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, user_file_count),
                                            ::testing::Range<std::size_t>(0, std::size(odd_backups))),
                         backup_row_name);

// The rows of the ".bak"s that a reader cannot read in their file's place.
class UnreadableUserBackupTest : public OddUserBackupRow {};

std::vector<std::size_t> unreadable_backups() {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < std::size(odd_backups); ++i)
        if (!odd_backups[i].reads) rows.push_back(i);
    return rows;
}

// A damaged file whose ".bak" cannot be read in its place either: the ".bak" is kept aside at
// once, as it was, and the player is told where; no save of the run, nor of the next, deletes
// it (it may be the last copy of what the player had), and each works.
TEST_P(UnreadableUserBackupTest, ABackupThatCannotBeReadInPlaceOfADamagedFileIsKeptAsideAndTold) {
    const UserFile file = row_file();
    const std::string backup = file.path + ".bak";
    const std::optional<std::string> odd_one = save_twice_and_make_odd_backup(file);
    if (!odd_one) GTEST_SKIP() << "a .bak " << odd_backup().name << " cannot be made here";
    ASSERT_TRUE(flip_a_bit(file.path));
    std::string told;
    file.load(told);
    EXPECT_NE(told.find(file.path + ".broken"), std::string::npos) << "the file is told: " << told;
    EXPECT_NE(told.find(backup + ".broken"), std::string::npos) << "and where its .bak was kept: " << told;
    EXPECT_EQ(what_lies(backup + ".broken"), *odd_one) << "kept aside as it was";

    file.save(3);
    file.save(4);
    EXPECT_EQ(what_lies(backup + ".broken"), *odd_one) << "no save deletes it";
    EXPECT_FALSE(lies_there(backup + ".broken.2"));
    EXPECT_TRUE(reads(file.path));
    EXPECT_TRUE(reads(backup));
    told.clear();
    EXPECT_NE(file.load(told), "(none)");
    EXPECT_TRUE(told.empty()) << told;
}

INSTANTIATE_TEST_SUITE_P(Rows, UnreadableUserBackupTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, user_file_count),
                                            ::testing::ValuesIn(unreadable_backups())),
                         backup_row_name);

// A run of the game as far as its sounds go: a fresh library state with the player's copy of
// the data under `root`, and an application whose sound manager (headless) caches under
// `cache`.
class SoundRun {
public:
    SoundRun(const std::string& root, const std::string& cache) {
        tovek::tandry::set_writable_root(root);
        app_.soundManager = std::make_unique<Lumo::DSoundManager>(platform::WindowId{1}, false);
        manager().SetCacheFolder(cache);
    }

    // What a play of the sound finds to play: "the stand-in" (a sound that holds data), or
    // "(nothing)".
    std::string load(const std::string& sound) {
        const int id = tovek::tandry::load_sound(sound);
        return id != tovek::tandry::invalid_sound_id && manager().HasBuffer(id) ? "the stand-in" : "(nothing)";
    }

private:
    Lumo::DSoundManager& manager() { return static_cast<Lumo::DSoundManager&>(*app_.soundManager); }

    class SoundApp : public Lumo::LumoAppBase {};

    tandry_test::FreshLibraryState state_;
    SoundApp app_;
};

// A row of the table of odd things in the place of a sound's silent stand-in.
class OddSoundStandInTest : public OddUserFilesTest, public ::testing::WithParamInterface<std::size_t> {
protected:
    void SetUp() override {
        OddUserFilesTest::SetUp();
        ASSERT_TRUE(platform::start_video(platform::Backend::Headless));
        video_ = true;
    }
    void TearDown() override {
        if (video_) platform::stop_video();
        OddUserFilesTest::TearDown();
    }

    // A run of the game, with the player's folder of the fixture.
    std::unique_ptr<SoundRun> run() {
        return std::make_unique<SoundRun>(folder_.file("user"), folder_.file("user/cached"));
    }

    bool video_ = false;
};

// The stand-in is written by the run that misses the sound and played by the next. What is no
// file, or larger than any player's file, in its place, or in that of another of a sound's forms
// beside it, is neither waited on nor read: it is kept aside (and logged: the sound functions'
// tests read the log), the sound plays nothing that time, and its stand-in is written again for
// the next run.
TEST_P(OddSoundStandInTest, WhatIsNoSilentStandInIsNotWaitedOnButKeptAside) {
    const OddThing& odd = odd_things[GetParam()];
    const std::string sound = "data/sounds/no_such_sound";
    const std::string stand_in = folder_.file("user/data/sounds/no_such_sound.wav");
    EXPECT_EQ(run()->load(sound), "(nothing)") << "the run that misses the sound writes its stand-in";
    ASSERT_TRUE(reads(stand_in));
    ASSERT_EQ(run()->load(sound), "the stand-in");

    for (const std::string form : {".wav", ".ogg", ".au"}) {
        SCOPED_TRACE("in the place of its " + form);
        std::filesystem::remove_all(folder_.file("user/data"));
        folder_.make_folder("user/data/sounds");
        // Beside an odd thing in another form's place lies a stand-in that is no sound (the
        // player's own bytes): a reader of the stand-in goes on to the other forms.
        if (form != ".wav") folder_.write("user/data/sounds/no_such_sound.wav", "no sound");
        const std::string path = folder_.file("user/data/sounds/no_such_sound" + form);
        if (!odd.make(path)) GTEST_SKIP() << odd.name << " cannot be made here";

        const test_support::BytesRead reading;
        const test_support::PeakResident memory;
        std::string played;
        {
            const test_support::AddressSpaceLimit room(std::uint64_t{1} << 30);
            played = run()->load(sound);
        }
        EXPECT_LE(reading.count(), most_read) << "nothing is read past what a player's file can be";
        EXPECT_LT(memory.growth(), most_held) << "nothing of it is taken into memory";
        EXPECT_EQ(played, "(nothing)");
        EXPECT_TRUE(lies_there(path + ".broken")) << "kept aside as it was";
        if (form == ".wav") {
            EXPECT_TRUE(reads(stand_in)) << "the stand-in is written again";
            EXPECT_EQ(run()->load(sound), "the stand-in") << "and the next run plays it";
        }
    }
}

// The odd things that are odd for a file without a check, as a stand-in is.
std::vector<std::size_t> odd_without_check() {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < std::size(odd_things); ++i)
        if (!odd_things[i].needs_check) rows.push_back(i);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, OddSoundStandInTest, ::testing::ValuesIn(odd_without_check()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return row_name("stand in", odd_things[info.param].name);
                         });

// A settings file from before checks (no check beside it, no ".bak") whose line no longer
// parses is told, kept aside and rewritten with its readable values; its damaged bytes never
// become the ".bak", which is the rewritten file and reads without damage.
TEST_F(OddUserFilesTest, ADamagedSettingsFileFromBeforeChecksNeverBecomesItsBackup) {
    const UserFile file = settings();
    const std::string damaged = std::string("[") + settings_key + "]\n\"MusicVolume\"=dword:00000028\nbroken line\n";
    folder_.write("config/settings.ini", damaged);
    std::string told;
    EXPECT_EQ(file.load(told), "40");
    EXPECT_NE(told.find(file.path + ".broken"), std::string::npos) << told;
    EXPECT_EQ(folder_.read(file.path + ".broken"), damaged);
    const std::string rewritten = folder_.read(file.path);
    EXPECT_EQ(rewritten.find("broken line"), std::string::npos) << rewritten;
    ASSERT_TRUE(lies_there(file.path + ".bak"));
    EXPECT_EQ(folder_.read(file.path + ".bak"), rewritten) << "the .bak is the rewritten file";
    EXPECT_EQ(platform::verify_file_check(file.path + ".bak"), platform::FileCheck::Sound);

    // The next run's save keeps the readable file as its .bak, and reads without damage.
    file.save(50);
    EXPECT_EQ(folder_.read(file.path + ".bak"), rewritten);
    told.clear();
    EXPECT_EQ(file.load(told), "50");
    EXPECT_TRUE(told.empty()) << told;
    std::filesystem::copy_file(file.path + ".bak", folder_.make_folder("alone") + "/settings.ini");
    const platform::SettingsStore backup_alone(folder_.file("alone/settings.ini"));
    EXPECT_TRUE(backup_alone.load_warning().empty()) << backup_alone.load_warning();
    EXPECT_EQ(backup_alone.get_dword(settings_key, "MusicVolume"), 40u);
}

}  // namespace
