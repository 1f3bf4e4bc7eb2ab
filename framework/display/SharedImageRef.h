#pragma once
// Counted handle on an entry of the application's shared-image map, or on a plain image
// that is not shared. Entries whose count falls to 0 are not freed here: the handle flags
// the image host, whose CleanSharedImages removes them later.
#include <atomic>
#include <cstdint>

namespace Lumo {

class DDImage;
class MemoryImage;

// One entry of the shared-image map, keyed by (path, variant). The host owns both the
// entry and its image (the display's surface image once it exists). Handles on the loading
// thread and the main thread count the same entry, so the count is atomic.
struct SharedImage {
    DDImage* image = nullptr;
    std::atomic<std::int32_t> refCount{0};
};

class SharedImageRef {
public:
    SharedImageRef() = default;
    SharedImageRef(const SharedImageRef& other);
    explicit SharedImageRef(SharedImage* entry);
    ~SharedImageRef();

    // Drops the held image and one count of the entry; at 0 the host's shared images are
    // marked for cleaning. The reference is empty afterwards.
    void Release();

    // Takes over the other's entry only; a plain image held by `other` is not copied.
    SharedImageRef& operator=(const SharedImageRef& other);
    SharedImageRef& operator=(SharedImage* entry);
    // Holds a plain image that it does not own.
    SharedImageRef& operator=(MemoryImage* image);

    // The plain image when one is held, else the entry's image, else null.
    MemoryImage* GetImage() const;
    operator MemoryImage*() const { return GetImage(); }
    // The entry's image, or null without an entry (a plain image is not returned).
    DDImage* GetDDImage() const;

    SharedImage* GetEntry() const { return entry_; }

private:
    SharedImage* entry_ = nullptr;
    MemoryImage* image_ = nullptr;
};

}  // namespace Lumo
