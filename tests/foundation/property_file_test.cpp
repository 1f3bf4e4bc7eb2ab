// The binary property file: its bytes, reading it back, damaged files kept aside, and saves
// that fail leaving the old file and its ".bak" as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/object_stream.h"
#include "foundation/property.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"
#include "tests/foundation/property_test_support.h"

namespace {

using namespace tovek::properties;

// Lowest byte first, whatever the byte order of the machine: 2 becomes 02 00 00 00. The cast to
// unsigned gives negative values their two's complement bytes, so -1 becomes four bytes of FF.
std::string int32(std::int32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    return bytes;
}

// A length in bytes and then the characters, with no terminator: "k" takes five bytes, 01 00 00 00
// and the letter.
std::string text(const std::string& value) { return int32(static_cast<std::int32_t>(value.size())) + value; }

// The leading name has no length in front of it, unlike the texts after it. Its 17 characters and
// the two numbers make 25 bytes.
std::string header() { return std::string("tovek::io::Stream") + int32(2) + int32(0); }

// Groups "a" (k=v, z=1) and "b" (empty), as the file holds them.
std::string two_groups() {
    // The number of groups, then for each group its name, its number of properties and the key and
    // value texts. With the header that makes 67 bytes.
    return header() + int32(2) + text("a") + int32(2) + text("k") + text("v") + text("z") + text("1") + text("b") +
           int32(0);
}

using property_test::add;

TEST(PropertyFile, SavesGroupsInNameOrderAndPropertiesInListOrder) {
    test_support::TempFolder temp;
    const std::string file = temp.file("sub/props.bin");
    {
        PropertyManager manager;
        // b is created before a, so the bytes match only if saving sorts the groups by name.
        manager.create_properties("b");
        PropertiesPtr a = manager.create_properties("a");
        add(*a, "k", "v");
        add(*a, "z", "1");
        ASSERT_TRUE(manager.save(file));
    }
    EXPECT_EQ(temp.read("sub/props.bin"), two_groups());

    PropertyManager loaded;
    ASSERT_TRUE(loaded.open(file));
    // Filling the manager from a file does not count as a change, so a freshly loaded one has
    // nothing to save.
    EXPECT_FALSE(loaded.modified());
    ASSERT_EQ(loaded.groups().size(), 2u);
    const Properties* a = loaded.find_properties("a");
    ASSERT_EQ(a->property_list().size(), 2u);
    EXPECT_EQ(a->property_list()[0]->key(), "k");
    EXPECT_EQ(a->property_list()[1]->value(), "1");
    EXPECT_TRUE(loaded.find_properties("b")->property_list().empty());
}

TEST(PropertyFile, ReadsFixtures) {
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t groups;
        const char* check_group;
        const char* check_key;
        const char* check_value;
    };
    // Odd counts and lengths that still load: a count of -5 means no groups, and a length of -1 an
    // empty text. A repeated group name leaves one group with the later content, although the
    // count says 2.
    const Case cases[] = {
        {"no groups", header() + int32(0), 0, nullptr, nullptr, nullptr},
        {"negative count", header() + int32(-5), 0, nullptr, nullptr, nullptr},
        {"one group twice keeps the later",
         header() + int32(2) + text("g") + int32(1) + text("k") + text("first") + text("g") + int32(1) + text("k") +
             text("second"),
         1, "g", "k", "second"},
        {"an empty text of length -1", header() + int32(1) + text("g") + int32(1) + text("k") + int32(-1), 1, "g", "k",
         ""},
    };
    for (const Case& c : cases) {
        test_support::TempFolder temp;
        PropertyManager manager;
        EXPECT_TRUE(manager.open(temp.write("p.bin", c.bytes))) << c.what;
        EXPECT_EQ(manager.groups().size(), c.groups) << c.what;
        if (c.check_group) {
            const Properties* group = manager.find_properties(c.check_group);
            ASSERT_NE(group, nullptr) << c.what;
            ASSERT_NE(group->find_property(c.check_key), nullptr) << c.what;
            EXPECT_EQ(group->find_property(c.check_key)->value(), c.check_value) << c.what;
        }
    }
}

TEST(PropertyFile, ADamagedFileIsKeptAsBrokenAndLoadsNothing) {
    const std::string whole = two_groups();
    // In the first, 64 of the 67 bytes remain, so group a reads well and b's property count has
    // one byte of four. The others promise more than follows: 1000 characters with one there, and
    // 100000 groups with none.
    const std::string damaged[] = {
        whole.substr(0, whole.size() - 3),                          // cut inside the last group
        header() + int32(1) + text("g") + int32(1) + text("k") + int32(1000) + "v",  // a length past the end
        header() + int32(100000),                                   // more groups than bytes
    };
    for (const std::string& bytes : damaged) {
        test_support::TempFolder temp;
        const std::string file = temp.write("p.bin", bytes);
        PropertyManager manager;
        // Damage is reported by the return value, while a file that cannot be opened raises an
        // exception.
        EXPECT_FALSE(manager.open(file));
        EXPECT_TRUE(manager.groups().empty()) << "groups read before the damage go as well";
        EXPECT_FALSE(temp.exists("p.bin"));
        EXPECT_EQ(temp.read("p.bin.broken"), bytes);
    }
}

