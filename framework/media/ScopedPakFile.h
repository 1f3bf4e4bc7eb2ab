#pragma once
// Closes an archive file function's file when the reader is done with it.
#include "framework/media/PakFileFunctions.h"

namespace Lumo {

class ScopedPakFile {
public:
    explicit ScopedPakFile(PakFile* file) : file_(file) {}
    ~ScopedPakFile() {
        if (file_) PakFClose(file_);
    }
    ScopedPakFile(const ScopedPakFile&) = delete;
    ScopedPakFile& operator=(const ScopedPakFile&) = delete;

    PakFile* get() const { return file_; }
    explicit operator bool() const { return file_ != nullptr; }

private:
    PakFile* file_;
};

}  // namespace Lumo
