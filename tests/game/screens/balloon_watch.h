#pragma once
// Where the hint balloons of a played run lie. After every update the watch looks at the top
// screen (and, under a tutorial balloon's screen, at the screen it darkens): each balloon shown
// there (a tooltip in one of the balloon frames) is noted once per text and place, with its box
// (the frame without the border its tail is drawn in), where its tail ends, the point it was
// meant to point at when the screen tells it, and the buttons, shop signs, prices and counts
// its box lies over, and its target: the thing the balloon is about,
// found through the game's objects (balloon_targets.h). The shop's signs count where they stand
// when the cursor brings them (the Buy of the next box or barrel, the Dig, Plant and Sell under
// each bed), since a box there hides them the moment the player reaches for them; the shop's
// beds themselves, the plants on them and the places for sale; on the farm, the plants with
// their beds and the flowers open on them; and every other balloon of the screen, or of the
// screen a hint's balloon darkens.
//
// A balloon that cannot keep clear of a thing with the game's placement is named, with the
// reason, in covers_allowed(); what it covers there is listed, not counted as a fault.
//
//     scripted_play::BalloonWatch balloons;
//     player.watch([&] { balloons.look(player.app()); });
//     EXPECT_EQ(balloons.faults(), "");
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/math_types.h"
#include "game/controls/farm_controls.h"
#include "game/controls/item_stat_control.h"
#include "game/controls/sell_products_control.h"
#include "game/controls/shop_button_ctrl.h"
#include "game/screens/bouquets_screen.h"
#include "game/screens/game_screen.h"
#include "game/screens/shop_screen_zeda.h"
#include "game/shop/ridges_shop_item.h"
#include "game/shop/shop_host.h"
#include "game/shop/shop_ridge_node.h"
#include "game/shop/storage_shop_item.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/screens/tutorial_screen.h"
#include "game/shell/app.h"
#include "tandry/buttons/basic_button.h"
#include "tandry/controls/control.h"
#include "tandry/controls/control_impl.h"
#include "tandry/controls/static_text.h"
#include "tandry/controls/tooltip.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/screens/root_control.h"
#include "tandry/screens/screen_system.h"
#include "tandry/spots/text_spot.h"
#include "tests/game/screens/balloon_targets.h"

namespace scripted_play {

// A thing on the screen a balloon must leave uncovered.
struct ScreenThing {
    std::string what;
    tovek::math::Rect2 rect;
    // A control of the screen: one lying wholly inside a balloon is the balloon's own (its close
    // button), not one it covers.
    bool control = false;
    // The balloon this thing is, when it is one: a balloon does not cover itself.
    const tovek::tandry::Tooltip* balloon = nullptr;
};

struct BalloonSeen {
    // Its hint id, or the start of its text.
    std::string name;
    tovek::math::Rect2 box;
    tovek::math::Point2I tail{0, 0};
    // Where the screen meant it to point; none when the screen does not tell.
    std::optional<tovek::math::Point2I> meant;
    // What the box lies over.
    std::vector<ScreenThing> covered;
    // Whether the tail ends on a button, sign, price or count of the screen.
    bool tail_on_thing = false;
    // What it points at; none when the table of targets does not know the balloon.
    std::optional<BalloonTarget> target;
};

// The balloons that cannot keep clear of a thing, wherever the sample points them. A tutorial
// hint's balloon opens above its point and to the left, its tail 20 pixels in from its right
// side (below or to the right only at the window's top or left edge), and is as wide as its
// text, about 310 pixels; each such hint shows on a modal screen, so nothing under its box can
// be clicked while it is up anyway, and its box goes with it. A screen's own balloon points
// where its screen's rule puts it, from the sample's control.
struct CoverAllowed {
    // A hint id, or the start of a balloon's text in quotes.
    std::string balloon;
    // The start of what its box may lie over; "its target" for the thing it points at, "its
    // tail" for a tail that may end beside its target.
    std::string thing;
    std::string why;
};

inline const std::vector<CoverAllowed>& covers_allowed() {
    static const std::vector<CoverAllowed> allowed = {
        {"water", "its target",
         "its tail ends on the middle of the thirsty plant's bed, where alone a click waters it, so its box lies over "
         "the plant's leaves above the bed; the balloon takes the click there and waters the plant"},
        {"water", "the plant at", "its box, above the thirsty plant's bed, reaches over the plants beside it"},
        {"helper", "the plant at", "the helper stands anywhere on the field: the box above it reaches over a plant near it"},
        {"helper", "the statistics bar",
         "the helper may stand on the highest ground of the field, right under the statistics bar: the box above him "
         "then reaches over the bar"},
        {"helper", "a flower of", "the helper stands anywhere on the field: the box above it reaches over a flower near it"},
        {"bug", "the plant at", "a bug crawls anywhere on the field: the box above it reaches over a plant near it"},
        {"bug", "a flower of", "a bug crawls anywhere on the field: the box above it reaches over a flower near it"},
        {"first_no_room", "the plant at", "its tail ends on the boxes beside the beds: its box reaches over the nearest bed's plant"},
        {"first_no_water", "the plant at", "its tail ends on the barrels beside the beds: its box reaches over the nearest bed's plant"},
        {"flower", "the plant at",
         "a flower opens on its plant, lower on a tall plant than on a short one: the one-line box between the "
         "statistics bar and a flower of the top row reaches over the leaves of a tall plant there"},
        {"\"Take this camomile", "the caption",
         "the bouquets screen points it at the flower to take, and it stands above its point: above a flower of the "
         "basket's top row its box lies over the basket's caption"},
        {"\"Drag it here", "the price",
         "the bouquets screen points it at the slot to fill, and it stands above its point: above a slot of an "
         "order's top row its box lies over that order's price while the flower is carried"},
        {"\"Spare flowers sell here", "its target",
         "it opens below and right of its point, and the sale slots run along the window's bottom: below any point "
         "of the first slot its box lies over that slot, right of its buttons"},
        {"\"Go to your farm", "its tail",
         "the town points it at 30 pixels below the middle of its farm button: under the sample's 40 pixels high board "
         "its tail ends 10 pixels below the board, pointing up at it"},
    };
    return allowed;
}

// Why the balloon of the name may lie over the thing; null when it may not.
inline const CoverAllowed* cover_allowed(const std::string& name, const std::string& thing) {
    for (const CoverAllowed& allowed : covers_allowed())
        if (names_balloon(allowed.balloon, name) && thing.rfind(allowed.thing, 0) == 0)
            return &allowed;
    return nullptr;
}

class BalloonWatch {
public:
    // The tail's tip lies this far inside the frame's border, from the side it points out of
    // (the frame's picture: the balloon frame of the sample, 96 x 80).
    static constexpr int tail_reach = 20;
    // The window the sample's screens are laid out for.
    static constexpr int window_width = 800;
    static constexpr int window_height = 600;

