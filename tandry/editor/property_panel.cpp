/*
 * Runs the property panel on deferred work: clicks, filter edits and the host's notices mostly
 * just mark the group list or the value rows as stale, and the next update re-reads or rebuilds
 * them. The rows are a flat sequence of group headings and key lines, and drawing, scrolling and
 * field placement all count in it. A typed value goes from its field through apply to the
 * callback, while a changed property finds its field through an address map. The rebuilding flag
 * stops fields from applying values while they are being taken out of the widget tree.
 */
#include "tandry/editor/property_panel.h"

#include <algorithm>

#include "foundation/property.h"
#include "framework/app/LumoAppBase.h"
#include "framework/base/StringUtils.h"
#include "framework/display/Font.h"
#include "framework/display/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/message_box.h"
#include "platform/virtual_keys.h"
#include "platform/window_messages.h"
#include "tandry/properties/property_manager_registry.h"

namespace tovek::tandry {

namespace {

namespace msg = platform::msg;

enum FieldId : int { filter_id = 1, copy_from_id = 2, copy_to_id = 3, value_id = 100 };
enum ButtonId : int { close_id = 1, copy_id = 2, remove_id = 3, save_all_id = 4 };

constexpr int preferred_width = 300;
constexpr int preferred_height = 320;
constexpr int margin = 3;
// The list has this fixed number of rows; the value rows get whatever height is left.
constexpr int list_rows = 7;
// The gap between a right click and the panel put beside it.
constexpr int beside_gap = 12;

const Lumo::Color background(40, 44, 52);
const Lumo::Color frame(120, 120, 140);
const Lumo::Color title_bar(60, 80, 140);
const Lumo::Color title_text(255, 255, 255);
const Lumo::Color list_background(28, 30, 36);
const Lumo::Color list_selected(70, 90, 160);
const Lumo::Color list_text(220, 220, 220);
const Lumo::Color heading_background(56, 62, 78);
const Lumo::Color heading_text(255, 220, 140);
const Lumo::Color key_text(200, 200, 200);

std::wstring widen(const std::string& text) { return Lumo::WidenString(text); }

// Where the group is kept, as the list shows it.
const wchar_t* manager_tag(const properties::Properties& group) {
    // Any manager that is not the common one is labelled as the language one.
    return group.manager() == common_property_manager() ? L" (common)" : L" (language)";
}

}  // namespace

PropertyPanel::PropertyPanel(Lumo::LumoAppBase& app, Lumo::Font* font) : app_(app), font_(font) {
    zOrder = panel_z_order;
    takesFocus = true;
    // At first in the top right corner, where it hides the least of a screen's layout.
    const int panel_width = std::min(preferred_width, app.width);
    // The size comes before the children, because lay_out derives their places from width and
    // height.
    Resize(app.width - panel_width, 0, panel_width, std::min(preferred_height, app.height));
    auto make_field = [this](int id) {
        // The cast to the private base has to be made here: make_unique, which passes the argument
        // on, has no access to that base. The unique_ptr owns the field and AddChild gets a plain
        // pointer.
        auto field = std::make_unique<PanelField>(id, static_cast<PanelFieldOwner&>(*this), font_);
        AddChild(field.get());
        return field;
    };
    filter_ = make_field(filter_id);
    copy_from_ = make_field(copy_from_id);
    copy_to_ = make_field(copy_to_id);
    auto make_button = [this](int id, const wchar_t* label) {
        auto button = std::make_unique<Lumo::ButtonWidget>(id, static_cast<Lumo::ButtonListener*>(this));
        button->label = label;
        button->SetFont(font_);
        AddChild(button.get());
        return button;
    };
    close_ = make_button(close_id, L"x");
    copy_ = make_button(copy_id, L"Copy");
    remove_ = make_button(remove_id, L"Remove");
    save_all_ = make_button(save_all_id, L"Save all");
    // Comes last, since it resizes every field and button and needs them all to exist. The panel
    // is not in the widget tree yet; show puts it there.
    lay_out();
}

PropertyPanel::~PropertyPanel() {
    // The subtree leaves the tree before its fields go (leaving one applies nothing then).
    rebuilding_ = true;
    if (parent) parent->RemoveChild(this);
}

// The four extra pixels leave two above and two below the text, which is why the drawing code puts
// baselines at top + 2 + ascent. A font height of 14 gives rows of 18.
int PropertyPanel::row_height() const { return font_->GetHeight() + 4; }

Lumo::Rect PropertyPanel::title_rect() const { return Lumo::Rect(0, 0, width, row_height()); }

Lumo::Rect PropertyPanel::list_rect() const {
    const int r = row_height();
    // Starts below the title row and the filter row. With rows of 18 that is y = 36 + 6 = 42 and a
    // height of 7 * 18 = 126.
    return Lumo::Rect(margin, 2 * r + 2 * margin, width - 2 * margin, list_rows * r);
}

Lumo::Rect PropertyPanel::rows_rect() const {
    const int r = row_height();
    const Lumo::Rect list = list_rect();
    const int top = list.y + list.height + margin;
    // Leaves room for the copy row and the button row with their three margins. With rows of 18
    // and a height of 320, top is 42 + 126 + 3 = 171 and bottom is 320 - 36 - 9 = 275, so 104
    // pixels remain. A panel too short for this gets a height of 0 and not a negative one.
    const int bottom = height - 2 * r - 3 * margin;
    return Lumo::Rect(margin, top, width - 2 * margin, std::max(bottom - top, 0));
}

int PropertyPanel::list_capacity() const { return list_rows; }

// A partly fitting row is not counted: 104 pixels with rows of 18 hold 5.
int PropertyPanel::rows_capacity() const { return rows_rect().height / row_height(); }

void PropertyPanel::lay_out() {
    const int r = row_height();
    const int label = font_->MeasureString(L"Filter") + 2 * margin;
    close_->Resize(width - r, 0, r, r);
    filter_->Resize(margin + label, r + margin, width - 2 * margin - label, r);
    const int bottom_row = height - r - margin;
    const int copy_row = bottom_row - r - margin;
    const int copy_width = font_->MeasureString(L"Copy") + 4 * margin;
    // The four margins are the two outer ones and the two gaps between the three widgets. With a
    // width of 300 and a copy button of 40, each field gets (300 - 12 - 40) / 2 = 124: the fields
    // start at 3 and 130, the button at 257.
    const int prefix_width = (width - 4 * margin - copy_width) / 2;
    copy_from_->Resize(margin, copy_row, prefix_width, r);
    copy_to_->Resize(2 * margin + prefix_width, copy_row, prefix_width, r);
    copy_->Resize(width - margin - copy_width, copy_row, copy_width, r);
    const int button_width = (width - 3 * margin) / 2;
    remove_->Resize(margin, bottom_row, button_width, r);
    save_all_->Resize(2 * margin + button_width, bottom_row, button_width, r);
    lay_out_rows();
}

void PropertyPanel::lay_out_rows() {
    const Lumo::Rect area = rows_rect();
    const int r = row_height();
    const int key_width = area.width * 2 / 5;
    const int capacity = rows_capacity();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Headings have no field; draw_rows paints them.
        if (!rows_[i].field) continue;
        // The row's place on the screen after scrolling. With rows_first_ = 2 and a capacity of 5,
        // rows 2 to 6 take slots 0 to 4, and the fields of the others are hidden.
        const int slot = static_cast<int>(i) - rows_first_;
        const bool shown = slot >= 0 && slot < capacity;
        rows_[i].field->Resize(area.x + key_width, area.y + slot * r, area.width - key_width, r);
        rows_[i].field->SetVisible(shown);
    }
    MarkDirty();
}

