#include "tandry/widgets/list_box.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "framework/display/Font.h"
#include "framework/display/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "tandry/widgets/scroll_bar.h"
#include "tandry/skin/skin.h"
#include "tandry/widgets/widget_skin.h"
#include "tandry/widgets/widget_registry.h"

namespace tovek::tandry {

namespace impl {

class LBListener : public Lumo::ListListener {
public:
    void OnListItemClicked(int id, int line_index, int click_count) override;
    void OnListHighlightChanged(int id, int old_index, int new_index) override;
};

}  // namespace impl

namespace {

WidgetRegistry<ListBox, impl::LBListener>& list_box_registry() {
    static WidgetRegistry<ListBox, impl::LBListener> registry;
    return registry;
}

// Room kept free on the right of a line (the scroll bar's place).
constexpr int line_margin = 30;
// A line never shows more characters of its text than this: a longer one (only a damaged or
// hand-made file holds one) is cut here first, so a line costs no more to fit and draw.
constexpr std::size_t longest_shown_text = 256;

const std::wstring ellipsis = L"...";

// The text as a line shows it in `room` pixels: whole when it fits, else its longest beginning
// that fits followed by "..." (only "..." when none does). The widths of all the beginnings
// come from one walk over the characters, each measured after the one before it; the text
// found is then measured whole, and shortened further in the rare font whose layers make a
// whole text wider than its characters one by one.
std::wstring fitted_text(Lumo::Font& font, const std::wstring& text, int room) {
    if (text.empty())
        return text;
    const bool cut = text.size() > longest_shown_text;
    if (!cut && font.MeasureString(text) <= room)
        return text;
    const std::size_t kept = cut ? longest_shown_text : text.size();
    std::vector<long long> pen(kept + 1, 0);  // pen[n]: the advance of the first n characters
    for (std::size_t i = 0; i < kept; ++i)
        pen[i + 1] = pen[i] + font.MeasureCharAfter(text[i], i > 0 ? text[i - 1] : 0);
    const long long dots_after_dot = 2LL * font.MeasureCharAfter(L'.', L'.');
    const auto width_with_dots = [&](std::size_t n) {
        return pen[n] + font.MeasureCharAfter(L'.', n > 0 ? text[n - 1] : 0) + dots_after_dot;
    };
    // A text that is not cut is shortened by one character at least.
    std::size_t n = cut ? kept : kept - 1;
    while (n > 0 && width_with_dots(n) > room)
        --n;
    std::wstring shown = text.substr(0, n) + ellipsis;
    while (n > 0 && font.MeasureString(shown) > room) {
        --n;
        shown = text.substr(0, n) + ellipsis;
    }
    return shown;
}

}  // namespace

void impl::LBListener::OnListItemClicked(int id, int line_index, int click_count) {
    ListBox* box = list_box_registry().find(id);
    if (!box)
        return;
    if (click_count == 1)
        box->on_line_clicked(line_index);
    else if (click_count == 2)
        box->on_line_double_clicked(line_index);
}

void impl::LBListener::OnListHighlightChanged(int id, int old_index, int new_index) {
    if (ListBox* box = list_box_registry().find(id))
        box->on_hilite_changed(old_index, new_index);
}

struct ListBox::Impl {
    std::string skin_path;
    Lumo::Image* background = nullptr;
    std::function<void(int)> on_double_click;
    std::function<void(int)> on_select;
    std::vector<std::wstring> full_texts;
    Lumo::WidgetContainer* parent = nullptr;
    ListBox* owner = nullptr;
    std::shared_ptr<ScrollBar> scroll_bar;

