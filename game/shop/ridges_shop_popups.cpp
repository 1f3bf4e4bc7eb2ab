// The ridges shop item's button groups and popups: the three groups that follow the cursor,
// the sale and ridge popups that grow from the cursor to the middle of the shop, and the
// vegetation balloon beside the cursor.
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "game/shop/come_up_controller.h"
#include "game/shop/ridges_shop_item.h"
#include "game/shop/shop_groups.h"
#include "game/shop/shop_host.h"
#include "game/shop/shop_prices.h"
#include "game/world/game.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tandry/controls/tooltip.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/screens/screen_system.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

constexpr float popup_growth = 0.15f;
const char* const popup_frame = "root/buy_shop_item_screen/rubber_back";
const char* const balloon_frame = "root/buy_shop_item_screen/buy_veg_baloon";

std::wstring skin_text(const std::string& path) {
    const tandry::Skin* skin = tandry::skin();
    return skin ? skin->text(path) : std::wstring();
}

}  // namespace

void RidgesShopItem::build_buy_vegetation_group(ShopHost& host) { build_group(GroupKind::buy_vegetation, host); }

void RidgesShopItem::build_sell_group(ShopHost& host) { build_group(GroupKind::sell, host); }

void RidgesShopItem::build_buy_ridge_group(ShopHost& host) { build_group(GroupKind::buy_ridge, host); }

// The first call builds the group; later calls move it to its present target and set its
// visibility. One body serves the three kinds because the switch chooses which group and ridge
// members the pointers refer to.
void RidgesShopItem::build_group(GroupKind kind, ShopHost& host) {
    const std::string path = group_path(game_, "ridges");
    // These locals start with the values for buying vegetation; the other two cases overwrite
    // them, so the first case sets just target and shown.
    std::shared_ptr<ShopGroup>* group = &buy_vegetation_group_;
    Ridge** ridge = &buy_vegetation_ridge_;
    ShopRidgeNode* target = nullptr;
    ShopGroupSpec spec{path + "/buy_veg", skin_text("root/button/buy_veg/@label"), "", "", true};
    std::string background = can_buy_any_vegetation() ? "buy_veg_img" : "cant_buy_veg_img";
    bool shown = false;
    switch (kind) {
    case GroupKind::buy_vegetation:
        target = first_empty_node();
        shown = target && !current_farm(game_).buyable_vegetations().empty();
        break;
    case GroupKind::sell:
        group = &sell_group_;
        ridge = &sell_ridge_;
        spec = {path + "/sell_veg", skin_text("root/button/sell_veg/@label"), path + "/sell_veg_price", "", true};
        background = "sell_veg_img";
        target = first_vegetation_node();
        // Without the mark the group is still built and placed but stays hidden; open_sell_popup
        // tests the mark again.
        shown = target && game_.has_mark("shop_vegetation");
        break;
    case GroupKind::buy_ridge:
        group = &buy_ridge_group_;
        ridge = &buy_ridge_ridge_;
        spec = {path + "/buy_ridge", skin_text("root/button/buy_ridge/@label"), path + "/buy_ridge_price", "", true};
        background = game_.money() >= ridge_price_ ? "buy_rig_img" : "cant_buy_rig_img";
        target = first_uninstalled_node();
        buy_node_ = target;
        shown = target != nullptr;
        break;
    }
    const bool first_build = !*group;
    if (first_build) {
        if (!group_properties_)
            group_properties_ = std::make_shared<tandry::TandryPropertyHolder>(path, false);
        *group = host.add_group(spec);
        (*group)->set_background(group_background(*group_properties_, background.c_str()));
        // The buttons act on the node of the ridge their group stands at when clicked.
        switch (kind) {
        // The handler is set once, on the first build, while later calls assign a new ridge to the
        // member. A target captured here would go stale as the group moves on.
        case GroupKind::buy_vegetation:
            (*group)->set_on_click([this] { on_buy_vegetation_button(node_of(buy_vegetation_ridge_)); });
            break;
        case GroupKind::sell:
            (*group)->set_on_click([this] { on_sell_button(node_of(sell_ridge_)); });
            break;
        case GroupKind::buy_ridge:
            (*group)->set_on_click([this] { on_buy_ridge_button(node_of(buy_ridge_ridge_)); });
            break;
        }
        (*group)->refresh_button();
    }
    *ridge = target ? target->ridge() : nullptr;
    if (target && kind != GroupKind::buy_vegetation) {
        const int amount = kind == GroupKind::sell ? target->price() : ridge_price_;
        (*group)->set_price_text(price_text("root/shop_screen_zeda/price/@text", amount));
    }
    // Without a target the group keeps its last place; shown is false in that case, so it ends up
    // hidden.
    if (target)
        place_group(**group, *target, first_build);
    (*group)->set_visible(shown);
}

