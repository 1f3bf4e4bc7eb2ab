#pragma once
// One process-wide library binding shared by count: the first Acquire makes it (on the audio
// output; none without one), the last Release deletes it.
#include <memory>
#include <mutex>

#include "platform/audio_output.h"

namespace Lumo {

template <class Binding>
class SharedBinding {
public:
    // The binding with one more user; null when there is no audio output.
    Binding* Acquire()
    {
        std::lock_guard lock(mutex_);
        if (!binding_) {
            auto mixer = platform::open_audio_output();
            if (!mixer) return nullptr;
            binding_ = std::make_unique<Binding>(std::move(mixer));
        }
        ++users_;
        return binding_.get();
    }

    void Release()
    {
        std::lock_guard lock(mutex_);
        if (binding_ && --users_ <= 0) {
            binding_.reset();
            users_ = 0;
        }
    }

private:
    std::mutex mutex_;
    std::unique_ptr<Binding> binding_;
    int users_ = 0;
};

}  // namespace Lumo
