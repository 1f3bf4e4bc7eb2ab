#pragma once
// A skinned list of lines: the framework's list with its font, place, background and colours
// from the main skin, added to a widget container. A line too wide for the list, or longer
// than 256 characters, is shown shortened with "..." while line_text gives the full text. A skinned scroll bar appears
// while the lines do not fit and goes when they do. A click selects a line and tells the
// select callback; a double click then tells the double-click callback.
//
// Skin under path P: P/font (required), position and dimensions of P, the image
// P/background (with it the fill and outline stay transparent), the "color" of
// P/background, P/border, P/text, P/hilite, P/select, P/select_text; the scroll bar's skin is
// P/scrollbar.
//
//     ListBox players(root.widget(), "root/users/list");
//     for (const auto& name : names) players.add_line(name);
//     players.set_on_select([this](int index) { choose(index); });
#include <functional>
#include <memory>
#include <string>

#include "framework/widgets/ListWidget.h"

namespace tovek::tandry {

class ScrollBar;

class ListBox : public Lumo::ListWidget {
public:
    // A skin without P/font is an error (reported and thrown by the skin).
    ListBox(Lumo::WidgetContainer* parent, const std::string& skin_path);
    // Leaves the parent; the scroll bar goes first.
    ~ListBox() override;

    // The new line's index.
    int add_line(const std::wstring& text);
    // An index that is not a line is ignored. A selection past the end moves to the last line.
    void remove_line(int index);
    void clear();
    // Empty for an index that is not a line.
    std::wstring line_text(int index) const;
    int line_count();
    // Read or written directly: no redraw, no callback.
    int selected_index() const;
    void set_selected_index(int index);
    void set_on_double_click(std::function<void(int)> callback);
    void set_on_select(std::function<void(int)> callback);
    void focus();
    const std::string& skin_path() const;
    ScrollBar* scroll_bar() const;

    // Indices that are not lines are ignored.
    virtual void on_line_clicked(int index);
    virtual void on_line_double_clicked(int index);
    virtual void on_hilite_changed(int old_index, int new_index);
    // The scroll bar made when the lines stop fitting.
    virtual ScrollBar* create_scrollbar();

    void Draw(Lumo::Graphics* graphics) override;
    void OnMouseLeave() override;
    // Reorders the full texts with the lines.
    void SortLines(bool ascending) override;

    struct Impl;

private:
    void load_skin();
    void update_scrollbar();
    bool is_line(int index) const { return index >= 0 && index < static_cast<int>(lines.size()); }

    std::unique_ptr<Impl> impl_;
};

}  // namespace tovek::tandry
