// The README's table of keys is the table of readme_keys.h, row for row, and every row's screen
// test is in this program: each of those tests presses the key where the row says and asks for
// its row, so the README says what the keys do. The same holds for the passages of its prose.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/game/screens/readme_keys.h"

namespace {

// "Suite.Case" of every test of this program.
std::set<std::string> registered_test_names() {
    std::set<std::string> names;
    const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < tests.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *tests.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j)
            names.insert(std::string(suite.name()) + "." + suite.GetTestInfo(j)->name());
    }
    return names;
}

TEST(ReadmeKeys, TheTableHasTheRowsTheScreenTestsPress) {
    std::vector<readme_keys::ReadmeRow> expected;
    for (const readme_keys::KeyRow* row : readme_keys::all_rows) expected.push_back(readme_keys::as_written(*row));
    EXPECT_EQ(readme_keys::readme_key_rows(), expected);

    const std::set<std::string> tests = registered_test_names();
    for (const readme_keys::KeyRow* row : readme_keys::all_rows)
        EXPECT_TRUE(tests.count(row->checked_by)) << row->checked_by << " is gone";
}

TEST(ReadmeKeys, EveryPassageIsInTheReadmeAndItsTestInThisProgram) {
    const std::set<std::string> tests = registered_test_names();
    for (const readme_keys::ReadmePassage* passage : readme_keys::all_passages) {
        readme_keys::expect_readme_says(*passage);
        EXPECT_TRUE(tests.count(passage->checked_by)) << passage->checked_by << " is gone";
    }
}

}  // namespace
