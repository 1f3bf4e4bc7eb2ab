// Tracker modules through libopenmpt, rendered at the mixer's own rate.
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>

#include "platform/audio_decoders.h"

namespace platform {

namespace {

// Turns module bytes in memory into an AudioStream. open_module_stream() lets libopenmpt parse
// them and passes the resulting handle to a ModuleStream, which owns it and destroys it with
// itself; copying is off because two owners would free one handle twice. After that the library
// does the work: reads render straight into the caller's buffer, and positions are orders in the
// module's sequence, always entered at row 0.
class ModuleStream final : public AudioStream {
public:
    explicit ModuleStream(openmpt_module* module) : module_(module) {}
    ~ModuleStream() override { openmpt_module_destroy(module_); }
    ModuleStream(const ModuleStream&) = delete;
    ModuleStream& operator=(const ModuleStream&) = delete;

    PcmFormat format() const override { return PcmFormat{2, Mixer::kOutputRate, 16}; }

    std::size_t read(std::int16_t* out, std::size_t frames) override
    {
        return openmpt_module_read_interleaved_stereo(module_, Mixer::kOutputRate, frames, out);
    }

    bool rewind() override
    {
        openmpt_module_set_position_order_row(module_, 0, 0);
        return true;
    }

    bool seek(std::uint64_t order) override
    {
        // Compared at full 64-bit width, before the cast to 32 bits could wrap a large value into
        // a valid order. With 30 orders, 0 to 29 pass and 30 is refused without moving the module.
        if (order >= static_cast<std::uint64_t>(openmpt_module_get_num_orders(module_))) return false;
        openmpt_module_set_position_order_row(module_, static_cast<std::int32_t>(order), 0);
        return true;
    }

    // A repeating module follows its own loop (a jump back in its pattern data, or the end
    // to its start); one that does not ends at its end.
    bool set_repeat(bool repeat) override
    {
        // For libopenmpt -1 repeats forever and 0 plays once. The true returned tells the caller
        // not to rewind the stream itself.
        openmpt_module_set_repeat_count(module_, repeat ? -1 : 0);
        return true;
    }

    bool set_amplification(double gain) override
    {
        // A millibel is a hundredth of a decibel, hence 2000 times the logarithm: gain 1 gives 0,
        // gain 0.5 about -602. Zero has no logarithm, so it and negative gains take the floor of
        // -10000, which also bounds very small gains below.
        const double millibel = gain > 0.0 ? 2000.0 * std::log10(gain) : -10000.0;
        openmpt_module_set_render_param(module_, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL,
                                        static_cast<std::int32_t>(std::lround(std::max(millibel, -10000.0))));
        return true;
    }

private:
    openmpt_module* module_;
};

}  // namespace

std::unique_ptr<AudioStream> open_module_stream(const std::uint8_t* bytes, std::size_t size)
{
    if (bytes == nullptr || size == 0 || size > kMaxSongFileBytes) return nullptr;
    int error = 0;
    const char* message = nullptr;
    openmpt_module* module = openmpt_module_create_from_memory2(bytes, size, openmpt_log_func_silent, nullptr,
                                                                openmpt_error_func_ignore, nullptr,
                                                                &error, &message, nullptr);
    // The library may allocate a message for the caller, who has to free it whether or not a
    // module came back.
    if (message != nullptr) openmpt_free_string(message);
    if (module == nullptr) return nullptr;
    openmpt_module_set_repeat_count(module, 0);
    return std::make_unique<ModuleStream>(module);
}

}  // namespace platform
