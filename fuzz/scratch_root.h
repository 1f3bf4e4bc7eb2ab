#pragma once
// Where fuzz targets keep the files they write: a memory file system where the machine has
// one. Targets that save through the safe writer sync the file and its folder on every run,
// which on a disk costs tens of milliseconds and held them to about a dozen runs a second;
// the saves still go through the same atomic replacement, only the sync becomes cheap.
#include <unistd.h>

#include <string>

#include "platform/folders.h"

namespace fuzz_support {

inline std::string scratch_root() {
    const char* memory = "/dev/shm";
    return ::access(memory, W_OK | X_OK) == 0 ? memory : platform::temp_folder();
}

}  // namespace fuzz_support
