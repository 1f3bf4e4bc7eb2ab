#pragma once
// Keeps a record of the message boxes shown while it lives (the program itself keeps none),
// starting from an empty record.
#include "platform/message_box.h"

namespace test_support {

class RecordedMessageBoxes {
public:
    RecordedMessageBoxes()
    {
        platform::clear_shown_message_boxes();
        platform::record_message_boxes(true);
    }
    ~RecordedMessageBoxes()
    {
        platform::record_message_boxes(false);
        platform::clear_shown_message_boxes();
    }
    RecordedMessageBoxes(const RecordedMessageBoxes&) = delete;
    RecordedMessageBoxes& operator=(const RecordedMessageBoxes&) = delete;
};

}  // namespace test_support
