#pragma once
// How the cels of an image animate: type, delays and the frame-to-cel map.
#include <cstdint>
#include <vector>

namespace Lumo {

class AnimInfo {
public:
    enum AnimType : std::int32_t { kNone = 0, kOnce = 1, kPingPong = 2, kLoop = 3 };

    AnimInfo() = default;

    // Sets the delay of frame n, growing the per-frame delays (new entries 0) when needed.
    void SetFrameDelay(int frame, int delay);
    // Finishes the record: cel count, ping-pong map, begin and end delays, total time.
    void Compute(int celCount, int beginDelay, int endDelay);

    std::int32_t animType = kNone;
    // Delay of a frame without a delay of its own; delays share the manifest's unit.
    std::int32_t frameDelay = 1;
    // After Compute: the number of frames.
    std::int32_t celCount = 1;
    std::vector<std::int32_t> perFrameDelay;
    // Entry i is the cel shown as frame i.
    std::vector<std::int32_t> frameMap;
    // Length of one pass, set by Compute.
    std::int32_t totalTime = 0;
};

}  // namespace Lumo
