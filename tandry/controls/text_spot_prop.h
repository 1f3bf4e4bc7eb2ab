#pragma once
// A TextSpot whose look and layout live in properties the layout editor can change while the
// game runs: "position", "dimensions", "rect_alignment_hor" (left, center, right) and
// "rect_alignment_ver" (top, center, bottom) in the group of the given manager, "font" and
// "color" in the group of the language manager. Its text is the main skin's text at a text
// path; while the editor has the spot selected the text is edited in place (an "_" marks the
// edit position) with undo and redo.
//
//     TextSpotProp score(this, "root/hud/score", "root/hud/score/text", common_property_manager_id);
//     ... in on_draw: score.spot()->draw(graphics);
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "tandry/properties/visual_holders_manager.h"

namespace Lumo {
class Font;
}

namespace tovek::tandry {

class Control;
class PropertySpotHolder;
class TandryPropertyHolder;
class TextSpot;

// Texts before each edit, for undo; an undo keeps the text it replaces for redo.
class TextEditHistory {
public:
    // A new edit: what redo held is gone.
    void push(const std::wstring& text);
    // The text before the last edit; `current` goes to the redo stack.
    std::wstring undo(const std::wstring& current);
    // The text the last undo replaced; `current` goes back to the undo stack.
    std::wstring redo(const std::wstring& current);
    bool can_undo() const { return !undo_.empty(); }
    bool can_redo() const { return !redo_.empty(); }

private:
    std::list<std::wstring> undo_;
    std::list<std::wstring> redo_;
};

class TextSpotProp {
public:
    // Turns a font name into a font; null when there is none.
    class FontLoader {
    public:
        virtual ~FontLoader() = default;
        virtual Lumo::Font* load(const std::string& name) = 0;
    };

    // The spot sits in the parent control. Without a loader a name is the main skin's font
    // resource, else an image font description file.
    TextSpotProp(Control* parent, const std::string& group, const std::string& text_path, std::string manager_id);
    TextSpotProp(Control* parent, const std::string& group, std::shared_ptr<FontLoader> loader,
                 const std::string& text_path, std::string manager_id);
    // Takes an edit marker out of the skin text.
    ~TextSpotProp();
    TextSpotProp(const TextSpotProp&) = delete;
    TextSpotProp& operator=(const TextSpotProp&) = delete;

    TextSpot* spot() const { return spot_.get(); }
    std::shared_ptr<TextSpot> spot_ptr() const { return spot_; }
    void set_on_change(std::function<void()> callback);
    const std::string& text_path() const { return text_path_; }
    // Ends an edit of the old path, then shows the new path's text.
    void set_text_path(const std::string& path);
    // The skin text at the path (made empty when the skin has none) into the spot.
    void apply_text();

    PropertySpotHolder& spot_holder() { return *spot_holder_; }
    TandryPropertyHolder& style_holder() { return *style_holder_; }
    TextEditHistory& history() { return history_; }
    int edit_cursor() const { return edit_cursor_; }
    void set_edit_cursor(int cursor) { edit_cursor_ = cursor; }
    bool editing() const { return editing_; }
    void set_editing(bool editing) { editing_ = editing; }

private:
    void bind();
    void end_edit();
    void set_font_name(const std::string& name);
    void set_rect_alignment_hor(const std::string& value);
    void set_rect_alignment_ver(const std::string& value);

    std::shared_ptr<TextSpot> spot_;
    std::shared_ptr<FontLoader> font_loader_;
    std::unique_ptr<PropertySpotHolder> spot_holder_;
    std::unique_ptr<TandryPropertyHolder> style_holder_;
    std::string text_path_;
    int edit_cursor_ = -1;
    bool editing_ = false;
    TextEditHistory history_;
};

// The layout editor's in-place editing of a TextSpotProp's skin text. Typed characters go
// before the marker; Backspace and Delete take a "\n" escape as one; Home, End, Left and
// Right move the marker; Enter inserts a line feed; Ctrl+Z undoes (with Shift: redoes);
// Ctrl+V pastes the clipboard's text (at most 4,096 characters, control characters other than
// the line feed dropped). Characters below 32 are never inserted, nor characters typed while
// Control is held; keys other than Ctrl+Z and Ctrl+V are left alone while Shift is held (the
// editor's arrows then move the selection). TextSpotProp attaches one to its spot's holder while
// the layout editor is on.
class TextSpotPropEventListener : public TandryVisualHoldersEventListener {
public:
    explicit TextSpotPropEventListener(TextSpotProp* owner) : owner_(owner) {}

    void on_key_down(RectanglePropertyHolderBase* holder, int key_code) override;
    void on_char(RectanglePropertyHolderBase* holder, wchar_t character) override;
    void on_holder_selected(RectanglePropertyHolderBase* holder) override;
    void on_holder_deselected(RectanglePropertyHolderBase* holder) override;

private:
    void paste();
    TextSpotProp* owner_;
};

}  // namespace tovek::tandry