    ~Impl() {
        scroll_bar.reset();
        if (parent)
            parent->RemoveChild(owner);
    }
};

ListBox::ListBox(Lumo::WidgetContainer* parent, const std::string& skin_path)
    : ListWidget(list_box_registry().add(this), nullptr, list_box_registry().listener()),
      impl_(new Impl{skin_path, nullptr, {}, {}, {}, parent, this, {}}) {
    try {
        load_skin();
    } catch (...) {
        list_box_registry().remove(id);
        throw;
    }
}

ListBox::~ListBox() {
    list_box_registry().remove(id);
    impl_.reset();
}

void ListBox::load_skin() {
    const std::string& path = impl_->skin_path;
    if (Skin* main_skin = skin()) {
        font = main_skin->font(path + "/font");
        place_widget(*this, *main_skin, path);
        impl_->background = main_skin->find_image(path + "/background");
        read_frame_colors(*this, *main_skin, path, impl_->background != nullptr);
        read_widget_color(*this, kColorText, *main_skin, path + "/text");
        read_widget_color(*this, kColorHiliteText, *main_skin, path + "/hilite");
        read_widget_color(*this, kColorSelectedFill, *main_skin, path + "/select");
        read_widget_color(*this, kColorSelectedText, *main_skin, path + "/select_text");
    }
    if (impl_->parent)
        impl_->parent->AddChild(this);
}

int ListBox::add_line(const std::wstring& text) {
    impl_->full_texts.push_back(text);
    const int index = AddLine(font ? fitted_text(*font, text, width - line_margin) : text, false);
    update_scrollbar();
    return index;
}

void ListBox::remove_line(int index) {
    if (!is_line(index))
        return;
    const int selected = selectedIndex;
    if (static_cast<std::size_t>(index) < impl_->full_texts.size())
        impl_->full_texts.erase(impl_->full_texts.begin() + index);
    RemoveLine(index);
    update_scrollbar();
    const int count = GetLineCount();
    if (count == 0)
        selectedIndex = -1;
    else if (selected >= count)
        selectedIndex = count - 1;
}

void ListBox::clear() {
    RemoveAllLines();
    impl_->full_texts.clear();
    update_scrollbar();
}

std::wstring ListBox::line_text(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= impl_->full_texts.size())
        return {};
    return impl_->full_texts[static_cast<std::size_t>(index)];
}

int ListBox::line_count() { return GetLineCount(); }
int ListBox::selected_index() const { return selectedIndex; }
void ListBox::set_selected_index(int index) { selectedIndex = index; }
void ListBox::set_on_double_click(std::function<void(int)> callback) {
    impl_->on_double_click = std::move(callback);
}
void ListBox::set_on_select(std::function<void(int)> callback) { impl_->on_select = std::move(callback); }

void ListBox::focus() {
    if (manager)
        manager->SetFocus(this);
}

const std::string& ListBox::skin_path() const { return impl_->skin_path; }

ScrollBar* ListBox::scroll_bar() const { return impl_->scroll_bar.get(); }

ScrollBar* ListBox::create_scrollbar() { return new ScrollBar(impl_->skin_path + "/scrollbar"); }

void ListBox::update_scrollbar() {
    if (GetOptimalHeight() > height) {
        if (!impl_->scroll_bar) {
            impl_->scroll_bar.reset(create_scrollbar());
            impl_->scroll_bar->attach(this);
        }
    } else {
        impl_->scroll_bar.reset();
    }
}

void ListBox::on_line_clicked(int index) {
    if (!is_line(index))
        return;
    MarkDirtyWithOverlaps();
    SetSelection(index);
    if (impl_->on_select)
        impl_->on_select(index);
}

void ListBox::on_line_double_clicked(int index) {
    if (!is_line(index))
        return;
    if (impl_->on_double_click)
        impl_->on_double_click(index);
}

void ListBox::on_hilite_changed(int, int) { MarkDirtyWithOverlaps(); }

void ListBox::OnMouseLeave() {
    ListWidget::OnMouseLeave();
    MarkDirtyWithOverlaps();
}

void ListBox::Draw(Lumo::Graphics* graphics) {
    if (impl_->background)
        graphics->DrawImage(impl_->background, 0, 0);
    ListWidget::Draw(graphics);
}

// The framework's sort is stable on the same keys, so a stable sort here gives the same order.
void ListBox::SortLines(bool ascending) {
    const int count = GetLineCount();
    std::vector<std::wstring> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(GetSortKey(i));
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return ascending ? keys[a] < keys[b] : keys[b] < keys[a];
    });
    ListWidget::SortLines(ascending);
    if (impl_->full_texts.size() != order.size())
        return;
    std::vector<std::wstring> sorted;
    sorted.reserve(order.size());
    for (std::size_t from : order)
        sorted.push_back(impl_->full_texts[from]);
    impl_->full_texts.swap(sorted);
}

}  // namespace tovek::tandry
