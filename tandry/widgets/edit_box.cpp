/*
 * Connects the framework's edit widget to callbacks and skin settings. The framework reports
 * events to a listener with a widget id; the listener looks the box up in a registry and passes
 * the event to its methods. Text changes take another path: Update() compares the text with the
 * copy kept from the update before. A box registers itself while it is constructed, joins its
 * parent once its skin is read, and undoes both in its destructor.
 */
#include "tandry/widgets/edit_box.h"

#include "framework/display/Graphics.h"
#include "framework/display/DrawnLook.h"
#include "framework/widgets/WidgetManager.h"
#include "tandry/skin/skin.h"
#include "tandry/widgets/widget_skin.h"
#include "tandry/widgets/widget_registry.h"

namespace tovek::tandry {

namespace impl {

// Keeps no state of its own: each call finds its box by id, and an id that is no longer registered
// is ignored or answered with a refusal.
class EBListener : public Lumo::EditListener {
public:
    void OnEditTextEntered(int id, const std::wstring& text) override;
    bool AcceptKey(int id, int key_code) override;
    bool AcceptChar(int id, wchar_t character) override;
    bool AcceptText(int id, const std::wstring& text) override;
};

}  // namespace impl

namespace {

WidgetRegistry<EditBox, impl::EBListener>& edit_box_registry() {
    // Created on first use, so it exists before the first box asks it for an id.
    static WidgetRegistry<EditBox, impl::EBListener> registry;
    return registry;
}

}  // namespace

void impl::EBListener::OnEditTextEntered(int id, const std::wstring& text) {
    if (EditBox* box = edit_box_registry().find(id))
        box->on_enter(text);
}
bool impl::EBListener::AcceptKey(int id, int key_code) {
    EditBox* box = edit_box_registry().find(id);
    return box && box->accept_key(key_code);
}
bool impl::EBListener::AcceptChar(int id, wchar_t character) {
    EditBox* box = edit_box_registry().find(id);
    return box && box->accept_char(character);
}
bool impl::EBListener::AcceptText(int id, const std::wstring& text) {
    EditBox* box = edit_box_registry().find(id);
    return box && box->accept_text(text);
}

struct EditBox::Impl {
    std::string skin_path;
    // Not owned; may be null, and then only the framework's own drawing is done.
    Lumo::Image* background = nullptr;
    std::function<void(const std::wstring&)> on_enter;
    std::function<void()> on_change;
    // The text as of the last Update(). It starts empty, so a text set before the first update is
    // reported as a change.
    std::wstring last_text;
    Lumo::WidgetContainer* parent = nullptr;
    EditBox* owner = nullptr;

    // The parent is given a plain pointer to the box, so the box must be taken out before it is
    // gone.
    ~Impl() {
        if (parent)
            parent->RemoveChild(owner);
    }
};

EditBox::EditBox(Lumo::WidgetContainer* parent, const std::string& skin_path)
    : EditWidget(edit_box_registry().add(this), edit_box_registry().listener()),
      impl_(new Impl{skin_path, nullptr, {}, {}, {}, parent, this}) {
    load_skin();
}

EditBox::EditBox(Lumo::WidgetContainer* parent)
    : EditWidget(edit_box_registry().add(this), edit_box_registry().listener()),
      impl_(new Impl{"", nullptr, {}, {}, {}, parent, this}) {
    if (parent)
        parent->AddChild(this);
}

EditBox::~EditBox() {
    // Unregistering comes first, so an event raised while the parent lets go of the box no longer
    // reaches it. The reset then leaves the parent while the widget base still exists.
    edit_box_registry().remove(id);
    impl_.reset();
}

void EditBox::load_skin() {
    const std::string& path = impl_->skin_path;
    if (Skin* main_skin = skin()) {
        place_widget(*this, *main_skin, path);
        SetFont(main_skin->find_font(path + "/font"));
        impl_->background = main_skin->find_image(path);
        read_frame_colors(*this, *main_skin, path, impl_->background != nullptr);
        read_widget_color(*this, kColorText, *main_skin, path + "/text");
        read_widget_color(*this, kColorSelection, *main_skin, path + "/hilite");
        read_widget_color(*this, kColorSelectedText, *main_skin, path + "/hilite_text");
    }
    // Comes last, so the container receives a box already placed and coloured, and stands outside
    // the skin check, so a box without a skin is added too.
    if (impl_->parent)
        impl_->parent->AddChild(this);
}

void EditBox::set_text(const std::wstring& value) { SetText(value, true); }
void EditBox::set_font(Lumo::Font* new_font) { SetFont(new_font); }
void EditBox::set_max_chars(int count) { maxChars = count; }
void EditBox::set_max_pixels(int pixels) { maxPixels = pixels; }
void EditBox::set_on_enter(std::function<void(const std::wstring&)> callback) {
    impl_->on_enter = std::move(callback);
}
void EditBox::set_on_change(std::function<void()> callback) { impl_->on_change = std::move(callback); }

void EditBox::on_enter(const std::wstring& entered) {
    if (impl_->on_enter)
        impl_->on_enter(entered);
}

void EditBox::set_background_image(Lumo::Image* image) { impl_->background = image; }
// The colour setters only write the table, so a new colour shows at the next redraw.
void EditBox::set_background_color(const Lumo::Color& color) { write_widget_color(*this, kColorBackground, color); }
void EditBox::set_border_color(const Lumo::Color& color) { write_widget_color(*this, kColorOutline, color); }
void EditBox::set_text_color(const Lumo::Color& color) { write_widget_color(*this, kColorText, color); }
void EditBox::set_hilite_color(const Lumo::Color& color) { write_widget_color(*this, kColorSelection, color); }
void EditBox::set_hilite_text_color(const Lumo::Color& color) {
    write_widget_color(*this, kColorSelectedText, color);
}

void EditBox::focus() {
    // Without a manager the request is dropped, not remembered for later.
    if (manager)
        manager->SetFocus(this);
}

const std::string& EditBox::skin_path() const { return impl_->skin_path; }

// The listener asks these three before input is taken. They accept everything here; a subclass
// overrides them to filter, for example accept_char() to let only digits in.
bool EditBox::accept_key(int) { return true; }
bool EditBox::accept_char(wchar_t) { return true; }
bool EditBox::accept_text(const std::wstring&) { return true; }

void EditBox::Update() {
    EditWidget::Update();
    if (text == impl_->last_text)
        return;
    // Stored before the callback runs: if the callback itself changes the text, the next update
    // sees a difference and reports it. An edit undone between two updates is not reported.
    impl_->last_text = text;
    if (impl_->on_change)
        impl_->on_change();
}

void EditBox::Draw(Lumo::Graphics* graphics) {
    // Drawn first so that the text and selection painted by the base class lie on top.
    if (impl_->background)
        graphics->DrawImage(impl_->background, 0, 0);
    EditWidget::Draw(graphics);
}

bool EditBox::DescribeLook(Lumo::DrawnLook& look) const {
    // Adds the background ahead of the base class's part, the same order as in Draw().
    look.Add(impl_->background);
    return EditWidget::DescribeLook(look);
}

}  // namespace tovek::tandry