// ---- the window's interface ----

void PropertyPanel::set_callback(prop_wnd::PropertyWndCallback* callback) {
    callback_ = callback;
    // The list is read by the next refresh. While the callback is null, refresh keeps the old list
    // and leaves this flag set.
    list_stale_ = true;
}

void PropertyPanel::select_groups(const PropertyGroups& groups, int x, int y) {
    list_.set_selection(groups);
    selection_changed();
    // Beside the point, on the side where it fits.
    const int left = x + beside_gap + width <= app_.width ? x + beside_gap : x - beside_gap - width;
    move_inside(left, y - row_height() / 2);
}

std::optional<PropertyGroups> PropertyPanel::selected_groups() { return list_.selection(); }

void PropertyPanel::show() {
    if (is_shown() || !app_.widgetManager) return;
    app_.widgetManager->AddChild(this);
    // Clamped again, as the application's size may differ from what it was when the panel was last
    // placed.
    move_inside(x, y);
    MarkDirty();
}

void PropertyPanel::hide() {
    if (!is_shown()) return;
    parent->RemoveChild(this);
    // A press or drag under way ends here, or the next show would start in the middle of it.
    press_inside_ = false;
    dragging_ = false;
}

void PropertyPanel::on_property_changed(properties::Property& property) {
    auto found = row_of_property_.find(&property);
    if (found == row_of_property_.end()) return;
    Row& row = rows_[found->second];
    // The map is keyed by bare address, and a new property may reuse the address of a destroyed
    // one. The weak reference tells whether the row really belongs to this property.
    if (row.property.lock().get() != &property || !row.field) return;
    // The developer's own typing in the field is left alone.
    if (row.field->has_keyboard()) return;
    row.field->SetText(widen(property.value()), true);
    row.field->anchor = -1;
}

