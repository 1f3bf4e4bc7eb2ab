/*
 * Hands out tutorial hints one at a time, each to a player who has not seen it. Hints enter a
 * context's queue through queue_hint; show_next_hint takes them from the front and passes them to
 * show_hint, which does the checks, marks the hint seen and puts up the balloon. Positions are
 * kept apart from the queues, so they outlast the hints taken out. The record covers queues and
 * positions, not the balloon on screen.
 */
#include "game/world/tutorial_balloons.h"

#include <algorithm>

#include "foundation/object_stream.h"
#include "foundation/stream_operators.h"
#include "game/base/user_list.h"
#include "game/world/record_checks.h"
#include "game/world/session.h"

namespace tovek::harvora {

TutorialBalloons::TutorialBalloons(BalloonMaker make_balloon) : make_balloon_(std::move(make_balloon)) {}

TutorialBalloons::~TutorialBalloons() = default;

bool TutorialBalloons::show_next_hint(GameSession& session, const std::string& context) {
    // Must come before show_hint, which refuses while a balloon is held. It runs even when the
    // context has no queue, so any call ends the previous balloon.
    current_.reset();
    const auto found = queues_.find(context);
    // The maker is checked before anything is popped, since the loop below would otherwise use up
    // the queue without showing a hint.
    if (found == queues_.end() || !make_balloon_)
        return false;
    std::list<std::string>& queue = found->second;
    bool shown = false;
    while (!shown && !queue.empty()) {
        // Taken out of the node before pop_front destroys it, as the hint is still needed for the
        // call.
        const std::string hint = std::move(queue.front());
        queue.pop_front();
        shown = show_hint(session, context, hint);
    }
    // Nothing may use the queue reference after this, as the erase destroys the list it names.
    if (queue.empty())
        queues_.erase(found);
    return shown;
}

bool TutorialBalloons::show_hint(GameSession& session, const std::string& context, const std::string& hint) {
    User* user = session.user();
    // Without a player there is nobody to remember the hint for.
    if (!user || user->has_seen_hint(hint) || current_ || !make_balloon_)
        return false;
    user->add_seen_hint(hint);
    current_ = make_balloon_(session, hint);
    math::Point2I position{0, 0};
    // Without a stored position the balloon is shown wherever its maker left it.
    if (!context.empty() && hint_position(context, hint, position))
        current_->set_hint_position(position);
    current_->show();
    return true;
}

bool TutorialBalloons::queue_hint(const std::string& context, const std::string& hint) {
    // Creates the queue on first use. Duplicates are looked for among the waiting hints alone, so
    // one already taken out can be queued again; show_hint then drops it if the player has seen
    // it.
    std::list<std::string>& queue = queues_[context];
    if (std::find(queue.begin(), queue.end(), hint) != queue.end())
        return false;
    queue.push_back(hint);
    return true;
}

void TutorialBalloons::set_hint_position(const std::string& context, const std::string& hint,
                                         const math::Point2I& position) {
    positions_[context].insert_or_assign(hint, position);
}

bool TutorialBalloons::hint_position(const std::string& context, const std::string& hint,
                                     math::Point2I& position) const {
    const auto found = positions_.find(context);
    if (found == positions_.end())
        return false;
    const auto point = found->second.find(hint);
    if (point == found->second.end())
        return false;
    // Written on success alone, so the caller's default survives a miss.
    position = point->second;
    return true;
}

void write_tutorial_balloons(io::OStream& out, const TutorialBalloons& tutorial) {
    out << TutorialBalloons::record_version << tutorial.queues_ << tutorial.positions_;
}

void read_tutorial_balloons(io::IStream& in, TutorialBalloons& tutorial) {
    std::int32_t version = 0;
    if (!read_record_version(in, "tutorial", TutorialBalloons::record_version, version))
        return;
    // Both maps are built in locals and moved in at the end, so each early return leaves the
    // tutorial as it was.
    TutorialBalloons::Queues queues;
    std::int32_t contexts = 0;
    if (!read_record_count(in, "hint context count", TutorialBalloons::max_entries, 4, contexts, false))
        return;
    for (std::int32_t i = 0; i < contexts; ++i) {
        std::string context;
        in >> context;
        std::int32_t count = 0;
        // The last argument is true here, unlike for the map counts, because a list's count may be
        // announced by -2.
        if (in.failed() || !read_record_count(in, "hint count", TutorialBalloons::max_entries, 4, count, true))
            return;
        std::list<std::string>& queue = queues[context];
        for (std::int32_t k = 0; k < count; ++k) {
            std::string hint;
            in >> hint;
            if (in.failed())
                return;
            queue.push_back(std::move(hint));
        }
    }
    TutorialBalloons::Positions positions;
    if (!read_record_count(in, "position context count", TutorialBalloons::max_entries, 4, contexts, false))
        return;
    for (std::int32_t i = 0; i < contexts; ++i) {
        std::string context;
        in >> context;
        std::int32_t count = 0;
        if (in.failed() || !read_record_count(in, "position count", TutorialBalloons::max_entries, 12, count, false))
            return;
        std::map<std::string, math::Point2I>& points = positions[context];
        for (std::int32_t k = 0; k < count; ++k) {
            std::string hint;
            math::Point2I point{0, 0};
            in >> hint >> point;
            if (in.failed())
                return;
            points.insert_or_assign(std::move(hint), point);
        }
    }
    tutorial.queues_ = std::move(queues);
    tutorial.positions_ = std::move(positions);
}

}  // namespace tovek::harvora
