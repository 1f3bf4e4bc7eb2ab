/*
 * Runs the farm shop's screen area: refresh builds the items and balloons, update advances them
 * each frame, and cursor events select items or open popups. A press goes through open_item_popup,
 * which picks the content, and show_popup, which frames it and hands a picture of it to a
 * controller that grows it from the click point; close_popup runs the same way back. The shop owns
 * popups and balloons through its smart pointers, while add_child gets raw pointers. The items
 * reach the shop as their host, and the make functions at the end build the popup contents for
 * them.
 */
#include "game/controls/shop_control.h"

#include <algorithm>

#include "foundation/log.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "game/base/cursor_kinds.h"
#include "game/base/resource_cache.h"
#include "game/base/user_list.h"
#include "game/controls/buy_shop_item_control.h"
#include "game/controls/buy_vegetation_control.h"
#include "game/controls/buy_water_control.h"
#include "game/controls/control_picture.h"
#include "game/controls/place_tooltip.h"
#include "game/controls/sell_shop_vegetation.h"
#include "game/controls/shop_group_control.h"
#include "game/controls/shop_item_on_click_control.h"
#include "game/shell/app.h"
#include "game/shop/come_up_controller.h"
#include "game/shop/ridges_shop_item.h"
#include "game/shop/shop_groups.h"
#include "game/shop/shop_item.h"
#include "game/world/game.h"
#include "game/world/session.h"
#include "game/zeda/zeda.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/controls/static_text.h"
#include "tandry/controls/tooltip.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

// The frame is the same for a shown popup and for the empty one that open_item_popup leaves
// undisplayed.
const char* const popup_frame_path = "root/buy_shop_item_screen/rubber_back";

// The vegetation choice as the ridges item drives it.
class ShopVegetationChooser : public VegetationChooser {
public:
    // Shares the control with whoever takes it from control(), so update can still reach it while
    // a popup shows it.
    explicit ShopVegetationChooser(std::shared_ptr<BuyVegetationControl> control) : control_(std::move(control)) {}
    std::shared_ptr<tandry::Control> control() override { return control_; }
    bool update(float dt) override { return control_->update_blink(dt); }

private:
    std::shared_ptr<BuyVegetationControl> control_;
};

// Null without a session, so callers must check before they record anything on the user.
User* shop_user(Game& game) { return game.session() ? game.session()->user() : nullptr; }

}  // namespace

// The farm must not be null: its game is read already in the initialiser list. A null parent
// counts as an area of 0 by 0.
ShopControl::ShopControl(tandry::Control* parent, Zeda* farm, tandry::ScreenSystem& screens)
    : tandry::Control(parent, ""),
      farm_(farm),
      screens_(screens),
      stat_bar_(this, farm->game()),
      clock_(this, "root/game_screen/whether_time_ctrl"),
      list_(farm->game()),
      cursor_kind_(cursor_normal) {
    clock_.set_small(true);
    const std::string& location = farm_->location_name();
    const std::string picture = "data/game/farms/" + location;
    background_ = ResourceManager::instance().get_image(location, picture);
    const math::Dimensions2I area = parent ? parent->dimensions() : math::Dimensions2I(0, 0);
    if (background_) {
        set_dimensions({background_->GetWidth(), background_->GetHeight()});
    } else {
        warning_log.default_stream() << "The farm shop of " << location << " has no picture " << picture
                                     << "; it takes the size of its parent and draws no background" << std::endl;
        set_dimensions(area);
    }
    // The size is read back after either branch. A 1000x700 picture in a 1024x768 parent lands at
    // (12, 34); a picture larger than the parent gets a negative position and overhangs on both
    // sides.
    const math::Dimensions2I size = dimensions();
    set_position({(area.width - size.width) / 2, (area.height - size.height) / 2});
    refresh();
    Game& game = farm_->game();
    // Set after refresh, so the first check of the planting balloon still goes by the mark as it
    // was before; later checks find it done.
    if (game.day() > 0)
        game.set_mark("first_vegetation");
}

ShopControl::~ShopControl() {
    // The items' groups and popups leave the shop before it goes.
    list_.clear();
    controllers_.clear();
}

// The order matters: the popup goes before the list is rebuilt, and the list is built before the
// balloons are checked, because the planting balloon asks the new ridges item for its target.
void ShopControl::refresh() {
    // An open popup shows the old items' pictures and calls into them: it goes with them.
    if (popup_) {
        popup_->detach();
        popup_.reset();
        popup_content_.reset();
    }
    list_.build(*this);
    clock_.set_weather(farm_->weather());
    check_first_vegetation_balloon();
    check_sell_balloon();
    check_water_balloon();
}