void PropertyPanel::on_group_added(properties::Properties&) { list_stale_ = true; }

void PropertyPanel::on_group_removed(const std::weak_ptr<properties::Properties>& group) {
    // The reference may already be expired, since forget matches by ownership. The rows are
    // rebuilt only if the group was selected.
    if (list_.forget(group)) selection_changed();
    list_stale_ = true;
}

// The "*" mark is asked from the callback at each draw, so a redraw is enough and nothing becomes
// stale.
void PropertyPanel::on_holder_added(properties::PropertyHolder&) { MarkDirty(); }

void PropertyPanel::on_holder_removed(properties::PropertyHolder&) { MarkDirty(); }

// ---- refreshing ----

void PropertyPanel::selection_changed() {
    // Only marked here, so several selection changes before the next refresh cost one rebuild.
    rows_stale_ = true;
    MarkDirty();
}

void PropertyPanel::refresh() {
    if (list_stale_ && callback_) {
        // Cleared before the work, as is rows_stale_ below, so that a change reported while it
        // runs marks the list stale again and is not lost.
        list_stale_ = false;
        list_.refresh(*callback_, Lumo::NarrowString(filter_->text));
        // Pulls the scroll position back when the list got shorter: at position 13 of 20 groups, a
        // filter that leaves 9 moves it to 9 - 7 = 2, and one that leaves 7 or fewer moves it to
        // 0.
        list_first_ = std::clamp(list_first_, 0, std::max(static_cast<int>(list_.shown().size()) - list_capacity(), 0));
        MarkDirty();
    }
    if (rows_stale_) {
        rows_stale_ = false;
        rebuild_rows();
    }
}

