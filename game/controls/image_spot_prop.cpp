/*
 * Keeps one image spot supplied with its picture: a name reported by the property updater goes
 * through show_image, which looks it up in the image cache.
 */
#include "game/controls/image_spot_prop.h"

#include "foundation/value_updater.h"
#include "framework/display/Image.h"
#include "game/base/resource_cache.h"

namespace tovek::harvora {

ImageSpotProp::ImageSpotProp(tandry::Control* owner, const std::string& group, const std::string& resource_group)
    : resource_group_(resource_group), spot_(std::make_shared<tandry::ImageSpot>()) {
    holder_ = std::make_unique<tandry::PropertySpotHolder>(spot_.get(), owner, group, false, false);
    holder_->get_string("image", "",
                        properties::make_property_value_updater<const std::string&>(
                            [this](const std::string& name) { show_image(name); }));
}

ImageSpotProp::~ImageSpotProp() {
    // The holder goes first: it was given the spot's bare pointer, and its updater calls back into
    // this object.
    holder_.reset();
    spot_.reset();
}

void ImageSpotProp::show_image(const std::string& name) {
    // The cache answers null for an empty name and for a picture it cannot load.
    image_ = ResourceManager::instance().get_image(resource_group_, name);
    // The spot gets a bare pointer, so image_ holds the share.
    spot_->set_image(image_.get());
}

}  // namespace tovek::harvora