    void look(tovek::harvora::App& app) {
        tovek::tandry::screens::ScreenSystem& screens = app.zeda_screen_system();
        const auto& stack = screens.stack();
        if (stack.empty())
            return;
        auto* top = dynamic_cast<tovek::tandry::BasicScreen*>(stack.back());
        if (!top || !top->control()->is_visible())
            return;
        std::vector<ScreenThing> things;
        collect_things(*top, things);
        auto* hint = dynamic_cast<tovek::harvora::TutorialScreen*>(top);
        tovek::tandry::BasicScreen* below = nullptr;
        if (hint && stack.size() > 1)
            below = dynamic_cast<tovek::tandry::BasicScreen*>(stack[stack.size() - 2]);
        if (below)
            collect_things(*below, things);
        std::vector<tovek::tandry::Tooltip*> balloons;
        collect_balloons(*top->control(), balloons);
        for (tovek::tandry::Tooltip* balloon : balloons) {
            BalloonSeen seen;
            const bool hint_balloon = hint && balloon == hint->balloon();
            seen.name = hint_balloon ? hint->hint() : name_of(*balloon);
            if (hint_balloon)
                seen.meant = hint->pointed_at();
            place(*balloon, seen);
            seen.target = target_of(seen.name, BalloonView{hint_balloon && below ? below : top, hint_balloon ? hint : nullptr});
            const auto key = std::make_tuple(seen.name, seen.box.left(), seen.box.top());
            if (!noted_.insert(key).second)
                continue;
            for (const ScreenThing& thing : things) {
                if (thing.balloon == balloon || (thing.control && inside_balloon(thing.rect, *balloon)))
                    continue;
                if (!seen.box.intersection(thing.rect).is_empty())
                    seen.covered.push_back(thing);
                if (reach_of(thing.rect).contains(seen.tail))
                    seen.tail_on_thing = true;
            }
            seen_.push_back(std::move(seen));
        }
    }

    const std::vector<BalloonSeen>& seen() const { return seen_; }

