/*
 * Serves reads and seeks over a shared byte vector through one cursor. The cursor stays between 0
 * and the size, because reads are cut at the end and seeks outside that range are refused.
 */
#include <algorithm>
#include <cstring>

#include "platform/audio_decoders.h"

namespace platform {

namespace {

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(SharedBytes bytes) : bytes_(std::move(bytes)) {}

    std::size_t read(void* out, std::size_t bytes) override
    {
        const std::size_t size = bytes_->size();
        // With 10 bytes, position 8 and a request for 4, this copies 2; at the end it gives 0.
        const std::size_t count = position_ < size ? std::min(bytes, size - position_) : 0;
        if (count > 0) std::memcpy(out, bytes_->data() + position_, count);
        position_ += count;
        return count;
    }

    bool seek(std::int64_t offset, int whence) override
    {
        const std::int64_t size = static_cast<std::int64_t>(bytes_->size());
        std::int64_t base = 0;
        if (whence == 1) base = static_cast<std::int64_t>(position_);
        else if (whence == 2) base = size;
        else if (whence != 0) return false;
        // Overflow-safe: both values are far below the limits.
        if (offset < -size - 1 || offset > size + 1) return false;
        const std::int64_t target = base + offset;
        // Landing exactly on the size is allowed, so seek(0, 2) then tell() gives the length. A
        // refused seek leaves the cursor unmoved.
        if (target < 0 || target > size) return false;
        position_ = static_cast<std::size_t>(target);
        return true;
    }

    std::int64_t tell() override { return static_cast<std::int64_t>(position_); }

private:
    SharedBytes bytes_;
    std::size_t position_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> memory_source(SharedBytes bytes) { return std::make_unique<MemorySource>(std::move(bytes)); }

}  // namespace platform
