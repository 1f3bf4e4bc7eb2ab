/*
 * Binds a text spot to layout and style properties and lets the layout editor change its text in
 * place. During an edit the skin text itself contains a marker character, and edit_cursor_ holds
 * its index; -1 means no cursor. The listener's handlers load that text into an EditSession,
 * change text and cursor together, then write back to the skin, from which apply_text refreshes
 * the spot. Selecting the holder inserts the marker; deselecting it, changing the path or
 * destroying the object takes it out again.
 */
#include "tandry/controls/text_spot_prop.h"

#include "foundation/value_updater.h"
#include "framework/media/ImageFont.h"
#include "platform/clipboard.h"
#include "platform/utf8.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/controls/property_spot_holder.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"

namespace tovek::tandry {

namespace {

constexpr wchar_t prop_edit_marker = L'_';
constexpr std::size_t paste_limit = 4096;

// A font resource of the main skin, else an image font loaded from the description file.
class UniversalFontLoader : public TextSpotProp::FontLoader {
public:
    Lumo::Font* load(const std::string& name) override {
        Skin* main_skin = skin();
        if (main_skin)
            if (Lumo::Font* font = main_skin->find_font(name))
                return font;
        std::shared_ptr<Lumo::ImageFont> loaded = load_image_font(name);
        if (!loaded)
            return nullptr;  // the font held before may still be in use
        // This drops the loader's hold on the previous file font, so a caller must switch to the
        // returned pointer at once, as set_font_name does.
        held_ = std::move(loaded);
        return held_.get();
    }

private:
    std::shared_ptr<Lumo::ImageFont> held_;
};

template <class T, class F>
properties::PropertyValueUpdaterPtr prop_updater(F function) {
    return properties::make_property_value_updater<T>(std::function<void(T)>(std::move(function)));
}

}  // namespace

// ---- history ----

void TextEditHistory::push(const std::wstring& text) {
    // The front of both lists is the newest entry.
    undo_.push_front(text);
    redo_.clear();
}

// Undo and redo take the front without a check, so callers must ask can_undo or can_redo first.
// With "a" pushed and "ab" current, undo returns "a" and leaves "ab" for redo.
std::wstring TextEditHistory::undo(const std::wstring& current) {
    std::wstring text = undo_.front();
    undo_.pop_front();
    redo_.push_front(current);
    return text;
}

std::wstring TextEditHistory::redo(const std::wstring& current) {
    std::wstring text = redo_.front();
    redo_.pop_front();
    undo_.push_front(current);
    return text;
}

// ---- the spot ----

TextSpotProp::TextSpotProp(Control* parent, const std::string& group, const std::string& text_path,
                           std::string manager_id)
    : TextSpotProp(parent, group, nullptr, text_path, std::move(manager_id)) {}

// spot_ is declared before spot_holder_, so it already exists when the holder's initializer takes
// its pointer.
TextSpotProp::TextSpotProp(Control* parent, const std::string& group, std::shared_ptr<FontLoader> loader,
                           const std::string& text_path, std::string manager_id)
    : spot_(std::make_shared<TextSpot>()),
      font_loader_(loader ? std::move(loader) : std::make_shared<UniversalFontLoader>()),
      spot_holder_(std::make_unique<PropertySpotHolder>(spot_.get(), parent, group, false, manager_id)),
      style_holder_(std::make_unique<TandryPropertyHolder>(group, lang_property_manager_id)),
      text_path_(text_path) {
    bind();
    apply_text();
    // The editor is looked up only here; a spot constructed while there is none gets no listener
    // later.
    if (TandryVisualHoldersManager* editor = TandryVisualHoldersManager::instance())
        editor->add_listener(spot_holder_.get(), std::make_shared<TextSpotPropEventListener>(this));
}

TextSpotProp::~TextSpotProp() {
    end_edit();
    // Their updaters call the spot and this object.
    style_holder_.reset();
    spot_holder_.reset();
}

void TextSpotProp::bind() {
    style_holder_->get_string(
        "font", "", prop_updater<const std::string&>([this](const std::string& name) { set_font_name(name); }));
    TextSpot* spot = spot_.get();
    style_holder_->get_color(
        "color", Lumo::Color(0, 0, 0, 255),
        prop_updater<const Lumo::Color&>([spot](const Lumo::Color& color) { spot->set_color(color); }));
    spot_holder_->get_string(
        "rect_alignment_hor", "left",
        prop_updater<const std::string&>([this](const std::string& value) { set_rect_alignment_hor(value); }));
    spot_holder_->get_string(
        "rect_alignment_ver", "top",
        prop_updater<const std::string&>([this](const std::string& value) { set_rect_alignment_ver(value); }));
}

void TextSpotProp::set_font_name(const std::string& name) {
    // A name that yields no font leaves the spot's present font in place.
    if (Lumo::Font* font = font_loader_->load(name))
        spot_->set_font(font);
}

// In both alignment setters an unknown word changes nothing, so a mistyped property keeps the last
// valid alignment.
void TextSpotProp::set_rect_alignment_hor(const std::string& value) {
    if (value == "left")
        spot_->set_rect_alignment_hor(0);
    else if (value == "center")
        spot_->set_rect_alignment_hor(1);
    else if (value == "right")
        spot_->set_rect_alignment_hor(2);
}

void TextSpotProp::set_rect_alignment_ver(const std::string& value) {
    if (value == "top")
        spot_->set_rect_alignment_ver(0);
    else if (value == "center")
        spot_->set_rect_alignment_ver(1);
    else if (value == "bottom")
        spot_->set_rect_alignment_ver(2);
}

void TextSpotProp::set_on_change(std::function<void()> callback) { spot_->set_on_change(std::move(callback)); }

void TextSpotProp::set_text_path(const std::string& path) {
    if (path == text_path_)
        return;
    // end_edit works on text_path_, so it must run before the path changes; otherwise the marker
    // would stay in the old text.
    if (!text_path_.empty())
        end_edit();
    text_path_ = path;
    apply_text();
}

void TextSpotProp::apply_text() {
    Skin* main_skin = skin();
    if (text_path_.empty() || !main_skin)
        return;
    // Creates the missing entry, so the path exists in the skin from the first display on.
    if (!main_skin->text_exist(text_path_))
        main_skin->set_text(text_path_, L"");
    spot_->set_text(main_skin->text(text_path_));
}

void TextSpotProp::end_edit() {
    Skin* main_skin = skin();
    if (!editing_ || !main_skin || text_path_.empty())
        return;
    std::wstring text = main_skin->text(text_path_);
    // The marker is found by index and not by character, so a genuine "_" elsewhere survives:
    // "sco_re" with cursor 3 becomes "score". This holds only while each change to the text before
    // the marker also moves the cursor.
    if (edit_cursor_ >= 0 && static_cast<std::size_t>(edit_cursor_) < text.size())
        text.erase(static_cast<std::size_t>(edit_cursor_), 1);
    main_skin->set_text(text_path_, text);
    apply_text();
    editing_ = false;
}

// ---- in-place editing ----

namespace {

// Matches a stored backslash followed by the letter n, not a real line feed. An index at or past
// the last character gives false, but callers that subtract from the cursor must first check that
// it cannot wrap below 0.
bool is_line_break_escape(const std::wstring& text, std::size_t at) {
    return at + 1 < text.size() && text[at] == L'\\' && text[at + 1] == L'n';
}

// The skin text with the marker, the marker's place, and how to write it back.
class EditSession {
public:
    // Works on a copy: changes to text reach the skin only through write, so a handler that
    // returns early leaves the skin as it was.
    explicit EditSession(TextSpotProp& owner) : owner_(owner), skin_(skin()) {
        if (skin_ && !owner.text_path().empty())
            text = skin_->text(owner.text_path());
    }
    // Must hold before write or restore, since write uses skin_ without a check.
    bool usable() const { return skin_ && !owner_.text_path().empty(); }
    // The text without the marker at the cursor.
    std::wstring without_marker() const {
        std::wstring plain = text;
        const int cursor = owner_.edit_cursor();
        if (cursor >= 0 && static_cast<std::size_t>(cursor) < plain.size())
            plain.erase(static_cast<std::size_t>(cursor), 1);
        return plain;
    }
    // Call it before touching text or the cursor, because without_marker needs the two to match.
    // It also clears redo, so handlers call it only once they know that something will change.
    void record() { owner_.history().push(without_marker()); }
    void write() {
        skin_->set_text(owner_.text_path(), text);
        owner_.apply_text();
    }
    // Sets the plain text with the marker at its end.
    void restore(const std::wstring& plain) {
        // The history stores no cursor positions, so undo and redo put the marker at the end:
        // "score" becomes "score_" with cursor 5.
        text = plain + prop_edit_marker;
        owner_.set_edit_cursor(static_cast<int>(plain.size()));
        owner_.set_editing(true);
        write();
    }

