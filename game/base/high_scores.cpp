/*
 * Keeps ranked result tables in memory and stores each as a file through PlayerFiles. A table is
 * created and loaded at its first request by name; load takes the stored rows as they are, while
 * default rows and new results both pass through place, which decides rank and cut. load also sets
 * file_path_, on which save depends, so it has to run before an insert can reach the disk.
 */
#include "game/base/high_scores.h"

#include <ostream>

#include "foundation/file_stream.h"
#include "foundation/log.h"
#include "foundation/stream_operators.h"
#include "game/base/data_paths.h"
#include "platform/files.h"
#include "tandry/xml/xml_node.h"
#include "tandry/xml/xml_text.h"

namespace tovek::harvora {

io::OStream& operator<<(io::OStream& out, const HighScoreEntry& entry) {
    return out << std::int32_t{0} << entry.name << entry.days << entry.money << entry.flag;
}

io::IStream& operator>>(io::IStream& in, HighScoreEntry& entry) {
    std::int32_t version = 0;
    in.read_version("high score", version);
    return in >> entry.name >> entry.days >> entry.money >> entry.flag;
}

void HighScoreTable::load(const std::string& name) {
    entries_.clear();
    file_path_ = paths_ != nullptr ? paths_->scores_path(name) : std::string();
    if (file_path_.empty()) {
        warning_log.default_stream() << "The high scores '" << name
                                     << "' have no file: there is no folder for the players' files" << std::endl;
        load_defaults(name);
        return;
    }
    const PlayerFiles::Read read = files_.read(file_path_, entries_, [](io::IFStream& in, std::vector<HighScoreEntry>& into) {
        in >> into;
        return into.empty();
    });
    if (read.read) {
        // A restored read took its rows from the ".bak", so this save puts them back into the file
        // itself.
        if (read.restored) save();
        return;
    }
    entries_.clear();
    load_defaults(name);
    save();
}

void HighScoreTable::load_defaults(const std::string& name) {
    if (paths_ == nullptr) return;
    const std::string path = paths_->default_scores_path();
    const tandry::xml::XmlNodeReader document(path);
    const tandry::xml::NodePtr node = document.find_node("root/scores/" + name);
    if (!node) {
        warning_log.default_stream() << "'" << path << "' has no default high scores 'root/scores/" << name << "'"
                                     << std::endl;
        return;
    }
    for (const tandry::xml::NodePtr& child : node->children) {
        const tandry::xml::Attribute* player = child->find_attribute("name");
        const tandry::xml::Attribute* days = child->find_attribute("days");
        const tandry::xml::Attribute* money = child->find_attribute("money");
        if (player == nullptr || days == nullptr || money == nullptr) continue;
        place(HighScoreEntry{tandry::narrow_text(player->value()), days->as_int(), money->as_int(), false});
    }
}

int HighScoreTable::place(const HighScoreEntry& entry) {
    // This runs before the search, so that the index found below counts only rows that stay. The
    // new entry's own flag plays no part.
    std::erase_if(entries_, [&](const HighScoreEntry& row) { return row.flag && row.name == entry.name; });
    // With rows of 10 days and 500 money, 12 and 900, and 12 and 400, an entry of 12 and 600
    // passes the first two and stops at the third, giving index 2.
    auto at = entries_.begin();
    while (at != entries_.end() && !(entry.days < at->days || (entry.days == at->days && at->money < entry.money))) ++at;
    int index = static_cast<int>(at - entries_.begin());
    entries_.insert(at, entry);
    // An entry that ranks behind ten rows gets index 10, is cut off again here and so reports -1.
    if (entries_.size() > static_cast<std::size_t>(capacity)) {
        entries_.resize(static_cast<std::size_t>(capacity));
        if (index >= capacity) index = -1;
    }
    return index;
}

int HighScoreTable::insert(const HighScoreEntry& entry) {
    const int index = place(entry);
    save();
    return index;
}

bool HighScoreTable::save() const {
    if (file_path_.empty()) return false;
    return files_.write(file_path_, [&](io::OFStream& out) { out << entries_; });
}

HighScoreTable& HighScoreTables::high_score_table(const std::string& name) {
    std::unique_ptr<HighScoreTable>& table = tables_[name];
    if (!table) {
        table = std::make_unique<HighScoreTable>(paths_);
        table->load(name);
    }
    return *table;
}

bool HighScoreTables::save_and_release() {
    bool saved = true;
    // save() stands first so that a failure of one table does not keep the later ones from being
    // saved.
    for (const auto& [name, table] : tables_) saved = table->save() && saved;
    // The tables are destroyed here, so references from high_score_table must not be used
    // afterwards.
    tables_.clear();
    return saved;
}

}  // namespace tovek::harvora
