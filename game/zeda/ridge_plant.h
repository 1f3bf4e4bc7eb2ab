#pragma once
// What a ridge asks of the plant growing on it: the plant is drawn among the field's objects,
// is marked removed when it leaves the ridge for good, and is saved with the ridge as a shared
// object of the object stream (the plant's class is also an io::Object, which the ridge's
// record reaches by a cross cast). The vegetation implements it beside its item base.
#include "game/zeda/visual_object.h"

namespace tovek::harvora {

class RidgePlant : public VisualObject {
public:
    // Sets the item's removed mark: the plant has left its ridge, and the farm's next pass over
    // the items drops it.
    virtual void mark_removed_from_ridge() = 0;
};

}  // namespace tovek::harvora
