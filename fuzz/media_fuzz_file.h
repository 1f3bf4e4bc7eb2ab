#pragma once
// Helpers shared by the media fuzz targets: the readers take file names, so every input is
// written to a file in a folder of its own, which goes when the process ends.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/folders.h"
#include "fuzz/scratch_root.h"

namespace media_fuzz {

class Scratch {
public:
    Scratch() {
        folder_ = fuzz_support::scratch_root() + "/harvora-fuzz-" + std::to_string(::getpid());
        platform::make_directories(folder_);
    }
    ~Scratch() { platform::remove_tree(folder_); }

    // Writes the input under `name` and returns the file's path.
    std::string Write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
        const std::string path = folder_ + "/" + name;
        // A fresh file each time: truncating the old one makes some file systems write it
        // back to disk on close, which costs more than the whole read.
        std::remove(path.c_str());
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::abort();
        }
        if (size > 0) std::fwrite(data, 1, size, file);
        std::fclose(file);
        platform::forget_resolved_paths();
        return path;
    }
    // Empties the folder, so that what one input left there (a damaged file kept aside, a
    // backup) neither changes how the next input runs nor piles up run after run.
    void Clear() const {
        platform::remove_tree(folder_);
        platform::make_directories(folder_);
    }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

inline const Scratch& scratch() {
    static const Scratch instance;
    return instance;
}

inline void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "media invariant broken: %s\n", what);
        std::abort();
    }
}

}  // namespace media_fuzz
