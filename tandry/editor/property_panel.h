#pragma once
// The layout editor's property window: a panel inside the game window that lists the groups
// of both property managers, shows the keys and values of the groups selected in it and edits
// them, copies groups by name prefix, removes a group and saves the managers. It works in a
// window, full screen and headless alike, on the main thread, and stays above every other
// widget (the holders overlay included).
//
// - A title bar to drag it (kept inside the application area) and a close button; closing it
//   this way leaves the host believing it is shown, so the next F9 hides (and saves).
// - The group list: the full name, the manager, "*" while holders are bound to the group; a
//   filter field above it. A click selects one group, a Ctrl+click adds or removes one.
// - The selected groups' keys with a value field each: Enter, or leaving the field, applies the
//   value (the control moves or resizes at once); Escape puts the stored text back.
// - "Copy" of every group under one name prefix to another, "Remove" of the selected group's
//   name (after a yes/no question), "Save all".
//
// The panel draws with the font it is given and never owns it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"
#include "tandry/editor/panel_field.h"
#include "tandry/editor/panel_group_list.h"
#include "tandry/editor/property_wnd_interface.h"

namespace Lumo {
class ButtonWidget;
class Font;
class LumoAppBase;
}  // namespace Lumo

namespace tovek::tandry {

class PropertyPanel : public Lumo::Widget,
                      public PropertyWndInterface,
                      private PanelFieldOwner,
                      private Lumo::ButtonListener {
public:
    // Above every widget of the game and of the editor.
    static constexpr int panel_z_order = 1 << 24;

    PropertyPanel(Lumo::LumoAppBase& app, Lumo::Font* font);
    ~PropertyPanel() override;

    void set_callback(prop_wnd::PropertyWndCallback* callback) override;
    void select_groups(const PropertyGroups& groups, int x, int y) override;
    std::optional<PropertyGroups> selected_groups() override;
    void show() override;
    void hide() override;
    void on_property_changed(properties::Property& property) override;
    void on_group_added(properties::Properties& group) override;
    void on_group_removed(const std::weak_ptr<properties::Properties>& group) override;
    void on_holder_added(properties::PropertyHolder& holder) override;
    void on_holder_removed(properties::PropertyHolder& holder) override;

    // In the widget tree.
    bool is_shown() const { return parent != nullptr; }
    // Whether a window message belongs to the panel: a mouse message over it or of a press
    // that began on it, a key or character while the keyboard is inside it. A press elsewhere
    // takes the keyboard out of it.
    bool keeps_input(std::uint32_t message, std::uint32_t wparam, std::uint32_t lparam);
    // Reads the group list and builds the value rows when they are out of date (each update
    // does it).
    void refresh();

    // What a user sees, for tests and tools: the groups listed, the value field of a key of a
    // selected group (null when it is not shown), the text fields and buttons.
    const std::vector<PanelGroupList::GroupRef>& listed_groups() const { return list_.shown(); }
    PanelField* value_field(const std::string& group_name, const std::string& key) const;
    PanelField& filter_field() { return *filter_; }
    PanelField& copy_source_field() { return *copy_from_; }
    PanelField& copy_target_field() { return *copy_to_; }
    Lumo::ButtonWidget& close_button() { return *close_; }
    Lumo::ButtonWidget& copy_button() { return *copy_; }
    Lumo::ButtonWidget& remove_button() { return *remove_; }
    Lumo::ButtonWidget& save_all_button() { return *save_all_; }
    // The list row of a listed group, in panel coordinates (empty when it is scrolled away).
    Lumo::Rect list_row_rect(const properties::Properties& group) const;

    bool AcceptsFocus() override { return true; }
    void Update() override;
    void Draw(Lumo::Graphics* graphics) override;
    void OnMouseMove(int x, int y) override;
    void OnMouseButtonDown(int x, int y, int button, int click_count) override;
    void OnMouseButtonUp(int x, int y, int button, int click_count) override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseWheel(int delta) override;

private:
    struct Row {
        std::weak_ptr<properties::Properties> group;
        // Empty for the heading of a group.
        std::weak_ptr<properties::Property> property;
        std::string key;
        std::unique_ptr<PanelField> field;
    };

    void field_entered(PanelField& field) override;
    void field_left(PanelField& field) override;
    void field_escaped(PanelField& field) override;
    void field_edited(PanelField& field) override;
    void field_wheel(int delta) override;
    void OnButtonClicked(int id) override;

    int row_height() const;
    Lumo::Rect title_rect() const;
    Lumo::Rect list_rect() const;
    Lumo::Rect rows_rect() const;
    int list_capacity() const;
    int rows_capacity() const;
    void lay_out();
    void lay_out_rows();
    void rebuild_rows();
    Row* row_of(const PanelField& field);
    void apply(PanelField& field);
    void selection_changed();
    void move_inside(int new_x, int new_y);
    void remove_selected_name();
    bool focus_inside() const;
    void draw_list(Lumo::Graphics& graphics);
    void draw_rows(Lumo::Graphics& graphics);

    Lumo::LumoAppBase& app_;
    Lumo::Font* font_;
    prop_wnd::PropertyWndCallback* callback_ = nullptr;
    PanelGroupList list_;
    std::vector<Row> rows_;
    // By address: only looked up, never walked.
    std::map<const properties::Property*, std::size_t> row_of_property_;
    std::unique_ptr<PanelField> filter_;
    std::unique_ptr<PanelField> copy_from_;
    std::unique_ptr<PanelField> copy_to_;
    std::unique_ptr<Lumo::ButtonWidget> close_;
    std::unique_ptr<Lumo::ButtonWidget> copy_;
    std::unique_ptr<Lumo::ButtonWidget> remove_;
    std::unique_ptr<Lumo::ButtonWidget> save_all_;
    bool list_stale_ = true;
    bool rows_stale_ = false;
    bool rebuilding_ = false;
    int list_first_ = 0;
    int rows_first_ = 0;
    Lumo::Point last_mouse_{0, 0};
    bool dragging_ = false;
    Lumo::Point grab_{0, 0};
    // The mouse as the window messages gave it last (widget space).
    Lumo::Point window_mouse_{0, 0};
    // A press began on the panel and not every button is up yet.
    bool press_inside_ = false;
};

}  // namespace tovek::tandry
