#pragma once
// An image spot inside a control whose position, size and picture are live properties of one
// group of the language properties: "position", "dimensions" and "image" (a picture name for
// the game's image cache, looked up under the given resource group). An empty or unloadable
// name leaves the spot without a picture; a later valid one shows it.
//
//     ImageSpotProp icon(this, "root/level_up/icon", "common");
//     icon.spot()->draw(graphics);              // from the owner's on_draw
#include <memory>
#include <string>

#include "tandry/controls/property_spot_holder.h"
#include "tandry/spots/spot.h"

namespace Lumo {
class Image;
}

namespace tovek::harvora {

class ImageSpotProp {
public:
    // The owner must outlive this.
    ImageSpotProp(tandry::Control* owner, const std::string& group, const std::string& resource_group);
    ~ImageSpotProp();
    ImageSpotProp(const ImageSpotProp&) = delete;
    ImageSpotProp& operator=(const ImageSpotProp&) = delete;

    tandry::ImageSpot* spot() const { return spot_.get(); }
    const std::string& resource_group() const { return resource_group_; }

private:
    void show_image(const std::string& name);

    std::string resource_group_;
    std::shared_ptr<tandry::ImageSpot> spot_;
    std::shared_ptr<Lumo::Image> image_;
    std::unique_ptr<tandry::PropertySpotHolder> holder_;
};

}  // namespace tovek::harvora
