#include "platform/single_instance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/debug.h"
#include "tests/support/temp_folder.h"
#include "tests/support/scoped_env.h"

namespace {

using Status = platform::SingleInstance::Status;

// Points the runtime folder at a fresh temporary folder for one test.
class RuntimeFolder {
public:
    explicit RuntimeFolder(const std::string& path) : env_("XDG_RUNTIME_DIR", path) {}

private:
    test_support::ScopedEnv env_;
};

// Counts activation requests; waits for them without assuming how fast they arrive.
class ActivationCounter {
public:
    std::function<void()> callback() {
        return [this] {
            std::lock_guard<std::mutex> lock(mutex_);
            ++count_;
            changed_.notify_all();
        };
    }
    // True once `expected` requests have arrived (the bound only keeps a broken build from
    // hanging; nothing is measured).
    bool wait_for(int expected) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return count_ >= expected; });
    }
    int count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

class SingleInstanceTest : public ::testing::Test {
protected:
    test_support::TempFolder temp_{"single-instance"};
    RuntimeFolder runtime_{temp_.path()};
};

TEST_F(SingleInstanceTest, PathsLieInTheRuntimeFolderWithSafeNames) {
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"HarvoraMutex", "HarvoraMutex"},
        {"My Game/2.0", "My_Game_2.0"},
        {"a-b_c.d", "a-b_c.d"},
        {"..\\x", ".._x"},
        {"caf\xc3\xa9", "caf__"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::single_instance_lock_path(c.name), temp_.path() + "/" + c.file + ".lock");
        EXPECT_EQ(platform::single_instance_socket_path(c.name), temp_.path() + "/" + c.file + ".sock");
    }
}

TEST_F(SingleInstanceTest, OnlyTheFirstHolderOfANameGetsTheLock) {
    platform::SingleInstance first;
    platform::SingleInstance second;
    platform::SingleInstance other;
    EXPECT_EQ(first.acquire("GameMutex", nullptr), Status::First);
    EXPECT_TRUE(first.held());
    EXPECT_TRUE(temp_.exists("GameMutex.lock"));

    EXPECT_EQ(second.acquire("GameMutex", nullptr), Status::AlreadyRunning);
    EXPECT_FALSE(second.held());
    EXPECT_FALSE(second.listening());
    // Another name is another program.
    EXPECT_EQ(other.acquire("OtherMutex", nullptr), Status::First);

    // Once the first lets go (or its process ends) the next start becomes the first.
    first.release();
    EXPECT_FALSE(first.held());
    EXPECT_TRUE(temp_.exists("GameMutex.lock"));
    EXPECT_FALSE(temp_.exists("GameMutex.sock"));
    EXPECT_EQ(second.acquire("GameMutex", nullptr), Status::First);
}

TEST_F(SingleInstanceTest, ActivationRequestsReachTheFirstInstance) {
    ActivationCounter counter;
    {
        platform::SingleInstance first;
        ASSERT_EQ(first.acquire("GameMutex", counter.callback()), Status::First);
        ASSERT_TRUE(first.listening());
        EXPECT_EQ(first.socket_path(), temp_.path() + "/GameMutex.sock");

        EXPECT_TRUE(platform::request_activation("GameMutex"));
        ASSERT_TRUE(counter.wait_for(1));
        EXPECT_TRUE(platform::request_activation("GameMutex"));
        EXPECT_TRUE(platform::request_activation("GameMutex"));
        ASSERT_TRUE(counter.wait_for(3));
        // A request for another name goes nowhere.
        EXPECT_FALSE(platform::request_activation("OtherMutex"));
    }
    // The destructor stopped listening and removed the socket.
    EXPECT_FALSE(temp_.exists("GameMutex.sock"));
    EXPECT_FALSE(platform::request_activation("GameMutex"));
    EXPECT_EQ(counter.count(), 3);
}