void PropertyPanel::rebuild_rows() {
    // A value being typed is applied before its field goes.
    for (Row& row : rows_) {
        // Must run while rebuilding_ is still false, since apply does nothing otherwise. The on_
        // handlers never add or remove rows, so what set_value reports back through them does not
        // disturb this loop.
        if (row.field && row.field->has_keyboard()) apply(*row.field);
    }
    // Taking a field out of the tree may take the keyboard from it and call field_left; the flag
    // makes that apply return at once.
    rebuilding_ = true;
    for (Row& row : rows_) {
        if (row.field) RemoveChild(row.field.get());
    }
    // The fields are destroyed only after they left the tree. The address map holds indexes into
    // rows_, so both are emptied together.
    rows_.clear();
    row_of_property_.clear();
    rebuilding_ = false;
    for (const properties::PropertiesPtr& group : list_.selection()) {
        // The null field marks a heading; the layout, lookup and drawing code all test for it.
        rows_.push_back(Row{group, {}, std::string(), nullptr});
        for (const properties::PropertyPtr& property : group->property_list()) {
            // The id is value_id plus the index the row is about to get: the first heading is row
            // 0, so the first key is row 1 with id 101. Rows are found by the field's address, not
            // by this id.
            auto field = std::make_unique<PanelField>(value_id + static_cast<int>(rows_.size()),
                                                      static_cast<PanelFieldOwner&>(*this), font_);
            field->SetText(widen(property->value()), true);
            field->anchor = -1;
            AddChild(field.get());
            // Stored before the push_back, when the size still equals the new row's index.
            row_of_property_[property.get()] = rows_.size();
            rows_.push_back(Row{group, property, property->key(), std::move(field)});
        }
    }
    rows_first_ = 0;
    lay_out_rows();
}

void PropertyPanel::Update() {
    Lumo::Widget::Update();
    refresh();
}

// ---- fields and buttons ----

PropertyPanel::Row* PropertyPanel::row_of(const PanelField& field) {
    // The filter and the two copy fields are not in rows_, so they yield null, and apply and
    // field_escaped then ignore them.
    for (Row& row : rows_) {
        if (row.field.get() == &field) return &row;
    }
    return nullptr;
}

PanelField* PropertyPanel::value_field(const std::string& group_name, const std::string& key) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        const properties::PropertiesPtr group = row.group.lock();
        // Fields scrolled out of view are invisible and do not count. If two selected groups share
        // a name and key, the first visible row wins.
        if (row.field && row.field->visible && group && group->name() == group_name && row.key == key)
            return row.field.get();
    }
    return nullptr;
}

void PropertyPanel::apply(PanelField& field) {
    Row* row = row_of(field);
    if (!row || rebuilding_ || !callback_) return;
    const properties::PropertyPtr property = row->property.lock();
    // The property may have been destroyed, or its group may have left its manager, since the row
    // was built; the typed text is then dropped.
    if (!property || !property->owner() || !group_alive(property->owner())) return;
    const std::string value = Lumo::NarrowString(field.text);
    // Enter applies the value and leaving the field applies again, so an unchanged value is not
    // sent to the callback.
    if (value != property->value()) callback_->set_value(*property, value);
}

void PropertyPanel::field_entered(PanelField& field) {
    if (&field == filter_.get()) {
        // Enter re-reads the list but keeps the scroll position, unlike an edit of the filter.
        list_stale_ = true;
        return;
    }
    apply(field);
}

void PropertyPanel::field_left(PanelField& field) { apply(field); }

void PropertyPanel::field_escaped(PanelField& field) {
    Row* row = row_of(field);
    if (!row) return;
    if (const properties::PropertyPtr property = row->property.lock()) {
        field.SetText(widen(property->value()), true);
        field.anchor = -1;
    }
}

void PropertyPanel::field_edited(PanelField& field) {
    if (&field != filter_.get()) return;
    list_stale_ = true;
    // The old position counted rows of a differently filtered list, so the view returns to the
    // top.
    list_first_ = 0;
}

void PropertyPanel::field_wheel(int delta) { OnMouseWheel(delta); }

void PropertyPanel::OnButtonClicked(int id) {
    switch (id) {
    case close_id: hide(); break;
    case copy_id:
        if (callback_)
            callback_->copy_groups(Lumo::NarrowString(copy_from_->text), Lumo::NarrowString(copy_to_->text));
        break;
    case remove_id: remove_selected_name(); break;
    case save_all_id:
        if (callback_) callback_->save_all();
        break;
    default: break;
    }
}