    std::wstring text;

private:
    TextSpotProp& owner_;
    Skin* skin_;
};

// Character codes of the upper and lower case letter, here Z and below V.
bool is_undo_key(int key) { return key == 90 || key == 122; }
bool is_paste_key(int key) { return key == 86 || key == 118; }

}  // namespace

void TextSpotPropEventListener::paste() {
    std::wstring inserted;
    for (char16_t unit : platform::utf8_to_utf16(platform::clipboard_text())) {
        if (inserted.size() == paste_limit)
            break;
        // A carriage return is dropped too, so pasted CR LF line ends become a single line feed.
        // Dropped characters do not count towards the limit.
        if (unit < 32 && unit != u'\n')
            continue;
        inserted.push_back(static_cast<wchar_t>(unit));
    }
    if (inserted.empty())
        return;
    EditSession session(*owner_);
    const int cursor = owner_->edit_cursor();
    // A cursor equal to the size is allowed and appends. A negative one turns into a huge unsigned
    // value and is rejected as well.
    if (!session.usable() || static_cast<std::size_t>(cursor) > session.text.size())
        return;
    session.record();
    session.text.insert(static_cast<std::size_t>(cursor), inserted);
    // The insertion pushes the marker right by its own length: pasting "xy" into "ab_c" at cursor
    // 2 gives "abxy_c" and cursor 4.
    owner_->set_edit_cursor(cursor + static_cast<int>(inserted.size()));
    session.write();
}

void TextSpotPropEventListener::on_key_down(RectanglePropertyHolderBase*, int key) {
    TextSpotProp& o = *owner_;
    // Paste comes first because it opens its own session and, unlike the editing keys below, also
    // works while Shift is held.
    if (ctrl_pressed() && is_paste_key(key) && o.edit_cursor() >= 0) {
        paste();
        return;
    }
    EditSession session(o);
    if (!session.usable())
        return;
    // Has to precede the Shift test below, which would otherwise swallow the redo. With nothing to
    // redo, the key ends at that test.
    if (ctrl_pressed() && is_undo_key(key) && shift_pressed() && o.history().can_redo()) {
        session.restore(o.history().redo(session.without_marker()));
        return;
    }
    const int cursor = o.edit_cursor();
    // From here on the marker lies inside the text, so the cases below can use its index directly.
    if (cursor < 0 || shift_pressed() || static_cast<std::size_t>(cursor) >= session.text.size())
        return;
    const auto at = static_cast<std::size_t>(cursor);
    std::wstring& text = session.text;
    if (ctrl_pressed() && is_undo_key(key)) {
        if (o.history().can_undo())
            session.restore(o.history().undo(session.without_marker()));
        return;
    }
    switch (key) {
    case 8:  // backspace: a "\n" escape goes as one
        if (cursor == 0)
            return;
        session.record();
        // The two characters before the marker are tested; cursor > 1 keeps at - 2 from wrapping.
        // In ab\n_ the cursor is 4, both escape characters go, and ab_ remains with cursor 2.
        if (text.size() > 2 && cursor > 1 && is_line_break_escape(text, at - 2)) {
            text.erase(at - 2, 2);
            o.set_edit_cursor(cursor - 2);
        } else {
            text.erase(at - 1, 1);
            o.set_edit_cursor(cursor - 1);
        }
        break;
    case 36:  // home
        // Moving the marker changes no plain text, so Home, End, Left and Right record nothing and
        // leave redo intact.
        text.erase(at, 1);
        text.insert(text.begin(), prop_edit_marker);
        o.set_edit_cursor(0);
        break;
    case 35:  // end
        text.erase(at, 1);
        // The size is read after the erase and before the push, which makes it the marker's new
        // index: "a_bc" gives 3 and "abc_".
        o.set_edit_cursor(static_cast<int>(text.size()));
        text.push_back(prop_edit_marker);
        break;
    case 46:  // delete
        // Nothing follows the marker, so return before record would clear redo.
        if (at + 1 >= text.size())
            return;
        session.record();
        text.erase(at + 1, is_line_break_escape(text, at + 1) ? 2 : 1);
        break;
    case 37: {  // left
        if (cursor == 0)
            return;
        text.erase(at, 1);
        const int step = text.size() > 1 && cursor > 1 && is_line_break_escape(text, at - 2) ? 2 : 1;
        o.set_edit_cursor(cursor - step);
        text.insert(static_cast<std::size_t>(cursor - step), 1, prop_edit_marker);
        break;
    }
    case 39: {  // right
        if (at + 1 >= text.size())
            return;
        text.erase(at, 1);
        // With the marker erased, the character that followed it now sits at its index. From a_\nb
        // with cursor 1 the step is 2, giving a\n_b with cursor 3.
        const int step = is_line_break_escape(text, at) ? 2 : 1;
        o.set_edit_cursor(cursor + step);
        text.insert(static_cast<std::size_t>(cursor + step), 1, prop_edit_marker);
        break;
    }
    case 13:  // enter
        session.record();
        // This is a real line feed, a single character, so Backspace later removes it through its
        // one-character branch.
        text.insert(at, 1, L'\n');
        o.set_edit_cursor(cursor + 1);
        break;
    default:
        // Returning skips the write, so unhandled keys leave skin and spot alone.
        return;
    }
    session.write();
}

void TextSpotPropEventListener::on_char(RectanglePropertyHolderBase*, wchar_t character) {
    TextSpotProp& o = *owner_;
    const int cursor = o.edit_cursor();
    // Control characters (the editor's undo key arrives as 26) never become text.
    if (cursor < 0 || character < 32 || ctrl_pressed())
        return;
    EditSession session(o);
    if (!session.usable() || static_cast<std::size_t>(cursor) > session.text.size())
        return;
    // Each typed character becomes an undo step of its own.
    session.record();
    session.text.insert(static_cast<std::size_t>(cursor), 1, character);
    o.set_edit_cursor(cursor + 1);
    session.write();
}

void TextSpotPropEventListener::on_holder_selected(RectanglePropertyHolderBase*) {
    TextSpotProp& o = *owner_;
    EditSession session(o);
    if (!session.usable())
        return;
    if (o.edit_cursor() == -1)
        o.set_edit_cursor(static_cast<int>(session.text.size()));
    // While editing, the marker is already in the text; a second selection must not insert
    // another.
    if (o.edit_cursor() < 0 || o.editing())
        return;
    // A cursor kept from an earlier text may lie past the end of this one, where insert would
    // throw, so it moves to the end.
    if (static_cast<int>(o.spot()->text().size()) < o.edit_cursor() ||
        static_cast<std::size_t>(o.edit_cursor()) > session.text.size())
        o.set_edit_cursor(static_cast<int>(session.text.size()));
    session.text.insert(static_cast<std::size_t>(o.edit_cursor()), 1, prop_edit_marker);
    o.set_editing(true);
    session.write();
}

void TextSpotPropEventListener::on_holder_deselected(RectanglePropertyHolderBase*) {
    TextSpotProp& o = *owner_;
    if (o.edit_cursor() < 0)
        return;
    EditSession session(o);
    if (!session.usable())
        return;
    // The marker has to be removed while the cursor still gives its place; setting -1 first would
    // leave it in the text. The history is kept, so a later selection can still undo these edits.
    session.text = session.without_marker();
    o.set_edit_cursor(-1);
    session.write();
    o.set_editing(false);
}

}  // namespace tovek::tandry