// The caller must keep the returned pointer, since the shop as parent is given a raw one. Without
// a skin the text is empty, and the font is null then or when the style names none. The text is
// fitted before it becomes the content, and the balloon is placed once it has that content.
std::unique_ptr<tandry::Tooltip> ShopControl::make_balloon(const std::string& text_path, const math::Point2I& point,
                                                          bool flipped_vertically) {
    auto balloon = std::make_unique<tandry::Tooltip>("root/tutorial/baloon");
    if (flipped_vertically)
        balloon->flip_vertical();
    tandry::TandryPropertyHolder style("root/tutorial", false);
    auto text = std::make_shared<tandry::StaticText>();
    text->set_dimensions(style.get_dimensions("text_dim", {300, 200}));
    text->set_position({0, 0});
    tandry::Skin* skin = tandry::skin();
    const std::string font = style.get_string("text_font", "");
    text->set_font(skin && !font.empty() ? skin->find_font(font) : nullptr);
    text->set_color(style.get_color("text_color", Lumo::Color(255, 255, 255, 255)));
    text->set_text(skin ? skin->text(text_path) : std::wstring());
    text->fit_to_text();
    balloon->set_content(text);
    place_tooltip(*balloon, point.x, point.y, balloon_offset);
    add_child(balloon.get());
    return balloon;
}

void ShopControl::check_first_vegetation_balloon() {
    auto& balloon = balloons_[first_vegetation_balloon];
    // Dropped before the conditions are tested, so a balloon whose reason has gone disappears by
    // the early return. The other two checks work the same way.
    balloon.reset();
    math::Point2I point;
    if (!ridges() || first_vegetation_done() || !ridges()->buy_vegetation_target(point))
        return;
    balloon = make_balloon("root/tutorial/@first_vegetation", point, false);
    // Stops a blink that was begun on the previous balloon; the new one starts out steady.
    blink_timer_ = 0.0f;
}

void ShopControl::check_sell_balloon() {
    auto& balloon = balloons_[sell_balloon];
    balloon.reset();
    // Needs something in box 0 and a player who has not yet seen the selling hint.
    if (farm_->product_storage().box_progress(0) <= 0.0f || player_has_seen(farm_->game(), "sell_prod"))
        return;
    tandry::TandryPropertyHolder place("root/tutorial/sell_prod", false);
    balloon = make_balloon("root/tutorial/@sell_prod", place.get_point("baloon_pos", {0, 0}), true);
}

void ShopControl::check_water_balloon() {
    auto& balloon = balloons_[water_balloon];
    balloon.reset();
    Game& game = farm_->game();
    // Two hints frame this balloon: it appears once "can_buy_water" has been seen and stays away
    // after "buy_water", which open_item_popup records when the water popup opens.
    if (!player_has_seen(game, "can_buy_water") || player_has_seen(game, "buy_water"))
        return;
    tandry::TandryPropertyHolder place("root/tutorial/buy_water", false);
    balloon = make_balloon("root/tutorial/@buy_water", place.get_point("baloon_pos", {0, 0}), false);
}

void ShopControl::update(float dt) {
    if (list_.update(dt))
        invalidate();
    controllers_.update(dt);
    if (RidgesShopItem* ridges_item = ridges()) {
        // A reference to the slot and not to the balloon, because check_first_vegetation_balloon
        // may replace the object in it further down.
        auto& balloon = balloons_[first_vegetation_balloon];
        math::Point2I point;
        if (balloon) {
            // The target can move with the ridges item, so the balloon is placed again on each
            // update. Without a target it stays where it was.
            if (ridges_item->buy_vegetation_target(point)) {
                place_tooltip(*balloon, point.x, point.y, balloon_offset);
                // A horizontally flipped balloon whose right edge passes the window width is built
                // anew instead of being kept.
                if (balloon->is_flipped_horizontal() &&
                    balloon->position().x + balloon->dimensions().width > RidgesShopItem::window_width)
                    check_first_vegetation_balloon();
            }
        } else if (!ridges_item->is_balloon_shown()) {
            // Tried on each update while there is no balloon. One removed by
            // hide_first_vegetation_hint therefore comes back once the ridges item shows no
            // balloon of its own, unless the first vegetation is done or there is no target.
            check_first_vegetation_balloon();
        }
    }
    auto& balloon = balloons_[first_vegetation_balloon];
    if (blink_timer_ > 0.0f && balloon) {
        blink_timer_ -= dt;
        if (blink_timer_ <= 0.0f) {
            // With a count of 5 the balloon, hidden at the start, toggles five times and ends
            // visible; the sixth expiry leaves the timer run out and the blinking stops. An even
            // count would end with it hidden.
            if (blink_count_ > 0) {
                blink_timer_ = blink_interval_;
                balloon->set_visible(!balloon->is_visible());
            }
            --blink_count_;
        }
    }
}

