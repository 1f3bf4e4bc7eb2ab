#pragma once
// The game's tutorial hints waiting per context (the screen where each belongs: "zeda_location_1",
// "town_location_1", "global_map", ...) and where each hint's balloon points. A screen that
// is the top screen asks for the next hint of its context on every step: a hint the player
// has seen is dropped, the first unseen one is marked seen and shown on a modal balloon that
// the manager owns until the next call. One balloon at a time. The balloons are made by the
// maker the game's parts bring (the screens' TutorialScreen); without one no hint is shown.
//
//     TutorialBalloons tutorial(parts.make_tutorial_balloon);
//     tutorial.queue_hint("town_location_1", "town_talker");   // false when already queued
//     tutorial.set_hint_position("zeda_location_1", "water", {120, 340});
//     if (tutorial.show_next_hint(session, "zeda_location_1")) return;   // a balloon is up
//
// Record: int32 0; the queues (int32 count, then per context in name order the name and its
// list: int32 count (-2 announces the real count), then the hint ids); the positions (int32
// count, then per context the name and its map: int32 count, then per hint the id and x, y).
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "foundation/math_types.h"

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::harvora {

class GameSession;

// A balloon on screen that shows one hint.
class TutorialBalloon {
public:
    virtual ~TutorialBalloon() = default;

    // Where the balloon points.
    virtual void set_hint_position(const math::Point2I& position) = 0;
    // Pushes the balloon modally on its screen system.
    virtual void show() = 0;
};

class TutorialBalloons {
public:
    static constexpr std::int32_t record_version = 0;
    // Most contexts, hints of a context a record may hold.
    static constexpr std::int32_t max_entries = 65536;

    using Queues = std::map<std::string, std::list<std::string>>;
    using Positions = std::map<std::string, std::map<std::string, math::Point2I>>;

    // Appends the hint to the context's queue; false, and nothing queued, when it holds it already.
    bool queue_hint(const std::string& context, const std::string& hint);
    // Stores where the hint's balloon points in the context, replacing an earlier position.
    void set_hint_position(const std::string& context, const std::string& hint, const math::Point2I& position);
    // The stored position; false when there is none.
    [[nodiscard]] bool hint_position(const std::string& context, const std::string& hint, math::Point2I& position) const;

    using BalloonMaker = std::function<std::unique_ptr<TutorialBalloon>(GameSession& session, const std::string& hint)>;

    explicit TutorialBalloons(BalloonMaker make_balloon = {});
    ~TutorialBalloons();
    TutorialBalloons(const TutorialBalloons&) = delete;
    TutorialBalloons& operator=(const TutorialBalloons&) = delete;

    // Destroys the balloon shown last (it has popped itself), then shows the first hint of the
    // context's queue that the user has not seen, dropping the seen ones before it. Whether a
    // balloon is now shown; false for a context without a queue, and (the queue untouched)
    // without a balloon maker.
    bool show_next_hint(GameSession& session, const std::string& context);
    // Shows the hint unless the user has seen it, there is no user, no balloon maker or a
    // balloon is held: the hint is marked seen first, the balloon moved by the position stored
    // for the hint in the context when it was queued (none is looked up for an empty context),
    // and pushed modally. Whether it was shown.
    bool show_hint(GameSession& session, const std::string& context, const std::string& hint);
    // The balloon shown last; null when none.
    TutorialBalloon* current() const { return current_.get(); }

    const Queues& queues() const { return queues_; }
    const Positions& positions() const { return positions_; }

private:
    friend void write_tutorial_balloons(io::OStream& out, const TutorialBalloons& tutorial);
    friend void read_tutorial_balloons(io::IStream& in, TutorialBalloons& tutorial);

    BalloonMaker make_balloon_;
    std::unique_ptr<TutorialBalloon> current_;
    Queues queues_;
    Positions positions_;
};

void write_tutorial_balloons(io::OStream& out, const TutorialBalloons& tutorial);
// Replaces both maps; a damaged record fails the stream and changes nothing.
void read_tutorial_balloons(io::IStream& in, TutorialBalloons& tutorial);

}  // namespace tovek::harvora