TEST_F(SingleInstanceTest, AClientThatSaysSomethingElseActivatesNothing) {
    ActivationCounter counter;
    platform::SingleInstance first;
    ASSERT_EQ(first.acquire("GameMutex", counter.callback()), Status::First);

    // A stranger connects, writes garbage and leaves; then a silent client leaves at once.
    for (const char* text : {"hello there\n", ""}) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, first.socket_path().c_str());
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        if (*text != '\0') {
            ASSERT_GT(::send(fd, text, std::strlen(text), MSG_NOSIGNAL), 0);
        }
        ::close(fd);
    }
    // Requests are served in order, so once a real one arrives the others were refused.
    EXPECT_TRUE(platform::request_activation("GameMutex"));
    ASSERT_TRUE(counter.wait_for(1));
    EXPECT_EQ(counter.count(), 1);
}

TEST_F(SingleInstanceTest, AStaleSocketFromACrashedRunIsReplaced) {
    temp_.write("GameMutex.sock", "left over");
    ActivationCounter counter;
    platform::SingleInstance first;
    ASSERT_EQ(first.acquire("GameMutex", counter.callback()), Status::First);
    EXPECT_TRUE(first.listening());
    EXPECT_TRUE(platform::request_activation("GameMutex"));
    EXPECT_TRUE(counter.wait_for(1));
}

TEST_F(SingleInstanceTest, WithoutAUsableRuntimeFolderNothingIsEnforced) {
    temp_.write("plain-file", "x");
    RuntimeFolder broken(temp_.file("plain-file/run"));
    platform::SingleInstance first;
    EXPECT_EQ(first.acquire("GameMutex", nullptr), Status::Unavailable);
    EXPECT_FALSE(first.held());
    EXPECT_FALSE(platform::request_activation("GameMutex"));
}

TEST_F(SingleInstanceTest, ANameTooLongForASocketStillLocks) {
    const std::string name(150, 'n');
    platform::SingleInstance first;
    platform::SingleInstance second;
    EXPECT_EQ(first.acquire(name, nullptr), Status::First);
    EXPECT_TRUE(first.held());
    EXPECT_FALSE(first.listening());
    EXPECT_EQ(second.acquire(name, nullptr), Status::AlreadyRunning);
    EXPECT_FALSE(platform::request_activation(name));
}

TEST_F(SingleInstanceTest, AcquiringAgainReleasesTheEarlierLock) {
    platform::SingleInstance instance;
    platform::SingleInstance other;
    ASSERT_EQ(instance.acquire("FirstName", nullptr), Status::First);
    ASSERT_EQ(instance.acquire("SecondName", nullptr), Status::First);
    EXPECT_EQ(other.acquire("FirstName", nullptr), Status::First);
    EXPECT_EQ(instance.lock_path(), temp_.path() + "/SecondName.lock");
}

// The files a process has open, as the system names them.
std::vector<std::string> open_files_of(pid_t process) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        if (!error) files.push_back(target.string());
    }
    return files;
}

