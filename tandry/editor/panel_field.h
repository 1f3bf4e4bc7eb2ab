#pragma once
// A one-line text field of the property panel. It takes only characters up to U+00FF (the
// property files hold narrow text), selects its whole text when a click gives it the keyboard,
// and tells its owner when the keyboard leaves it, when Escape is pressed in it and when the
// wheel turns over it.
#include "framework/widgets/EditWidget.h"

namespace Lumo {
class Font;
}  // namespace Lumo

namespace tovek::tandry {

class PanelField;

class PanelFieldOwner {
public:
    virtual ~PanelFieldOwner() = default;
    virtual void field_entered(PanelField& field) = 0;
    virtual void field_left(PanelField& field) = 0;
    virtual void field_escaped(PanelField& field) = 0;
    virtual void field_edited(PanelField& field) = 0;
    virtual void field_wheel(int delta) = 0;
};

class PanelField : public Lumo::EditWidget, private Lumo::EditListener {
public:
    PanelField(int field_id, PanelFieldOwner& owner, Lumo::Font* field_font);

    // Whether the manager's keyboard is here (the focused flag follows the application's
    // own focus too).
    bool has_keyboard() const;

    void OnFocusLost() override;
    void OnKeyDown(int key) override;
    void OnMouseButtonDown(int x, int y, int button, int click_count) override;
    void OnMouseButtonUp(int x, int y, int button, int click_count) override;
    void OnMouseWheel(int delta) override;

private:
    void OnEditTextEntered(int field_id, const std::wstring& entered) override;
    bool AcceptChar(int field_id, wchar_t character) override;
    bool AcceptText(int field_id, const std::wstring& edited) override;

    PanelFieldOwner& owner_;
    // The keyboard stayed here since the last press.
    bool kept_keyboard_ = false;
    // The keyboard came with this press: its release selects the whole text.
    bool select_on_release_ = false;
};

}  // namespace tovek::tandry
