/*
 * Binds four start values to their properties through a holder that is given updaters pointing
 * into this object.
 */
#include "game/base/common_param.h"

#include "foundation/value_text.h"
#include "foundation/value_updater.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_holder.h"

namespace tovek::harvora {

CommonParam::CommonParam() {
    // Without the manager no holder is made, and the fields keep the values from their
    // initialisers.
    if (tandry::lang_property_manager() == nullptr) return;
    holder_ = std::make_unique<tandry::TandryPropertyHolder>("root/common", false);
    // The field's present value serves as the default, and the updater writes to the same field,
    // so the holder must not outlive the object.
    holder_->get_float("bouquet_price_k", bouquet_price_k_, properties::make_value_updater(&bouquet_price_k_));
    holder_->get_int("gold_at_start", gold_at_start_, properties::make_value_updater(&gold_at_start_));
    holder_->get_int("water_at_start", water_at_start_, properties::make_value_updater(&water_at_start_));
    holder_->get_string("vegetations_at_start", "",
                        properties::make_property_value_updater<const std::string&>([this](const std::string& text) {
                            properties::split_semicolon_list(vegetations_at_start_, text);
                        }));
}

CommonParam::~CommonParam() = default;

void CommonParam::release_holder() { holder_.reset(); }

}  // namespace tovek::harvora