void PropertyPanel::remove_selected_name() {
    // These are shared pointers, so the groups stay alive while a message box is open.
    const PropertyGroups selection = list_.selection();
    if (!callback_ || selection.empty()) return;
    // Only the first selected group's name is removed, even when groups of other names are
    // selected too.
    const std::string name = selection.front()->name();
    // The callback removes whatever it is given, holders or not: the panel keeps a group in use
    // on the screen and says so; anything else is asked.
    bool in_use = false;
    for (const properties::PropertiesPtr& group : selection) {
        in_use = in_use || (group->name() == name && callback_->has_holders(*group));
    }
    if (in_use) {
        platform::show_message_box("Properties", "The group '" + name + "' is in use on the screen and is not removed",
                                   platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Warning);
        return;
    }
    // Anything but an explicit Yes keeps the group.
    if (platform::show_message_box("Properties", "Remove the group '" + name + "' from the property files?",
                                   platform::MessageBoxButtons::YesNo,
                                   platform::MessageBoxIcon::Question) != platform::MessageBoxResult::Yes)
        return;
    callback_->remove_groups(name);
}

// ---- mouse ----

void PropertyPanel::move_inside(int new_x, int new_y) {
    // The inner max keeps the upper bound at 0 or more when the panel is larger than the
    // application, because std::clamp needs its low bound not to exceed the high one. With 1024
    // and 300, x stays within 0 to 724.
    Move(std::clamp(new_x, 0, std::max(app_.width - width, 0)), std::clamp(new_y, 0, std::max(app_.height - height, 0)));
}

void PropertyPanel::OnMouseMove(int mouse_x, int mouse_y) { last_mouse_ = Lumo::Point{mouse_x, mouse_y}; }

void PropertyPanel::OnMouseButtonDown(int mouse_x, int mouse_y, int button, int) {
    last_mouse_ = Lumo::Point{mouse_x, mouse_y};
    const Lumo::Rect title = title_rect();
    if (button == Lumo::kMouseButtonLeft && mouse_y >= title.y && mouse_y < title.y + title.height) {
        dragging_ = true;
        // In panel coordinates, the point that has to stay under the mouse during the drag.
        grab_ = Lumo::Point{mouse_x, mouse_y};
        return;
    }
    const Lumo::Rect list = list_rect();
    if (button != Lumo::kMouseButtonLeft || mouse_x < list.x || mouse_x >= list.x + list.width || mouse_y < list.y ||
        mouse_y >= list.y + list.height)
        return;
    // Brings the list up to date first, so that the index below counts in the current groups.
    refresh();
    // With rows of 18, a click 40 pixels below the list's top is in slot 2; scrolled by 3, that is
    // group 5. A click below the last group leaves the selection as it was.
    const int index = list_first_ + (mouse_y - list.y) / row_height();
    if (index >= static_cast<int>(list_.shown().size())) return;
    const PanelGroupList::GroupRef group = list_.shown()[static_cast<std::size_t>(index)];
    if (manager && manager->keysHeld[platform::vk::Control])
        list_.toggle(group);
    else
        list_.select_only(group);
    selection_changed();
}

void PropertyPanel::OnMouseButtonUp(int, int, int button, int) {
    if (button == Lumo::kMouseButtonLeft) dragging_ = false;
}

void PropertyPanel::OnMouseDrag(int mouse_x, int mouse_y) {
    last_mouse_ = Lumo::Point{mouse_x, mouse_y};
    // The mouse point is relative to the panel, so its distance from the grab point is the
    // distance to move. Grabbed at 40 and now at 55, a panel at x = 500 goes to 515, which brings
    // the mouse back to 40 in it.
    if (dragging_) move_inside(x + mouse_x - grab_.x, y + mouse_y - grab_.y);
}

