/*
 * Draws the farm's status bar: day, money, water and stored products as text, plus the experience
 * bar and the level number. Water and product counts arrive through inventory listeners, while
 * money and day are compared with the last shown values at each draw. Counter texts pass through
 * refresh_counter, which starts a particle effect when an earlier text is replaced. A press on the
 * view button opens the level-up screen; keys toggle the capacities or, with cheats enabled,
 * change experience and money.
 */
#include "game/controls/item_stat_control.h"

#include <algorithm>

#include "foundation/exception.h"
#include "foundation/value_updater.h"
#include "framework/display/Font.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "game/base/game_utils.h"
#include "game/base/options.h"
#include "game/base/resource_cache.h"
#include "game/controls/progress_spot.h"
#include "game/shell/app.h"
#include "game/world/exp_levels.h"
#include "game/world/game.h"
#include "game/world/inventory.h"
#include "game/world/item_kinds.h"
#include "game/world/session.h"
#include "game/zeda/product.h"
#include "game/zeda/zeda.h"
#include "tandry/buttons/string_button.h"
#include "tandry/config/config_values.h"
#include "tandry/controls/events.h"
#include "tandry/controls/property_control_holder.h"
#include "tandry/controls/property_spot_holder.h"
#include "tandry/controls/text_spot_prop.h"
#include "tandry/particles/particles_static.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"

