/*
 * Fits an edit widget to the property panel: the base class does the editing, and the owner hears
 * of focus loss, Escape, wheel, entry and edits. The field is its own listener, so the text
 * callbacks arrive here. Two flags shared by the mouse and focus handlers let the first click
 * select the whole text and later clicks just place the cursor.
 */
#include "tandry/editor/panel_field.h"

#include "framework/display/Color.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/virtual_keys.h"

namespace tovek::tandry {

PanelField::PanelField(int field_id, PanelFieldOwner& owner, Lumo::Font* field_font)
    : Lumo::EditWidget(field_id, nullptr), owner_(owner) {
    listener = this;
    SetFont(field_font);
    SetColor(kColorBackground, Lumo::Color(250, 250, 240));
    SetColor(kColorOutline, Lumo::Color(90, 90, 110));
    SetColor(kColorText, Lumo::Color(0, 0, 0));
    SetColor(kColorSelection, Lumo::Color(60, 90, 200));
    SetColor(kColorSelectedText, Lumo::Color(255, 255, 255));
}

bool PanelField::has_keyboard() const { return manager && manager->keyboardFocus == this; }

void PanelField::OnFocusLost() {
    Lumo::EditWidget::OnFocusLost();
    kept_keyboard_ = false;
    select_on_release_ = false;
    owner_.field_left(*this);
}

void PanelField::OnKeyDown(int key) {
    if (key == platform::vk::Escape) {
        owner_.field_escaped(*this);
        // Escape belongs to the owner and does not reach the base class.
        return;
    }
    Lumo::EditWidget::OnKeyDown(key);
}

void PanelField::OnMouseButtonDown(int x, int y, int button, int click_count) {
    Lumo::EditWidget::OnMouseButtonDown(x, y, button, click_count);
    // Reads the flag from before this press, so it has to precede the update below.
    select_on_release_ = !kept_keyboard_;
    kept_keyboard_ = has_keyboard();
}

void PanelField::OnMouseButtonUp(int x, int y, int button, int click_count) {
    Lumo::EditWidget::OnMouseButtonUp(x, y, button, click_count);
    // A drag that chose part of the text keeps it.
    if (select_on_release_ && (anchor == -1 || anchor == cursor)) {
        // From 0 to the text's length selects everything: "abc" gets anchor 0 and cursor 3.
        anchor = 0;
        cursor = static_cast<int>(text.size());
        MarkDirty();
    }
    select_on_release_ = false;
}

void PanelField::OnMouseWheel(int delta) { owner_.field_wheel(delta); }

void PanelField::OnEditTextEntered(int, const std::wstring&) { owner_.field_entered(*this); }

bool PanelField::AcceptChar(int, wchar_t character) { return static_cast<std::uint32_t>(character) <= 0xFFu; }

bool PanelField::AcceptText(int, const std::wstring& edited) {
    for (wchar_t character : edited) {
        if (static_cast<std::uint32_t>(character) > 0xFFu) return false;
    }
    // Reached after all characters passed, so the owner is not told of refused text.
    owner_.field_edited(*this);
    return true;
}

}  // namespace tovek::tandry
