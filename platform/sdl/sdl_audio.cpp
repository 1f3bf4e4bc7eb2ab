#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include "platform/sdl/sdl_subsystems.h"

namespace platform::detail {

namespace {

// ALSA prints every failure of its device probing on standard error ("ALSA lib ..." lines, a
// handful on every start without a sound card). Its error handler is set to one that says
// nothing before SDL opens the library (SDL then gets the same, already loaded library); the
// program says once itself that it runs without sound.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
void say_nothing(const char*, int, const char*, int, const char*, ...) {}

void silence_alsa()
{
    static const bool done = [] {
        // Kept loaded for the life of the process, so the handler stays set.
        void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return false;
        using SetHandler = int (*)(AlsaErrorHandler);
        auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"));
        return set != nullptr && set(&say_nothing) == 0;
    }();
    (void)done;
}

void feed(void* user, Uint8* stream, int length)
{
    static_cast<Mixer*>(user)->mix(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 4);
}

class Device final : public AudioDevice {
public:
    explicit Device(SDL_AudioDeviceID id) : id_(id) {}
    ~Device() override
    {
        SDL_CloseAudioDevice(id_);
        quit_sdl_subsystems(SDL_INIT_AUDIO);
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

private:
    SDL_AudioDeviceID id_;
};

}  // namespace

std::unique_ptr<AudioDevice> open_sdl_audio(Mixer& mixer)
{
    silence_alsa();
    if (init_sdl_subsystems(SDL_INIT_AUDIO) != 0) return nullptr;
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
        quit_sdl_subsystems(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(id, 0);
    return std::make_unique<Device>(id);
}

}  // namespace platform::detail
