/*
 * Keeps the shared record's use count, in which the owner holds one use of its own.
 */
#include "tandry/base/vitality_informer.h"

namespace tovek::tandry {

VitalityInformer::~VitalityInformer() {
    if (record_) {
        // Marked before the owner's use is given back, since remaining references still read the
        // record.
        record_->alive = false;
        release_record(record_);
    }
}

VitalityInformer::Record* VitalityInformer::acquire_record() {
    if (!record_)
        record_ = new Record{1, true};  // the owner's own use
    ++record_->use_count;
    return record_;
}

void VitalityInformer::release_record(Record* record) {
    if (record && --record->use_count == 0)
        delete record;
}

}  // namespace tovek::tandry