    // One line per fault: a balloon without a known target or whose target is not on the
    // screen, a tail that does not end on its target, a box over its target or over a thing, a
    // tail away from where it was meant to point.
    std::string faults() const {
        std::ostringstream out;
        for (const BalloonSeen& seen : seen_) {
            if (!seen.target) {
                out << seen.name << ": no target is known for it (add it to the table of balloon targets)\n";
            } else if (!seen.target->rect) {
                out << seen.name << ": its target, " << seen.target->what << ", is not on the screen\n";
            } else {
                const tovek::math::Rect2& rect = *seen.target->rect;
                if (!reach_of(rect).contains(seen.tail) && !cover_allowed(seen.name, "its tail"))
                    out << seen.name << ": its tail ends at " << seen.tail.x << "; " << seen.tail.y << ", not on "
                        << seen.target->what << " " << describe(rect) << "\n";
                if (!seen.box.intersection(rect).is_empty() && !cover_allowed(seen.name, "its target"))
                    out << seen.name << ": its box " << describe(seen.box) << " covers its target, "
                        << seen.target->what << " " << describe(rect) << "\n";
            }
            for (const ScreenThing& thing : seen.covered)
                if (!cover_allowed(seen.name, thing.what))
                    out << seen.name << ": its box " << describe(seen.box) << " covers " << thing.what << " "
                        << describe(thing.rect) << "\n";
            if (seen.box.left() < 0 || seen.box.top() < 0 || seen.box.right() > window_width ||
                seen.box.bottom() > window_height)
                out << seen.name << ": its box " << describe(seen.box) << " leaves the window\n";
            if (seen.meant && (std::abs(seen.meant->x - seen.tail.x) > 2 || std::abs(seen.meant->y - seen.tail.y) > 2))
                out << seen.name << ": its tail ends at " << seen.tail.x << "; " << seen.tail.y << ", not at "
                    << seen.meant->x << "; " << seen.meant->y << "\n";
        }
        return out.str();
    }

    // Every balloon noted, one a line: name, box, tail, and where it was meant to point.
    std::string listing() const {
        std::ostringstream out;
        for (const BalloonSeen& seen : seen_) {
            out << seen.name << ": box " << describe(seen.box) << ", tail " << seen.tail.x << "; " << seen.tail.y;
            if (seen.meant)
                out << ", meant " << seen.meant->x << "; " << seen.meant->y;
            out << (seen.tail_on_thing ? ", on a thing" : "");
            if (seen.target)
                out << ", target " << seen.target->what << " "
                    << (seen.target->rect ? describe(*seen.target->rect) : std::string("(not on the screen)"));
            out << "\n";
            if (seen.target && seen.target->rect && !reach_of(*seen.target->rect).contains(seen.tail))
                if (const CoverAllowed* allowed = cover_allowed(seen.name, "its tail"))
                    out << "  its tail beside its target, as it may: " << allowed->why << "\n";
            if (seen.target && seen.target->rect && !seen.box.intersection(*seen.target->rect).is_empty())
                if (const CoverAllowed* allowed = cover_allowed(seen.name, "its target"))
                    out << "  over its target, as it may: " << allowed->why << "\n";
            for (const ScreenThing& thing : seen.covered)
                if (const CoverAllowed* allowed = cover_allowed(seen.name, thing.what))
                    out << "  over " << thing.what << ", as it may: " << allowed->why << "\n";
        }
        return out.str();
    }

    static std::string describe(const tovek::math::Rect2& rect) {
        std::ostringstream out;
        out << "(" << rect.left() << ", " << rect.top() << ") - (" << rect.right() << ", " << rect.bottom() << ")";
        return out.str();
    }

private:
    // The balloon's target. A hint's balloon stays up after the player acted on its thing (a
    // flower gathered, a plant watered): while the same hint shows, a thing gone is taken where
    // it was last seen.
    std::optional<BalloonTarget> target_of(const std::string& name, const BalloonView& view) {
        std::optional<BalloonTarget> target = balloon_target(name, view);
        if (!view.hint || !target)
            return target;
        if (target->rect) {
            last_hint_ = view.hint;
            last_hint_name_ = name;
            last_hint_target_ = target;
        } else if (last_hint_ == view.hint && last_hint_name_ == name && last_hint_target_) {
            target = last_hint_target_;
            target->what += " (where it was)";
        }
        return target;
    }

