// Fuzz target for a high-score file "<kind>.hs": the input is the file. A file that does not
// load is kept aside; the rows read are written back and read back the same; an insertion
// gives a row index or -1 and leaves at most 10 rows.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/profile_fuzz.h"
#include "game/base/high_scores.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string root = profile_fuzz::fresh_root();
    const std::string file = profile_fuzz::write(root + "/profiles/adventure.hs", data, size);
    tovek::harvora::DataPaths paths([&root] { return root; });

    tovek::harvora::HighScoreTable table(paths);
    table.load("adventure");
    if (profile_fuzz::kept_aside(file)) media_fuzz::Check(table.size() == 0, "a damaged file gives the defaults (none here)");
    media_fuzz::Check(table.save(), "the table is written");
    tovek::harvora::HighScoreTable again(paths);
    again.load("adventure");
    media_fuzz::Check(again.entries() == table.entries(), "the rows read back the same");

    const int row = again.insert({"fuzz", 1, 0, false});
    media_fuzz::Check(row >= -1 && row < tovek::harvora::HighScoreTable::capacity, "the row is in the table or -1");
    media_fuzz::Check(again.size() <= tovek::harvora::HighScoreTable::capacity, "at most 10 rows after an insertion");
    media_fuzz::Check(row == -1 || again.entry(row).name == "fuzz", "the row index names the new row");
    return 0;
}
