#pragma once
// The layout editor's overlay: while shown it covers the application area above the game's
// widgets, holds the keyboard, and
// - outlines the holder under the mouse, the holder being dragged and every holder whose
//   group is selected in the property window (the window's selection is the selection);
// - moves holders with the left button and with Shift and the arrow keys, through their
//   set_position, so the object on screen and the property window follow at once;
// - keeps the moves for undo (Ctrl+Z) and redo (Ctrl+Shift+Z) while it is shown;
// - cycles through overlapping holders with the wheel;
// - opens a holder's group in the property window on a right click;
// - passes keys and printable characters to the listeners of the selected holders.
// It never changes a size. It calls no holder after the holder left the manager.
#include <optional>
#include <vector>

#include "framework/widgets/Widget.h"
#include "tandry/editor/holder_move.h"
#include "tandry/editor/property_wnd_interface.h"
#include "tandry/properties/visual_holders_manager.h"

namespace Lumo {
class LumoAppBase;
}  // namespace Lumo

namespace tovek::tandry {

class TandryVisualHoldersManager::Impl : public Lumo::Widget {
public:
    // The outline styles: fill (alpha 25) and outline (opaque) colours.
    struct Style {
        Lumo::Color fill;
        Lumo::Color outline;
    };
    static const Style selected_style;
    static const Style dragged_style;
    static const Style hovered_style;

    Impl(TandryVisualHoldersManager& manager, Lumo::LumoAppBase& app);
    ~Impl() override;

    bool is_shown() const { return shown_; }
    // Into the application's widget tree with the keyboard; the system cursor shows as the arrow.
    void show();
    // Out of the tree; the cursor as it was; the undo and redo lists are emptied.
    void hide();
    // Out of the tree with the cursor as it was, asking nothing of the manager or the holders
    // (whose manager may be gone).
    void discard();
    // The holder left the manager: no move, hover or drag keeps it.
    void forget_holder(RectanglePropertyHolderBase* holder);
    // The topmost visible holder whose rectangle holds the point (application coordinates).
    RectanglePropertyHolderBase* holder_at(int x, int y) const;

    const std::vector<HolderMove>& undo_moves() const { return undo_; }
    const std::vector<HolderMove>& redo_moves() const { return redo_; }
    RectanglePropertyHolderBase* dragged_holder() const { return dragged_; }
    RectanglePropertyHolderBase* hovered_holder() const { return hovered_; }
    // The move under way, by mouse or by keyboard.
    const std::optional<HolderMove>& current_move() const { return current_; }

    bool AcceptsFocus() override { return true; }
    // Drawn anew every update while shown.
    void Update() override;
    void Draw(Lumo::Graphics* graphics) override;
    void OnChar(wchar_t character) override;
    void OnKeyDown(int key) override;
    void OnKeyUp(int key) override;
    void OnMouseMove(int x, int y) override;
    void OnMouseButtonDown(int x, int y, int button, int click_count) override;
    void OnMouseButtonUp(int x, int y, int button, int click_count) override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseWheel(int delta) override;

private:
    enum class MoveKind { mouse, keyboard };

    // Asks the property window afresh: the registered holders bound to its selected groups, in
    // the selection's order, then in stacking order.
    std::vector<RectanglePropertyHolderBase*> selected_holders();
    template <class Notice>
    void notify_selected(Notice notice);
    bool is_listed(RectanglePropertyHolderBase* holder) const;
    bool contains(RectanglePropertyHolderBase* holder, int x, int y) const;
    void move_by(RectanglePropertyHolderBase* holder, const math::Vector2I& offset);
    void keyboard_step(const math::Vector2I& step);
    // A move with a displacement and holders left goes to the undo list; redo is emptied.
    void commit(HolderMove move);
    void end_current_move(MoveKind kind);
    void undo();
    void redo();
    void on_shown();
    void on_hidden();
    void restore_cursor();
    bool shift_held() const;

    TandryVisualHoldersManager& holders_manager_;
    Lumo::LumoAppBase& app_;
    bool shown_ = false;
    bool saved_custom_cursors_ = false;
    int saved_cursor_ = 0;
    bool saved_system_cursor_ = true;
    math::Point2I last_mouse_{0, 0};
    RectanglePropertyHolderBase* dragged_ = nullptr;
    RectanglePropertyHolderBase* hovered_ = nullptr;
    math::Point2I drag_anchor_{0, 0};
    // Where the dragged holder was when the button went down.
    math::Point2I drag_start_{0, 0};
    std::vector<HolderMove> undo_;
    std::vector<HolderMove> redo_;
    std::optional<HolderMove> current_;
    MoveKind current_kind_ = MoveKind::mouse;
};

}  // namespace tovek::tandry
