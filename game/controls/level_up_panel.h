#pragma once
// What the level-up screen needs of the panel it frames: the panel is a control that says
// whether it only shows the progress, whether a skill point was spent and whether its OK
// button was pressed. The skill panel of the farm derives from it.
#include "tandry/controls/control.h"

namespace tovek::harvora {

class LevelUpPanel : public tandry::Control {
public:
    using Control::Control;

    virtual bool is_view_only() const = 0;
    virtual bool level_applied() const = 0;
    virtual bool closed() const = 0;
};

}  // namespace tovek::harvora
