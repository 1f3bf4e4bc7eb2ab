#include "tandry/screens/inactive_screen_drawer.h"

#include <algorithm>

#include "foundation/profiler.h"
#include "framework/display/MemoryImage.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/base/draw_utils.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"

namespace tovek::tandry {

namespace {

const char* const black_and_white_path = "/InactiveScreenDrawer/BlackAndWhite";

}  // namespace

InactiveScreenDrawer::InactiveScreenDrawer(BasicScreen* screen) : Control(screen->control(), ""), screen_(screen) {}

InactiveScreenDrawer::~InactiveScreenDrawer() = default;

InactiveScreenDrawer_BlackAndWhite::InactiveScreenDrawer_BlackAndWhite(BasicScreen* screen,
                                                                       const std::string& skin_path)
    : InactiveScreenDrawer(screen) {
    if (Skin* skin = common_skin())
        alpha_increase_time_ = skin->get_float_or(skin_path, "alpha_inc_time", 1.0f);
}

InactiveScreenDrawer_BlackAndWhite::~InactiveScreenDrawer_BlackAndWhite() = default;

void InactiveScreenDrawer_BlackAndWhite::on_calculate(float seconds) {
    InactiveScreenDrawer::on_calculate(seconds);
    update(seconds);
}

void InactiveScreenDrawer_BlackAndWhite::on_draw(Lumo::Graphics& graphics) {
    InactiveScreenDrawer::on_draw(graphics);
    draw(graphics);
}

void InactiveScreenDrawer_BlackAndWhite::update(float seconds) {
    if (screen()->is_top()) {
        grey_image_.reset();
        return;
    }
    if (!grey_image_) {
        ProfileNode scope("m_screen_image_black_and_white creation");
        // While this drawer is on, the root control leaves out its background; the picture
        // is taken with the drawer off so that it shows the screen as it was.
        ScreenControl* root = screen()->control();
        root->disable_inactive_drawer();
        grey_image_ = create_screen_image(*screen());
        root->enable_inactive_drawer();
        convert_to_grey(*grey_image_);
        alpha_ = 0.0f;
    }
    // A time of 0 or less shows the picture at once.
    alpha_ = alpha_increase_time_ > 0.0f ? std::min(alpha_ + seconds * 255.0f / alpha_increase_time_, 255.0f)
                                         : 255.0f;
}

void InactiveScreenDrawer_BlackAndWhite::draw(Lumo::Graphics& graphics) {
    if (grey_image_)
        draw_image_alpha(graphics, grey_image_.get(), math::Point2I(0, 0), static_cast<int>(alpha_));
}

std::shared_ptr<InactiveScreenDrawer> make_inactive_screen_drawer(BasicScreen* screen) {
    Skin* skin = common_skin();
    if (!screen || !skin)
        return nullptr;
    const std::string path = screen->skin_path() + black_and_white_path;
    if (!skin->key_exist(path, "enabled") || !skin->get_bool(path, "enabled"))
        return nullptr;
    auto drawer = std::make_shared<InactiveScreenDrawer_BlackAndWhite>(screen, path);
    // A child of the root control covers it from the root's own origin, wherever the root
    // lies on the screen.
    drawer->set_position(math::Point2I(0, 0));
    drawer->set_dimensions(screen->control()->dimensions());
    return drawer;
}

bool InactiveScreenDrawer_BlackAndWhite::describe_look(Lumo::DrawnLook& look) const {
    return look_by_drawing(look);
}

}  // namespace tovek::tandry