// Centres the group on the node horizontally and puts its top group_drop from the node's centre:
// centre x 400 and width 91 give 400 - 45 = 355. A new group skips the fade of move_to, having no
// earlier place to leave.
void RidgesShopItem::place_group(ShopGroup& group, const ShopRidgeNode& node, bool at_once) {
    const math::Point2I target(node.centre().x - group.dimensions().width / 2, node.centre().y + group_drop);
    if (at_once)
        group.set_position(target);
    else
        group.move_to(target);
}

math::Point2I RidgesShopItem::cursor_point() const {
    return host_ ? host_->screens().input()->cursor_position() : math::Point2I(0, 0);
}

void RidgesShopItem::on_buy_vegetation_button(ShopRidgeNode* node) {
    if (!node)
        return;
    current_node_ = node;
    open_vegetation_balloon(cursor_point());
}

void RidgesShopItem::on_sell_button(ShopRidgeNode* node) {
    if (!node || !host_)
        return;
    current_node_ = node;
    open_sell_popup(node, cursor_point(), host_->control());
}

// The node is just a check that the group stands at a ridge; neither the popup nor its buy() call
// receives it.
void RidgesShopItem::on_buy_ridge_button(ShopRidgeNode* node) {
    if (!node || !host_)
        return;
    open_ridge_popup(cursor_point(), host_->control());
}

void RidgesShopItem::open_sell_popup(ShopRidgeNode* node, const math::Point2I& point, tandry::Control& parent) {
    if (!game_.has_mark("shop_vegetation") || !node || !host_)
        return;
    auto vegetation = std::dynamic_pointer_cast<Vegetation>(node->ridge()->vegetation());
    if (!vegetation)
        return;
    const std::wstring title = skin_text(std::string("root/item_names/@") + vegetation->name());
    const std::wstring line =
        price_text("root/shop_screen_zeda/sell_item_price/@text", node->price(), PriceDigits::plain);
    popup_ = std::make_shared<tandry::Tooltip>(popup_frame);
    // The content gets a bare image pointer, while the sale callback shares ownership of the
    // vegetation. The vegetation therefore lives at least as long as that callback, even if the
    // ridge lets go of it.
    popup_->set_content(host_->make_sell_content(
        vegetation->image(), title, line, [this, vegetation] { sell_vegetation(vegetation); },
        [this] { close_popup(); }));
    show_popup(point, parent);
}

void RidgesShopItem::open_ridge_popup(const math::Point2I& point, tandry::Control& parent) {
    if (!host_)
        return;
    const std::wstring line = price_text("root/shop_screen_zeda/buy_item_price/@text", ridge_price_);
    // Stays empty when the money falls short, which makes the content hide its buy button. Money
    // equal to the price is enough: at a price of 500, 500 buys and 499 does not.
    std::function<void()> on_buy;
    if (game_.money() >= ridge_price_)
        on_buy = [this] { buy(); };
    popup_ = std::make_shared<tandry::Tooltip>(popup_frame);
    popup_->set_content(
        host_->make_buy_content(picture_, title_, line, description_, std::move(on_buy), [this] { close_popup(); }));
    show_popup(point, parent);
}

// Draws the popup into a picture of its own size, which the controllers animate in place of the
// live control. Needs popup_ to be set; with a zero width or height nothing is drawn.
std::shared_ptr<Lumo::Image> RidgesShopItem::popup_picture() const {
    auto picture = std::make_shared<Lumo::MemoryImage>();
    const math::Dimensions2I size = popup_->dimensions();
    picture->CreateEmpty(size.width, size.height);
    if (size.width > 0 && size.height > 0) {
        Lumo::Graphics graphics(picture.get());
        popup_->render_at(graphics, 0, 0);
    }
    return picture;
}