namespace tovek::harvora {

namespace {

const std::string stat_root = "root/game_screen/item_stat";

// The codes equal the ASCII values of the capital letters, so 67 is C and 90 is Z.
constexpr int stat_key_c = 67;
constexpr int stat_key_e = 69;
constexpr int stat_key_m = 77;
constexpr int stat_key_z = 90;

// The name picks the property group that places the block: "day_title" reads
// root/game_screen/item_stat/day_title. An empty text path suits a block whose text is set by
// code, as refresh_day does for the day count.
std::unique_ptr<tandry::TextSpotProp> stat_text(tandry::Control* bar, const char* name, const std::string& text_path) {
    auto block = std::make_unique<tandry::TextSpotProp>(bar, stat_root + "/" + name, text_path,
                                                        tandry::lang_property_manager_id);
    block->spot()->set_alignment(1);
    return block;
}

// The current farm; its capacities read 0 while the current location is no farm of its own.
Zeda* stat_farm(Game& game) { return dynamic_cast<Zeda*>(game.current_zeda().get()); }

}  // namespace

// The share of the way from this level's threshold to the next one. With thresholds 100 and 300,
// 150 experience gives (150 - 100) / 200 = 0.25; 350 would give 1.25 and is held at 1, and
// anything below 100 is held at 0.
float experience_fraction(const ExpLevels& levels, int level, std::int32_t experience) {
    const std::int64_t low = levels.threshold_for(level);
    // The cast widens the next threshold before the subtraction, so the difference is taken in 64
    // bits and cannot wrap at the 32-bit limit.
    const std::int64_t span = static_cast<std::int64_t>(levels.threshold_for(level + 1)) - low;
    // Thresholds that do not grow leave nothing to fill.
    if (span <= 0)
        return 0.0f;
    const double share = static_cast<double>(experience - low) / static_cast<double>(span);
    return static_cast<float>(std::clamp(share, 0.0, 1.0));
}

// A counter: its text, its place from the properties, and its style.
struct ItemStatControl::Counter {
    // The spot must stay declared before the holder and the style: the holder takes its address,
    // and bind_counter_style gives the style updaters that write to it. Members are destroyed in
    // reverse order, so both go before the spot does.
    Counter(tandry::Control* bar, const std::string& name)
        : holder(&spot, bar, stat_root + "/" + name, false, tandry::lang_property_manager_id),
          style(stat_root + "/" + name, tandry::lang_property_manager_id) {
        spot.set_centered();
    }
    tandry::StringSpot spot;
    tandry::PropertySpotHolder holder;
    tandry::TandryPropertyHolder style;
};

ItemStatControl::StatViewButton::StatViewButton(tandry::Control* parent)
    : Control(parent, ""),
      holder_(std::make_unique<tandry::PropertyControlHolder>(this, stat_root + "/view_button",
                                                              tandry::lang_property_manager_id)) {
    set_hand_cursor(true);
}

ItemStatControl::StatViewButton::~StatViewButton() { holder_.reset(); }

tandry::EventFilterResult ItemStatControl::StatViewButton::wants_event(const tandry::events::Event& event) {
    return dynamic_cast<const tandry::SelectPressEvent*>(&event) != nullptr;
}

// Takes a press only if nobody processed it before and it falls inside the button; otherwise false
// leaves it to others. A press inside is taken even while no callback is set.
tandry::EventResult ItemStatControl::StatViewButton::on_event(const tandry::events::Event& event) {
    if (event.processed_by())
        return false;
    const auto* press = dynamic_cast<const tandry::SelectPressEvent*>(&event);
    if (!press || !contains(press->cursor_position()))
        return false;
    if (callback_)
        callback_();
    return true;
}

// The order matters: the texts, counters and particles exist before the listeners are added and
// the refresh calls run, because those reach through the pointers without checking them.
ItemStatControl::ItemStatControl(tandry::Control* parent, Game& game)
    : Control(parent, stat_root),
      game_(game),
      water_inventory_(game.inventory_for(Water())),
      product_inventory_(game.inventory_for(Product())),
      background_(tandry::skin()->image("root/stat_back")) {
    day_count_ = stat_text(this, "day_count", "");
    money_title_ = stat_text(this, "money_title", "root/stats/@money_title");
    hero_title_ = stat_text(this, "hero_title", "root/stats/@hero_title");
    storage_title_ = stat_text(this, "storage_title", "root/stats/@storage_title");
    water_title_ = stat_text(this, "water_title", "root/stats/@water_title");
    day_title_ = stat_text(this, "day_title", "root/stats/@day_title");
    water_count_ = std::make_unique<Counter>(this, "water_count");
    product_count_ = std::make_unique<Counter>(this, "product_count");
    money_count_ = std::make_unique<Counter>(this, "money_count");

    particles_ = std::make_unique<tandry::StaticParticles>();
    menu_button_ =
        std::make_unique<tandry::StringButton>(this, stat_root + "/menu", "root/button_styles/menu_small", nullptr);
    experience_bar_ = std::make_unique<ProgressSpot>(this, "experience_progress");
    experience_holder_ = std::make_unique<tandry::PropertySpotHolder>(experience_bar_.get(), this,
                                                                      stat_root + "/experience", false,
                                                                      tandry::lang_property_manager_id);
    exp_button_ = std::make_unique<StatViewButton>(this);
    // The click only raises a flag; no menu is opened from inside the button's callback.
    menu_button_->set_on_click([this] { menu_request_ = true; });
    menu_button_->set_label(tandry::skin()->text("root/button/game_menu/@label"));

    // The id is kept because the destructor needs it to remove the listener, whose lambda captures
    // this control.
    water_listener_id_ =
        water_inventory_.add_listener([this](const InventoryManager& changed) { refresh_water(changed); });
    product_listener_id_ =
        product_inventory_.add_listener([this](const InventoryManager& changed) { refresh_products(changed); });
    // The place of the level number is read once here, and draw_level works from these stored
    // values.
    exp_position_ = tandry::skin()->position(stat_root + "/exp");
    exp_dimensions_ = tandry::skin()->dimensions(stat_root + "/exp");
    exp_button_->set_callback([this] { open_level_up(); });
    // The bar is handed a bare pointer, so the member keeps the picture alive for it.
    experience_picture_ = ResourceManager::instance().get_image("common", "data/game/level_up/exp_progress");
    experience_bar_->set_progress_image(experience_picture_.get());
    // Fonts are bound before the first refresh because set_counter_text sizes each spot from its
    // text at that moment.
    bind_counter_style(*water_count_);
    bind_counter_style(*product_count_);
    bind_counter_style(*money_count_);

    // Fills the bar for its first draw. The counters are still empty, so these calls set texts
    // without starting particles.
    refresh_water(water_inventory_);
    refresh_products(product_inventory_);
    refresh_money();
    refresh_day();

    particles_->set_dimensions({200, 600});
    particles_->set_position({0, 0});
    particles_->set_auto_update(true);
    add_child(particles_.get());
}

ItemStatControl::~ItemStatControl() {
    // The listeners go first, since a later inventory change would call into counters that are
    // being destroyed. Both inventories must therefore still be alive at this point.
    water_inventory_.remove_listener(water_listener_id_);
    product_inventory_.remove_listener(product_listener_id_);
    exp_button_.reset();
    level_up_screen_.reset();
    // The holder was given the bar's address, so it is released before the bar.
    experience_holder_.reset();
    experience_bar_.reset();
    menu_button_.reset();
    particles_.reset();
}

// Each property is applied twice over: the returned value sets the style now, and the updater with
// the same lambda applies later changes. The lambdas keep the spot's address, which holds because
// each counter is allocated on its own and never moves.
void ItemStatControl::bind_counter_style(Counter& counter) {
    using properties::make_property_value_updater;
    tandry::StringSpot* spot = &counter.spot;
    const auto set_font = [spot](const std::string& font) { spot->set_font(tandry::skin()->find_font(font)); };
    const auto set_colour = [spot](const Lumo::Color& colour) { spot->set_color(colour); };
    set_font(counter.style.get_string("font", "root/button/shop/font",
                                      make_property_value_updater<const std::string&>(set_font)));
    set_colour(counter.style.get_color("color", Lumo::Color(0, 0, 0, 255),
                                       make_property_value_updater<const Lumo::Color&>(set_colour)));
}

void ItemStatControl::update(float) {}

// With 7 units and room for 20 the text is "7 / 20" while the option is on and "7" while it is
// off.
std::wstring ItemStatControl::with_capacity(int count, int capacity) const {
    std::wstring text = std::to_wstring(count);
    if (tandry::option_show_capacity().get() != 0)
        text += L" / " + std::to_wstring(capacity);
    return text;
}

// Tells whether an earlier text was replaced, not merely whether the text changed. Going from "7"
// to "8" answers true; the first text answers false although it is set and redrawn, and an equal
// text answers false without a redraw.
bool ItemStatControl::set_counter_text(Counter& counter, const std::wstring& text) {
    if (text == counter.spot.text())
        return false;
    // Has to be read before set_text, after which the spot no longer shows whether it was empty.
    const bool first = counter.spot.text().empty();
    counter.spot.set_text(text);
    counter.spot.set_dimensions(counter.spot.text_dimensions());
    invalidate();
    return !first;
}

void ItemStatControl::refresh_counter(Counter& counter, const std::wstring& text, const char* emitter) {
    if (set_counter_text(counter, text))
        particles_->add_emitter(emitter, counter.spot.position());
}

// Also called by the C key, not just by the listener. The capacity is part of the compared text,
// so switching it on or off counts as a change too and starts the particles.
void ItemStatControl::refresh_water(const InventoryManager& inventory) {
    Zeda* farm = stat_farm(game_);
    const int capacity = farm ? farm->water_storage_capacity() : 0;
    refresh_counter(*water_count_, with_capacity(inventory.count(Water()), capacity),
                    "root/particles/water-changes");
}

void ItemStatControl::refresh_products(const InventoryManager& inventory) {
    Zeda* farm = stat_farm(game_);
    const int capacity = farm ? farm->product_storage_capacity() : 0;
    // The flowers in the boxes, the very count a quest giver takes: one laid into a bouquet
    // order has left them (and takes no room in them) until it is taken back out.
    const InventorySection* products = inventory.section("product");
    // An inventory without a product section counts as 0 rather than as an error.
    const int count = products ? products->total_count() : 0;
    refresh_counter(*product_count_, with_capacity(count, capacity), "root/particles/products-changes");
}

// Money that came back to its amount between two draws is no change.
void ItemStatControl::refresh_money() {
    // Comparing the amounts first spares the formatting on draws where nothing changed.
    if (game_.money() == shown_money_)
        return;
    shown_money_ = game_.money();
    refresh_counter(*money_count_, format_number(shown_money_, tandry::skin()->text("root/delimiter/@text")),
                    "root/particles/money-changes");
}

void ItemStatControl::refresh_day() {
    // Days below 1 are shown as 1, so day 0 and day 1 look the same and moving between them
    // redraws nothing.
    const int day = std::max(game_.day(), 1);
    if (day == shown_day_)
        return;
    shown_day_ = day;
    const std::wstring text = std::to_wstring(day);
    tandry::TextSpot& block = *day_count_->spot();
    if (block.text() == text)
        return;
    block.set_text(text);
    block.set_dimensions({80, 30});
    invalidate();
}

// These four return references into the live spots: copy the text if it must be compared with the
// one after a refresh.
const std::wstring& ItemStatControl::water_text() const { return water_count_->spot.text(); }
const std::wstring& ItemStatControl::product_text() const { return product_count_->spot.text(); }
const std::wstring& ItemStatControl::money_text() const { return money_count_->spot.text(); }
const std::wstring& ItemStatControl::day_text() const { return day_count_->spot()->text(); }

tandry::EventFilterResult ItemStatControl::wants_event(const tandry::events::Event& event) {
    return dynamic_cast<const tandry::KeyEvent*>(&event) != nullptr;
}

// Every path answers false, so even a key that did something here stays unclaimed. The filter
// above admits any KeyEvent, but only a KeyPressEvent gets as far as the switch.
tandry::EventResult ItemStatControl::on_event(const tandry::events::Event& event) {
    if (event.processed_by())
        return false;
    const auto* press = dynamic_cast<const tandry::KeyPressEvent*>(&event);
    if (!press)
        return false;
    switch (press->key_code()) {
    case stat_key_c: {
        auto& option = tandry::option_show_capacity();
        // Any value other than 0 counts as on and goes to 0; 0 goes to 1.
        option.set(option.get() == 0 ? 1 : 0);
        // The counters do not watch the option, so both are rebuilt by hand, with the counts from
        // the farm's own inventory. Without a farm they keep their texts until the next refresh.
        if (Zeda* farm = stat_farm(game_)) {
            refresh_water(farm->inventory());
            refresh_products(farm->inventory());
        }
        break;
    }
    case stat_key_e:
        if (cheats_enabled())
            game_.add_experience(100);
        break;
    case stat_key_m:
        // No refresh is needed here: the next draw sees that the amount differs from shown_money_.
        if (cheats_enabled())
            game_.add_money(1000);
        break;
    case stat_key_z:
        if (cheats_enabled())
            game_.set_money(0);
        break;
    default:
        break;
    }
    return false;
}

float ItemStatControl::experience_fraction() const {
    // The qualifier is needed because the member of the same name hides the free function inside
    // the class.
    return harvora::experience_fraction(game_.exp_levels(), game_.level(), game_.experience());
}

void ItemStatControl::on_draw(Lumo::Graphics& graphics) {
    if (background_)
        graphics.DrawImage(background_, 0, 0);
    // Both run before the texts are drawn, so a new amount or day appears in this very draw.
    refresh_money();
    refresh_day();
    for (Counter* counter : {water_count_.get(), product_count_.get(), money_count_.get()})
        counter->spot.draw(graphics);
    for (auto* block :
         {day_count_.get(), money_title_.get(), hero_title_.get(), storage_title_.get(), water_title_.get(), day_title_.get()})
        block->spot()->draw(graphics);
    // The value is worked out again at each draw, so experience needs no listener.
    experience_bar_->set_value(experience_fraction());
    experience_bar_->draw(graphics);
    draw_level(graphics);
}

// Without the font the number is left out. The game's level is shown one higher, so level 0 reads
// "1".
void ItemStatControl::draw_level(Lumo::Graphics& graphics) {
    Lumo::Font* font = tandry::skin()->find_font("root/level/font");
    if (!font)
        return;
    const std::wstring level = std::to_wstring(game_.level() + 1);
    // Centres the text in the area, then shifts it 44 pixels left. With the area at x 300, 100
    // wide, and a text 20 wide, this gives 300 + 50 - 10 - 44 = 296.
    const int x = exp_position_.x + exp_dimensions_.width / 2 - font->MeasureString(level) / 2 - 44;
    const int y = exp_position_.y + 18;
    // The push and pop keep the cleared clip, the font and the colour from reaching whatever is
    // drawn next. With the clip cleared, the number is not cut at the clip set before.
    graphics.PushState();
    graphics.ClearClipRect();
    graphics.SetFont(font);
    graphics.SetColor(Lumo::Color(255, 255, 255));
    graphics.DrawString(level, x, y);
    graphics.PopState();
}

// Throws if the session, its application or the factory for the screen is absent.
void ItemStatControl::open_level_up() {
    GameSession* session = game_.session();
    App* app = session ? session->app() : nullptr;
    if (!app)
        throw Exception("The level-up screen needs the game's session and its application");
    // While the screen opened before is up it stays: a second one would only cover it.
    if (level_up_screen_ && app->zeda_screen_system().contains(level_up_screen_.get()))
        return;
    const auto& make_level_up_screen = game_.parts().make_level_up_screen;
    if (!make_level_up_screen)
        throw Exception("This game has no level-up screen: its parts bring none");
    // A closed screen is still owned by this member, which is why the check above asks the screen
    // system and not just the pointer. Resetting first destroys the old screen before the new one
    // is built; assignment alone would have both alive for a moment.
    level_up_screen_.reset();
    level_up_screen_ = make_level_up_screen(*session);
    // The system gets a bare pointer while ownership stays with level_up_screen_.
    app->zeda_screen_system().push_modal_screen(level_up_screen_.get());
}

bool ItemStatControl::describe_look(Lumo::DrawnLook& look) const {
    return look_by_drawing(look);
}

bool ItemStatControl::StatViewButton::describe_look(Lumo::DrawnLook& look) const {
    return look_by_drawing(look);
}

}  // namespace tovek::harvora
