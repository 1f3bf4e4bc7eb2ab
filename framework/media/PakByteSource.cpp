#include "framework/media/PakByteSource.h"

#include <limits>

#include "framework/media/PakFileFunctions.h"

namespace Lumo {

namespace {

class PakByteSource final : public platform::ByteSource {
public:
    explicit PakByteSource(PakFile* file) : file_(file) {}
    ~PakByteSource() override { PakFClose(file_); }
    PakByteSource(const PakByteSource&) = delete;
    PakByteSource& operator=(const PakByteSource&) = delete;

    std::size_t read(void* out, std::size_t bytes) override { return PakFRead(out, 1, bytes, file_); }

    bool seek(std::int64_t offset, int whence) override
    {
        if (offset > std::numeric_limits<long>::max() || offset < std::numeric_limits<long>::min()) return false;
        return PakFSeek(file_, static_cast<long>(offset), whence) == 0;
    }

    std::int64_t tell() override { return PakFTell(file_); }

private:
    PakFile* file_;
};

}  // namespace

std::unique_ptr<platform::ByteSource> OpenPakByteSource(const std::string& path)
{
    PakFile* file = PakFOpen(path, "rb");
    if (file == nullptr) return nullptr;
    return std::make_unique<PakByteSource>(file);
}

}  // namespace Lumo
