#include "framework/display/AnimInfo.h"

#include <numeric>

namespace Lumo {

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

    if (animType == kPingPong && celCount > 1) {
        frameMap.clear();
        frameMap.reserve(static_cast<std::size_t>(2 * celCount - 2));
        for (int i = 0; i < celCount; ++i)
            frameMap.push_back(i);
        for (int i = celCount - 2; i >= 1; --i)
            frameMap.push_back(i);
    }
    if (!frameMap.empty())
        celCount = static_cast<std::int32_t>(frameMap.size());

    if (beginDelay > 0)
        SetFrameDelay(0, beginDelay);
    if (endDelay > 0)
        SetFrameDelay(celCount - 1, endDelay);

    if (perFrameDelay.empty()) {
        totalTime = frameDelay * celCount;
        return;
    }
    perFrameDelay.resize(static_cast<std::size_t>(celCount), 0);
    for (auto& delay : perFrameDelay) {
        if (delay < 1)
            delay = frameDelay;
    }
    totalTime = std::accumulate(perFrameDelay.begin(), perFrameDelay.end(), 0);
}

}  // namespace Lumo