ShopItem* ShopControl::item_at(const math::Point2I& point) const { return list_.item_at(point); }

void ShopControl::hide_first_vegetation_hint() { balloons_[first_vegetation_balloon].reset(); }

bool ShopControl::first_vegetation_done() const { return farm_->game().has_mark("first_vegetation"); }

// A call during a blink restarts it: the balloon is hidden again and the count and timer are set
// afresh. update does the toggling.
void ShopControl::blink_first_vegetation_hint() {
    auto& balloon = balloons_[first_vegetation_balloon];
    if (first_vegetation_done() || !balloon)
        return;
    balloon->hide();
    tandry::TandryPropertyHolder blink("root/tutorial/first_vegetation", false);
    blink_interval_ = blink.get_float("blink_time", 0.1f);
    blink_count_ = blink.get_int("blink_count", 5);
    blink_timer_ = blink_interval_;
}

void ShopControl::set_cursor(CursorKind kind) {
    // Kept even when there is no session or app to pass it to, since on_event compares against it
    // to skip repeated requests.
    cursor_kind_ = kind;
    Game& game = farm_->game();
    if (game.session() && game.session()->app())
        game.session()->app()->cursor_manager().set_kind(kind);
}

tandry::EventFilterResult ShopControl::wants_event(const tandry::events::Event& event) {
    return dynamic_cast<const tandry::PositionEvent*>(&event) || dynamic_cast<const tandry::SelectPressEvent*>(&event);
}

tandry::EventResult ShopControl::on_event(const tandry::events::Event& event) {
    // An event that another control has already processed changes neither the selection nor the
    // cursor.
    if (event.processed_by())
        return false;
    if (const auto* moved = dynamic_cast<const tandry::PositionEvent*>(&event)) {
        ShopItem* before = list_.selected();
        const CursorKind kind = list_.move_cursor(moved->cursor_position());
        if (before != list_.selected())
            invalidate();
        if (kind != cursor_kind_)
            set_cursor(kind);
    } else if (const auto* press = dynamic_cast<const tandry::SelectPressEvent*>(&event)) {
        // Back to normal before a popup may open. The next move over an item then yields a kind
        // that differs from the stored one and sets the cursor again.
        set_cursor(cursor_normal);
        const math::Point2I point = press->cursor_position();
        if (ShopItem* item = list_.press(point))
            open_item_popup(*item, point);
    }
    return false;
}

void ShopControl::on_draw(Lumo::Graphics& graphics) {
    // Drawn from back to front: the shop picture, the items, then the growing or shrinking popup
    // pictures over both.
    if (background_)
        graphics.DrawImage(background_.get(), 0, 0);
    list_.draw(graphics);
    controllers_.draw(graphics);
}

// The popup is made visible for the picture and then put back as it was, because a popup that is
// still growing is hidden. popup_ must not be null; both callers see to that.
std::shared_ptr<Lumo::Image> ShopControl::popup_snapshot() {
    const bool shown = popup_->is_visible();
    popup_->set_visible(true);
    std::shared_ptr<Lumo::Image> picture = control_picture(*popup_);
    popup_->set_visible(shown);
    return picture;
}

void ShopControl::open_item_popup(ShopItem& item, const math::Point2I& point) {
    Game& game = farm_->game();
    // The choice decides what happens to an open popup: "none" leaves it as it is, while the other
    // kinds replace it.
    ShopPopup chosen = choose_popup(item, *this, game);
    if (chosen.kind == ShopPopup::Kind::none)
        return;
    if (chosen.kind == ShopPopup::Kind::empty) {
        // The new frame replaces the old one and stays empty: nothing is shown.
        if (popup_)
            popup_->detach();
        // Never added as a child, so it has no parent and close_popup returns at once for it.
        popup_ = std::make_shared<tandry::Tooltip>(popup_frame_path);
        popup_content_.reset();
        return;
    }
    std::shared_ptr<tandry::Control> content;
    if (chosen.kind == ShopPopup::Kind::own) {
        content = std::move(chosen.own);
        // Opening the water popup is enough to count the hint as seen, whether or not water is
        // bought, so its balloon goes now and later checks do not bring it back.
        if (dynamic_cast<BuyWaterControl*>(content.get())) {
            if (User* user = shop_user(game))
                user->add_seen_hint("buy_water");
            balloons_[water_balloon].reset();
        }
        if (auto* own = dynamic_cast<ShopItemOnClickControl*>(content.get()))
            own->set_close_callback([this] { close_popup(); });
    } else {
        auto standard =
            std::make_shared<BuyShopItemControl>(chosen.picture, chosen.title, chosen.price_line, chosen.description);
        // The callback holds the item by reference, so the item must outlive the popup; refresh
        // keeps to this by dropping the popup before the list. When the item cannot be bought, no
        // buy callback is set.
        if (chosen.can_buy)
            standard->set_buy_callback([this, &item] { buy_and_close_popup(item); });
        standard->set_cancel_callback([this] { close_popup(); });
        content = std::move(standard);
    }
    show_popup(std::move(content), point);
}

