#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

namespace platform::detail {

namespace {

void feed(void* user, Uint8* stream, int length)
{
    static_cast<Mixer*>(user)->mix(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 4);
}

class Device final : public SdlAudioDevice {
public:
    explicit Device(SDL_AudioDeviceID id) : id_(id) {}
    ~Device() override
    {
        SDL_CloseAudioDevice(id_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

private:
    SDL_AudioDeviceID id_;
};

}  // namespace

std::unique_ptr<SdlAudioDevice> open_sdl_audio(Mixer& mixer)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(Mixer::kOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = feed;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts whatever the hardware wants from our fixed format.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(id, 0);
    return std::make_unique<Device>(id);
}

}  // namespace platform::detail
