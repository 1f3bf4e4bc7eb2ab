#pragma once
// What enters the program as an update begins under a demo, logged as the update's first
// record (application data, demo_kind::kRelayBuffer): the step of the time the program sees
// (DemoClock) and the songs that the music player ended by itself (DemoMusicInterface).
// The bytes: the step's length n (1 to 8), its n bytes low first, then each ended song's id as
// a long.
#include <cstdint>
#include <vector>

#include "framework/base/Buffer.h"

namespace Lumo {

struct DemoUpdateData {
    std::uint64_t stepUs = 0;
    std::vector<int> endedSongs;
};

void WriteDemoUpdateData(Buffer& buffer, const DemoUpdateData& data);
// From the read position; false, with `data` as it was, when the bytes are not such data.
bool ReadDemoUpdateData(Buffer& buffer, DemoUpdateData& data);

}  // namespace Lumo
