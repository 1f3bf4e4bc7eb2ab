/*
 * Turns the animation settings of an image into a frame map, a frame count and a total time;
 * delays set beforehand through SetFrameDelay are kept by Compute unless it overrides or cuts
 * them.
 */
#include "framework/display/AnimInfo.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace Lumo {

namespace {

// Delays come from data files: a total beyond the int range stays at its largest value.
std::int32_t SaturatedTotal(std::int64_t total)
{
    return static_cast<std::int32_t>(std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void AnimInfo::SetFrameDelay(int frame, int delay)
{
    if (frame < 0)
        return;
    const auto index = static_cast<std::size_t>(frame);
    if (perFrameDelay.size() <= index)
        perFrameDelay.resize(index + 1, 0);
    perFrameDelay[index] = delay;
}

void AnimInfo::Compute(int cels, int beginDelay, int endDelay)
{
    celCount = cels > 0 ? cels : 1;
    if (frameDelay <= 0)
        frameDelay = 1;

    // The end cels are not repeated on the way back: 4 cels give 0 1 2 3 2 1, which is 2 * 4 - 2 =
    // 6 frames.
    if (animType == kPingPong && celCount > 1) {
        frameMap.clear();
        frameMap.reserve(static_cast<std::size_t>(2 * celCount - 2));
        for (int i = 0; i < celCount; ++i)
            frameMap.push_back(i);
        for (int i = celCount - 2; i >= 1; --i)
            frameMap.push_back(i);
    }
    // Must precede the end delay, which belongs to the last frame of the map, not the last cel.
    if (!frameMap.empty())
        celCount = static_cast<std::int32_t>(frameMap.size());

    if (beginDelay > 0)
        SetFrameDelay(0, beginDelay);
    if (endDelay > 0)
        SetFrameDelay(celCount - 1, endDelay);

    if (perFrameDelay.empty()) {
        totalTime = SaturatedTotal(std::int64_t{frameDelay} * celCount);
        return;
    }
    // Drops delays beyond the last frame so they do not count in the total.
    perFrameDelay.resize(static_cast<std::size_t>(celCount), 0);
    for (auto& delay : perFrameDelay) {
        if (delay < 1)
            delay = frameDelay;
    }
    totalTime = SaturatedTotal(std::accumulate(perFrameDelay.begin(), perFrameDelay.end(), std::int64_t{0}));
}

}  // namespace Lumo
