/*
 * Draws the farm field with optional developer overlays and turns mouse and key events into calls
 * on the farm. Drawing goes from the background through the farm's objects to the overlays, while
 * a separate child control shows the hints. The field also connects that hint layer to the game's
 * events for as long as it lives, so the farm and its game must still exist when the field is
 * destroyed. The overlay flags flipped by keys are read at the next draw.
 */
#include "game/controls/field_control.h"

#include <string>

#include "framework/display/Font.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "framework/media/AppMedia.h"
#include "game/base/options.h"
#include "game/base/resource_cache.h"
#include "game/controls/hint_layer.h"
#include "game/controls/well_control.h"
#include "game/shell/app.h"
#include "game/world/game.h"
#include "game/world/session.h"
#include "game/zeda/bug.h"
#include "game/zeda/helper.h"
#include "game/zeda/helper_targets.h"
#include "game/zeda/obstacle.h"
#include "game/zeda/zeda.h"
#include "tandry/base/draw_utils.h"

namespace tovek::harvora {

namespace {

const Lumo::Color obstacle_colour(0, 0, 0);
const Lumo::Color way_map_colour(125, 0, 0);
const Lumo::Color bug_route_colour(0, 255, 0);
const Lumo::Color helper_route_colour(0, 0, 255);

// A route as a thick polyline: each step five times, shifted by one pixel each way.
void draw_route(Lumo::Graphics& graphics, const WayMap& way_map, const WayPath& route) {
    // Each step joins a cell with the one before it, so the loop starts at 1 and a route of no
    // cells or one cell draws nothing.
    for (std::size_t i = 1; i < route.size(); ++i) {
        const math::Point2I p = way_map.cell_to_point(route[i - 1].column, route[i - 1].row);
        const math::Point2I q = way_map.cell_to_point(route[i].column, route[i].row);
        graphics.DrawLine(p.x, p.y, q.x, q.y);
        graphics.DrawLine(p.x - 1, p.y, q.x - 1, q.y);
        graphics.DrawLine(p.x + 1, p.y, q.x + 1, q.y);
        graphics.DrawLine(p.x, p.y - 1, q.x, q.y - 1);
        graphics.DrawLine(p.x, p.y + 1, q.x, q.y + 1);
    }
}

// Sets a colour for the lifetime of the object and puts the one before back.
class FieldColour {
public:
    // The old colour is read in the initialiser list, before the body sets the new one, so the
    // destructor has the right one to put back.
    FieldColour(Lumo::Graphics& graphics, const Lumo::Color& colour) : graphics_(graphics), saved_(graphics.GetColor()) {
        graphics.SetColor(colour);
    }
    ~FieldColour() { graphics_.SetColor(saved_); }
    FieldColour(const FieldColour&) = delete;
    FieldColour& operator=(const FieldColour&) = delete;

private:
    Lumo::Graphics& graphics_;
    Lumo::Color saved_;
};

}  // namespace

FieldControl::FieldControl(tandry::Control* parent, Zeda* farm)
    : Control(parent, std::string()),
      zeda_(farm),
      background_(ResourceManager::instance().get_image(farm->location_name(),
                                                        "data/game/farms/" + farm->location_name())) {
    set_position(math::Point2I(0, 0));
    if (parent)
        set_dimensions(parent->dimensions());
    hint_layer_ = std::make_shared<HintLayer>(this, farm);
    // From here the game calls into the hint layer, so the layer has to exist before this line.
    zeda_->game().events().add_listener(hint_layer_->listener());
}

FieldControl::~FieldControl() {
    // The listener is owned by the hint layer. It has to leave the game's list before the layer is
    // released, or the next event would go to a destroyed object.
    zeda_->game().events().remove_listener(hint_layer_->listener());
    hint_layer_.reset();
}

void FieldControl::show_hunger(Vegetation* vegetation) { hint_layer_->show_hunger(vegetation); }

tandry::EventFilterResult FieldControl::wants_event(const tandry::events::Event& event) {
    return dynamic_cast<const tandry::CursorEvent*>(&event) != nullptr ||
           dynamic_cast<const tandry::KeyboardEvent*>(&event) != nullptr;
}

tandry::EventResult FieldControl::on_event(const tandry::events::Event& event) {
    // An event that another control has already handled must not also click the farm or change the
    // cursor.
    if (event.processed_by())
        return false;
    if (const auto* moved = dynamic_cast<const tandry::PositionEvent*>(&event)) {
        CursorKind kind = zeda_->cursor_kind_at(moved->cursor_position());
        // cursor_none is replaced before the comparison below. As cursor_kind_ starts as
        // cursor_none, the first move over the field therefore counts as a change and sets the
        // cursor.
        if (kind == cursor_none)
            kind = cursor_normal;
        // The manager is told only when the kind changes, not on every mouse move. The new kind is
        // remembered even when there is no session or app to tell.
        if (kind != cursor_kind_) {
            cursor_kind_ = kind;
            GameSession* session = zeda_->game().session();
            if (App* app = session ? session->app() : nullptr)
                app->cursor_manager().set_kind(kind);
        }
    } else if (const auto* press = dynamic_cast<const tandry::SelectPressEvent*>(&event)) {
        zeda_->click(press->cursor_position());
    } else if (const auto* context = dynamic_cast<const tandry::ContextPressEvent*>(&event)) {
        zeda_->whistle_to_helper(context->cursor_position());
    } else if (const auto* key = dynamic_cast<const tandry::KeyPressEvent*>(&event)) {
        if (cheats_enabled())
            on_key(key->key_code());
    }
    return false;
}

void FieldControl::on_key(int key_code) {
    switch (key_code) {
        case 'O': show_obstacles_ = !show_obstacles_; break;
        case 'W': show_way_map_ = !show_way_map_; break;
        case 'B': show_routes_ = !show_routes_; break;
        case 'I': show_wave_info_ = !show_wave_info_; break;
        // The day then ends through the farm's own update.
        case 'F': zeda_->end_day_now(); break;
        // Other keys leave before invalidate, so ordinary typing causes no redraw.
        default: return;
    }
    invalidate();
}

void FieldControl::on_draw(Lumo::Graphics& graphics) {
    if (background_)
        graphics.DrawImage(background_.get(), 0, 0);
    // The well view goes along only while it has a well to draw; otherwise the farm gets null.
    // order_ is lent as a working list that survives between frames.
    zeda_->draw_field(graphics, order_, well_view_ && well_view_->well() ? well_view_ : nullptr);
    if (show_obstacles_)
        draw_obstacles(graphics);
    if (show_way_map_)
        draw_way_map(graphics);
    if (show_routes_)
        draw_routes(graphics);
    if (show_wave_info_)
        draw_wave_info(graphics);
}

bool FieldControl::paints_opaque() const {
    // The picture has to cover both dimensions and have no transparent pixels, because whatever
    // lies below an opaque control may be left undrawn. A picture 799 wide on a field 800 wide
    // gives false.
    return background_ && background_->GetWidth() >= dimensions().width &&
           background_->GetHeight() >= dimensions().height && tandry::is_opaque_image(background_.get());
}

void FieldControl::draw_obstacles(Lumo::Graphics& graphics) const {
    FieldColour colour(graphics, obstacle_colour);
    for (const auto& obstacle : zeda_->obstacles())
        graphics.DrawRect(obstacle->position().x, obstacle->position().y, obstacle->dimensions().width,
                          obstacle->dimensions().height);
}

void FieldControl::draw_way_map(Lumo::Graphics& graphics) const {
    FieldColour colour(graphics, way_map_colour);
    const WayMap& map = zeda_->way_map();
    // Left, lower left, below and upper left: every passable link once.
    const int neighbours[4][2] = {{-1, 0}, {-1, 1}, {0, 1}, {-1, -1}};
    for (std::int32_t row = 0; row < map.rows(); ++row) {
        for (std::int32_t column = 0; column < map.columns(); ++column) {
            if (!map.is_passable(column, row))
                continue;
            const math::Point2I from = map.cell_to_point(column, row);
            // The four opposite directions are left to the neighbour: the link between (2, 3) and
            // (3, 3) is drawn when the loop reaches (3, 3) and looks left.
            for (const auto& step : neighbours) {
                const std::int32_t c = column + step[0];
                const std::int32_t r = row + step[1];
                // The bounds are tested before is_passable, so the map is not asked about cells
                // outside it. In column 0, three of the four steps give c = -1.
                if (c < 0 || r < 0 || c >= map.columns() || r >= map.rows() || !map.is_passable(c, r))
                    continue;
                const math::Point2I to = map.cell_to_point(c, r);
                graphics.DrawLine(from.x, from.y, to.x, to.y);
            }
        }
    }
}

void FieldControl::draw_routes(Lumo::Graphics& graphics) const {
    {
        // The inner block ends this colour's lifetime before the helper's colour is set, so each
        // guard saves and restores the colour that was there on entry.
        FieldColour colour(graphics, bug_route_colour);
        for (const auto& bug : zeda_->bugs()) draw_route(graphics, zeda_->way_map(), bug->path());
    }
    const Helper* helper = zeda_->helper();
    // No helper and a helper without a target are treated alike: only the bugs' routes are drawn.
    const HelperTarget* target = helper ? helper->task_chooser().target() : nullptr;
    if (!target)
        return;
    FieldColour colour(graphics, helper_route_colour);
    draw_route(graphics, zeda_->way_map(), target->path());
}

void FieldControl::draw_wave_info(Lumo::Graphics& graphics) {
    // If there is no media object the font stays null, nothing is written, and the next draw tries
    // again.
    if (!wave_font_) {
        Lumo::AppMedia* media = Lumo::GetAppMedia();
        wave_font_ = media ? media->CreateSysFont("DejaVu Serif", 14, false, false, false) : nullptr;
    }
    Lumo::Font* font = wave_font_.get();
    if (!font)
        return;
    // The font, colour and clip set below last until PopState, so they do not leak into later
    // drawing. The early return above comes before the push and leaves nothing to pop.
    graphics.PushState();
    graphics.SetFont(font);
    graphics.SetColor(Lumo::Color(255, 255, 255));
    graphics.ClipRect(0, 0, 800, 600);
    const BugArriver& waves = zeda_->bug_arriver();
    const std::wstring lines[2] = {L"Current Wave: " + std::to_wstring(waves.current_wave()),
                                   L"Current Group: " + std::to_wstring(waves.groups_released())};
    // Text is placed by its baseline, so starting at the ascent puts the top of the first line at
    // the screen's edge. Each line is centred on x = 400: one 120 pixels wide starts at 340.
    int baseline = font->GetAscent();
    for (const std::wstring& line : lines) {
        graphics.DrawString(line, 400 - font->MeasureString(line) / 2, baseline);
        baseline += font->GetHeight();
    }
    graphics.PopState();
}

bool FieldControl::describe_look(Lumo::DrawnLook& look) const { return look_.describe(*this, look); }

bool FieldControl::changed_areas(std::vector<Lumo::Rect>& areas) const { return look_.changed_areas(areas); }

}  // namespace tovek::harvora