    // The rectangle grown by the few pixels a tail may end beside it.
    static tovek::math::Rect2 reach_of(const tovek::math::Rect2& rect) {
        return tovek::math::Rect2(tovek::math::Point2I(rect.left() - 2, rect.top() - 2),
                                  tovek::math::Dimensions2I(rect.width() + 4, rect.height() + 4));
    }
    static tovek::math::Rect2 rect_of(const tovek::tandry::Control& control) {
        return tovek::math::Rect2(control.absolute_position(), control.dimensions());
    }
    static bool is_balloon(const tovek::tandry::Tooltip& tooltip) {
        return tooltip.frame_path().find("baloon") != std::string::npos;
    }
    static bool inside_balloon(const tovek::math::Rect2& rect, const tovek::tandry::Tooltip& balloon) {
        const tovek::math::Rect2 whole = rect_of(balloon);
        return whole.intersection(rect) == rect;
    }
    static std::string name_of(const tovek::tandry::Tooltip& balloon) {
        std::wstring text;
        if (auto* content = dynamic_cast<const tovek::tandry::StaticText*>(balloon.content()))
            text = content->text();
        std::string name;
        for (const wchar_t c : text.substr(0, 32))
            name += c < 128 ? static_cast<char>(c) : '?';
        return "\"" + name + "\"";
    }

    // The frame without the border on the side its tail points out of, and the tail's tip.
    static void place(const tovek::tandry::Tooltip& balloon, BalloonSeen& seen) {
        const tovek::math::Rect2 whole = rect_of(balloon);
        const bool left = balloon.is_flipped_horizontal();
        const bool up = balloon.is_flipped_vertical();
        const int x = left ? whole.left() + tail_reach : whole.right() - tail_reach;
        seen.tail = tovek::math::Point2I(x, up ? whole.top() : whole.bottom());
        const int tail_border = up ? balloon.border_top() : balloon.border_bottom();
        seen.box = tovek::math::Rect2(
            tovek::math::Point2I(whole.left(), up ? whole.top() + tail_border : whole.top()),
            tovek::math::Dimensions2I(whole.width(), whole.height() - tail_border));
    }

    template <class Visit>
    static void walk(tovek::tandry::Control& control, Visit visit) {
        if (!control.is_visible())
            return;
        if (!visit(control))
            return;
        for (Lumo::Widget* child : control.widget()->GetChildren())
            if (tovek::tandry::Control* owner = tovek::tandry::control_of_widget(child))
                walk(*owner, visit);
    }

    static void collect_balloons(tovek::tandry::Control& root, std::vector<tovek::tandry::Tooltip*>& balloons) {
        walk(root, [&](tovek::tandry::Control& control) {
            auto* tooltip = dynamic_cast<tovek::tandry::Tooltip*>(&control);
            if (tooltip && is_balloon(*tooltip))
                balloons.push_back(tooltip);
            return tooltip == nullptr;
        });
    }

    // The signs each bed and storage of the shop brings up under the cursor.
    static void collect_field(tovek::tandry::BasicScreen& screen, std::vector<ScreenThing>& things) {
        auto* shop = dynamic_cast<tovek::harvora::ShopScreenZeda*>(&screen);
        if (!shop)
            return;
        const auto sign_at = [&](const std::string& what, tovek::harvora::ShopGroup* group, const tovek::math::Point2I& centre) {
            if (!group)
                return;
            const tovek::math::Dimensions2I size = group->dimensions();
            const tovek::math::Point2I at(centre.x - size.width / 2, centre.y + tovek::harvora::RidgesShopItem::group_drop);
            things.push_back({what, tovek::math::Rect2(at, size)});
        };
        for (const auto& item : shop->shop_control().items()) {
            if (auto* beds = dynamic_cast<tovek::harvora::RidgesShopItem*>(item.get())) {
                for (const auto& node : beds->nodes()) {
                    tovek::harvora::Ridge* ridge = node->ridge();
                    if (!ridge)
                        continue;
                    const std::string where = std::to_string(ridge->position().x) + "; " + std::to_string(ridge->position().y);
                    auto plant = std::dynamic_pointer_cast<tovek::harvora::Vegetation>(ridge->vegetation());
                    if (!node->is_installed()) {
                        sign_at("the Dig sign of the bed at " + where, beds->buy_ridge_group().get(), node->centre());
                        things.push_back({"the place for sale at " + where, balloon_targets::ridge_rect(*ridge)});
                    } else if (plant) {
                        sign_at("the Sell sign of the bed at " + where, beds->sell_group().get(), node->centre());
                        things.push_back({"the plant at " + where, balloon_targets::plant_rect(*plant)});
                    } else {
                        sign_at("the Plant sign of the bed at " + where, beds->buy_vegetation_group().get(), node->centre());
                        things.push_back({"the empty bed at " + where, balloon_targets::ridge_rect(*ridge)});
                    }
                }
            } else if (auto* storage = dynamic_cast<tovek::harvora::StorageShopItem*>(item.get())) {
                if (storage->next_picture() && storage->buy_group() && !storage->buy_group()->is_visible())
                    things.push_back({"the Buy sign of the next storage",
                                      tovek::math::Rect2(storage->buy_group()->position(), storage->buy_group()->dimensions())});
            }
        }
    }

