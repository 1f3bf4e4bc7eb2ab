#include "game/zeda/draw_order.h"

#include <algorithm>

namespace tovek::harvora {

void DrawOrder::add(VisualObject* object) {
    if (object) entries_.push_back({0, static_cast<std::uint32_t>(entries_.size()), object});
}

void DrawOrder::sort() {
    for (Entry& entry : entries_) entry.key = entry.object->draw_priority();
    // Ordering by key, then by the gathering sequence, is the stable sort without its buffer.
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : a.sequence < b.sequence;
    });
}

void DrawOrder::draw(Lumo::Graphics& graphics) const {
    for (const Entry& entry : entries_) entry.object->draw(graphics);
}

}  // namespace tovek::harvora
