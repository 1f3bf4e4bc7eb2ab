/*
 * Checks the processor for AVX2 once, on first call, and keeps the answer.
 */
#include "framework/raster/Avx2Lanes.h"

namespace Lumo {

bool ProcessorHasAvx2()
{
#if defined(HARVORA_AVX2_LANES)
    static const bool has = [] {
        // Fills the data the next line reads, even during early static initialisation.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

}  // namespace Lumo
