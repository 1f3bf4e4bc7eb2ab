#pragma once
// The framework widget of a control: it forwards the widget tree's update, draw and mouse
// callbacks to the owning control and keeps the control's skin path, parent, tooltip, input
// mask and layout holder.
#include <memory>
#include <string>

#include "framework/display/MemoryImage.h"
#include "framework/widgets/Widget.h"
#include "tandry/controls/control_property_holder.h"

namespace tovek::tandry {

class Control;

class Control_Impl_ : public Lumo::Widget {
public:
    Control_Impl_(Control* owner, std::string skin_path, Control* parent);
    ~Control_Impl_() override;

    // Places the control from the main skin and binds its layout properties.
    void apply_skin();

    void Update() override;
    void Draw(Lumo::Graphics* graphics) override;
    bool PaintsOpaqueRect() const override;
    bool DescribeLook(Lumo::DrawnLook& look) const override;
    bool ChangedAreas(std::vector<Lumo::Rect>& areas) const override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(int x, int y) override;
    void OnMouseButtonDown(int x, int y, int button, int click_count) override;
    void OnMouseButtonUp(int x, int y, int button, int click_count) override;

    Control* owner;
    std::string skin_path;
    Control* parent_control;
    std::shared_ptr<Control> tooltip;
    std::unique_ptr<Lumo::MemoryImage> input_mask;
    std::unique_ptr<ControlPropertyHolder> layout_holder;
    bool multi_instance = false;
};

}  // namespace tovek::tandry
