/*
 * Keeps an entry's count in step with the handles pointing at it: taking an entry adds one,
 * Release gives it back, and the destructor and reassignment go through Release. A plain image is
 * a borrowed pointer and touches no count.
 */
#include "framework/display/SharedImageRef.h"

#include "framework/display/DDImage.h"
#include "framework/display/ImageHost.h"

namespace Lumo {

// Unlike assignment, copy construction takes the other's plain image along as well.
SharedImageRef::SharedImageRef(const SharedImageRef& other) : entry_(other.entry_), image_(other.image_)
{
    if (entry_ != nullptr)
        ++entry_->refCount;
}

SharedImageRef::SharedImageRef(SharedImage* entry) : entry_(entry)
{
    if (entry_ != nullptr)
        ++entry_->refCount;
}

SharedImageRef::~SharedImageRef() { Release(); }

void SharedImageRef::Release()
{
    image_ = nullptr;
    if (entry_ == nullptr)
        return;
    // The atomic decrement yields the new count, so when several handles let go at once just one
    // of them sees 0.
    if (--entry_->refCount == 0) {
        if (ImageHost* host = GetImageHost())
            host->MarkSharedImagesDirty();
    }
    entry_ = nullptr;
}

SharedImageRef& SharedImageRef::operator=(const SharedImageRef& other)
{
    if (this == &other) {
        // Only the entry is taken over, so assigning to itself drops a held plain image.
        image_ = nullptr;
        return *this;
    }
    SharedImage* entry = other.entry_;
    if (entry != nullptr)
        ++entry->refCount;  // before Release, so a shared entry never passes through 0
    Release();
    entry_ = entry;
    return *this;
}

SharedImageRef& SharedImageRef::operator=(SharedImage* entry)
{
    // Counted before Release, so giving a sole handle its own entry again runs 1, 2, 1 and flags
    // nothing.
    if (entry != nullptr)
        ++entry->refCount;
    Release();
    entry_ = entry;
    return *this;
}

SharedImageRef& SharedImageRef::operator=(MemoryImage* image)
{
    Release();
    image_ = image;
    return *this;
}

MemoryImage* SharedImageRef::GetImage() const
{
    if (image_ != nullptr)
        return image_;
    return entry_ != nullptr ? entry_->image : nullptr;
}

DDImage* SharedImageRef::GetDDImage() const { return entry_ != nullptr ? entry_->image : nullptr; }

}  // namespace Lumo