void ShopControl::show_popup(std::shared_ptr<tandry::Control> content, const math::Point2I& point) {
    if (popup_)
        popup_->detach();
    popup_ = std::make_shared<tandry::Tooltip>(popup_frame_path);
    // Copied here because the next line moves the pointer away.
    popup_content_ = content;
    popup_->set_content(std::move(content));
    // Centred in the shop and not at the click: a 400x300 popup in a 1024x768 shop stands at (312,
    // 234).
    const math::Dimensions2I area = dimensions();
    const math::Dimensions2I size = popup_->dimensions();
    popup_->set_position({(area.width - size.width) / 2, (area.height - size.height) / 2});
    add_child(popup_.get());
    click_point_ = point;

    // The picture is taken with content and position in place, then the real popup is hidden while
    // the controller animates the picture. Its end callback shows the popup again.
    std::shared_ptr<Lumo::Image> picture = popup_snapshot();
    popup_->hide();
    // A weak pointer, because refresh or another popup may release this frame before the animation
    // ends; the callback then does nothing.
    std::weak_ptr<tandry::Tooltip> frame = popup_;
    controllers_.add(std::make_shared<ComeUpControlFromPointController>(
        picture, click_point_, popup_->position(), size, popup_time,
        [frame] {
            if (auto shown = frame.lock())
                shown->set_visible(true);
        },
        this, false));
}

void ShopControl::close_popup() {
    // A popup already closed has no parent, so a second call starts no second animation.
    if (!popup_ || !popup_->parent())
        return;
    // The picture, position and size are taken before the popup is detached. popup_ itself is
    // kept: the call may come from a button inside the popup, and releasing it here could destroy
    // that button during its own callback.
    controllers_.add(std::make_shared<ComeUpControlFromPointController>(
        popup_snapshot(), click_point_, popup_->position(), popup_->dimensions(), popup_time, nullptr, this, true));
    popup_->detach();
}

void ShopControl::buy_and_close_popup(ShopItem& item) {
    item.buy();
    close_popup();
}

std::shared_ptr<ShopGroup> ShopControl::add_group(const ShopGroupSpec& spec) {
    return std::make_shared<ShopGroupControl>(*this, spec);
}

std::shared_ptr<tandry::Control> ShopControl::make_buy_content(Lumo::Image* picture, const std::wstring& title,
                                                               const std::wstring& price_line,
                                                               const std::wstring& description,
                                                               std::function<void()> on_buy,
                                                               std::function<void()> on_cancel) {
    auto content = std::make_shared<BuyShopItemControl>(picture, title, price_line, description);
    // Without a buy callback the content is left as constructed; the cancel callback is passed on
    // even when empty.
    if (on_buy)
        content->set_buy_callback(std::move(on_buy));
    content->set_cancel_callback(std::move(on_cancel));
    return content;
}

std::shared_ptr<tandry::Control> ShopControl::make_sell_content(Lumo::Image* picture, const std::wstring& title,
                                                                const std::wstring& price_line,
                                                                std::function<void()> on_sell,
                                                                std::function<void()> on_cancel) {
    auto content = std::make_shared<SellShopVegetation>(picture, title, price_line);
    content->set_sell_callback(std::move(on_sell));
    content->set_cancel_callback(std::move(on_cancel));
    return content;
}

std::shared_ptr<VegetationChooser> ShopControl::make_vegetation_chooser(
    Zeda& farm, std::function<void(std::shared_ptr<Vegetation>)> on_choice, std::function<void()> on_close) {
    return std::make_shared<ShopVegetationChooser>(
        std::make_shared<BuyVegetationControl>(&farm, std::move(on_choice), std::move(on_close)));
}

std::shared_ptr<tandry::Control> ShopControl::make_water_popup(Game& game, std::function<void()> on_bought) {
    return std::make_shared<BuyWaterControl>(&game, std::move(on_bought));
}

}  // namespace tovek::harvora
