#pragma once
// The best results of finished games, one table per game kind ("adventure"), each at most 10
// rows ranked by fewer days, then more money earned. A table lives in "<kind>.hs" in the
// profiles folder, shared by every user; when that file is missing or damaged the table starts
// from the defaults of "xml/<language>/default_scores_<language>.xml", node
// "root/scores/<kind>" (a damaged file is moved aside first, never written over; its ".bak" is
// read in its place when that is sound, player_files.h).
//
//     HighScoreTable& table = app.high_scores().high_score_table("adventure");
//     int row = table.insert({"Ann", 12, 5400, false});   // -1 when it did not make the table
//
// File: an object stream, then the row count (int32; -2 announces the real count) and per row
// an int32 version (0), the name (int32 length and bytes), days and money (int32) and the
// flag (one byte). Any version is read but a negative one, which no writer writes: that is damage.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/base/player_files.h"

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::harvora {

class DataPaths;

struct HighScoreEntry {
    std::string name;
    // The day the game was won; -1 in a blank row.
    std::int32_t days = -1;
    std::int32_t money = 0;
    // A flagged row is replaced by the next row inserted under the same name.
    bool flag = false;

    friend bool operator==(const HighScoreEntry&, const HighScoreEntry&) = default;
};

io::OStream& operator<<(io::OStream& out, const HighScoreEntry& entry);
io::IStream& operator>>(io::IStream& in, HighScoreEntry& entry);

class HighScoreTable {
public:
    static constexpr int capacity = 10;

    HighScoreTable() = default;
    explicit HighScoreTable(DataPaths& paths) : paths_(&paths) {}

    // Reads "<name>.hs" of the profiles folder, rows taken as stored; a missing or damaged
    // file (the damaged one moved aside) gives the defaults of the language, which are saved.
    void load(const std::string& name);
    // Removes the flagged rows of the entry's name, puts the entry before the first row it
    // beats (after the rows it ties), cuts the table to 10 rows and saves it. The entry's row,
    // or -1 when it did not make the table.
    int insert(const HighScoreEntry& entry);
    // Writes the file (its folders made); false, logged, with the old file kept, when that
    // fails, and false while the table has no file.
    bool save() const;

    int size() const { return static_cast<int>(entries_.size()); }
    const HighScoreEntry& entry(int index) const { return entries_.at(static_cast<std::size_t>(index)); }
    const std::vector<HighScoreEntry>& entries() const { return entries_; }
    const std::string& file_path() const { return file_path_; }

private:
    // The insertion itself, without the save.
    int place(const HighScoreEntry& entry);
    void load_defaults(const std::string& name);

    DataPaths* paths_ = nullptr;
    std::vector<HighScoreEntry> entries_;
    std::string file_path_;
    // Saving tells of a failure once, which the const save() keeps track of.
    mutable PlayerFiles files_;
};

// The tables of this run by name, each loaded on its first request. The program's shutdown
// saves and releases them before the session and the application go.
class HighScoreTables {
public:
    explicit HighScoreTables(DataPaths& paths) : paths_(paths) {}

    HighScoreTable& high_score_table(const std::string& name);
    // Saves every table and forgets them; false when a save failed.
    bool save_and_release();
    std::size_t size() const { return tables_.size(); }

private:
    DataPaths& paths_;
    std::map<std::string, std::unique_ptr<HighScoreTable>> tables_;
};

}  // namespace tovek::harvora
