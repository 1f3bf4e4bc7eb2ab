/*
 * Lays a widget over the whole application that outlines property holders and lets them be
 * selected, dragged, restacked and nudged with Shift and the arrow keys. The selection is not
 * stored here: it is asked of the property window through PropertyWndHost each time it is needed
 * and translated into holders. A move is open in current_ while it lasts, is closed by
 * end_current_move and lands in undo_ through commit. Holders are kept as bare pointers in the
 * hover, the drag and the moves, so forget_holder has to be called for one that goes.
 */
#include "tandry/editor/visual_holders_overlay.h"

#include <algorithm>

#include "framework/app/LumoAppBase.h"
#include "framework/display/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/cursor.h"
#include "platform/virtual_keys.h"
#include "tandry/editor/property_wnd_host.h"
#include "tandry/properties/tandry_property_holder.h"

namespace tovek::tandry {

namespace {

namespace vk = platform::vk;

// The character Ctrl+Z makes: undo, with Shift redo.
constexpr wchar_t undo_character = 26;

math::Vector2I sum(const math::Vector2I& a, const math::Vector2I& b) { return math::Vector2I(a.x + b.x, a.y + b.y); }

// The y axis points down, so Up is negative. Any other key gives the zero vector, which OnKeyDown
// takes as no step.
math::Vector2I arrow_step(int key) {
    switch (key) {
    case vk::Up: return math::Vector2I(0, -1);
    case vk::Down: return math::Vector2I(0, 1);
    case vk::Left: return math::Vector2I(-1, 0);
    case vk::Right: return math::Vector2I(1, 0);
    default: return math::Vector2I(0, 0);
    }
}

bool is_zero(const math::Vector2I& v) { return v.x == 0 && v.y == 0; }

void draw_holder(Lumo::Graphics& graphics, RectanglePropertyHolderBase& holder,
                 const TandryVisualHoldersManager::Impl::Style& style) {
    const math::Point2I at = holder.absolute_position();
    const math::Dimensions2I size = holder.dimensions();
    const Lumo::Rect rect(at.x, at.y, size.width - 1, size.height - 1);
    // The colour is put back at the end, so drawing a holder leaves the graphics state as the
    // caller had it.
    const Lumo::Color remembered = graphics.GetColor();
    graphics.SetColor(style.fill);
    graphics.FillRect(rect);
    graphics.SetColor(style.outline);
    // The outline takes one pixel more each way: it covers the holder's width by height.
    graphics.DrawRect(rect);
    graphics.SetColor(remembered);
}

}  // namespace

const TandryVisualHoldersManager::Impl::Style TandryVisualHoldersManager::Impl::selected_style{
    Lumo::Color(155, 155, 255, 25), Lumo::Color(0, 0, 255, 255)};
const TandryVisualHoldersManager::Impl::Style TandryVisualHoldersManager::Impl::dragged_style{
    Lumo::Color(255, 255, 155, 25), Lumo::Color(255, 0, 0, 255)};
const TandryVisualHoldersManager::Impl::Style TandryVisualHoldersManager::Impl::hovered_style{
    Lumo::Color(255, 255, 255, 25), Lumo::Color(255, 0, 0, 255)};

TandryVisualHoldersManager::Impl::Impl(TandryVisualHoldersManager& manager, Lumo::LumoAppBase& app)
    : holders_manager_(manager), app_(app) {
    // What lies below shows through the outlines' fills.
    translucent = true;
}

TandryVisualHoldersManager::Impl::~Impl() = default;

void TandryVisualHoldersManager::Impl::show() {
    // A second call must stop here: on_shown would otherwise save the overlay's own cursor
    // settings over the application's, and hiding could not bring those back.
    if (shown_ || !app_.widgetManager) return;
    Resize(0, 0, app_.width, app_.height);
    app_.widgetManager->AddChild(this);
    shown_ = true;
    app_.widgetManager->SetFocus(this);
    on_shown();
}

void TandryVisualHoldersManager::Impl::hide() {
    if (!shown_) return;
    if (parent) parent->RemoveChild(this);
    shown_ = false;
    on_hidden();
}

// Takes the widget away and restores the cursor as hide does, but calls no listener and leaves the
// undo lists alone.
void TandryVisualHoldersManager::Impl::discard() {
    if (!shown_) return;
    if (parent) parent->RemoveChild(this);
    shown_ = false;
    restore_cursor();
}

void TandryVisualHoldersManager::Impl::restore_cursor() {
    app_.SetCursor(saved_cursor_);
    app_.EnableCustomCursors(saved_custom_cursors_);
    platform::show_cursor(saved_system_cursor_);
}

void TandryVisualHoldersManager::Impl::on_shown() {
    notify_selected([](TandryVisualHoldersEventListener& listener, RectanglePropertyHolderBase* holder) {
        listener.on_holder_selected(holder);
    });
    // All three cursor settings are read before they are overwritten; restore_cursor puts back
    // exactly these values.
    saved_custom_cursors_ = app_.customCursorsEnabled;
    saved_cursor_ = app_.GetCursor();
    app_.SetCursor(0);
    app_.EnableCustomCursors(false);
    saved_system_cursor_ = platform::cursor_shown();
    platform::show_cursor(true);
}

void TandryVisualHoldersManager::Impl::on_hidden() {
    restore_cursor();
    notify_selected([](TandryVisualHoldersEventListener& listener, RectanglePropertyHolderBase* holder) {
        listener.on_holder_deselected(holder);
    });
    // The history lasts for one showing: moves made before hiding cannot be undone after the
    // overlay comes up again.
    undo_.clear();
    redo_.clear();
}

// Compares addresses without touching the holder, so it may be asked about a pointer whose holder
// is already gone. Null is never listed.
bool TandryVisualHoldersManager::Impl::is_listed(RectanglePropertyHolderBase* holder) const {
    const std::vector<RectanglePropertyHolderBase*>& holders = holders_manager_.holders();
    return holder && std::find(holders.begin(), holders.end(), holder) != holders.end();
}

// The result follows the order of the selected groups and, within a group, the stacking order,
// lowest first. It is a copy, so callers can keep walking it when the manager's list changes,
// provided they check is_listed before using an element. Without a window or a selection it is
// empty.
std::vector<RectanglePropertyHolderBase*> TandryVisualHoldersManager::Impl::selected_holders() {
    std::vector<RectanglePropertyHolderBase*> selected;
    PropertyGroups groups;
    if (!PropertyWndHost::instance().selected_groups(groups)) return selected;
    const std::vector<RectanglePropertyHolderBase*>& holders = holders_manager_.holders();
    for (const properties::PropertiesPtr& group : groups) {
        for (RectanglePropertyHolderBase* holder : holders) {
            if (holder->properties() == group.get()) selected.push_back(holder);
        }
    }
    return selected;
}

template <class Notice>
void TandryVisualHoldersManager::Impl::notify_selected(Notice notice) {
    for (RectanglePropertyHolderBase* holder : selected_holders()) {
        // A listener may change the table (or let its holder go): each set is copied, and a
        // holder that left on the way gets nothing more.
        if (!is_listed(holder)) continue;
        const ListenerSet* set = holders_manager_.listeners_of(holder);
        if (!set) continue;
        const std::vector<VisualHoldersListenerPtr> listeners(set->begin(), set->end());
        for (const VisualHoldersListenerPtr& listener : listeners) notice(*listener, holder);
    }
}

// The right and bottom edges are excluded: a holder at x 10 with width 5 takes 10 to 14, so two
// holders side by side never share a pixel. A holder of zero width or height contains nothing.
bool TandryVisualHoldersManager::Impl::contains(RectanglePropertyHolderBase* holder, int x, int y) const {
    const math::Point2I at = holder->absolute_position();
    const math::Dimensions2I size = holder->dimensions();
    return at.x <= x && x < at.x + size.width && at.y <= y && y < at.y + size.height;
}

// The list runs from the lowest holder to the topmost, so the walk from its end meets the topmost
// visible one first. Null when none is there.
RectanglePropertyHolderBase* TandryVisualHoldersManager::Impl::holder_at(int x, int y) const {
    const std::vector<RectanglePropertyHolderBase*>& holders = holders_manager_.holders();
    for (auto it = holders.rbegin(); it != holders.rend(); ++it) {
        if (contains(*it, x, y) && (*it)->is_visible()) return *it;
    }
    return nullptr;
}

void TandryVisualHoldersManager::Impl::move_by(RectanglePropertyHolderBase* holder, const math::Vector2I& offset) {
    holder->set_position(holder->position() + offset);
}

// Clears every bare pointer to the holder. Moves left without holders are deleted too, since undo
// or redo would otherwise spend a key press on a move that changes nothing.
void TandryVisualHoldersManager::Impl::forget_holder(RectanglePropertyHolderBase* holder) {
    if (hovered_ == holder) hovered_ = nullptr;
    if (dragged_ == holder) dragged_ = nullptr;
    for (std::vector<HolderMove>* list : {&undo_, &redo_}) {
        for (HolderMove& move : *list) move.holders.erase(holder);
        list->erase(std::remove_if(list->begin(), list->end(), [](const HolderMove& move) { return move.holders.empty(); }),
                    list->end());
    }
    // The move under way forgets it too: ending that move must not call it.
    if (current_) current_->holders.erase(holder);
}

// A click without a drag ends with a zero offset and is not recorded, so it does not cost the user
// the redo list. A real move clears that list, because its entries followed on from the positions
// before this move.
void TandryVisualHoldersManager::Impl::commit(HolderMove move) {
    if (move.holders.empty() || is_zero(move.offset)) return;
    undo_.push_back(std::move(move));
    redo_.clear();
}

void TandryVisualHoldersManager::Impl::end_current_move(MoveKind kind) {
    // The kind has to match: a key release must not cut a drag short, nor a mouse button release a
    // keyboard move.
    if (!current_ || current_kind_ != kind) return;
    HolderMove move = std::move(*current_);
    current_.reset();
    // A mouse move is opened with a zero offset and gets its real one only here, from start to
    // end: from (10, 10) to (15, 8) it is (5, -2). A keyboard move has summed its steps already.
    if (kind == MoveKind::mouse) {
        // Recorded by what the holder really moved, when it is still there.
        move.offset = dragged_ && is_listed(dragged_) ? math::Vector2I(drag_start_, dragged_->position())
                                                      : math::Vector2I(0, 0);
    }
    commit(std::move(move));
}

// Moves the holders back by the reversed offset, so a move of (5, -2) is undone with (-5, 2).
// Holders no longer listed are skipped. The move goes to redo_ with its offset unchanged, ready to
// be applied again.
void TandryVisualHoldersManager::Impl::undo() {
    if (undo_.empty()) return;
    HolderMove move = std::move(undo_.back());
    undo_.pop_back();
    for (RectanglePropertyHolderBase* holder : move.holders) {
        if (is_listed(holder)) move_by(holder, move.offset * -1);
    }
    redo_.push_back(std::move(move));
}

void TandryVisualHoldersManager::Impl::redo() {
    if (redo_.empty()) return;
    HolderMove move = std::move(redo_.back());
    redo_.pop_back();
    for (RectanglePropertyHolderBase* holder : move.holders) {
        if (is_listed(holder)) move_by(holder, move.offset);
    }
    // Pushed directly and not through commit, which would clear the moves still waiting in redo_.
    undo_.push_back(std::move(move));
}

bool TandryVisualHoldersManager::Impl::shift_held() const {
    // The widget manager is null while the overlay is not attached to one; Shift then counts as
    // not held.
    return manager && manager->keysHeld[vk::Shift];
}

void TandryVisualHoldersManager::Impl::Update() {
    Lumo::Widget::Update();
    // Redrawn on every update while shown, because the selection and the holders' positions can
    // change without any event reaching this widget.
    if (shown_) MarkDirty();
}

void TandryVisualHoldersManager::Impl::Draw(Lumo::Graphics* graphics) {
    // The selection is drawn first, so the dragged or hovered outline lies over it. During a drag
    // the hovered holder is not marked.
    for (RectanglePropertyHolderBase* holder : selected_holders()) draw_holder(*graphics, *holder, selected_style);
    if (dragged_)
        draw_holder(*graphics, *dragged_, dragged_style);
    else if (hovered_)
        draw_holder(*graphics, *hovered_, hovered_style);
}

void TandryVisualHoldersManager::Impl::OnMouseMove(int x, int y) {
    last_mouse_ = math::Point2I(x, y);
    hovered_ = holder_at(x, y);
}

void TandryVisualHoldersManager::Impl::OnMouseDrag(int x, int y) {
    last_mouse_ = math::Point2I(x, y);
    if (!dragged_) return;
    move_by(dragged_, math::Vector2I(drag_anchor_, last_mouse_));
    // The anchor follows the mouse so that each event adds only the newest distance. From anchor
    // (100, 50), a drag to (103, 50) moves the holder by 3, and one to (105, 50) by 2 more; with a
    // fixed anchor the second would add 5.
    drag_anchor_ = last_mouse_;
}

void TandryVisualHoldersManager::Impl::OnMouseButtonDown(int x, int y, int button, int) {
    if (button == Lumo::kMouseButtonLeft) {
        // While a move is open, a new press is ignored; replacing current_ here would lose the
        // steps of a keyboard move before they are recorded.
        if (current_) return;
        dragged_ = holder_at(x, y);
        drag_anchor_ = math::Point2I(x, y);
        if (dragged_) {
            drag_start_ = dragged_->position();
            current_ = HolderMove{{dragged_}, math::Vector2I(0, 0)};
            current_kind_ = MoveKind::mouse;
        }
    } else if (button == Lumo::kMouseButtonRight) {
        // The first notice goes to the old selection and the last one to the new, because each
        // call asks the window afresh; select_groups therefore has to stand between them. A click
        // that hits no holder leaves the selection to the window, and its holders get both
        // notices.
        notify_selected([](TandryVisualHoldersEventListener& listener, RectanglePropertyHolderBase* holder) {
            listener.on_holder_deselected(holder);
        });
        if (RectanglePropertyHolderBase* holder = holder_at(x, y)) {
            // The window expects application coordinates, so the overlay's own origin is added to
            // the point.
            const Lumo::Point origin = GetScreenPosition();
            PropertyWndHost::instance().select_groups(holder->properties(), origin.x + x, origin.y + y);
        }
        notify_selected([](TandryVisualHoldersEventListener& listener, RectanglePropertyHolderBase* holder) {
            listener.on_holder_selected(holder);
        });
    }
}

void TandryVisualHoldersManager::Impl::OnMouseButtonUp(int, int, int button, int) {
    if (button != Lumo::kMouseButtonLeft) return;
    // Every left release ends a mouse move; a keyboard move goes on.
    end_current_move(MoveKind::mouse);
    // Cleared only after the move has ended, since end_current_move reads the dragged holder's
    // final position.
    dragged_ = nullptr;
}

void TandryVisualHoldersManager::Impl::OnMouseWheel(int delta) {
    if (delta != 0) {
        // A copy, because lowering or raising a holder reorders the manager's own list. With A, B,
        // C from bottom to top, all under the mouse, a positive delta gives C, A, B, and a
        // negative one then raises C again to A, B, C.
        const std::vector<RectanglePropertyHolderBase*> holders = holders_manager_.holders();
        auto under_mouse = [this](RectanglePropertyHolderBase* holder) {
            return holder->is_visible() && contains(holder, last_mouse_.x, last_mouse_.y);
        };
        if (delta > 0) {
            // The topmost one under the mouse sinks below all others.
            auto found = std::find_if(holders.rbegin(), holders.rend(), under_mouse);
            if (found != holders.rend()) holders_manager_.lower_holder(*found);
        } else {
            // The lowest one under the mouse rises to the top.
            auto found = std::find_if(holders.begin(), holders.end(), under_mouse);
            if (found != holders.end()) holders_manager_.raise_holder(*found);
        }
    }
    // The mouse has not moved, but another holder may now be topmost under it.
    hovered_ = holder_at(last_mouse_.x, last_mouse_.y);
}

void TandryVisualHoldersManager::Impl::OnChar(wchar_t character) {
    // Tested before the control characters are dropped below, as the undo character is one of
    // them.
    if (character == undo_character) {
        if (shift_held())
            redo();
        else
            undo();
        return;
    }
    // Control characters (the editor's keys made them) are no text.
    if (character < 32) return;
    notify_selected([character](TandryVisualHoldersEventListener& listener, RectanglePropertyHolderBase* holder) {
        listener.on_char(holder, character);
    });
}

// Adds one step to the open keyboard move, or opens one. Three repeats of Shift+Right make a
// single move of (3, 0), which one undo takes back. OnKeyDown calls this only when no mouse move
// is open, so a current_ found here belongs to the keyboard.
void TandryVisualHoldersManager::Impl::keyboard_step(const math::Vector2I& step) {
    const std::vector<RectanglePropertyHolderBase*> selected = selected_holders();
    if (selected.empty()) return;
    // Compared with the move under way only; the holders move in the selection's order below.
    const std::set<RectanglePropertyHolderBase*> holders(selected.begin(), selected.end());
    // Another selection makes another move, so that undo restores every holder each one moved.
    if (current_ && current_->holders != holders) end_current_move(MoveKind::keyboard);
    if (!current_) {
        current_ = HolderMove{holders, math::Vector2I(0, 0)};
        current_kind_ = MoveKind::keyboard;
    }
    for (RectanglePropertyHolderBase* holder : selected) {
        if (is_listed(holder)) move_by(holder, step);
    }
    // Checked again, because current_ is shared state that the calls moving the holders might have
    // ended.
    if (current_) current_->offset = sum(current_->offset, step);
}

void TandryVisualHoldersManager::Impl::OnKeyDown(int key) {
    if (key == vk::Control) holders_manager_.set_ctrl_held(true);
    const bool shift = shift_held();
    // Every registered listener learns the Shift state, not just those of selected holders, and
    // before on_key_down is called.
    for (const auto& [holder, set] : holders_manager_.listeners()) {
        for (const VisualHoldersListenerPtr& listener : set) listener->set_shift_pressed(shift);
    }
    const math::Vector2I step = shift ? arrow_step(key) : math::Vector2I(0, 0);
    const bool mouse_move = current_ && current_kind_ == MoveKind::mouse;
    // Arrow keys are ignored during a drag: the mouse move records the distance from start to end,
    // and a step in between would be mixed into it.
    if (!is_zero(step) && !dragged_ && !mouse_move) keyboard_step(step);
    // Sent after the step, so a listener that reads the holder's position sees it already moved.
    notify_selected([key](TandryVisualHoldersEventListener& listener, RectanglePropertyHolderBase* holder) {
        listener.on_key_down(holder, key);
    });
}

void TandryVisualHoldersManager::Impl::OnKeyUp(int key) {
    // The release of any key ends a keyboard move; a mouse move goes on.
    end_current_move(MoveKind::keyboard);
    if (key == vk::Control) holders_manager_.set_ctrl_held(false);
}

}  // namespace tovek::tandry