// A process forked from the running instance without a program of its own (the window
// system's message box is one) keeps none of its locks: once the instance lets go, the next
// start is the first, whatever the copy does.
TEST_F(SingleInstanceTest, AForkedProcessHoldsNoneOfTheLocks) {
    platform::SingleInstance first;
    ASSERT_EQ(first.acquire("GameMutex", nullptr), Status::First);
    int ends[2];
    int running[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::pipe(running), 0);
    const pid_t copy = ::fork();
    if (copy == 0) {
        // Says it runs (past what the program does in every forked process), then waits until
        // the test is done with it (the end of the pipe), at most a few seconds.
        ::close(ends[1]);
        const char byte = 1;
        if (::write(running[1], &byte, 1) != 1) ::_exit(1);
        pollfd done{ends[0], POLLIN, 0};
        ::poll(&done, 1, 5000);
        ::_exit(0);
    }
    ASSERT_GT(copy, 0);
    ::close(ends[0]);
    ::close(running[1]);
    char byte = 0;
    ASSERT_EQ(::read(running[0], &byte, 1), 1);
    ::close(running[0]);
    for (const std::string& file : open_files_of(copy)) EXPECT_NE(file, first.lock_path());
    first.release();
    platform::SingleInstance next;
    EXPECT_EQ(next.acquire("GameMutex", nullptr), Status::First);
    ::close(ends[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(copy, &status, 0), copy);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Without XDG_RUNTIME_DIR the lock and socket go to a folder of the user's own inside the
// temporary folder; "/tmp" itself is shared by every user of the machine.
class PrivateRuntimeFolderTest : public ::testing::Test {
protected:
    test_support::TempFolder temp_{"single-instance-tmp"};
    test_support::ScopedEnv env_{{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", temp_.path()}};
    const std::string folder_ = temp_.path() + "/harvora-" + std::to_string(::getuid());

    static void make_folder(const std::string& path, mode_t mode) {
        ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);  // chmod, as mkdir's mode passes the umask
    }
    static bool present(const std::string& path) {
        struct stat status {};
        return ::lstat(path.c_str(), &status) == 0;
    }
};

TEST_F(PrivateRuntimeFolderTest, TheLockLiesInAFolderOnlyTheUserMayEnter) {
    platform::SingleInstance first;
    platform::SingleInstance second;
    ActivationCounter counter;
    ASSERT_EQ(first.acquire("GameMutex", counter.callback()), Status::First);
    EXPECT_EQ(first.lock_path(), folder_ + "/GameMutex.lock");
    EXPECT_EQ(first.socket_path(), folder_ + "/GameMutex.sock");
    EXPECT_FALSE(temp_.exists("GameMutex.lock"));
    struct stat status {};
    ASSERT_EQ(::lstat(folder_.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_uid, ::getuid());
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // The folder that now exists serves the next start.
    EXPECT_EQ(second.acquire("GameMutex", nullptr), Status::AlreadyRunning);
    EXPECT_TRUE(platform::request_activation("GameMutex"));
    EXPECT_TRUE(counter.wait_for(1));
}

TEST_F(PrivateRuntimeFolderTest, AFolderOthersCouldHavePlantedIsNotTrusted) {
    const std::string elsewhere = temp_.make_folder("elsewhere");
    ASSERT_EQ(::chmod(elsewhere.c_str(), 0700), 0);
    struct Case {
        const char* label;
        std::function<void(const std::string&)> make;
        bool needs_root;
    } cases[] = {
        {"writable by the group", [](const std::string& f) { make_folder(f, 0770); }, false},
        {"writable by everyone", [](const std::string& f) { make_folder(f, 01777); }, false},
        {"a symbolic link to a private folder",
         [&](const std::string& f) { ASSERT_EQ(::symlink(elsewhere.c_str(), f.c_str()), 0); }, false},
        {"a plain file", [](const std::string& f) { ASSERT_TRUE(std::ofstream(f) << "x"); }, false},
        {"another user's",
         [](const std::string& f) {
             make_folder(f, 0700);
             ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.needs_root && ::geteuid() != 0) continue;  // only root can give a folder away
        std::filesystem::remove_all(folder_);
        c.make(folder_);
        std::string log;
        platform::set_debug_output_sink([&](std::string_view text) { log += text; });
        platform::SingleInstance instance;
        EXPECT_EQ(instance.acquire("GameMutex", nullptr), Status::Unavailable);
        platform::set_debug_output_sink({});
        EXPECT_FALSE(instance.held());
        EXPECT_FALSE(instance.listening());
        EXPECT_FALSE(present(folder_ + "/GameMutex.lock"));
        EXPECT_FALSE(present(elsewhere + "/GameMutex.lock"));
        EXPECT_NE(log.find(folder_), std::string::npos) << log;
        EXPECT_NE(log.find("without single-instance protection"), std::string::npos) << log;
    }
}

}  // namespace
