#pragma once
// The skinned list box whose scroll bar is a ScrollBarControl on the list's skin path
// followed by "/scrollbar".
//
//     ListBoxControl players(root.widget(), "root/select_user/list_box");
#include <string>

#include "tandry/widgets/list_box.h"

namespace tovek::harvora {

class ListBoxControl : public tandry::ListBox {
public:
    ListBoxControl(Lumo::WidgetContainer* parent, const std::string& skin_path);
    ~ListBoxControl() override;

    tandry::ScrollBar* create_scrollbar() override;
};

}  // namespace tovek::harvora