// A file that cannot be opened is no damaged file: the stream's open error, naming the file,
// goes out of load() and open() to the caller, and nothing is made or moved on the disk.
TEST(PropertyFile, AFileThatCannotBeOpenedRaisesTheOpenError) {
    test_support::TempFolder temp;
    temp.write("folder/inside.txt", "x");
    const std::string names[] = {
        temp.file("missing.bin"),
        temp.file("no/such/folder/p.bin"),
        temp.file("folder"),
    };
    for (const std::string& name : names) {
        PropertyManager manager;
        // This group shows that open() empties the manager even when it then fails. The flag is
        // cleared next because adding the group had set it.
        add(*manager.create_properties("before"), "k", "v");
        manager.set_modified(false);
        try {
            manager.open(name);
            ADD_FAILURE() << name << " opened";
        } catch (const tovek::io::Failure& failure) {
            EXPECT_NE(std::string(failure.what()).find(name), std::string::npos) << failure.what();
        }
        // The name is kept in spite of the failure, so a later save creates the file under it.
        EXPECT_EQ(manager.file_name(), name);
        EXPECT_TRUE(manager.groups().empty()) << name;
        EXPECT_FALSE(manager.modified()) << name;
        EXPECT_THROW(manager.load(name), tovek::io::Failure) << name;
    }
    EXPECT_FALSE(temp.exists("missing.bin"));
    EXPECT_FALSE(temp.exists("missing.bin.broken"));
    EXPECT_FALSE(temp.exists("no"));
    EXPECT_EQ(temp.read("folder/inside.txt"), "x");
    EXPECT_FALSE(temp.exists("folder.broken"));
}

TEST(PropertyFile, FailedSavesKeepTheOldFileAndTheModifiedFlag) {
    test_support::TempFolder temp;
    const std::string file = temp.file("p.bin");
    {
        PropertyManager first;
        add(*first.create_properties("old"), "k", "v");
        ASSERT_TRUE(first.save(file));
        // The second save moves the file of the first one to ".bak", so both files exist before
        // the failures begin.
        ASSERT_TRUE(first.save(file));  // now there is a ".bak" as well
    }
    const std::string old_bytes = temp.read("p.bin");
    const std::string old_backup = temp.read("p.bin.bak");

    PropertyManager manager;
    ASSERT_TRUE(manager.open(file));
    // Key and value come to 8192 bytes, far past the limit of 64 set below, so the write is bound
    // to fail.
    add(*manager.create_properties("new"), std::string(4096, 'k'), std::string(4096, 'v'));
    {
        test_support::FileSizeLimit full_disk(64);
        EXPECT_FALSE(manager.save_if_modified());
    }
    EXPECT_TRUE(manager.modified()) << "a failed save keeps the flag";
    EXPECT_EQ(temp.read("p.bin"), old_bytes);
    EXPECT_EQ(temp.read("p.bin.bak"), old_backup);

    // Root is not held back by permission bits, so the save would succeed and the check would be
    // wrong there.
    if (::geteuid() != 0) {
        ::chmod(temp.path().c_str(), S_IRUSR | S_IXUSR);
        // The folder can be read and entered but not written, so no file can be created or renamed
        // in it. The permissions are restored right after, as the last save needs them.
        EXPECT_FALSE(manager.save_if_modified());
        ::chmod(temp.path().c_str(), S_IRWXU);
        EXPECT_EQ(temp.read("p.bin"), old_bytes);
        EXPECT_EQ(temp.read("p.bin.bak"), old_backup);
    }

    EXPECT_TRUE(manager.save_if_modified());
    EXPECT_FALSE(manager.modified());
    // The backup is the file as it was before this save, not the older backup that the failed
    // attempts left in place.
    EXPECT_EQ(temp.read("p.bin.bak"), old_bytes);
}

TEST(PropertyFile, TheDestructorSavesAModifiedManagerUnlessSuppressedOrNameless) {
    test_support::TempFolder temp;
    {
        PropertyManager manager;
        // The failed open still sets the file name, which gives the destructor a place to write
        // the group added next.
        EXPECT_THROW(manager.open(temp.file("saved.bin")), tovek::io::Failure) << "there is no file yet";
        add(*manager.create_properties("g"), "k", "v");
    }
    EXPECT_TRUE(temp.exists("saved.bin"));
    {
        PropertyManager manager;
        EXPECT_THROW(manager.open(temp.file("suppressed.bin")), tovek::io::Failure);
        manager.suppress_saving();
        add(*manager.create_properties("g"), "k", "v");
        // With saving suppressed this reports success without writing, so true does not mean that
        // a file exists.
        EXPECT_TRUE(manager.save_if_modified());
    }
    EXPECT_FALSE(temp.exists("suppressed.bin"));
    {
        PropertyManager manager;
        add(*manager.create_properties("g"), "k", "v");
        // Without a file name there is nothing to do, which counts as success, but the flag stays
        // set because nothing was saved.
        EXPECT_TRUE(manager.save_if_modified());
        EXPECT_TRUE(manager.modified()) << "a manager without a file name never saves";
    }
}

}  // namespace
