/*
 * Holds an order as two parallel lists, so one index names the same slot among the wanted and the
 * placed flowers; add_flower grows both together and read_bouquet evens them out after a read.
 * Points flow from the skin through a shared table into layout, which stores each as the wanted
 * flower's own position; slot_position and draw_order then add the order's position to it. Layout
 * therefore has to follow the last add_flower and come before slots are drawn or measured. Reading
 * fills a separate order and lays it out before it replaces the caller's.
 */
#include "game/zeda/bouquet.h"

#include <algorithm>
#include <map>
#include <string>

#include "foundation/shared_objects.h"
#include "foundation/stream_operators.h"
#include "framework/display/Color.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "game/world/record_checks.h"
#include "game/zeda/bouquet_item.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

constexpr int pale_alpha = 150;

// The points of each flower count, as far as the main skin had them when first asked.
std::map<int, std::vector<math::Point2I>>& bouquet_points() {
    static std::map<int, std::vector<math::Point2I>> points;
    return points;
}

// The first answer for a count is stored even when it is empty or short, for instance because
// there was no main skin yet, and stays until reset_points. The returned reference survives later
// insertions, since a map does not move its entries, but not a reset.
const std::vector<math::Point2I>& points_for(int count) {
    auto& table = bouquet_points();
    if (const auto known = table.find(count); known != table.end()) return known->second;
    std::vector<math::Point2I> points;
    if (tandry::Skin* main_skin = tandry::skin()) {
        const std::string group = "root/bouquets_screen/bouquet_points/c" + std::to_string(count) + "/p";
        for (int k = 1; k <= count; ++k) {
            const std::string path = group + std::to_string(k);
            // The list ends at the first gap: with p1 and p3 but no p2 for three flowers it holds
            // one point, and layout stops because 1 is not 3.
            if (!main_skin->key_exist(path, "position")) break;
            points.push_back(main_skin->position(path));
        }
    }
    return table.emplace(count, std::move(points)).first->second;
}

using FlowerList = std::vector<std::shared_ptr<BouquetItem>>;

void write_flowers(io::OStream& out, const FlowerList& flowers) {
    out << static_cast<std::int32_t>(flowers.size());
    for (const auto& flower : flowers) io::write_shared_ptr(out, flower);
}

bool read_flowers(io::IStream& in, FlowerList& flowers, const char* what) {
    std::int32_t count = 0;
    if (!read_record_count(in, what, Bouquet::max_flowers, 4, count, true)) return false;
    flowers.assign(static_cast<std::size_t>(count), nullptr);
    // Null entries pass here, since an empty slot is stored as one; read_bouquet rejects them for
    // the wanted list itself.
    for (auto& flower : flowers) {
        io::read_shared_ptr(in, flower);
        if (in.failed()) return false;
    }
    return true;
}

}  // namespace

void Bouquet::add_flower(std::shared_ptr<BouquetItem> flower) {
    wanted_.push_back(std::move(flower));
    placed_.emplace_back();
}

math::Point2I Bouquet::slot_position(int index) const {
    const math::Point2I& offset = wanted_flower(index).position();
    return {position_.x + offset.x, position_.y + offset.y};
}

std::shared_ptr<BouquetItem> Bouquet::placed(int index) const {
    if (index < 0 || index >= static_cast<int>(placed_.size())) return nullptr;
    return placed_[static_cast<std::size_t>(index)];
}

void Bouquet::set_placed(std::shared_ptr<BouquetItem> flower, int index) {
    if (index < 0 || index >= static_cast<int>(placed_.size())) return;
    placed_[static_cast<std::size_t>(index)] = std::move(flower);
}

void Bouquet::clear_placed(int index) { set_placed(nullptr, index); }

bool Bouquet::is_complete() const {
    // An order without flowers counts as complete, because there is no null to find.
    return std::none_of(placed_.begin(), placed_.end(), [](const auto& flower) { return flower == nullptr; });
}

void Bouquet::layout(float price_k) {
    laid_out_ = true;
    price_ = 0;
    const int count = item_count();
    const std::vector<math::Point2I>& points = points_for(count);
    if (static_cast<int>(points.size()) != count) return;
    // Starting from zero keeps a larger extent of an earlier layout from surviving.
    size_ = {0, 0};
    int sum = 0;
    for (int k = 0; k < count; ++k) {
        BouquetItem& flower = wanted_flower(k);
        const math::Point2I& point = points[static_cast<std::size_t>(k)];
        flower.set_position(point);
        if (Lumo::Image* picture = flower.image()) {
            size_.width = std::max(size_.width, point.x + picture->GetWidth());
            size_.height = std::max(size_.height, point.y + picture->GetHeight());
        }
        sum += flower.price();
    }
    // A sum of 45 at factor 1.5 gives 67.5, plus 0.5 is 68.
    price_ = static_cast<std::int32_t>(static_cast<float>(sum) * price_k + 0.5f);
}

void Bouquet::draw_order(Lumo::Graphics& graphics) const {
    Lumo::Image* destination = graphics.GetDestImage();
    // The blit goes to the image and not through the context, so the translation is added by hand.
    // With origin_x 140, a flower at x 30 and a picture 41 wide, the left edge is 140 + 30 - 20 =
    // 150.
    const int origin_x = static_cast<int>(graphics.transX) + position_.x;
    const int origin_y = static_cast<int>(graphics.transY) + position_.y;
    for (const auto& flower : wanted_) {
        Lumo::Image* picture = flower->image();
        if (picture == nullptr) continue;
        const int width = picture->GetWidth();
        const int height = picture->GetHeight();
        destination->BlitImage(picture, origin_x + flower->position().x - width / 2,
                               origin_y + flower->position().y - height / 2, Lumo::Rect(0, 0, width, height),
                               Lumo::Color(255, 255, 255, pale_alpha), Lumo::kDrawModeNormal);
    }
}

void Bouquet::reset_points() { bouquet_points().clear(); }

void write_bouquet(io::OStream& out, const Bouquet& bouquet) {
    out << Bouquet::record_version;
    write_flowers(out, bouquet.wanted_);
    out << bouquet.position_ << bouquet.size_ << bouquet.price_ << bouquet.laid_out_;
    write_flowers(out, bouquet.placed_);
}

void read_bouquet(io::IStream& in, Bouquet& bouquet, float price_k) {
    std::int32_t version = 0;
    if (!read_known_record_version(in, "bouquet", Bouquet::record_version, version)) return;
    Bouquet read;
    if (!read_flowers(in, read.wanted_, "bouquet flower count")) return;
    // layout and draw_order dereference the wanted flowers without a test, so a null has to stop
    // here.
    if (std::any_of(read.wanted_.begin(), read.wanted_.end(), [](const auto& flower) { return flower == nullptr; })) {
        in.fail("a bouquet asks for a flower that is not there");
        return;
    }
    in >> read.position_ >> read.size_ >> read.price_ >> read.laid_out_;
    if (in.failed()) return;
    if (version > 0 && !read_flowers(in, read.placed_, "bouquet slot count")) return;
    // Version 0 arrives without slots and gets empty ones; a stored list of another length is cut
    // or padded to match.
    read.placed_.resize(read.wanted_.size());
    // Replaces the stored price and flag. The stored size survives only when the points do not
    // match the count, as layout then returns before resetting it.
    read.layout(price_k);
    bouquet = std::move(read);
}

}  // namespace tovek::harvora
