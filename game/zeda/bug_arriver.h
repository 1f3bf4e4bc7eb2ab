#pragma once
// The waves of bugs of a farm. A location's properties describe its waves: a wave is a list of
// groups, a group a list of bug type names, each with a pause ("delay") and each wave a key.
// The arriver plays the waves whose key is the farm's pests key, in order and over again: a
// group releases one bug per update at one of the two arrive positions (waiting while the drawn
// cell is blocked), then pauses; after the last group it waits for a field without bugs, pauses
// for the wave's delay and starts the next wave. The weather's "bug_arrive" factor stretches
// each pause once, when it starts.
//
//     BugArriver& waves = farm.bug_arriver();
//     waves.set_pests_key("autumn");       // from the quest action "set_pests_key"
//     waves.update(0.01f);                 // the farm's field step, during the day
//
// Properties (language manager): "root/locations/<location>/bug_arriver" with "waves_count" (1)
// and "arrive_positions/pos_1", "pos_2" ((0, 0)); each wave "waves/wave.NNNNN" (5 digits from 1)
// with "key" (""), "delay" (1.0) and "groups_count" (1); each group "group.NNNNN" under its wave
// with "bugs" ("", a ';' list, a type may repeat) and "delay" (1.0). Every value is followed
// live: a changed count rebuilds its list.
//
// Random draws are tovek::game_random().next(): the arrive position, then the bug's name.
//
// Record: int32 version 2; the active wave (int32 version 1; its pending groups: int32 count,
// then per group int32 version 0, the names (int32 count, then the strings) and the delay as
// float32; the timer float32; the key); int32 next wave; the pests key; int32 groups released;
// int32 current wave. Version 1 ends after the next wave and leaves the pests key empty.
#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/math_types.h"

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::tandry {
class TandryPropertyHolder;
}

namespace tovek::harvora {

class Zeda;

class BugArriver {
public:
    static constexpr std::int32_t record_version = 2;
    static constexpr std::int32_t active_wave_version = 1;
    static constexpr std::int32_t group_version = 0;
    // Caps a record may not pass.
    static constexpr std::int32_t max_groups = 4096;
    static constexpr std::int32_t max_bugs = 4096;
    static constexpr std::int32_t max_text = 4096;
    // Caps on what the properties may ask for (a larger count builds this many).
    static constexpr std::int32_t max_waves = 1000;

    struct Group {
        std::vector<std::string> bugs;
        float delay = 1.0f;
        std::shared_ptr<tandry::TandryPropertyHolder> properties;
    };
    struct Wave {
        std::vector<std::shared_ptr<Group>> groups;
        float delay = 1.0f;
        std::string key;
        std::shared_ptr<tandry::TandryPropertyHolder> properties;
    };
    struct ActiveWave {
        std::string key;
        std::list<Group> pending;
        float timer = 0.0f;
    };

    explicit BugArriver(Zeda& farm);
    ~BugArriver();
    BugArriver(const BugArriver&) = delete;
    BugArriver& operator=(const BugArriver&) = delete;

    // Binds the location's properties and builds the waves and the arrive positions anew.
    void load();
    // No waves, groups or positions; the timer, groups released and current wave 0.
    void reset();
    void update(float dt);
    // The active wave goes on without its pending pause (the old day's bugs are gone).
    void on_day_start();

    // Every type name of the waves of the pests key, sorted, each once.
    std::set<std::string> bug_names() const;
    const std::string& pests_key() const { return pests_key_; }
    void set_pests_key(const std::string& key) { pests_key_ = key; }
    std::int32_t current_wave() const { return current_wave_; }
    std::int32_t groups_released() const { return groups_released_; }
    std::int32_t next_wave() const { return next_wave_; }
    const std::vector<math::Point2I>& arrive_positions() const { return arrive_positions_; }
    const std::vector<std::shared_ptr<Wave>>& waves() const { return waves_; }
    const ActiveWave& active_wave() const { return active_; }
    // One of the arrive positions drawn at random; (0, 0) without any.
    math::Point2I random_arrive_position() const;

private:
    friend void write_bug_arriver(io::OStream& out, const BugArriver& arriver);
    friend void read_bug_arriver(io::IStream& in, BugArriver& arriver);

    void build_waves(std::int32_t count);
    static void build_groups(Wave& wave, const std::string& wave_group, std::int32_t count);
    void start_next_wave();
    void serve(Group& group, float dt);
    float weather_factor() const;
    std::string group_name() const;

    Zeda& farm_;
    std::vector<math::Point2I> arrive_positions_;
    std::vector<std::shared_ptr<Wave>> waves_;
    ActiveWave active_;
    std::int32_t next_wave_ = 0;
    std::int32_t current_wave_ = 0;
    std::int32_t groups_released_ = 0;
    std::string pests_key_;
    // Last, so their updaters go before what they write to.
    std::unique_ptr<tandry::TandryPropertyHolder> properties_;
    std::unique_ptr<tandry::TandryPropertyHolder> position_properties_;
};

void write_bug_arriver(io::OStream& out, const BugArriver& arriver);
// Loads the definitions from the properties, then reads the progress. A version newer than the
// reader knows, a count beyond the bytes left or its cap, a name too long or a delay or timer
// that is not finite fails the stream and leaves the progress as the load made it.
void read_bug_arriver(io::IStream& in, BugArriver& arriver);

}  // namespace tovek::harvora