void PropertyPanel::OnMouseWheel(int delta) {
    // Only the sign of delta counts: each call scrolls by one row, upwards for a positive delta.
    const int step = delta > 0 ? -1 : (delta < 0 ? 1 : 0);
    // The wheel event has no position, so the last recorded one decides: above the value rows the
    // group list scrolls, otherwise the rows do.
    if (last_mouse_.y < rows_rect().y) {
        const int last = std::max(static_cast<int>(list_.shown().size()) - list_capacity(), 0);
        list_first_ = std::clamp(list_first_ + step, 0, last);
        MarkDirty();
    } else {
        const int last = std::max(static_cast<int>(rows_.size()) - rows_capacity(), 0);
        rows_first_ = std::clamp(rows_first_ + step, 0, last);
        // The fields are widgets of their own and have to be moved and shown or hidden again; a
        // redraw alone would not do that.
        lay_out_rows();
    }
}

bool PropertyPanel::focus_inside() const {
    const Lumo::WidgetContainer* focus = app_.widgetManager ? app_.widgetManager->keyboardFocus : nullptr;
    // Climbs from the focused widget through its parents, so the panel itself and anything inside
    // it count.
    for (; focus; focus = focus->parent) {
        if (focus == this) return true;
    }
    return false;
}

bool PropertyPanel::keeps_input(std::uint32_t message, std::uint32_t wparam, std::uint32_t lparam) {
    if (!is_shown()) {
        press_inside_ = false;
        return false;
    }
    // Keys go by the keyboard focus alone; where the mouse is plays no part.
    if (message >= msg::KeyDown && message <= 0x0108) return focus_inside();
    if (message < msg::MouseMove || message > 0x020D) return false;
    // The wheel carries a point on the screen: the last point of the mouse stands for it.
    if (message != msg::MouseWheel) {
        int px = platform::point_x(static_cast<platform::LParam>(lparam));
        int py = platform::point_y(static_cast<platform::LParam>(lparam));
        if (app_.widgetManager) app_.widgetManager->MapMouseToWidget(px, py);
        window_mouse_ = Lumo::Point{px, py};
    }
    const bool over = Contains(window_mouse_.x, window_mouse_.y);
    const bool press = message == msg::LButtonDown || message == msg::LButtonDblClk || message == msg::RButtonDown ||
                       message == msg::RButtonDblClk || message == msg::MButtonDown || message == msg::MButtonDblClk;
    const bool release = message == msg::LButtonUp || message == msg::RButtonUp || message == msg::MButtonUp;
    // Another button pressed during a press that began inside does not change the answer: with the
    // left button held from the panel and the right one pressed outside, the messages still belong
    // to the panel.
    if (press && !press_inside_) press_inside_ = over;
    // A press elsewhere takes the keyboard out of the panel (a value being typed is applied),
    // so that the keys go where the developer clicked.
    if (press && !over && app_.widgetManager && focus_inside()) app_.widgetManager->SetFocus(nullptr);
    // Worked out before the flag is cleared below, so the release that ends an inside press is
    // still kept, even outside the panel.
    const bool kept = over || press_inside_;
    const std::uint32_t buttons = platform::mk::LButton | platform::mk::RButton | platform::mk::MButton;
    // The wparam of a release names the buttons still held, so the press ends only when the last
    // of them is up.
    if (release && (wparam & buttons) == 0) press_inside_ = false;
    return kept;
}

// ---- drawing ----

