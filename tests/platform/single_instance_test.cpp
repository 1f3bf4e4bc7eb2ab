#include "platform/single_instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include <gtest/gtest.h>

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

}  // namespace