    // The farm's plants, each with its bed, and the flowers open on them: a box there hides
    // what the player waters, gathers or guards.
    static void collect_plants(tovek::tandry::BasicScreen& screen, std::vector<ScreenThing>& things) {
        auto* farm = dynamic_cast<tovek::harvora::GameScreen*>(&screen);
        if (!farm)
            return;
        for (const auto& ridge : farm->zeda().ridges()) {
            auto plant = std::dynamic_pointer_cast<tovek::harvora::Vegetation>(ridge->vegetation());
            if (!plant || plant->is_removed())
                continue;
            const std::string where = std::to_string(ridge->position().x) + "; " + std::to_string(ridge->position().y);
            things.push_back({"the plant at " + where, balloon_targets::plant_rect(*plant)});
            for (const auto& flower : plant->products().product_list()) {
                const int reach = flower->node_radius();
                things.push_back({"a flower of the plant at " + where,
                                  balloon_targets::centred(flower->position(), tovek::math::Dimensions2I(2 * reach, 2 * reach))});
            }
        }
    }

    // The farm's statistics bar: its counters tell the player what the hints speak of (the
    // water left, the boxes, the money). Its menu button counts as a part of it.
    static const tovek::tandry::Control* collect_statistics(tovek::tandry::BasicScreen& screen,
                                                            std::vector<ScreenThing>& things) {
        auto* farm = dynamic_cast<tovek::harvora::GameScreen*>(&screen);
        if (!farm)
            return nullptr;
        things.push_back({"the statistics bar", rect_of(farm->farm_controls().stat_bar())});
        return &farm->farm_controls().stat_bar();
    }

    static void collect_things(tovek::tandry::BasicScreen& screen, std::vector<ScreenThing>& things) {
        collect_field(screen, things);
        collect_plants(screen, things);
        const tovek::tandry::Control* statistics = collect_statistics(screen, things);
        if (auto* bouquets = dynamic_cast<tovek::harvora::BouquetsScreen*>(&screen)) {
            for (const auto& [order, label] : bouquets->price_labels())
                if (label && label->is_visible())
                    things.push_back({"the price \"" + narrow(label->text()) + "\"",
                                      tovek::math::Rect2(label->position(), label->dimensions())});
            if (tovek::tandry::TextSpot* caption = bouquets->basket_caption())
                things.push_back({"the caption \"" + narrow(caption->text()) + "\"", caption->text_rect()});
        }
        walk(*screen.control(), [&](tovek::tandry::Control& control) {
            if (&control == statistics)
                return false;
            if (auto* tooltip = dynamic_cast<tovek::tandry::Tooltip*>(&control); tooltip && is_balloon(*tooltip)) {
                auto* hint = dynamic_cast<tovek::harvora::TutorialScreen*>(&screen);
                BalloonSeen other;
                place(*tooltip, other);
                things.push_back({"the balloon " + (hint && tooltip == hint->balloon() ? hint->hint() : name_of(*tooltip)),
                                  other.box, false, tooltip});
                return false;
            }
            if (dynamic_cast<tovek::harvora::ShopButtonCtrl*>(&control)) {
                things.push_back({"a shop sign", rect_of(control), true});
                return false;
            }
            if (auto* slot = dynamic_cast<tovek::harvora::SellProductsControl::Slot*>(&control)) {
                const tovek::math::Point2I at = slot->absolute_position();
                for (tovek::tandry::StringSpot* line : {&slot->count_line(), &slot->price_line()})
                    if (!line->text().empty())
                        things.push_back({"the count or price \"" + narrow(line->text()) + "\"",
                                          tovek::math::Rect2(at + tovek::math::Vector2I(line->position().x, line->position().y),
                                                             line->dimensions())});
            }
            if (auto* button = dynamic_cast<tovek::tandry::BasicButton*>(&control)) {
                things.push_back({"a button", rect_of(*button), true});
                return false;
            }
            return true;
        });
    }

    static std::string narrow(const std::wstring& text) {
        std::string out;
        for (const wchar_t c : text)
            out += c < 128 ? static_cast<char>(c) : '?';
        return out;
    }

    std::set<std::tuple<std::string, int, int>> noted_;
    const tovek::harvora::TutorialScreen* last_hint_ = nullptr;
    std::string last_hint_name_;
    std::optional<BalloonTarget> last_hint_target_;
    std::vector<BalloonSeen> seen_;
};

}  // namespace scripted_play