Lumo::Rect PropertyPanel::list_row_rect(const properties::Properties& group) const {
    const Lumo::Rect list = list_rect();
    const std::weak_ptr<const properties::Properties> ref = group.weak_from_this();
    const std::vector<PanelGroupList::GroupRef>& shown = list_.shown();
    for (int slot = 0; slot < list_capacity(); ++slot) {
        const int index = list_first_ + slot;
        if (index >= static_cast<int>(shown.size())) break;
        // Only the visible slots are searched, so a group that is filtered out or scrolled away
        // gives the empty rectangle. The slot arithmetic here, in draw_list and in
        // OnMouseButtonDown must agree.
        if (same_group(shown[static_cast<std::size_t>(index)], ref))
            return Lumo::Rect(list.x, list.y + slot * row_height(), list.width, row_height());
    }
    return Lumo::Rect();
}

void PropertyPanel::Draw(Lumo::Graphics* graphics) {
    Lumo::Graphics& g = *graphics;
    g.SetFont(font_);
    g.SetColor(background);
    g.FillRect(0, 0, width, height);
    g.SetColor(frame);
    g.DrawRect(0, 0, width - 1, height - 1);
    const Lumo::Rect title = title_rect();
    const int ascent = font_->GetAscent();
    g.SetColor(title_bar);
    g.FillRect(title);
    g.SetColor(title_text);
    g.DrawString(L"Properties", margin, title.y + 2 + ascent);
    g.SetColor(key_text);
    g.DrawString(L"Filter", margin, filter_->y + 2 + ascent);
    draw_list(g);
    draw_rows(g);
}

void PropertyPanel::draw_list(Lumo::Graphics& g) {
    const Lumo::Rect list = list_rect();
    const int r = row_height();
    g.SetColor(list_background);
    g.FillRect(list);
    g.PushState();
    // Cuts long names off at the list's edge; PopState takes the clip away again.
    g.ClipRect(list.x, list.y, list.width, list.height);
    const std::vector<PanelGroupList::GroupRef>& shown = list_.shown();
    for (int slot = 0; slot < list_capacity(); ++slot) {
        const int index = list_first_ + slot;
        if (index >= static_cast<int>(shown.size())) break;
        const properties::PropertiesPtr group = shown[static_cast<std::size_t>(index)].lock();
        // A group that went since the last refresh leaves its slot blank. Closing the gap would
        // make a slot on the screen differ from the index a click computes.
        if (!group_alive(group.get())) continue;
        const int top = list.y + slot * r;
        if (list_.is_selected(*group)) {
            g.SetColor(list_selected);
            g.FillRect(list.x, top, list.width, r);
        }
        const bool held = callback_ && callback_->has_holders(*group);
        g.SetColor(list_text);
        g.DrawString((held ? L"* " : L"  ") + widen(group->name()) + manager_tag(*group), list.x + margin,
                     top + 2 + font_->GetAscent());
    }
    g.PopState();
}

void PropertyPanel::draw_rows(Lumo::Graphics& g) {
    const Lumo::Rect area = rows_rect();
    const int r = row_height();
    g.PushState();
    g.ClipRect(area.x, area.y, area.width, area.height);
    // Paints just the headings and key names; the values belong to the field widgets that
    // lay_out_rows put in the same slots.
    for (int slot = 0; slot < rows_capacity(); ++slot) {
        const int index = rows_first_ + slot;
        if (index >= static_cast<int>(rows_.size())) break;
        const Row& row = rows_[static_cast<std::size_t>(index)];
        const int top = area.y + slot * r;
        const int baseline = top + 2 + font_->GetAscent();
        if (!row.field) {
            const properties::PropertiesPtr group = row.group.lock();
            // The heading of a destroyed group stays blank until the rows are rebuilt.
            if (!group) continue;
            g.SetColor(heading_background);
            g.FillRect(area.x, top, area.width, r);
            g.SetColor(heading_text);
            g.DrawString(widen(group->name()) + manager_tag(*group), area.x + margin, baseline);
            continue;
        }
        g.SetColor(key_text);
        // The key is the row's own copy, so it can be drawn even if the property is gone.
        g.DrawString(widen(row.key), area.x + margin, baseline);
    }
    g.PopState();
}

}  // namespace tovek::tandry
