#pragma once
// The calendar of quest marks: the properties "root/set_mark_by_day/set" and ".../reset" name
// the marks (";"-separated "marks") set or cleared from a day on (each mark's own group holds
// its "day", 0 when missing). Applying the calendar for a day brings the game's marks to its
// state up to that day, clears winning over sets, the day's own entries winning over older ones.
// The calendar follows the properties live; it is data and never saved.
//
//     SetMarkByDay calendar;
//     calendar.apply(game, 5);
#include <list>
#include <map>
#include <memory>
#include <string>

namespace tovek::tandry {
class TandryPropertyHolder;
}

namespace tovek::harvora {

class Game;

class SetMarkByDay {
public:
    struct MarkData {
        std::string name;
        int day = 0;
        std::shared_ptr<tandry::TandryPropertyHolder> properties;
    };
    using Schedule = std::map<int, std::list<std::shared_ptr<MarkData>>>;

    // Builds both schedules from the language properties (empty without them).
    SetMarkByDay();
    ~SetMarkByDay();
    SetMarkByDay(const SetMarkByDay&) = delete;
    SetMarkByDay& operator=(const SetMarkByDay&) = delete;

    void apply(Game& game, int day) const;

    const Schedule& set_schedule() const { return set_schedule_; }
    const Schedule& reset_schedule() const { return reset_schedule_; }

private:
    void rebuild(Schedule& schedule, const std::string& group, const std::string& marks);
    static void move_mark(Schedule& schedule, MarkData& mark, int day);

    Schedule set_schedule_;
    Schedule reset_schedule_;
    std::unique_ptr<tandry::TandryPropertyHolder> set_properties_;
    std::unique_ptr<tandry::TandryPropertyHolder> reset_properties_;
};

}  // namespace tovek::harvora