// Needs popup_ with its content already in place, since the size centres the frame, and a host_
// that is not null. An area 800 wide and a popup 300 wide give x = (800 - 300) / 2 = 250. The
// point is kept so that close_popup can shrink the popup back to it.
void RidgesShopItem::show_popup(const math::Point2I& point, tandry::Control& parent) {
    const math::Dimensions2I area = parent.dimensions();
    const math::Dimensions2I size = popup_->dimensions();
    popup_->set_position({(area.width - size.width) / 2, (area.height - size.height) / 2});
    parent.add_child(popup_.get());
    popup_origin_ = point;
    std::shared_ptr<Lumo::Image> picture = popup_picture();
    // Hidden after its picture is taken: otherwise the full-size control would show while the
    // picture is still growing.
    popup_->hide();
    // The weak pointer allows the popup to be closed while it grows: once it is gone, lock() gives
    // null and the callback does nothing.
    std::weak_ptr<tandry::Tooltip> frame = popup_;
    controllers_.add(std::make_shared<ComeUpControlFromPointController>(
        picture, cursor_point(), popup_->position(), size, popup_growth,
        [frame] {
            if (auto shown = frame.lock())
                shown->set_visible(true);
        },
        &host_->control(), false));
}

void RidgesShopItem::shrink_popup(const math::Point2I& point) {
    if (!popup_ || !host_)
        return;
    controllers_.add(std::make_shared<ComeUpControlFromPointController>(popup_picture(), point, popup_->position(),
                                                                        popup_->dimensions(), popup_growth, nullptr,
                                                                        &host_->control(), true));
}

void RidgesShopItem::close_popup() {
    if (!popup_)
        return;
    // Shrinking reads picture, position and size from popup_, so it comes first. The parent was
    // handed a bare pointer, so the popup leaves it before being released.
    shrink_popup(popup_origin_);
    popup_->detach();
    popup_.reset();
}

void RidgesShopItem::open_vegetation_balloon(const math::Point2I& point) {
    if (!host_)
        return;
    host_->clear_tutorial_balloon();
    vegetation_chooser_.reset();
    balloon_ = std::make_shared<tandry::Tooltip>(balloon_frame);
    // The choice callback keeps the ridge and looks up its node when a vegetation is chosen, so it
    // does not rely on a node pointer from the time of opening. Without a current node the ridge
    // is null.
    Ridge* ridge = current_node_ ? current_node_->ridge() : nullptr;
    vegetation_chooser_ = host_->make_vegetation_chooser(
        current_farm(game_),
        [this, ridge](std::shared_ptr<Vegetation> chosen) { buy_vegetation(chosen, node_of(ridge)); },
        [this] { close_balloon(); });
    balloon_->set_content(vegetation_chooser_->control());
    place_popup_at(*balloon_, {point.x, point.y + 3});
    host_->screens().set_tooltip(balloon_);
}

void RidgesShopItem::close_balloon() {
    if (host_ && is_balloon_shown())
        host_->screens().hide_tooltip();
}

// Puts the frame left of the point with its bottom row on it, or mirrored to the right when the
// left side lacks room. For point (100, 203), size 200 by 120 and right border 20, top is 203 -
// 120 + 1 = 84 and left is 100 - 200 + 10 = -90; the mirrored left is 100 - 10 = 90, taken if 90 +
// 200 fits window_width. If neither side fits, the negative left stands.
void place_popup_at(tandry::Tooltip& frame, const math::Point2I& point) {
    const math::Dimensions2I size = frame.dimensions();
    const int half_border = frame.border_right() / 2;
    const int top = point.y - size.height + 1;
    const int left = point.x - size.width + half_border;
    if (left < 0) {
        const int mirrored = point.x - half_border;
        if (mirrored + size.width <= RidgesShopItem::window_width) {
            frame.flip_horizontal();
            frame.set_position({mirrored, top});
            return;
        }
    }
    frame.set_position({left, top});
}

}  // namespace tovek::harvora
